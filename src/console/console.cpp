/*
 * Binds the console to its platform and bundles its state into views.
 */
#include "console.h"

namespace lexumo {

Console::Console(Platform& platform) : platform_(platform) {}

View Console::view() {
    return View{screen_, row_, column_, lineEntry_ != LineKind::none, &description(), lineEntry_};
}

}  // namespace lexumo

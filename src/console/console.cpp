/*
 * Ties the console to a platform that must outlive it and gathers its state into a View.
 */
#include "console.h"

namespace lexumo {

Console::Console(Platform& platform) : platform_(platform) {}

View Console::view() const {
    return View{screen_, row_, column_, lineEntry_, &description_};
}

}  // namespace lexumo

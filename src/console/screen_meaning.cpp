#include "console.h"
#include "description_text.h"

namespace lexumo {

bool readAsText(ScreenKind kind) {
    switch (kind) {
    case ScreenKind::Text:
    case ScreenKind::Title:
    case ScreenKind::Count:
    case ScreenKind::Initials:
    case ScreenKind::GetReady:
    case ScreenKind::Error:
        return true;
    case ScreenKind::Round:
    case ScreenKind::TimeUp:
    case ScreenKind::LastBoard:
    case ScreenKind::ScoreEntry:
    case ScreenKind::Totals:
    case ScreenKind::Final:
        return false;
    }
    return false;
}

// A screen keeps its step until the next one is marked: the change of
// width as the program ends leaves the final standings described.
void Console::markStep(ScreenKind kind, int player) {
    step_ = ScreenStep{kind, player};
    redescribe();
}

// A describer that goes leaves its last description standing: the final
// standings are the game's last word.
void Console::describeWith(ScreenDescriber describer) {
    describer_ = std::move(describer);
    if (describer_) {
        redescribe();
    }
}

// Made again only once the screen, the step, the ticker or the line typed
// has changed, so that a screen that waits costs nothing.
const ScreenDescription& Console::description() {
    std::optional<std::string> entry = lineEntry_ != LineKind::none ? typed_ : std::nullopt;
    if (described_ && description_.entry == entry) {
        return description_;
    }
    ScreenDescription meaning;
    meaning.kind = step_.kind;
    meaning.entry = std::move(entry);
    if (ticker_.armed()) {
        meaning.clock = DescribedClock{0, ticker_.started(), ticker_.interval()};
    }
    if (readAsText(step_.kind)) {
        meaning.lines = screenLines(screen_);
    }
    if (step_.kind == ScreenKind::Error) {
        meaning.message = report_;
    }
    if (describer_) {
        describer_(step_, meaning);
    }
    description_ = std::move(meaning);
    described_ = true;
    return description_;
}

}  // namespace lexumo

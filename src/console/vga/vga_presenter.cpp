/*
 * Keeps one text image in step with successive views. Each frame() call works out the blink phases
 * from the time since start_, then repaints everything or only the cells whose look differs from
 * looks_, and stores content and phases for the next call to compare against. wakeTime() changes
 * no state.
 */
#include "vga_presenter.h"

#include <utility>

#include "console/screen.h"

namespace lexumo {

VgaPresenter::VgaPresenter(VgaFont font, Instant start) : font_(std::move(font)), start_(start) {}

void VgaPresenter::setSteady(bool steady) { steady_ = steady; }

BlinkPhases VgaPresenter::phasesAt(Instant now) const {
    return steady_ ? BlinkPhases{} : blinkPhasesAt(now - start_);
}

// A turn is numbered by its phases: 2 for the text's shown phase, 1 for
// the cursor's. Once all is painted anew, no turn's picture is shown yet.
VgaFrame VgaPresenter::frame(const View& view, Instant now, bool resized) {
    const BlinkPhases phases = phasesAt(now);
    const Content content{view.screen, view.cursorRow, view.cursorColumn, view.cursorVisible};
    VgaFrame frame;
    if (resized || view.screen.width != width_ || view.screen.border != border_) {
        width_ = view.screen.width;
        border_ = view.screen.border;
        drawTextImage(image_, font_, view, phases, looks_);
        frame.whole = true;
        turnsShown_ = {};
    } else {
        // A turn needs unchanged content: text hidden with the cursor shown gives 0 + 1 = turn 1.
        if (content == content_ && phases != phases_) {
            const int turn = (phases.text ? 2 : 0) + (phases.cursor ? 1 : 0);
            frame.turn = turn;
            frame.turnShown = std::exchange(turnsShown_[static_cast<std::size_t>(turn)], true);
        }
        // Runs even for a turn already shown, so that image_ and looks_ keep matching the current
        // phases.
        frame.runs = redrawChanged(image_, font_, view, phases, looks_);
    }
    if (content != content_) {
        content_ = content;
        turnsShown_ = {};
    }
    phases_ = phases;
    return frame;
}

std::optional<Instant> VgaPresenter::wakeTime(const View& view, std::optional<Instant> deadline,
                                              Instant now) const {
    if (steady_) return deadline;
    const Duration since = now - start_;
    // Text phases last two cursor phases, so each text change falls on a cursor change too.
    if (view.cursorVisible) return earlier(deadline, start_ + nextBlinkChange(since, CURSOR_FRAMES));
    if (hasBlinkingCell(view.screen)) return earlier(deadline, start_ + nextBlinkChange(since));
    return deadline;
}

}  // namespace lexumo

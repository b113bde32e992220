#pragma once

#include <array>
#include <optional>
#include <vector>

#include "console/platform.h"
#include "text_image.h"
#include "vga_blink.h"
#include "vga_font.h"

namespace lexumo {

// What a front end brings to its surface for one view.
struct VgaFrame {
    // All of it anew, border and image: nothing was shown yet, or the
    // surface's size, the width or the border changed.
    bool whole = false;
    // Else the image's rectangles redrawn: one for each run of changed
    // cells in a row.
    std::vector<PixelRect> runs;
    // While only the blink phases changed since the content last did: this
    // turn's number, 0 to TURNS - 1 (the text's and the cursor's phase),
    // under which a front end may keep the turn's picture.
    std::optional<int> turn;
    // The turn has been shown before with this content: a front end that
    // kept its picture shows that again.
    bool turnShown = false;

    static constexpr int TURNS = 4;
};

// The VGA picture between the game and a front end: the text image and
// the look of every cell as last drawn, the blink phases on the display's
// clock, the cells to redraw, and when to look again. The front end says
// what time it is and brings the image to its pixels.
class VgaPresenter {
public:
    VgaPresenter(VgaFont font, Instant start);

    // Steady, blinking text shows lit and the cursor shows without
    // blinking: nothing changes until the view does.
    void setSteady(bool steady);

    // Draws `view` as it looks at `now` into the image and says what
    // changed; `resized`, the surface changed size.
    VgaFrame frame(const View& view, Instant now, bool resized);

    // The first moment something is due besides input: the deadline, or
    // the next change of the cursor's phase while it shows or of the text's
    // while anything blinks.
    std::optional<Instant> wakeTime(const View& view, std::optional<Instant> deadline, Instant now) const;

    const TextImage& image() const { return image_; }
    int border() const { return border_; }
    // Whether anything has been shown, so that there is a picture to expose.
    bool showing() const { return width_ != 0; }

private:
    BlinkPhases phasesAt(Instant now) const;

    // What is shown but for the blink phases.
    struct Content {
        Screen screen;
        int cursorRow;
        int cursorColumn;
        bool cursorVisible;
        bool operator==(const Content&) const = default;
    };

    VgaFont font_;
    Instant start_;
    bool steady_ = false;
    TextImage image_;
    CellLooks looks_{};
    int width_ = 0;  // 0: nothing shown yet
    int border_ = -1;
    std::optional<Content> content_;
    BlinkPhases phases_;
    std::array<bool, VgaFrame::TURNS> turnsShown_{};
};

}  // namespace lexumo

#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "console/terminal_picture.h"

namespace lexumo {

// How colours reach the terminal.
enum class ColourMode {
    None,     // no colours: bold and reverse only
    Eight,    // the eight base colours, bold for the bright foregrounds
    Sixteen,  // the sixteen ANSI colours
    Full,     // close VGA colours from the 256-colour set
};

// What the platform sends the terminal for its cells: the escape sequences
// of the terminal's own description, each made once, and the rendition and
// cursor position it left the terminal in, so that an update sends only what
// changes, in one write. Curses sets the terminal up and hands it back; its
// own screen update, which works over every line and converts every glyph
// again, is not used.
class TerminalOutput {
    struct Rendition {
        short fg = -1;  // terminal colour numbers; -1: the terminal's default
        short bg = -1;
        bool bold = false;
        bool reverse = false;
        bool lineDrawing = false;
        bool operator==(const Rendition&) const = default;
    };

public:
    // `glyphs` and `lineDrawing` say what shows each character; curses must
    // have read the terminal's description.
    TerminalOutput(ColourMode mode, const std::array<char32_t, 256>& glyphs,
                   const std::array<bool, 256>& lineDrawing, bool utf8);

    // A terminal of `rows` x `columns`; the cursor's place is not known,
    // nor, after a resume, the character sets another program left.
    void resize(int rows, int columns);
    // Writes `cell` at (`row`, `column`), counted from 0.
    void put(int row, int column, const TermCell& cell);
    void moveTo(int row, int column);
    // Sends what is pending.
    void flush();
    // The terminal's rendition and cursor are not known (after curses or
    // another program wrote to it).
    void forget();
    // Back to the terminal's normal rendition, as it is handed back.
    void normal();
    // Blanks the whole screen in the terminal's own colours.
    void clear();

    // What the output knows of the terminal: its rendition and cursor.
    struct State {
        std::optional<Rendition> rendition;
        std::optional<TermPosition> cursor;
        bool lineDrawingEnabled = false;
        bool operator==(const State&) const = default;
    };
    State state() const { return {rendition_, cursor_, lineDrawingEnabled_}; }
    // What is to be sent and not yet flushed.
    const std::string& pending() const { return pending_; }
    // Sends `bytes` again, kept from an earlier update that left the
    // terminal in `after`.
    void repeat(const std::string& bytes, const State& after);

private:
    Rendition renditionOf(const TermCell& cell) const;
    void setRendition(const Rendition& wanted);
    const std::string& colourSequence(std::vector<std::string>& cache, const char* capability, short colour);

    ColourMode mode_;
    std::array<bool, 256> lineDrawing_;
    std::array<std::string, 256> glyphBytes_;
    std::string pending_;
    std::optional<Rendition> rendition_;      // what the terminal is in
    std::optional<TermPosition> cursor_;     // where its cursor stands
    std::vector<std::string> moves_;         // cursor addresses, made when first needed
    std::vector<std::string> foregrounds_;   // colour sequences by colour number
    std::vector<std::string> backgrounds_;
    std::string normal_;          // the terminal's sequences without parameters
    std::string clear_;
    std::string bold_;
    std::string reverse_;
    std::string enableLineDrawing_;  // makes the line-drawing set the one shifted to
    std::string enterLineDrawing_;
    std::string exitLineDrawing_;
    int rows_ = 0;
    int columns_ = 0;
    bool skipLastCell_ = false;  // writing it would scroll the screen
    bool lineDrawingEnabled_ = false;
};

}  // namespace lexumo

#include "players/scoring.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "players/score_file.h"

namespace lexumo {
namespace {

struct RulesLine {
    int row;
    int column;
    const char* text;
};

constexpr std::array<RulesLine, 10> RULES = {{
    {1, 1, "REMEMBER:"},
    {3, 1, "IF TWO OR MORE PLAYERS HAVE THE SAME WORD, THAT WORD IS VOIDED AND SCORES ZERO"},
    {5, 25, "3 LETTER WORDS =  1 POINTS EACH"},
    {6, 25, "4 LETTER WORDS =  2 POINTS EACH"},
    {7, 25, "5 LETTER WORDS =  4 POINTS EACH"},
    {8, 25, "6 LETTER WORDS =  8 POINTS EACH"},
    {9, 25, "7 LETTER WORDS = 16 POINTS EACH"},
    {10, 25, "8 LETTER WORDS = 32 POINTS EACH"},
    {11, 25, "9 LETTER WORDS =100 POINTS EACH"},
    {13, 22, "EVERY LETTER OVER 9 = 100 POINTS EACH"},
}};

constexpr int FIRST_ENTRY_ROW = 16;
constexpr int FIRST_TOTAL_ROW = 6;

// The rules in 80 columns, then every player's points for the round.
// The question is written in pieces of their own colours.
void enterScores(Console& console, PlayerRoster& roster) {
    console.setTextWidth(WIDE_COLUMNS);
    console.setColors(14, 8);
    for (const RulesLine& line : RULES) {
        console.moveCursor(line.row, line.column);
        console.putLine(line.text);
    }
    console.setColors(15, 12);
    for (int i = 1; i <= roster.count; ++i) {
        Player& player = roster.slot(i);
        console.markStep(ScreenKind::ScoreEntry, i);
        console.moveCursor(FIRST_ENTRY_ROW + i - 1, 24);
        console.putText("WHAT IS ");
        console.setColors(10, 4);
        console.putText(player.initials);
        console.setColors(15, 12);
        console.putText("'s");
        console.putText(" ");
        player.roundScore = console.readNumber("SCORE THIS ROUND ");
    }
}

// Adds the round to the totals in single precision; the cap applies to the
// sum, so points above it are lost. Downwards a total stops only where single
// precision ends, so that it stays a number on the screen and in the file.
void updateTotals(PlayerRoster& roster) {
    for (int i = 1; i <= roster.count; ++i) {
        Player& player = roster.slot(i);
        const float sum = player.total + player.roundScore;
        player.total = std::clamp(sum, std::numeric_limits<float>::lowest(), TOTAL_CAP);
    }
}

// The totals in 40 columns, in the colours the change of width leaves.
void showTotals(Console& console, const PlayerRoster& roster, const BlockArt& art) {
    console.setTextWidth(NARROW_COLUMNS);
    console.clearScreen();
    console.markStep(ScreenKind::Totals);
    console.moveCursor(1, 11);
    console.putLine(art.STAR_RULE_18);
    console.moveCursor(2, 11);
    console.putLine("*  TOTAL SCORES  *");
    console.moveCursor(3, 11);
    console.putLine(art.STAR_RULE_18);
    for (int i = 1; i <= roster.count; ++i) {
        const Player& player = roster.slot(i);
        console.moveCursor(FIRST_TOTAL_ROW + i - 1, 15);
        console.putText(player.initials);
        console.putText(" ");
        console.putText("=");
        console.putNumber(player.total, true);
    }
    console.moveCursor(21, 11);
    console.putLine(QUIT_PROMPT);
    console.moveCursor(23, 11);
    console.putLine(PLAY_ON_PROMPT);
}

}  // namespace

std::vector<std::string> rulesLines() {
    std::vector<std::string> lines;
    for (const RulesLine& line : RULES) {
        lines.emplace_back(line.text);
    }
    return lines;
}

std::string scorePrompt(const Player& player) {
    return "WHAT IS " + player.initials + "'s SCORE THIS ROUND";
}

void scoreRound(Console& console, PlayerRoster& roster, const BlockArt& art) {
    enterScores(console, roster);
    updateTotals(roster);
    writeScoreFile(console, roster);
    showTotals(console, roster, art);
    const std::string key = waitKey(console, 24, 12);
    if (key == "Q" || key == "q") {
        console.markStep(ScreenKind::Final);
        console.endProgram();
    }
    console.clearScreen();
}

}  // namespace lexumo

/*
 * Fills in what a screen means from the game's records when the console calls for it. DescribedBy
 * gives the console a callback that holds the records by reference, and describeStep then picks by
 * screen kind which parts go into the description it is handed. The records are only read here,
 * and they must outlive the DescribedBy object, whose destructor puts an empty callback in place
 * of its own.
 */
#include "game/screen_meaning.h"

#include <string>
#include <vector>

#include "clock/round_clock.h"
#include "console/number_text.h"
#include "players/registration.h"
#include "players/scoring.h"
#include "screens/title_screen.h"

namespace lexumo {
namespace {

std::vector<DescribedPlayer> describedPlayers(const PlayerRoster& roster) {
    std::vector<DescribedPlayer> players;
    for (int i = 1; i <= roster.count; ++i) {
        players.push_back({roster.slot(i).initials, roster.slot(i).total});
    }
    return players;
}

// Initials are padded with blanks to their length on the screen.
std::string unpadded(std::string initials) {
    // For "AB " the last non-blank is at 1, so the cut starts at 2. Text that is empty or all
    // blanks gives npos, which wraps to 0 when 1 is added, and the whole text goes.
    return initials.erase(initials.find_last_not_of(' ') + 1);
}

void describeRound(const GameRecords& game, ScreenDescription& description) {
    description.faces.assign(game.board.cellText.begin(), game.board.cellText.end());
    description.players = describedPlayers(game.roster);
    // The stars are filled in only where the description already has a clock. A star column 5
    // below CLOCK_START means 5 stars.
    if (description.clock) {
        description.clock->stars = CLOCK_START - game.clock.starColumn;
    }
}

void describeScoreEntry(const GameRecords& game, int number, ScreenDescription& description) {
    const Player& player = game.roster.slot(number);
    description.players = describedPlayers(game.roster);
    description.prompt = scorePrompt(player);
    description.player = unpadded(player.initials);
    description.rules = rulesLines();
}

}  // namespace

void describeStep(const GameRecords& game, const ScreenStep& step, ScreenDescription& description) {
    description.round = game.rounds;
    switch (step.kind) {
    case ScreenKind::Title:
        description.prompt = TITLE_PROMPT;
        break;
    case ScreenKind::Count:
        description.prompt = COUNT_PROMPT;
        break;
    case ScreenKind::Initials:
        description.prompt = std::string(INITIALS_PROMPT) + numberText(static_cast<float>(step.player));
        description.player = std::to_string(step.player);
        break;
    case ScreenKind::Round:
        describeRound(game, description);
        break;
    case ScreenKind::TimeUp:
        description.prompt = LAST_BOARD_PROMPT;
        break;
    case ScreenKind::LastBoard:
        description.faces.assign(game.board.cellText.begin(), game.board.cellText.end());
        description.prompt = SCORES_PROMPT;
        break;
    case ScreenKind::ScoreEntry:
        describeScoreEntry(game, step.player, description);
        break;
    case ScreenKind::Totals:
        description.players = describedPlayers(game.roster);
        description.prompt = std::string(QUIT_PROMPT) + '\n' + std::string(PLAY_ON_PROMPT);
        break;
    case ScreenKind::Final:
        description.players = describedPlayers(game.roster);
        break;
    // These kinds take nothing but the round number from the records. They are listed without a
    // default, so a compiler that warns of unhandled enumerators can point out a new kind.
    case ScreenKind::Text:
    case ScreenKind::GetReady:
    case ScreenKind::Error:
        break;
    }
}

DescribedBy::DescribedBy(Console& console, const GameRecords& game) : console_(console) {
    console_.describeWith([&game](const ScreenStep& step, ScreenDescription& description) {
        describeStep(game, step, description);
    });
}

DescribedBy::~DescribedBy() { console_.describeWith({}); }

}  // namespace lexumo

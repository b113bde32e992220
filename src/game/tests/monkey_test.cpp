// Whole games on the headless console under random keys of every kind. A
// game must end (quit, or the keys run out) within a bounded number of
// waits, never through a fatal error, with the cursor on the screen and
// every score file it writes well formed. Each game's keys come from its
// own seed, so a failure replays. LEXUMO_MONKEY_GAMES sets how many games
// run (a longer soak); LEXUMO_MONKEY_SEED the first seed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/headless.h"
#include "console/program_end.h"
#include "console/testing/end_status.h"
#include "console/testing/files.h"
#include "console/testing/keys.h"
#include "console/testing/recording_platform.h"
#include "console/testing/rig.h"
#include "console/testing/scratch_directory.h"
#include "console/testing/screen_text.h"
#include "console/time_of_day.h"
#include "game/game_flow.h"
#include "game/records.h"
#include "players/score_file.h"

namespace lexumo {
namespace {

using testing::BREAK_KEY;

constexpr std::size_t KEYS_PER_GAME = 2500;
constexpr std::size_t WAIT_LIMIT = 100000;      // far more than the keys can need
constexpr std::size_t CLOCK_READ_LIMIT = 1000000;  // a loop that never waits
constexpr int DEFAULT_GAMES = 24;

// Keys as a careless player, a cat on the keyboard and a paste deliver them.
class KeyMonkey {
public:
    explicit KeyMonkey(std::uint32_t seed) : random_(seed) {}

    // The keys that arrive at one moment.
    std::vector<std::string> burst() {
        const int kind = below(100);
        if (kind < 55) return {anyKey()};
        if (kind < 70) return several(between(2, 30));
        if (kind < 82) return characters(numberText() + "\r");
        if (kind < 94) return {"\r"};
        if (kind < 97) return {std::string(1, static_cast<char>(between('1', '7')))};
        if (kind < 99) return {chance(50) ? "q" : "Q"};
        return characters(paste());
    }

    std::vector<std::string> typedAhead() { return several(between(1, 8)); }
    bool chance(int percent) { return below(100) < percent; }
    int between(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }

private:
    int below(int n) { return between(0, n - 1); }

    std::string anyKey() {
        const int kind = below(100);
        if (kind < 40) return std::string(1, static_cast<char>(between(' ', '~')));
        if (kind < 55) return std::string(1, static_cast<char>(between('0', '9')));
        if (kind < 65) return std::string(1, static_cast<char>(between(128, 255)));
        if (kind < 85) return controlKey();
        return std::string{'\0', static_cast<char>(between(1, 255))};
    }

    // Backspace, Enter, Escape and Tab most, the other control keys too;
    // never the break key.
    std::string controlKey() {
        static const char COMMON[] = {'\x08', '\r', '\x1b', '\t'};
        if (chance(70)) return std::string(1, COMMON[below(4)]);
        int code = between(1, 31);
        if (code == 3) code = 4;
        return std::string(1, static_cast<char>(code));
    }

    std::vector<std::string> several(int count) {
        std::vector<std::string> keys;
        for (int i = 0; i < count; ++i) keys.push_back(anyKey());
        return keys;
    }

    static std::vector<std::string> characters(const std::string& text) {
        std::vector<std::string> keys;
        for (char ch : text) keys.emplace_back(1, ch);
        return keys;
    }

    // A number as a player might type it: signs, fractions, exponents, the
    // edges of single precision and of the cap, and some that are no number.
    std::string numberText() {
        static const char* const EDGES[] = {"3.4E38", "-3.4E38", "-1.7E38", "1.7E38", "99999",
                                            "-99999", "99998.5", "1E-45", "-1E-38", "16777217"};
        if (chance(10)) return EDGES[below(10)];
        std::string text;
        if (chance(25)) text += chance(80) ? "-" : "+";
        const int digits = between(0, 6);
        for (int i = 0; i < digits; ++i) text += static_cast<char>(between('0', '9'));
        if (chance(25)) text += "." + std::to_string(between(0, 99));
        if (chance(20)) text += (chance(50) ? "E" : "D") + std::to_string(between(0, 40));
        if (chance(10)) text += chance(50) ? "," : "x";
        return text;
    }

    std::string paste() {
        std::string text;
        const int length = between(100, 400);
        for (int i = 0; i < length; ++i) text += static_cast<char>(between(' ', '~'));
        if (chance(50)) text += '\r';
        return text;
    }

    std::mt19937 random_;
};

bool allDigits(std::string_view text) {
    return text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A total as the file writes it: the number text without its sign blank,
// in fixed form (12, 12.5, .5) or exponent form (1.5E+07, 3E-08).
bool isNumberText(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    const std::size_t e = text.find('E');
    const std::string_view mantissa = text.substr(0, e);
    if (e != std::string_view::npos) {
        const std::string_view power = text.substr(e + 1);
        if (power.size() < 3 || (power[0] != '+' && power[0] != '-') || !allDigits(power.substr(1)))
            return false;
        if (mantissa.empty() || (mantissa.size() > 1 && mantissa[1] != '.')) return false;
    }
    const std::size_t point = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, point);
    if (point == std::string_view::npos) return !whole.empty() && allDigits(whole);
    const std::string_view fraction = mantissa.substr(point + 1);
    return allDigits(whole) && !fraction.empty() && allDigits(fraction);
}

// What is wrong with a score file's bytes; empty when they are well formed:
// 1 to 7 lines `"XXX",number` with CR LF, three characters inside the
// quotes, each total a number text no higher than the cap.
std::string scoreFileFault(const std::string& text) {
    if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") return "no CR LF at the end";
    int lines = 0;
    for (std::size_t start = 0; start < text.size(); ++lines) {
        const std::size_t end = text.find("\r\n", start);
        const std::string line = text.substr(start, end - start);
        start = end + 2;
        if (line.size() < 7 || line[0] != '"' || line[4] != '"' || line[5] != ',')
            return "line not of the form \"XXX\",number: " + line;
        const std::string total = line.substr(6);
        if (!isNumberText(total)) return "total is no number: " + line;
        const double value = std::strtod(total.c_str(), nullptr);
        if (!std::isfinite(value) || value > TOTAL_CAP) return "total above the cap: " + line;
    }
    if (lines < 1 || lines > MAX_PLAYERS) return std::to_string(lines) + " lines";
    return {};
}

// The headless platform with the monkey at the keyboard: whenever the game
// waits for keys alone it gets a burst, and now and then keys come while it
// waits for the clock. Every wait checks the cursor and any new score file.
class MonkeyAtKeyboard {
public:
    MonkeyAtKeyboard(std::uint32_t seed, std::optional<std::size_t> breakAfter)
        : monkey_(seed),
          rig_(testing::StartOfDay{monkey_.between(0, HUNDREDTHS_PER_DAY - 1)}),
          breakAfter_(breakAfter) {
        rig_.platform.keepSights(false);
        rig_.platform.limitWaits(WAIT_LIMIT);
        rig_.platform.limitClockReadsBetweenWaits(CLOCK_READ_LIMIT);
        rig_.platform.beforeEachWait([this](const View& view, std::optional<Instant> deadline) {
            checkCursor(view);
            checkScoreFile();
            countRound(view.screen);
            if (!deadline)
                typeBurst(monkey_.burst());
            else if (monkey_.chance(2))
                typeBurst(monkey_.typedAhead());
        });
    }
    MonkeyAtKeyboard(const MonkeyAtKeyboard&) = delete;
    MonkeyAtKeyboard& operator=(const MonkeyAtKeyboard&) = delete;

    Console& console() { return rig_.console; }
    const std::vector<std::string>& faults() const { return faults_; }
    std::size_t keysTyped() const { return typed_; }
    std::size_t scoreFiles() const { return scoreFiles_; }
    int rounds() const { return rounds_; }
    Duration elapsed() const { return rig_.platform.elapsed(); }

private:
    void typeBurst(const std::vector<std::string>& keys) {
        for (const std::string& key : keys) {
            if (typed_ >= KEYS_PER_GAME) return;
            rig_.platform.typeKey(key);
            if (++typed_ == breakAfter_) rig_.platform.typeKey(BREAK_KEY);
        }
    }

    void checkCursor(const View& view) {
        const int width = view.screen.width;
        if ((width != NARROW_COLUMNS && width != WIDE_COLUMNS) || view.cursorRow < 1 ||
            view.cursorRow > SCREEN_ROWS || view.cursorColumn < 1 || view.cursorColumn > width + 1)
            fault("cursor at " + std::to_string(view.cursorRow) + "," +
                  std::to_string(view.cursorColumn) + " in " + std::to_string(width) + " columns");
    }

    // Every new score file must be well formed and list the same players.
    void checkScoreFile() {
        if (!std::filesystem::exists(SCORE_FILE_NAME)) return;
        const std::string text = testing::fileBytes(SCORE_FILE_NAME);
        if (text == lastScoreFile_) return;
        lastScoreFile_ = text;
        ++scoreFiles_;
        if (const std::string problem = scoreFileFault(text); !problem.empty()) {
            fault(problem);
            return;
        }
        std::string players;
        for (std::size_t at = 0; at < text.size(); at = text.find("\r\n", at) + 2)
            players += text.substr(at, 5);
        if (!firstPlayers_) firstPlayers_ = players;
        if (players != *firstPlayers_) fault("the players changed between rounds");
    }

    // A round is over once its totals screen shows.
    void countRound(const Screen& screen) {
        const bool totals = testing::rowText(screen, 2).find("TOTAL SCORES") != std::string::npos;
        if (totals && !onTotals_) ++rounds_;
        onTotals_ = totals;
    }

    void fault(const std::string& what) {
        if (faults_.size() < 5) faults_.push_back(what);
    }

    KeyMonkey monkey_;
    testing::Rig rig_;
    std::optional<std::size_t> breakAfter_;
    std::size_t typed_ = 0;
    std::size_t scoreFiles_ = 0;
    int rounds_ = 0;
    bool onTotals_ = false;
    std::string lastScoreFile_;
    std::optional<std::string> firstPlayers_;
    std::vector<std::string> faults_;
};

int environmentNumber(const char* name, int otherwise) {
    const char* text = std::getenv(name);
    return text != nullptr ? std::atoi(text) : otherwise;
}

class Monkey : public testing::InScratchDirectory {
protected:
    // Plays one game; the exit status, or nothing when the keys ran out.
    std::optional<int> play(MonkeyAtKeyboard& monkey) {
        std::filesystem::remove(SCORE_FILE_NAME);
        Console& console = monkey.console();
        std::optional<int> status;
        try {
            status = testing::endStatus([&] { runGame(console); });
        } catch (const ScriptEnded&) {
        } catch (const testing::Spinning& spinning) {
            ADD_FAILURE() << spinning.what();
        }
        width_ = console.width();
        return status;
    }

    int width_ = 0;
};

void expectSound(const MonkeyAtKeyboard& platform) {
    for (const std::string& fault : platform.faults()) ADD_FAILURE() << fault;
}

TEST_F(Monkey, WholeGamesUnderRandomKeys) {
    const int games = environmentNumber("LEXUMO_MONKEY_GAMES", DEFAULT_GAMES);
    const int firstSeed = environmentNumber("LEXUMO_MONKEY_SEED", 1);
    std::size_t keys = 0;
    std::size_t files = 0;
    int rounds = 0;
    int quits = 0;
    for (int game = 0; game < games; ++game) {
        const auto seed = static_cast<std::uint32_t>(firstSeed + game);
        SCOPED_TRACE("seed " + std::to_string(seed));
        MonkeyAtKeyboard platform(seed, std::nullopt);
        const std::optional<int> status = play(platform);
        EXPECT_TRUE(!status || *status == 0) << "exit status " << *status;
        expectSound(platform);
        quits += status ? 1 : 0;
        keys += platform.keysTyped();
        files += platform.scoreFiles();
        rounds += platform.rounds();
    }
    std::printf("%d games, %zu keys, %d rounds, %zu distinct score files, %d quit with Q\n", games,
                keys, rounds, files, quits);
}

TEST_F(Monkey, BreakKeyEndsTheGameWithTheBreakStatus) {
    const int games = environmentNumber("LEXUMO_MONKEY_GAMES", DEFAULT_GAMES) / 4 + 1;
    const int firstSeed = environmentNumber("LEXUMO_MONKEY_SEED", 1);
    for (int game = 0; game < games; ++game) {
        const auto seed = static_cast<std::uint32_t>(firstSeed + 1000 + game);
        SCOPED_TRACE("seed " + std::to_string(seed));
        const int breakAfter = KeyMonkey(seed).between(1, static_cast<int>(KEYS_PER_GAME / 2));
        MonkeyAtKeyboard platform(seed, static_cast<std::size_t>(breakAfter));
        const std::optional<int> status = play(platform);
        if (status == 0) continue;  // the monkey quit before its break key
        EXPECT_EQ(status, EXIT_BREAK);
        EXPECT_EQ(width_, WIDE_COLUMNS) << "the start-up width comes back";
        expectSound(platform);
    }
}

// What the monkey found: two scores at the edge of single precision must
// not carry a total past it, or the score file holds no number.
TEST_F(Monkey, TotalsStayNumbersAtTheEdgeOfSinglePrecision) {
    testing::Rig rig;
    rig.platform.type(" 1ABC\r" "ab-3.4E38\rx" "ab-3.4E38\rq");
    EXPECT_THROW(runGame(rig.console), ProgramEnd);
    EXPECT_EQ(scoreFileFault(testing::fileBytes(SCORE_FILE_NAME)), "");
}

}  // namespace
}  // namespace lexumo

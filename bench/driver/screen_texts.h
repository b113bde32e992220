#pragma once

namespace lexumo::bench {

// What the driver waits for, as the emulator's text has it (no blanks).
inline constexpr const char* TITLE_PROMPT = "PRESSANYKEYTOSTARTGAME";
inline constexpr const char* COUNT_PROMPT = "HOWMANYPEOPLE";
inline constexpr const char* TIME_UP_PROMPT = "PRESSANYKEYTOSEELASTBOARD";
inline constexpr const char* LAST_BOARD_PROMPT = "PRESSANYKEYTOENTERSCORES";

}  // namespace lexumo::bench

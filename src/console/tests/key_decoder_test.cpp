/*
 * Checks that KeyDecoder turns terminal bytes into key texts: one byte for a character, or a zero
 * byte and a scan code for an extended key. A table of byte strings is decoded twice, once in one
 * piece and once byte by byte, and both ways must give the same keys. Separate tests cover what
 * depends on time and length: bytes held back until expire is told the timeout has passed,
 * overlong sequences, and a long random stream.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "console/key_decoder.h"

namespace lexumo {
namespace {

using namespace std::chrono_literals;
using Keys = std::vector<std::string>;

// The braces build a two-byte string; a literal starting with \0 would be taken as empty. The cast
// is needed for codes above 127, such as 133 for F11.
std::string scan(int code) { return std::string{'\0', static_cast<char>(code)}; }
// KEY_CASES copies this string while it is being built, so the constant has to be defined before
// the table.
const std::string OTHER = scan(OTHER_KEY_CODE);

// Everything the bytes give when they arrive at once and nothing follows.
Keys decodeAll(const std::string& bytes) {
    KeyDecoder decoder;
    Keys keys;
    decoder.feed(bytes, keys);
    // Releases what feed still holds, such as a lone escape or an unfinished sequence.
    decoder.expire(ESCAPE_TIMEOUT, keys);
    return keys;
}

// The same bytes arriving one at a time, each in time for the one before.
Keys decodeByteByByte(const std::string& bytes) {
    KeyDecoder decoder;
    Keys keys;
    for (char c : bytes) {
        decoder.feed(std::string(1, c), keys);
        // One millisecond short of the timeout must release nothing, and such gaps must not add
        // up: the seven bytes of \x1b[24;2~ still make one key.
        decoder.expire(ESCAPE_TIMEOUT - 1ms, keys);
    }
    decoder.expire(ESCAPE_TIMEOUT, keys);
    return keys;
}

// The bytes are a std::string and not a C string because the ctrl-@ case consists of a zero byte.
struct KeyCase {
    // Becomes part of the test's name through caseName, so two names must still differ once their
    // punctuation has turned into underscores.
    const char* name;
    std::string bytes;
    Keys keys;
};

// Some literals are split, as in "\x1b" "a", because a hex escape takes in every hex digit that
// follows it. Modifiers are dropped: \x1b[24;2~ gives 134 just as \x1b[24~ does. A sequence that
// is well formed but unknown, or is cut off, gives OTHER once, while a byte that breaks a sequence
// is kept as a key of its own: \x1b[1 followed by \x03 gives OTHER and then \x03.
const std::vector<KeyCase> KEY_CASES = {
    {"printable", "aZ 9~", {"a", "Z", " ", "9", "~"}},
    {"enter", "\r", {"\r"}},
    {"line feed stays itself", "\n", {"\n"}},
    {"delete is backspace", "\x7f", {"\x08"}},
    {"backspace", "\x08", {"\x08"}},
    {"tab", "\t", {"\t"}},
    {"ctrl-c", "\x03", {"\x03"}},
    {"ctrl-backslash stays itself", "\x1c", {"\x1c"}},
    {"ctrl-a and ctrl-z, the suspend key", "\x01\x1a", {"\x01", std::string(SUSPEND_KEY)}},
    {"ctrl-@", std::string(1, '\0'), {scan(3)}},
    {"lone escape", "\x1b", {"\x1b"}},
    {"utf-8 two bytes", "\xc3\xa9", {"\x82"}},            // é
    {"utf-8 three bytes", "\xe2\x96\x92", {"\xb1"}},      // ▒
    {"utf-8 box line", "\xe2\x95\x90", {"\xcd"}},         // ═
    {"utf-8 without cp437", "\xe2\x82\xac" "a", {"a"}},   // €
    {"utf-8 four bytes dropped", "\xf0\x9f\x98\x80" "b", {"b"}},
    {"utf-8 control picture is no control", "\xe2\x99\xaa", {}},  // ♪, CP437 13
    {"stray continuation", "\x80\xbf" "c", {"c"}},
    {"broken utf-8 keeps the next key", "\xc3" "d", {"d"}},
    {"overlong utf-8", "\xc0\xaf" "e", {"e"}},
    {"surrogate", "\xed\xa0\x80" "f", {"f"}},
    {"cut-off utf-8", "\xe2\x96", {}},
    {"xterm up", "\x1b[A", {scan(72)}},
    {"xterm down", "\x1b[B", {scan(80)}},
    {"xterm right", "\x1b[C", {scan(77)}},
    {"xterm left", "\x1b[D", {scan(75)}},
    {"application up", "\x1bOA", {scan(72)}},
    {"application left", "\x1bOD", {scan(75)}},
    {"home", "\x1b[H", {scan(71)}},
    {"home ss3", "\x1bOH", {scan(71)}},
    {"home vt220", "\x1b[1~", {scan(71)}},
    {"home rxvt", "\x1b[7~", {scan(71)}},
    {"end", "\x1b[F", {scan(79)}},
    {"end ss3", "\x1bOF", {scan(79)}},
    {"end vt220", "\x1b[4~", {scan(79)}},
    {"end rxvt", "\x1b[8~", {scan(79)}},
    {"insert", "\x1b[2~", {scan(82)}},
    {"delete", "\x1b[3~", {scan(83)}},
    {"page up", "\x1b[5~", {scan(73)}},
    {"page down", "\x1b[6~", {scan(81)}},
    {"f1 ss3", "\x1bOP", {scan(59)}},
    {"f2 ss3", "\x1bOQ", {scan(60)}},
    {"f3 ss3", "\x1bOR", {scan(61)}},
    {"f4 ss3", "\x1bOS", {scan(62)}},
    {"f1 vt220", "\x1b[11~", {scan(59)}},
    {"f2 vt220", "\x1b[12~", {scan(60)}},
    {"f3 vt220", "\x1b[13~", {scan(61)}},
    {"f4 vt220", "\x1b[14~", {scan(62)}},
    {"f5", "\x1b[15~", {scan(63)}},
    {"f6", "\x1b[17~", {scan(64)}},
    {"f7", "\x1b[18~", {scan(65)}},
    {"f8", "\x1b[19~", {scan(66)}},
    {"f9", "\x1b[20~", {scan(67)}},
    {"f10", "\x1b[21~", {scan(68)}},
    {"f11", "\x1b[23~", {scan(133)}},
    {"f12", "\x1b[24~", {scan(134)}},
    {"linux f1", "\x1b[[A", {scan(59)}},
    {"linux f5", "\x1b[[E", {scan(63)}},
    {"shift-tab", "\x1b[Z", {scan(15)}},
    {"ctrl-up", "\x1b[1;5A", {scan(72)}},
    {"shift-f1", "\x1b[1;2P", {scan(59)}},
    {"old shift-f1", "\x1bO2P", {scan(59)}},
    {"ctrl-delete", "\x1b[3;5~", {scan(83)}},
    {"shift-f12", "\x1b[24;2~", {scan(134)}},
    {"alt-a", "\x1b" "a", {scan(30)}},
    {"alt-q", "\x1bq", {scan(16)}},
    {"alt-shift-m", "\x1bM", {scan(50)}},
    {"alt-digit", "\x1b" "1", {OTHER}},
    {"escape o standing", "\x1bO", {scan(24)}},
    {"unknown final", "\x1b[y", {OTHER}},
    {"unknown number", "\x1b[99~", {OTHER}},
    {"f13", "\x1b[25~", {OTHER}},
    {"private marker", "\x1b[?1;2c", {OTHER}},
    {"intermediate", "\x1b[1 q", {OTHER}},
    {"unfinished sequence", "\x1b[1;5", {OTHER}},
    {"two escapes", "\x1b\x1b", {"\x1b", "\x1b"}},
    {"escape before ctrl-c", "\x1b\x03", {"\x1b", "\x03"}},
    {"broken sequence keeps ctrl-c", "\x1b[1\x03", {OTHER, "\x03"}},
    {"broken ss3 keeps enter", "\x1bO\r", {scan(24), "\r"}},
    {"escape before utf-8", "\x1b\xc3\xa9", {"\x1b", "\x82"}},
    {"keys in a row", "a\x1b[Ab\x1bOP\r", {"a", scan(72), "b", scan(59), "\r"}},
};

// A failing case shows its name and bytes, not the raw dump of the struct.
void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << '"' << c.name << "\" (";
    for (const char byte : c.bytes) {
        // Where char is signed, a byte such as 0xc3 is negative and would index the digit string
        // out of range. As unsigned it is 195, which gives 12 and 3 and prints as \xc3.
        const auto code = static_cast<unsigned char>(byte);
        if (code >= 0x20 && code < 0x7f) {
            *out << byte;
        } else {
            *out << "\\x" << "0123456789abcdef"[code >> 4] << "0123456789abcdef"[code & 15];
        }
    }
    *out << ')';
}

// GoogleTest runs the TEST_P below once for every KeyCase in the table.
class KeyTable : public ::testing::TestWithParam<KeyCase> {};

// The second pass catches a decoder that works only when a whole sequence arrives in one call.
TEST_P(KeyTable, GivesItsKeysWholeAndByteByByte) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(decodeAll(c.bytes), c.keys);
    EXPECT_EQ(decodeByteByByte(c.bytes), c.keys);
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so "f1 ss3" becomes
// f1_ss3 and "ctrl-@" becomes ctrl__.
std::string caseName(const ::testing::TestParamInfo<KeyCase>& param) {
    std::string name = param.param.name;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

// A single case can be run by its full name, for example
// Bytes/KeyTable.GivesItsKeysWholeAndByteByByte/f1_ss3.
INSTANTIATE_TEST_SUITE_P(Bytes, KeyTable, ::testing::ValuesIn(KEY_CASES), caseName);

// There is no call to expire here: a character, a sequence with its final letter and a full UTF-8
// character come out as soon as their last byte is fed.
TEST(KeyDecoder, CompleteKeysNeedNoTimeout) {
    KeyDecoder decoder;
    Keys keys;
    decoder.feed("x\x1b[A\xc3\xa9", keys);
    EXPECT_EQ(keys, (Keys{"x", scan(72), "\x82"}));
    EXPECT_FALSE(decoder.holding());
}

TEST(KeyDecoder, LoneEscapeWaitsForTheTimeoutOnly) {
    KeyDecoder decoder;
    Keys keys;
    decoder.feed("\x1b", keys);
    EXPECT_TRUE(decoder.holding());
    decoder.expire(ESCAPE_TIMEOUT - 1ms, keys);
    EXPECT_TRUE(keys.empty());
    decoder.expire(ESCAPE_TIMEOUT, keys);
    EXPECT_EQ(keys, Keys{"\x1b"});
    EXPECT_FALSE(decoder.holding());
}

TEST(KeyDecoder, SequenceCompletedWithinTheTimeoutIsOneKey) {
    KeyDecoder decoder;
    Keys keys;
    decoder.feed("\x1b", keys);
    // The 20 ms must stay below ESCAPE_TIMEOUT, or the escape would be released here as a key of
    // its own.
    decoder.expire(20ms, keys);
    decoder.feed("[", keys);
    decoder.expire(20ms, keys);
    decoder.feed("2", keys);
    // Two bytes in one call complete the number 24, so the pieces may be cut anywhere.
    decoder.feed("4~", keys);
    EXPECT_EQ(keys, Keys{scan(134)});
}

// Once the escape has been given out, "[" no longer continues it and appears at once as a plain
// character.
TEST(KeyDecoder, KeyAfterAnExpiredEscapeIsItsOwn) {
    KeyDecoder decoder;
    Keys keys;
    decoder.feed("\x1b", keys);
    decoder.expire(ESCAPE_TIMEOUT, keys);
    decoder.feed("[", keys);
    EXPECT_EQ(keys, (Keys{"\x1b", "["}));
}

TEST(KeyDecoder, OverlongSequenceIsOneKeyAndDoesNotStall) {
    KeyDecoder decoder;
    Keys keys;
    // No final byte ever comes, yet the key is given and nothing stays held, so endless digits
    // cannot block the keyboard.
    decoder.feed("\x1b[" + std::string(200, '1'), keys);
    EXPECT_EQ(keys, Keys{OTHER});
    EXPECT_FALSE(decoder.holding());
    // The tail ";5~" still belongs to the overlong sequence and is swallowed up to its final byte;
    // "z" is the first key after it.
    decoder.feed(";5~z", keys);
    EXPECT_EQ(keys, (Keys{OTHER, "z"}));
}

TEST(KeyDecoder, OverlongSequenceEndsAtAByteThatIsNoPartOfIt) {
    KeyDecoder decoder;
    Keys keys;
    // Enter cannot be part of a sequence, so it ends the skipping and is delivered itself.
    decoder.feed("\x1b[" + std::string(40, ';') + "\r", keys);
    EXPECT_EQ(keys, (Keys{OTHER, "\r"}));
}

// Whatever arrives, every key is a pollKey text and the held bytes stay few.
TEST(KeyDecoder, RandomBytesGiveOnlyWellFormedKeys) {
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 random(91);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> pick(0, 9);
    const std::string favoured = "\x1b[O;1~\xc3\xe2";
    KeyDecoder decoder;
    Keys keys;
    for (int i = 0; i < 20000; ++i) {
        // About six bytes in ten come from the eight favoured ones, so that sequences and UTF-8
        // characters really get started. Picks 8 and 9 wrap round to 0 and 1, which makes escape
        // and "[" twice as likely as the rest.
        const char c = pick(random) < 6 ? favoured[static_cast<std::size_t>(pick(random)) % favoured.size()]
                                        : static_cast<char>(byte(random));
        decoder.feed(std::string(1, c), keys);
        // Roughly every tenth byte is followed by a timeout, which cuts sequences off at random
        // places.
        if (pick(random) == 0) {
            decoder.expire(ESCAPE_TIMEOUT, keys);
        }
    }
    decoder.expire(ESCAPE_TIMEOUT, keys);
    EXPECT_FALSE(decoder.holding());
    for (const std::string& key : keys) {
        // A single zero byte is not a valid key: ctrl-@ has to arrive as the two-byte scan(3).
        const bool character = key.size() == 1 && key[0] != '\0';
        const bool scanned = key.size() == 2 && key[0] == '\0';
        ASSERT_TRUE(character || scanned) << "a key of " << key.size() << " bytes";
    }
}

}  // namespace
}  // namespace lexumo

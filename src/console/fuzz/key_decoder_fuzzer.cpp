// The terminal's key decoder. Arbitrary bytes, cut into arbitrary pieces
// with arbitrary quiet times between them, give only well-formed keys and
// never more keys than bytes; cutting without a pause changes nothing. A
// run of known key sequences gives exactly its keys, however it is cut, as
// long as no pause of the Escape timeout falls inside a sequence.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"
#include "fuzz_check.h"

namespace {

using namespace std::chrono_literals;
using lexumo::ESCAPE_TIMEOUT;
using lexumo::KeyDecoder;
using lexumo::fuzz::require;
using Keys = std::vector<std::string>;

// Whole milliseconds, because std::max in knownSequences needs both arguments to have the same
// type.
constexpr auto TIMEOUT = std::chrono::duration_cast<std::chrono::milliseconds>(ESCAPE_TIMEOUT);

// Reads the fuzzer's bytes one at a time; zeros once they run out.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ == size_; }
    std::uint8_t next() { return empty() ? 0 : data_[at_++]; }
    // Asking for more than is left gives the shorter rest, possibly nothing. The view points into
    // the fuzzer's buffer.
    std::string_view take(std::size_t count) {
        const std::size_t length = std::min(count, size_ - at_);
        const std::string_view bytes(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += length;
        return bytes;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Braces build the string from two characters, so the leading zero byte is kept; a plain literal
// would end at it.
std::string scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

// A key as a PC reports it: one character, or code 0 and a second code.
bool wellFormed(const std::string& key) {
    return (key.size() == 1 && key[0] != '\0') || (key.size() == 2 && key[0] == '\0');
}

// Holds only a view, so the bytes must outlive the decode call that reads them.
struct Chunk {
    std::string_view bytes;
    lexumo::Duration quietAfter;
};

Keys decode(const std::vector<Chunk>& chunks) {
    KeyDecoder decoder;
    Keys keys;
    for (const Chunk& chunk : chunks) {
        decoder.feed(chunk.bytes, keys);
        // Each call gives the whole quiet time since the chunk, not a further step: a 30 ms pause
        // is reported as 15 and then 30.
        decoder.expire(chunk.quietAfter / 2, keys);
        decoder.expire(chunk.quietAfter, keys);
        if (chunk.quietAfter >= ESCAPE_TIMEOUT)
            require(!decoder.holding(), "a pause takes what is held");
    }
    // A closing pause, so that a lone Escape in a last chunk with no quiet time still gives its
    // key.
    decoder.expire(ESCAPE_TIMEOUT, keys);
    require(!decoder.holding(), "nothing is held after the last pause");
    return keys;
}

void arbitraryBytes(Input& input) {
    std::vector<Chunk> chunks;
    std::vector<Chunk> unbroken;
    std::size_t bytes = 0;
    while (!input.empty()) {
        const std::uint8_t control = input.next();
        // The low four bits give a length of 1 to 16, the high four a pause of 0 to 45 ms: 0x52
        // asks for 3 bytes and then 15 ms. Control bytes stay out of the stream and out of the
        // byte count.
        const std::string_view piece = input.take(control % 16 + 1u);
        chunks.push_back({piece, std::chrono::milliseconds(control / 16 * 3)});
        unbroken.push_back({piece, 0ms});
        bytes += piece.size();
    }
    const Keys keys = decode(chunks);
    require(keys.size() <= bytes, "no more keys than bytes");
    for (const std::string& key : keys) require(wellFormed(key), "every key is well formed");

    std::string whole;
    for (const Chunk& chunk : unbroken) whole += chunk.bytes;
    // Both sides end with decode's closing pause, so the cuts are the only difference.
    require(decode(unbroken) == decode({{whole, 0ms}}), "cutting without a pause changes nothing");
}

// A key sequence and the key it stands for; `needsPause` when only a pause
// tells it from the start of a longer one.
struct KnownKey {
    std::string bytes;
    std::string key;
    bool needsPause = false;
};

const std::vector<KnownKey>& specialKeys() {
    // Bytes that also begin a longer sequence need the pause flag: Escape followed at once by a
    // would match the entry for scan code 30. That entry is split into two literals because the
    // hex escape would otherwise swallow the a.
    static const std::vector<KnownKey> keys = {
        {"\r", "\r"}, {"\t", "\t"}, {"\n", "\n"}, {"\x01", "\x01"}, {"\x1a", "\x1a"},
        {"\x08", "\x08"}, {"\x7f", "\x08"}, {"\x03", "\x03"}, {std::string(1, '\0'), scan(3)},
        {"\x1b", "\x1b", true},
        {"\x1b[A", scan(72)}, {"\x1b[B", scan(80)}, {"\x1b[C", scan(77)}, {"\x1b[D", scan(75)},
        {"\x1bOA", scan(72)}, {"\x1bOB", scan(80)}, {"\x1bOC", scan(77)}, {"\x1bOD", scan(75)},
        {"\x1b[H", scan(71)}, {"\x1bOH", scan(71)}, {"\x1b[1~", scan(71)}, {"\x1b[7~", scan(71)},
        {"\x1b[F", scan(79)}, {"\x1bOF", scan(79)}, {"\x1b[4~", scan(79)}, {"\x1b[8~", scan(79)},
        {"\x1b[5~", scan(73)}, {"\x1b[6~", scan(81)}, {"\x1b[2~", scan(82)}, {"\x1b[3~", scan(83)},
        {"\x1bOP", scan(59)}, {"\x1bOQ", scan(60)}, {"\x1bOR", scan(61)}, {"\x1bOS", scan(62)},
        {"\x1b[11~", scan(59)}, {"\x1b[[A", scan(59)}, {"\x1b[[E", scan(63)},
        {"\x1b[15~", scan(63)}, {"\x1b[17~", scan(64)}, {"\x1b[18~", scan(65)},
        {"\x1b[19~", scan(66)}, {"\x1b[20~", scan(67)}, {"\x1b[21~", scan(68)},
        {"\x1b[23~", scan(133)}, {"\x1b[24~", scan(134)},
        {"\x1b[1;5A", scan(72)}, {"\x1b[1;2P", scan(59)}, {"\x1b[3;5~", scan(83)},
        {"\x1b[5;3~", scan(73)}, {"\x1b[Z", scan(15)},
        {"\x1b" "a", scan(30)}, {"\x1b" "z", scan(44)}, {"\x1bQ", scan(16)},
        {"\x1bO", scan(24), true},
        {"\x1b[99~", scan(lexumo::OTHER_KEY_CODE)},
        {"\xc3\xa9", "\x82"}, {"\xc3\xbc", "\x81"}, {"\xc2\xa3", "\x9c"}, {"\xc3\x9f", "\xe1"},
        {"\xcf\x80", "\xe3"}, {"\xe2\x96\x92", "\xb1"}, {"\xe2\x95\x90", "\xcd"},
        {"\xe2\x95\x94", "\xc9"},
    };
    return keys;
}

KnownKey knownKey(std::uint8_t choice) {
    constexpr int PRINTABLE = 95;
    // Choices 0 to 94 are the characters from space to ~; 100 gives table entry 5, Backspace. The
    // remainder depends on the table's size, so adding an entry changes what stored inputs mean.
    if (choice < PRINTABLE) return {std::string(1, static_cast<char>(' ' + choice)),
                                    std::string(1, static_cast<char>(' ' + choice))};
    const std::vector<KnownKey>& special = specialKeys();
    return special[(choice - PRINTABLE) % special.size()];
}

void knownSequences(Input& input) {
    std::vector<KnownKey> typed;
    for (int count = input.next(); count > 0; --count) typed.push_back(knownKey(input.next()));

    std::string stream;
    Keys expected;
    // Index i is the gap before byte i, so both lists stay one longer than the stream: a single
    // three-byte arrow key gives true, false, false, true. A known key without bytes would make
    // resize drop the last mark.
    std::vector<bool> sequenceEnd{true};   // per position in the stream
    std::vector<bool> pauseAfter{false};   // a pause must follow the byte before
    for (const KnownKey& known : typed) {
        stream += known.bytes;
        expected.push_back(known.key);
        sequenceEnd.resize(stream.size(), false);
        pauseAfter.resize(stream.size(), false);
        sequenceEnd.push_back(true);
        pauseAfter.push_back(known.needsPause);
    }

    std::vector<Chunk> chunks;
    std::size_t start = 0;
    for (std::size_t at = 1; at < stream.size(); ++at) {
        const std::uint8_t control = input.next();
        // Each gap uses up one control byte, cut or not. The low bit asks for a cut, and a
        // required pause forces one even when the bit is clear.
        if ((control & 1) == 0 && !pauseAfter[at]) continue;
        auto quiet = std::chrono::milliseconds(control >> 1);
        // The remainder keeps a pause inside a sequence below the timeout. It never undoes a
        // required pause, since those sit only at sequence ends.
        if (!sequenceEnd[at]) quiet %= TIMEOUT;
        if (pauseAfter[at]) quiet = std::max(quiet, TIMEOUT);
        chunks.push_back({std::string_view(stream).substr(start, at - start), quiet});
        start = at;
    }
    // A pause needed after the last key comes from decode itself. With no keys typed this is one
    // empty chunk.
    chunks.push_back({std::string_view(stream).substr(start), 0ms});
    require(decode(chunks) == expected, "known sequences give exactly their keys");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    // The first byte only picks the property; the rest is its input.
    if (input.next() % 2 == 0)
        arbitraryBytes(input);
    else
        knownSequences(input);
    return 0;
}

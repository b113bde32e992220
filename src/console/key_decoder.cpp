#include "key_decoder.h"

#include <optional>

#include "cp437.h"

namespace lexumo {
namespace {

constexpr char ESC = '\x1b';

// A key sequence with its modifier parameters removed, and its key.
struct SequenceKey {
    std::string_view sequence;
    PcKey key;
};

// xterm, VT220, rxvt and Linux console forms. Modified keys (Shift, Ctrl,
// Alt) arrive with extra parameters and give the plain key.
constexpr SequenceKey SEQUENCE_KEYS[] = {
    {"\x1b[A", PcKey::Up}, {"\x1b[B", PcKey::Down}, {"\x1b[C", PcKey::Right}, {"\x1b[D", PcKey::Left},
    {"\x1b[H", PcKey::Home}, {"\x1b[F", PcKey::End}, {"\x1b[Z", PcKey::ShiftTab},
    {"\x1b[P", PcKey::F1}, {"\x1b[Q", PcKey::F2}, {"\x1b[R", PcKey::F3}, {"\x1b[S", PcKey::F4},
    {"\x1bOA", PcKey::Up}, {"\x1bOB", PcKey::Down}, {"\x1bOC", PcKey::Right}, {"\x1bOD", PcKey::Left},
    {"\x1bOH", PcKey::Home}, {"\x1bOF", PcKey::End},
    {"\x1bOP", PcKey::F1}, {"\x1bOQ", PcKey::F2}, {"\x1bOR", PcKey::F3}, {"\x1bOS", PcKey::F4},
    {"\x1b[1~", PcKey::Home}, {"\x1b[2~", PcKey::Insert}, {"\x1b[3~", PcKey::Delete}, {"\x1b[4~", PcKey::End},
    {"\x1b[5~", PcKey::PageUp}, {"\x1b[6~", PcKey::PageDown}, {"\x1b[7~", PcKey::Home}, {"\x1b[8~", PcKey::End},
    {"\x1b[11~", PcKey::F1}, {"\x1b[12~", PcKey::F2}, {"\x1b[13~", PcKey::F3}, {"\x1b[14~", PcKey::F4},
    {"\x1b[15~", PcKey::F5}, {"\x1b[17~", PcKey::F6}, {"\x1b[18~", PcKey::F7}, {"\x1b[19~", PcKey::F8},
    {"\x1b[20~", PcKey::F9}, {"\x1b[21~", PcKey::F10}, {"\x1b[23~", PcKey::F11}, {"\x1b[24~", PcKey::F12},
    {"\x1b[[A", PcKey::F1}, {"\x1b[[B", PcKey::F2}, {"\x1b[[C", PcKey::F3}, {"\x1b[[D", PcKey::F4},
    {"\x1b[[E", PcKey::F5},
};

bool isParameterByte(unsigned char c) { return c >= 0x30 && c <= 0x3f; }
bool isIntermediateByte(unsigned char c) { return c >= 0x20 && c <= 0x2f; }
bool isFinalByte(unsigned char c) { return c >= 0x40 && c <= 0x7e; }

// The front key of the held bytes: complete with its length (an empty key
// for bytes that give none), or partial when more bytes must come.
struct Front {
    bool partial;
    std::size_t length;
    std::string key;
};

Front partialFront() { return {true, 0, {}}; }
Front completeFront(std::size_t length, std::string key) { return {false, length, std::move(key)}; }

unsigned char at(std::string_view bytes, std::size_t i) {
    return static_cast<unsigned char>(bytes[i]);
}

// Looks up a finished sequence, its parameters reduced to what names the key:
// the first one before "~", none before a letter.
std::string sequenceKey(std::string_view introducer, std::string_view parameters,
                        std::string_view intermediates, unsigned char final) {
    const bool privateMarker = !parameters.empty() && at(parameters, 0) >= 0x3c;
    if (!intermediates.empty() || privateMarker) {
        return scanKeyText(OTHER_KEY_CODE);
    }
    std::string sequence{introducer};
    if (final == '~') {
        sequence += parameters.substr(0, parameters.find(';'));
    }
    sequence += static_cast<char>(final);
    for (const SequenceKey& entry : SEQUENCE_KEYS) {
        if (entry.sequence == sequence) {
            return pcKeyText(entry.key);
        }
    }
    return scanKeyText(OTHER_KEY_CODE);
}

// A control sequence (ESC [) or a single shift 3 sequence (ESC O): parameter
// bytes, intermediate bytes, one final byte. A byte that fits none of them
// ends the sequence unfinished; it is then decoded on its own.
Front decodeSequence(std::string_view bytes, std::string brokenKey) {
    std::size_t start = 2;
    if (at(bytes, 1) == '[' && bytes.size() > 2 && at(bytes, 2) == '[') {
        start = 3;  // the Linux console's F1-F5: ESC [ [ A to E
    }
    std::size_t i = start;
    while (i < bytes.size() && isParameterByte(at(bytes, i))) {
        ++i;
    }
    const std::size_t parametersEnd = i;
    while (i < bytes.size() && isIntermediateByte(at(bytes, i))) {
        ++i;
    }
    if (i == bytes.size()) {
        return partialFront();
    }
    if (!isFinalByte(at(bytes, i))) {
        return completeFront(i, std::move(brokenKey));
    }
    return completeFront(i + 1, sequenceKey(bytes.substr(0, start),
                                            bytes.substr(start, parametersEnd - start),
                                            bytes.substr(parametersEnd, i - parametersEnd),
                                            at(bytes, i)));
}

Front decodeEscape(std::string_view bytes) {
    if (bytes.size() == 1) {
        return partialFront();
    }
    const unsigned char next = at(bytes, 1);
    if (next == '[') {
        return decodeSequence(bytes, scanKeyText(OTHER_KEY_CODE));
    }
    if (next == 'O') {
        return decodeSequence(bytes, altKeyText('O'));
    }
    if (next >= 0x20 && next <= 0x7e) {
        return completeFront(2, altKeyText(next));
    }
    // A control byte or another Escape: this Escape stood alone.
    return completeFront(1, "\x1b");
}

// The length of a UTF-8 sequence from its lead byte, 0 for no lead byte.
std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xc2 && lead <= 0xdf) return 2;
    if (lead >= 0xe0 && lead <= 0xef) return 3;
    if (lead >= 0xf0 && lead <= 0xf4) return 4;
    return 0;
}

// The range the second byte must fall in, which rules out overlong forms,
// surrogates and code points past U+10FFFF.
bool validSecondByte(unsigned char lead, unsigned char second) {
    const unsigned char low = lead == 0xe0 ? 0xa0 : lead == 0xf0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xed ? 0x9f : lead == 0xf4 ? 0x8f : 0xbf;
    return second >= low && second <= high;
}

// A UTF-8 character gives its code page 437 character, if there is one.
// Broken sequences are dropped up to the byte that breaks them.
Front decodeUtf8(std::string_view bytes) {
    const unsigned char lead = at(bytes, 0);
    const std::size_t length = utf8Length(lead);
    if (length == 0) {
        return completeFront(1, {});
    }
    char32_t codePoint = lead & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (i == bytes.size()) {
            return partialFront();
        }
        const unsigned char c = at(bytes, i);
        const bool valid = i == 1 ? validSecondByte(lead, c) : (c & 0xc0) == 0x80;
        if (!valid) {
            return completeFront(i, {});
        }
        codePoint = (codePoint << 6) | (c & 0x3f);
    }
    const std::optional<unsigned char> ch = unicodeToCp437(codePoint);
    return completeFront(length, ch ? std::string(1, static_cast<char>(*ch)) : std::string{});
}

// A single byte below 128.
std::string byteKey(unsigned char byte) {
    if (byte == 127 || byte == 8) {
        return "\x08";  // the PC's Backspace, whichever the terminal sends
    }
    if (byte == 0) {
        return *controlKeyText('@');
    }
    return std::string(1, static_cast<char>(byte));
}

Front decodeFront(std::string_view bytes) {
    const unsigned char first = at(bytes, 0);
    if (first == ESC) {
        return decodeEscape(bytes);
    }
    if (first < 0x80) {
        return completeFront(1, byteKey(first));
    }
    return decodeUtf8(bytes);
}

// What an unfinished sequence means once no more bytes come.
std::string standingKey(std::string_view held) {
    if (at(held, 0) != ESC) {
        return {};  // a cut-off UTF-8 character
    }
    if (held.size() == 1) {
        return "\x1b";
    }
    if (held == "\x1bO") {
        return altKeyText('O');
    }
    return scanKeyText(OTHER_KEY_CODE);
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::vector<std::string>& keys) {
    for (char c : bytes) {
        if (discarding_ && skipsWhileDiscarding(static_cast<unsigned char>(c))) {
            continue;
        }
        held_.push_back(c);
        decodeHeld(keys);
    }
}

void KeyDecoder::expire(Duration quiet, std::vector<std::string>& keys) {
    if (quiet < ESCAPE_TIMEOUT) {
        return;
    }
    discarding_ = false;
    if (held_.empty()) {
        return;
    }
    std::string key = standingKey(held_);
    if (!key.empty()) {
        keys.push_back(std::move(key));
    }
    held_.clear();
}

// The rest of an overlong sequence is dropped through its final byte; any
// other byte ends the dropping and counts.
bool KeyDecoder::skipsWhileDiscarding(unsigned char byte) {
    if (isParameterByte(byte) || isIntermediateByte(byte)) {
        return true;
    }
    discarding_ = false;
    return isFinalByte(byte);
}

void KeyDecoder::decodeHeld(std::vector<std::string>& keys) {
    while (!held_.empty()) {
        Front front = decodeFront(held_);
        if (front.partial) {
            if (held_.size() >= MAX_SEQUENCE_LENGTH) {
                keys.push_back(scanKeyText(OTHER_KEY_CODE));
                held_.clear();
                discarding_ = true;
            }
            return;
        }
        if (!front.key.empty()) {
            keys.push_back(std::move(front.key));
        }
        held_.erase(0, front.length);
    }
}

}  // namespace lexumo

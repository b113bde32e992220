/*
 * Tests how a request is judged, from raw bytes to route. judgeHead() reads a head that may be
 * incomplete and gives 0 while it is undecided, 200 when it is whole and well formed, or an error
 * status. classifyRequest() then takes the parsed fields and decides on the status and the route
 * for one endpoint. The last tests cover the token in the path: how it is made, and how it is
 * compared.
 */
#include <gtest/gtest.h>

#include <set>

#include "console/share/share_request.h"
#include "console/share/share_token.h"

namespace lexumo {
namespace {

const ShareEndpoint ENDPOINT{"192.168.1.20:8091", "abcdefghijklmnopqrstuvwxyz"};

// A well-formed GET with the right Host, no Origin, no body and 100 bytes of headers, so that
// cases built on it differ by their path alone.
ShareRequest get(std::string_view path) {
    return {"GET", path, "192.168.1.20:8091", std::nullopt, false, 100};
}

TEST(ShareRequest, AnswersEachCaseWithItsStatus) {
    struct Case {
        const char* what;
        ShareRequest request;
        ShareVerdict verdict;
    };
    const std::string big(MAX_HEADER_BYTES + 1, 'x');
    // The token matches in either case, but the route letter must be a capital S. The Host has to
    // agree with the endpoint down to the port. An absent Origin is accepted, whereas a foreign
    // one or the word "null" gives 403. The method is judged before the body: the POST here has
    // one and still gets 405, not 413.
    const Case cases[] = {
        {"page", get("/S/abcdefghijklmnopqrstuvwxyz"), {200, ShareRoute::Page}},
        {"page, token in capitals", get("/S/ABCDEFGHIJKLMNOPQRSTUVWXYZ"), {200, ShareRoute::Page}},
        {"script", get("/S/abcdefghijklmnopqrstuvwxyz/share.mjs"), {200, ShareRoute::File, "share.mjs"}},
        {"toolkit module", get("/S/abcdefghijklmnopqrstuvwxyz/board_view.mjs"), {200, ShareRoute::File, "board_view.mjs"}},
        {"style", get("/S/abcdefghijklmnopqrstuvwxyz/toolkit.css"), {200, ShareRoute::File, "toolkit.css"}},
        {"font", get("/S/abcdefghijklmnopqrstuvwxyz/font.bin"), {200, ShareRoute::File, "font.bin"}},
        {"page markup as a file", get("/S/abcdefghijklmnopqrstuvwxyz/index.html"), {404, std::nullopt}},
        {"no such file", get("/S/abcdefghijklmnopqrstuvwxyz/app.js"), {404, std::nullopt}},
        {"stream", get("/S/abcdefghijklmnopqrstuvwxyz/events"), {200, ShareRoute::Events}},
        {"wrong token", get("/S/abcdefghijklmnopqrstuvwxyy"), {404, std::nullopt}},
        {"token cut short", get("/S/abcdefghijklmnopqrstuvwxy"), {404, std::nullopt}},
        {"token too long", get("/S/abcdefghijklmnopqrstuvwxyza"), {404, std::nullopt}},
        {"wrong token, script", get("/S/zbcdefghijklmnopqrstuvwxyz/share.mjs"), {404, std::nullopt}},
        {"no token", get("/S/"), {404, std::nullopt}},
        {"root", get("/"), {404, std::nullopt}},
        {"other file under the token", get("/S/abcdefghijklmnopqrstuvwxyz/etc/passwd"), {404, std::nullopt}},
        {"trailing slash", get("/S/abcdefghijklmnopqrstuvwxyz/"), {404, std::nullopt}},
        {"lower-case route letter", get("/s/abcdefghijklmnopqrstuvwxyz"), {404, std::nullopt}},
        {"no Host", {"GET", "/S/abcdefghijklmnopqrstuvwxyz", std::nullopt, std::nullopt, false, 10},
         {421, std::nullopt}},
        {"Host of another name", {"GET", "/S/abcdefghijklmnopqrstuvwxyz", "evil.example:8091", std::nullopt, false, 10},
         {421, std::nullopt}},
        {"Host without the port", {"GET", "/S/abcdefghijklmnopqrstuvwxyz", "192.168.1.20", std::nullopt, false, 10},
         {421, std::nullopt}},
        {"POST", {"POST", "/S/abcdefghijklmnopqrstuvwxyz", "192.168.1.20:8091", std::nullopt, true, 10},
         {405, std::nullopt}},
        {"HEAD", {"HEAD", "/S/abcdefghijklmnopqrstuvwxyz", "192.168.1.20:8091", std::nullopt, false, 10},
         {200, ShareRoute::Page}},
        {"alive", get("/S/abcdefghijklmnopqrstuvwxyz/alive"), {200, ShareRoute::Alive}},
        {"PUT", {"PUT", "/S/abcdefghijklmnopqrstuvwxyz", "192.168.1.20:8091", std::nullopt, false, 10},
         {405, std::nullopt}},
        {"GET with a body", {"GET", "/S/abcdefghijklmnopqrstuvwxyz", "192.168.1.20:8091", std::nullopt, true, 10},
         {413, std::nullopt}},
        {"own Origin", {"GET", "/S/abcdefghijklmnopqrstuvwxyz/events", "192.168.1.20:8091",
                        "http://192.168.1.20:8091", false, 10}, {200, ShareRoute::Events}},
        {"foreign Origin", {"GET", "/S/abcdefghijklmnopqrstuvwxyz/events", "192.168.1.20:8091",
                            "http://evil.example", false, 10}, {403, std::nullopt}},
        {"opaque Origin", {"GET", "/S/abcdefghijklmnopqrstuvwxyz/events", "192.168.1.20:8091", "null", false, 10},
         {403, std::nullopt}},
        {"headers too large", {"GET", "/S/abcdefghijklmnopqrstuvwxyz", "192.168.1.20:8091", std::nullopt, false,
                               MAX_HEADER_BYTES + 1}, {431, std::nullopt}},
        {"headers at the limit", {"GET", "/S/abcdefghijklmnopqrstuvwxyz", "192.168.1.20:8091", std::nullopt, false,
                                  MAX_HEADER_BYTES}, {200, ShareRoute::Page}},
        {"two Host headers", {"GET", "/S/abcdefghijklmnopqrstuvwxyz", "192.168.1.20:8091", std::nullopt, false, 10,
                              true}, {400, std::nullopt}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classifyRequest(c.request, ENDPOINT), c.verdict) << c.what;
    }
}

TEST(ShareRequest, JudgesAHeadAsItComes) {
    const std::string line = "GET /S/abc HTTP/1.1\r\n";
    const std::string host = "Host: 192.168.1.20:8091\r\n";
    std::string manyHeaders = line;
    // The bound is inclusive, which makes one header more than MAX_HEADER_LINES.
    for (std::size_t i = 0; i <= MAX_HEADER_LINES; ++i) {
        manyHeaders += "X-" + std::to_string(i) + ": y\r\n";
    }
    struct Case {
        const char* what;
        std::string bytes;
        // Zero stands for a head that cannot be judged yet and needs more bytes.
        int status;
        std::string target;
    };
    // Sized to make the request line exactly MAX_HEADER_BYTES: 4 bytes for "GET ", 1 +
    // MAX_HEADER_BYTES - 16 for the target, and 11 for the version with its space and line end.
    const std::string longTarget = "/" + std::string(MAX_HEADER_BYTES - 16, 'a');
    // The heads at and just over the limit differ by one byte: "X: " and the two line ends take 7,
    // so a filler of the limit less the line less 7 fits exactly, and less 6 is one too many.
    // Leading zeros of a Content-Length do not count towards its digits, hence 000 and 18 nines
    // pass while 1 and 18 zeros, 19 digits, give 413. A broken line is refused as soon as it is
    // complete, without waiting for the rest of the head.
    const Case cases[] = {
        {"nothing yet", "", 0, ""},
        {"part of the request line", "GET /S/a", 0, ""},
        {"the request line", line, 0, "/S/abc"},
        {"part of the headers", line + "Host: 19", 0, "/S/abc"},
        {"whole", line + host + "\r\n", 200, "/S/abc"},
        {"whole, HTTP/1.0", "GET / HTTP/1.0\r\n\r\n", 200, "/"},
        {"a value with spaces and tabs", line + "User-Agent: A b\tc\r\n\r\n", 200, "/S/abc"},
        {"an empty value", line + "X-Empty:\r\n\r\n", 200, "/S/abc"},
        {"HTTP/0.9", "GET /S/abc\r\n\r\n", 400, ""},
        {"HTTP/2.0", "GET /S/abc HTTP/2.0\r\n" + host + "\r\n", 505, ""},
        {"not a version", "GET /S/abc HTTQ/1.1\r\n\r\n", 400, ""},
        {"two spaces", "GET  /S/abc HTTP/1.1\r\n\r\n", 400, ""},
        {"no method", " /S/abc HTTP/1.1\r\n\r\n", 400, ""},
        {"a blank first line", "\r\nGET / HTTP/1.1\r\n\r\n", 400, ""},
        {"a line ended by LF alone", "GET / HTTP/1.1\n\n", 400, ""},
        {"a header without a colon", line + "Bad Header\r\n\r\n", 400, "/S/abc"},
        {"a space before the colon", line + "Host : x\r\n\r\n", 400, "/S/abc"},
        {"a folded line", line + host + " folded\r\n\r\n", 400, "/S/abc"},
        {"a control character", line + "X: a\x01b\r\n\r\n", 400, "/S/abc"},
        {"a Content-Length not a number", line + "Content-Length: abc\r\n\r\n", 400, "/S/abc"},
        {"a Content-Length", line + "Content-Length:  12 \r\n\r\n", 200, "/S/abc"},
        {"a Content-Length of 18 digits", line + "Content-Length: 000" + std::string(18, '9') + "\r\n\r\n", 200,
         "/S/abc"},
        {"a Content-Length of 19 digits", line + "Content-Length: 1" + std::string(18, '0') + "\r\n\r\n", 413,
         "/S/abc"},
        {"a bad header before the rest has come", line + "Bad\r\nHost: 19", 400, "/S/abc"},
        {"a 100 KB URL", "GET /" + std::string(100 * 1024, 'a'), 414, ""},
        {"a request line at the limit", "GET " + longTarget + " HTTP/1.1\r\n", 0, longTarget},
        {"30 KB of headers", line + "X: " + std::string(30 * 1024, 'x'), 431, "/S/abc"},
        {"a head just over the limit", line + "X: " + std::string(MAX_HEADER_BYTES - line.size() - 6, 'x') +
                                           "\r\n\r\n", 431, "/S/abc"},
        {"a head at the limit", line + "X: " + std::string(MAX_HEADER_BYTES - line.size() - 7, 'x') + "\r\n\r\n",
         200, "/S/abc"},
        {"too many headers", manyHeaders + "\r\n", 431, "/S/abc"},
    };
    for (const Case& c : cases) {
        const HeadVerdict verdict = judgeHead(c.bytes);
        EXPECT_EQ(verdict.status, c.status) << c.what;
        // The target matters while a head is pending or accepted; for refused heads the expected
        // target in the table is not compared.
        if (c.status == 0 || c.status == 200) {
            EXPECT_EQ(verdict.target, c.target) << c.what;
        }
        // The door judges the bytes as they come: a part already judged
        // must be judged as the whole is.
        for (std::size_t cut = 0; cut < c.bytes.size(); ++cut) {
            const int part = judgeHead(std::string_view(c.bytes).substr(0, cut)).status;
            // Undecided is fine for any part, but a verdict once given must be the final one. A
            // prefix judged 200 or refused with another status than the whole would make the
            // answer depend on how the network split the bytes.
            if (part != 0) {
                ASSERT_EQ(part, c.status) << c.what << ", its first " << cut << " bytes";
            }
        }
    }
}

TEST(ShareToken, IsNewBase32OfSixteenBytesEveryTime) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string token = newShareToken();
        // Sixteen bytes are 128 bits. At five bits a letter that takes 26 letters, the last
        // carrying the 3 bits left after 125.
        ASSERT_EQ(token.size(), SHARE_TOKEN_LENGTH);
        EXPECT_EQ(token.find_first_not_of("abcdefghijklmnopqrstuvwxyz234567"), std::string::npos) << token;
        seen.insert(token);
    }
    // A repeated token would make the set smaller than the number of rounds.
    EXPECT_EQ(seen.size(), 100u);
    const std::uint8_t bytes[] = {'f', 'o', 'o', 'b', 'a', 'r'};
    // Six bytes are 48 bits and give ten letters. The encoding is in lower case and without the
    // "=" padding that standard Base32 would add.
    EXPECT_EQ(base32(bytes), "mzxw6ytboi");
}

TEST(ShareToken, MatchesInEitherCaseButNothingElse) {
    EXPECT_TRUE(sameToken("abc234", "abc234"));
    EXPECT_TRUE(sameToken("ABC234", "abc234"));
    EXPECT_FALSE(sameToken("abc235", "abc234"));
    // A token that is a prefix of the right one, or that has it as a prefix, must fail, so the
    // lengths have to agree too.
    EXPECT_FALSE(sameToken("abc23", "abc234"));
    EXPECT_FALSE(sameToken("abc2345", "abc234"));
    EXPECT_FALSE(sameToken("", "abc234"));
    // Folding case by setting bit 0x20 on each byte would turn this control character into a digit
    // and accept it. The literal is split because a hex escape takes as many hex digits as follow,
    // and would swallow the 34.
    EXPECT_FALSE(sameToken("abc\x12" "34", "abc234"));  // 0x12 | 0x20 is '2'
}

}  // namespace
}  // namespace lexumo

/*
 * Runs real ShareServers on loopback and talks to them through sockets, checking answers, viewer
 * limits, pacing, timeouts and shutdown. The fixture starts a share, publishes one screen and
 * keeps the port, authority and token path that requests are built from. Tests play several phones
 * by connecting from different 127.0.0.x addresses, and follow a stream by feeding what arrives to
 * a StreamReader. The server works concurrently with the test, so its state is polled with a time
 * limit instead of being read once. Attack adds a thread that keeps many connections busy
 * meanwhile.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "console/share/share_server.h"
#include "console/testing/screen_text.h"
#include "loopback_client.h"
#include "stream_reader.h"

namespace lexumo {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackClient;
using testing::portOf;
using testing::statusOf;
using testing::StreamReader;

// Short limits so the slow cases stay short.
ShareLimits quickLimits() {
    // The proportions matter as well as the sizes: frames may come twice as often as beats, and
    // several beats fit into the stall time.
    ShareLimits limits;
    limits.requestTime = 500ms;
    limits.headerTime = 1s;
    limits.stallTime = 1s;
    limits.beatInterval = 200ms;
    limits.frameInterval = 100ms;
    return limits;
}

// A screen whose row 1 spells `text`.
Screen screenSaying(std::string_view text, int width = WIDE_COLUMNS) {
    Screen screen;
    screen.width = width;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Columns count from 1, so letter 0 goes to column 1. The cast keeps a byte above 127 from
        // turning negative.
        screen.at(1, static_cast<int>(i) + 1).ch = static_cast<unsigned char>(text[i]);
    }
    return screen;
}

// A share on loopback with its address in requests.
class ShareServerTest : public ::testing::Test {
protected:
    // May be called again within a test to replace the share by one with other limits. The new
    // server is built before the old one is destroyed, which works because port 0 lets the system
    // pick a free port for each. Port and token differ afterwards, so the address fields are read
    // anew from the URL.
    void start(const ShareLimits& limits = quickLimits()) {
        server = std::make_unique<ShareServer>(ShareAddress{"127.0.0.1", 0}, ShareLook{}, limits);
        url = server->url();
        port = portOf(url);
        authority = "127.0.0.1:" + std::to_string(port);
        path = url.substr(url.find("/S/"));
        const Screen screen = screenSaying("HELLO");
        // Gives streams something to show; openStream() waits for a first frame and would fail on
        // a share that has published nothing.
        server->publish(View{screen, 1, 1, false});
    }
    void SetUp() override { start(); }

    std::string request(const std::string& method, const std::string& target, const std::string& extra = "") {
        // The extra text must be whole header lines, each with its own line end, since the blank
        // line that ends the head follows directly. Text put there comes right after the Host
        // line, which the folded Host case relies on.
        return method + " " + target + " HTTP/1.1\r\nHost: " + authority + "\r\n" + extra + "\r\n";
    }

    // The whole answer to one request sent from 127.0.0.`source`.
    std::string exchange(const std::string& bytes, int source = 1) {
        // The source picks the last byte of the client's address, so that limits per address can
        // be met or avoided.
        LoopbackClient client(port, source);
        EXPECT_TRUE(client.connected());
        client.send(bytes);
        return client.receive(2s, "\r\n\r\n");
    }

    // Opens a stream and waits for its first frame.
    std::unique_ptr<LoopbackClient> openStream(int source = 1, int receiveBuffer = 0) {
        // A small receive buffer lets a test fill the path to a viewer quickly.
        auto client = std::make_unique<LoopbackClient>(port, source, receiveBuffer);
        client->send(request("GET", path + "/events"));
        const std::string got = client->receive(2s, "event: frame");
        EXPECT_EQ(statusOf(got), 200) << got.substr(0, 200);
        return client;
    }

    // Opening and closing take effect on the server a little after the client acts, so the count
    // is polled each 10 ms. It is read once more at the end, and the result tells whether the
    // count was right then, not whether it had ever been.
    bool waitForViewers(int count, std::chrono::milliseconds within) {
        const auto stop = std::chrono::steady_clock::now() + within;
        while (server->viewerCount() != count && std::chrono::steady_clock::now() < stop) {
            std::this_thread::sleep_for(10ms);
        }
        return server->viewerCount() == count;
    }

    std::unique_ptr<ShareServer> server;
    std::string url;
    std::uint16_t port = 0;
    std::string authority;
    std::string path;
};

TEST_F(ShareServerTest, AnswersEachRequestWithItsStatus) {
    // Stays up during the requests and has a token of its own, which this test's share must refuse
    // like any wrong one.
    ShareServer other(ShareAddress{"127.0.0.1", 0}, ShareLook{});
    const std::string oldPath = other.url().substr(other.url().find("/S/"));
    std::string upper = path;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string thousandHeaders;
    for (int i = 0; i < 1000; ++i) {
        thousandHeaders += "X-" + std::to_string(i) + ": y\r\n";
    }
    struct Case {
        const char* what;
        std::string bytes;
        int status;
    };
    // The wrong token differs from the right one in its last letter alone: an "a" becomes "b",
    // anything else becomes "a". Rows that need a bad request line or Host spell out their bytes,
    // because request() writes correct ones.
    const Case cases[] = {
        {"the page", request("GET", path), 200},
        {"the page from the QR code's capitals", request("GET", upper), 200},
        {"the script", request("GET", path + "/share.mjs"), 200},
        {"the font", request("GET", path + "/font.bin"), 200},
        {"the style", request("GET", path + "/toolkit.css"), 200},
        {"wrong Host", "GET " + path + " HTTP/1.1\r\nHost: attacker.example:" + std::to_string(port) + "\r\n\r\n", 421},
        {"foreign Origin", request("GET", path + "/events", "Origin: http://attacker.example\r\n"), 403},
        {"wrong token", request("GET", path.substr(0, path.size() - 1) + (path.back() == 'a' ? "b" : "a")), 404},
        {"another run's token", request("GET", oldPath), 404},
        {"unknown path", request("GET", "/index.html"), 404},
        {"POST", request("POST", path, "Content-Length: 2\r\n") + "{}", 405},
        {"a body", request("GET", path, "Content-Length: 5\r\n") + "hello", 413},
        {"9 KB of headers", request("GET", path, "X-Filler: " + std::string(9 * 1024, 'x') + "\r\n"), 431},
        {"a second Host, foreign", request("GET", path, "Host: attacker.example\r\n"), 400},
        {"HTTP/0.9", "GET " + path + "\r\n\r\n", 400},
        {"a 100 KB URL", request("GET", path + "/" + std::string(100 * 1024, 'a')), 414},
        {"30 KB of headers", request("GET", path, "X-Filler: " + std::string(30 * 1024, 'x') + "\r\n"), 431},
        {"1,000 small headers", request("GET", path, thousandHeaders), 431},
        {"HTTP/2.0", "GET " + path + " HTTP/2.0\r\nHost: " + authority + "\r\n\r\n", 505},
        {"a folded Host", request("GET", path, " folded\r\n"), 400},
        {"a Content-Length not a number", request("GET", path, "Content-Length: abc\r\n"), 400},
        {"a Content-Length of 23 digits", request("GET", path, "Content-Length: " + std::string(23, '9') + "\r\n"),
         413},
    };
    for (const Case& c : cases) {
        const std::string response = exchange(c.bytes);
        EXPECT_EQ(statusOf(response), c.status) << c.what << "\n" << response.substr(0, 300);
        // Checked for each row, refusals included: an error answer has to carry the same
        // protective headers as the page.
        for (const char* header :
             {"Content-Type: ", "Content-Security-Policy: default-src 'none'", "Referrer-Policy: no-referrer",
              "X-Content-Type-Options: nosniff", "Cache-Control: no-store"}) {
            EXPECT_NE(response.find(header), std::string::npos) << c.what << ": " << header;
        }
    }
}

TEST_F(ShareServerTest, WrongTokenLooksLikeAnUnknownPath) {
    // Keeps what follows the head, so that the two answers can differ in headers such as the date
    // but not in what they tell the reader.
    const auto body = [](const std::string& response) { return response.substr(response.find("\r\n\r\n")); };
    const std::string wrong = exchange(request("GET", "/S/aaaaaaaaaaaaaaaaaaaaaaaaaa"));
    const std::string unknown = exchange(request("GET", "/favicon.ico"));
    EXPECT_EQ(statusOf(wrong), 404);
    EXPECT_EQ(body(wrong), body(unknown));
}

TEST_F(ShareServerTest, TheSeventeenthViewerFindsTheTableFull) {
    std::vector<std::unique_ptr<LoopbackClient>> viewers;
    for (int i = 0; i < 16; ++i) {
        viewers.push_back(openStream(2 + i / 4));  // four from each of four addresses
    }
    ASSERT_TRUE(waitForViewers(16, 2s));
    // Address 10 has no viewer yet, so a refusal here can come from the total alone.
    const std::string page = exchange(request("GET", path), 10);
    EXPECT_EQ(statusOf(page), 503);
    EXPECT_NE(page.find("The table is full"), std::string::npos);
    EXPECT_EQ(statusOf(exchange(request("GET", path + "/events"), 10)), 503);
    // Destroying the client closes its connection, which must free the place for the next page.
    viewers.pop_back();
    ASSERT_TRUE(waitForViewers(15, 2s));
    EXPECT_EQ(statusOf(exchange(request("GET", path), 10)), 200);
}

TEST_F(ShareServerTest, OneAddressGetsFourViewers) {
    std::vector<std::unique_ptr<LoopbackClient>> viewers;
    for (int i = 0; i < 4; ++i) {
        viewers.push_back(openStream(3));
    }
    ASSERT_TRUE(waitForViewers(4, 2s));
    EXPECT_EQ(statusOf(exchange(request("GET", path + "/events"), 3)), 503);
    // A fifth phone there is told so by its page, not left reconnecting.
    const std::string page = exchange(request("GET", path), 3);
    EXPECT_EQ(statusOf(page), 503);
    EXPECT_NE(page.find("The table is full"), std::string::npos);
    // Another address is still served, so it was the limit per address that refused the fifth
    // viewer.
    EXPECT_EQ(statusOf(exchange(request("GET", path + "/events"), 4)), 200);
}

TEST_F(ShareServerTest, APhoneThatReloadsFindsItsOldStreamGone) {
    std::vector<std::unique_ptr<LoopbackClient>> viewers;
    for (int i = 0; i < 4; ++i) {
        viewers.push_back(openStream(3));
    }
    ASSERT_TRUE(waitForViewers(4, 2s));
    // The time allowed below is shorter than the 200 ms between beats: the server has to notice
    // the closing itself, not through a failed write.
    viewers.pop_back();
    // Well before the stream's next beat.
    EXPECT_TRUE(waitForViewers(3, 100ms));
    viewers.push_back(openStream(3));
}

TEST_F(ShareServerTest, AViewerThatNeverReadsIsDroppedAndTheOthersGoOn) {
    // The small buffer makes the unread stream back up early; the second viewer has a normal one
    // and is read on each turn.
    auto stuck = openStream(2, 4096);
    auto reader = openStream(3);
    StreamReader follower;
    const auto start = std::chrono::steady_clock::now();
    int i = 0;
    bool dropped = false;
    // Changing frames fill the stuck viewer's socket; it must be cut
    // within the stall time while the reader keeps getting frames.
    while (std::chrono::steady_clock::now() - start < 6s) {
        Screen screen = screenSaying(std::to_string(i));
        // Changing the colour of each cell, not just the number in row 1, makes successive frames
        // differ all over and therefore large.
        for (Cell& cell : screen.cells) {
            cell.fg = static_cast<std::uint8_t>(i % 16);
        }
        ++i;
        server->publish(View{screen, 1, 1, false});
        follower.take(reader->receive(20ms));
        // Two streams were open, so a count of one means that a viewer was cut; the checks after
        // the loop show that it was not the reader.
        if (server->viewerCount() == 1) {
            dropped = true;
            break;
        }
    }
    EXPECT_TRUE(dropped);
    // Full frames at ten a second fill the socket in about a second.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    // Taken before the new screen goes out, so that frames already counted cannot pass for the new
    // one. The 500 ms that follow cover several frame intervals.
    const int before = follower.frames;
    server->publish(View{screenSaying("STILL HERE"), 1, 1, false});
    follower.take(reader->receive(500ms));
    EXPECT_GT(follower.frames, before);
    EXPECT_EQ(testing::rowText(follower.screen, 1).substr(0, 10), "STILL HERE");
}

TEST_F(ShareServerTest, AViewerThatStopsReadingOnAQuietScreenIsDropped) {
    auto stuck = openStream(2, 4096);
    // Two whole screens overflow what its kernel takes; then the screen
    // stays still and only beats would follow.
    Screen screen = screenSaying("FULL");
    for (Cell& cell : screen.cells) {
        cell.ch = 'x';
        cell.fg = 3;
    }
    server->publish(View{screen, 1, 1, false});
    // Nothing more is published, so the server must find the stall from what stays queued. The
    // limit is well above the stall time of 1 s.
    EXPECT_TRUE(waitForViewers(0, 4s));
}

// An attack from 127.0.0.2 onwards, `perAddress` connections from each,
// held from a thread: each one the share closes is opened again at once,
// as an attacker would. What each connection sends on opening, and then a
// byte at each turn; `reads` false: it never reads what it is sent.
class Attack {
public:
    struct Kind {
        int count;
        int perAddress;
        std::string opening;
        std::string trickled;
        bool reads = true;
    };

    // Returns once the thread has opened its connections, so a test begins with them in place. The
    // flag is waited for under the mutex, which means a signal sent before the wait starts is not
    // lost.
    Attack(std::uint16_t port, Kind kind) : kind_(std::move(kind)), port_(port), thread_([this] { hold(); }) {
        std::unique_lock lock(mutex_);
        up_.wait(lock, [this] { return opened_; });
    }
    ~Attack() {
        // The thread looks at the flag once a turn and poll() waits 20 ms at most, so joining
        // takes little more than the turn in progress.
        stop_ = true;
        thread_.join();
    }
    Attack(const Attack&) = delete;
    Attack& operator=(const Attack&) = delete;

private:
    std::unique_ptr<LoopbackClient> open(std::size_t i) {
        auto client = std::make_unique<LoopbackClient>(port_, 2 + static_cast<int>(i) / kind_.perAddress,
                                                       kind_.reads ? 0 : 4096);
        client->send(kind_.opening);
        return client;
    }
    void hold() {
        std::vector<std::unique_ptr<LoopbackClient>> held;
        for (std::size_t i = 0; i < static_cast<std::size_t>(kind_.count); ++i) {
            held.push_back(open(i));
        }
        {
            const std::lock_guard lock(mutex_);
            opened_ = true;
        }
        up_.notify_all();
        for (std::size_t turn = 0; !stop_; ++turn) {
            std::vector<pollfd> watched;
            for (const auto& client : held) {
                // A connection that never reads must not be watched for POLLIN: its unread data
                // would make poll() return at once on each turn. It waits for the other side to
                // close instead.
                watched.push_back({client->fd(), static_cast<short>(kind_.reads ? POLLIN : POLLRDHUP), 0});
            }
            poll(watched.data(), watched.size(), 20);
            for (std::size_t i = 0; i < held.size(); ++i) {
                if (watched[i].revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR)) {
                    if (kind_.reads) held[i]->receive(0ms);
                    // A reading connection may just have had data, so it is replaced only when it
                    // has ended. For the others an event already means closing or an error.
                    if (!kind_.reads || held[i]->ended()) held[i] = open(i);
                }
                // One byte a turn, going round the text again when it runs out. The check also
                // keeps the remainder from being taken by zero.
                if (!kind_.trickled.empty()) {
                    held[i]->send(kind_.trickled.substr(turn % kind_.trickled.size(), 1));
                }
            }
        }
    }

    Kind kind_;
    std::uint16_t port_;
    std::mutex mutex_;
    std::condition_variable up_;
    bool opened_ = false;
    std::atomic<bool> stop_ = false;
    // Declared last because members are initialised in this order: the thread uses the mutex, the
    // condition and the flags as soon as it starts.
    std::thread thread_;
};

// A phone at 127.0.0.200 that sends each request 100 ms after connecting
// (a slow Wi-Fi): the page, then its stream's first frame; how long both
// took, nothing when either failed.
std::optional<std::chrono::milliseconds> slowPhone(std::uint16_t port, const std::string& path,
                                                   const std::string& authority, int attempt) {
    const auto begun = std::chrono::steady_clock::now();
    // Each request uses a new connection and stays silent for 100 ms first, which is when the
    // server is most tempted to drop it for others. It succeeds if the awaited text arrives within
    // 3 s.
    const auto ask = [&](const std::string& target, std::string_view until) {
        LoopbackClient client(port, 200);
        std::this_thread::sleep_for(100ms);
        client.send("GET " + target + " HTTP/1.1\r\nHost: " + authority + "\r\n\r\n");
        return client.receive(3s, until).find(until) != std::string::npos;
    };
    // The stream is not tried when the page fails. Its viewer name changes with each attempt, so
    // an attempt is not taken for the one before.
    if (!ask(path, "</html>") || !ask(path + "/events?viewer=phone" + std::to_string(attempt), "event: frame")) {
        return std::nullopt;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun);
}

TEST_F(ShareServerTest, EveryAttackLeavesRoomForASlowPhoneAndTheShareStopsAtOnce) {
    // Functions and not values, because the token path is known only after each share has started.
    // The openings end before the Host, which is put in later.
    const std::vector<std::pair<const char*, std::function<Attack::Kind(const std::string&)>>> kinds = {
        {"idle strangers from 34 addresses", [](const std::string&) { return Attack::Kind{300, 9, "", ""}; }},
        {"strangers trickling a request line",
         [](const std::string&) { return Attack::Kind{300, 9, "", "GET /S/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}; }},
        {"the largest script fetched from one address, never read",
         [](const std::string& get) { return Attack::Kind{300, 300, get + "/board_view.mjs HTTP/1.1\r\n\r\n", "", false}; }},
        {"the largest script fetched from 100 addresses, never read",
         [](const std::string& get) { return Attack::Kind{300, 3, get + "/board_view.mjs HTTP/1.1\r\n\r\n", "", false}; }},
        {"heads naming the token, trickling a header",
         [](const std::string& get) { return Attack::Kind{200, 200, get + " HTTP/1.1\r\nX-Slow: ", "aaaa"}; }},
    };
    for (const auto& [what, kindFor] : kinds) {
        // Uses the default limits, not the short ones, as the counts of connections are set
        // against those. It also gives each kind a new share, free of leftovers from the last.
        start(ShareLimits{});
        Attack::Kind kind = kindFor("GET " + path);
        // The Host goes before the blank line or the trickled header.
        if (const std::size_t line = kind.opening.find("\r\n"); line != std::string::npos) {
            kind.opening.insert(line + 2, "Host: " + authority + "\r\n");
        }
        const Attack attack(port, kind);
        int quick = 0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            // The stream of the previous attempt must be gone first, or its place would still be
            // counted when the phone comes back.
            ASSERT_TRUE(waitForViewers(0, 2s)) << what;
            const auto took = slowPhone(port, path, authority, attempt);
            EXPECT_TRUE(took.has_value()) << what << ", attempt " << attempt;
            // Counts an attempt if it succeeded within a second; the null check comes first
            // because a failed one has no time to compare.
            quick += took && *took < 1s ? 1 : 0;
        }
        // Generous for a loaded machine: a phone is served in 200 ms, its own
        // two waits of 100 ms.
        EXPECT_GE(quick, 4) << what;
        const auto stopping = std::chrono::steady_clock::now();
        // The connections are still held and reopened here, since attack lives to the end of the
        // loop body. The time measured is that of stopping under load.
        server.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - stopping, 2s) << what;
    }
}

TEST(ShareServerStart, ServesNothingBeforeItIsWhole) {
    // A port free now, hammered with requests while shares start on it:
    // a connection is refused, or its request gets the whole answer of a
    // share that is up, never a part of one nor anything else.
    std::uint16_t port = 0;
    {
        // Lets the system choose a free port and releases it at the end of the block, so that the
        // shares below can take it by number.
        const ShareServer probe(ShareAddress{"127.0.0.1", 0}, ShareLook{});
        port = portOf(probe.url());
    }
    std::atomic<bool> stop = false;
    std::atomic<int> answered = 0;
    std::atomic<int> wrong = 0;
    std::vector<std::thread> hammers;
    for (int i = 0; i < 4; ++i) {
        hammers.emplace_back([&] {
            while (!stop) {
                LoopbackClient client(port);
                if (client.connected() && client.send("GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) {
                    const std::string got = client.receive(2s, "Not Found\n");
                    // The Host lacks the port, so a share that is up answers 421 in full: the
                    // status, the protective header, and the last line of the body. Checking both
                    // ends of the answer catches one that was cut short.
                    const bool whole = statusOf(got) == 421 && got.ends_with("Misdirected Request\n") &&
                                       got.find("Content-Security-Policy: ") != std::string::npos;
                    answered += whole ? 1 : 0;
                    // Nothing received counts neither way: a share may stop between accepting a
                    // connection and answering it.
                    wrong += whole || got.empty() ? 0 : 1;
                }
            }
        });
    }
    // Each share lives until it has answered someone.
    constexpr int STARTS = 50;
    for (int i = 0; i < STARTS; ++i) {
        // Read before the share starts, so that an answer from it raises the count above this.
        // Staying up until then is what lets the final check ask for one answer per start.
        const int before = answered;
        const ShareServer server(ShareAddress{"127.0.0.1", port}, ShareLook{});
        for (const auto until = std::chrono::steady_clock::now() + 2s;
             answered == before && std::chrono::steady_clock::now() < until;) {
            std::this_thread::sleep_for(1ms);
        }
    }
    stop = true;
    for (std::thread& hammer : hammers) {
        // The threads use variables of this function by reference and must finish before it
        // returns; joining also makes the counts below final.
        hammer.join();
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GE(answered, STARTS);
}

TEST_F(ShareServerTest, HeadIsAnsweredAsGetWithoutTheBody) {
    // Keeps the blank line, so that the comparison covers the end of the head too.
    const auto headOf = [](const std::string& answer) { return answer.substr(0, answer.find("\r\n\r\n") + 4); };
    // The two answers may fall in different seconds, so the value of the date is cut from both.
    // Each head must contain one, as the position found is used unchecked.
    const auto withoutDate = [](std::string head) {
        const std::size_t date = head.find("Date: ");
        return head.erase(date, head.find("\r\n", date) - date);
    };
    // The last target is not served under the token, so the rule is checked for a refusal as well.
    for (const std::string& target : {path, path + "/share.mjs", path + "/toolkit.css", path + "/font.bin", std::string("/favicon.ico")}) {
        LoopbackClient getting(port);
        getting.send(request("GET", target));
        const std::string got = getting.receive(2s);
        LoopbackClient heading(port);
        heading.send(request("HEAD", target));
        const std::string head = heading.receive(2s);
        EXPECT_TRUE(heading.ended()) << target;
        EXPECT_EQ(withoutDate(head), withoutDate(headOf(got))) << target;
        // Equal heads prove little if the GET had no body; a longer answer shows that there was
        // one to leave out.
        EXPECT_GT(got.size(), head.size()) << target;
    }
    LoopbackClient stream(port);
    stream.send(request("HEAD", path + "/events"));
    const std::string head = stream.receive(2s);
    EXPECT_EQ(statusOf(head), 200);
    EXPECT_NE(head.find("Content-Type: text/event-stream"), std::string::npos);
    EXPECT_TRUE(head.ends_with("\r\n\r\n")) << head;
    EXPECT_TRUE(stream.ended());
    // A HEAD for the stream gets the stream's headers and then ends, and must not take up a
    // viewer's place.
    EXPECT_EQ(server->viewerCount(), 0);
}

TEST_F(ShareServerTest, AStreamWhosePageFallsSilentIsClosed) {
    ShareLimits limits = quickLimits();
    limits.aliveTime = 600ms;
    // Replaces the share that SetUp() started, because aliveTime is fixed when the server is
    // built.
    start(limits);
    // However large its buffers: the page says it is alive, or not.
    LoopbackClient quiet(port, 2, 1 << 20);
    // A buffer of a megabyte keeps taking frames although the page is silent, so a stall would not
    // be noticed; the missing sign of life has to close this stream.
    quiet.send(request("GET", path + "/events?viewer=quiet"));
    LoopbackClient talking(port, 3, 1 << 20);
    talking.send(request("GET", path + "/events?viewer=talking"));
    ASSERT_TRUE(waitForViewers(2, 2s));
    const auto opened = std::chrono::steady_clock::now();
    // The talking page says so every 200 ms until the quiet one is gone,
    // while the screen changes too often for a beat to come between frames.
    std::string toQuiet;
    std::string toTalking;
    for (int i = 0; server->viewerCount() == 2 && std::chrono::steady_clock::now() - opened < 3s; ++i) {
        // The read from the quiet stream takes up to 50 ms a turn, so each fourth turn comes about
        // 200 ms after the last, well within the 600 ms allowed. The viewer name ties this
        // separate request to its open stream.
        if (i % 4 == 0) {
            EXPECT_EQ(statusOf(exchange(request("GET", path + "/alive?viewer=talking"), 3)), 204);
        }
        server->publish(View{screenSaying(std::to_string(i)), 1, 1, false});
        toQuiet += quiet.receive(50ms, "\n\n\n");
        toTalking += talking.receive(0ms);
    }
    // One stream is left; the checks on the talking one below show that it is the one that
    // survived.
    EXPECT_EQ(server->viewerCount(), 1);
    // The quiet page was asked first, beside a frame; the talking one never.
    EXPECT_NE(toQuiet.find("event: beat\ndata: alive?\n\nid: "), std::string::npos);
    EXPECT_EQ(toTalking.find("alive?"), std::string::npos);
    // The streams were open a little before the time was noted, hence the 100 ms of tolerance.
    EXPECT_GE(std::chrono::steady_clock::now() - opened, limits.aliveTime - 100ms);
    EXPECT_EQ(talking.receive(100ms).find("event: end"), std::string::npos);
    EXPECT_FALSE(talking.ended());
    // Nobody speaks for the second stream any more, so it has to go by the same rule.
    EXPECT_TRUE(waitForViewers(0, 2s));
}

TEST(ShareServerStart, WritesAnIpv6AddressAsTheBrowserSendsIt) {
    // Given in full and expected back in the short form within brackets, which is how a browser
    // writes the Host that the server compares.
    const ShareServer server(ShareAddress{"0:0:0:0:0:0:0:1", 0}, ShareLook{});
    const std::string url = server.url();
    ASSERT_TRUE(url.starts_with("http://[::1]:")) << url;
    const int fd = socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 target{};
    target.sin6_family = AF_INET6;
    target.sin6_port = htons(portOf(url));
    target.sin6_addr = in6addr_loopback;
    // The machine may have no usable IPv6 loopback, in which case the rest cannot be tested and is
    // skipped, not failed.
    if (connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        close(fd);
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    const std::string path = url.substr(url.find("/S/"));
    const std::string bytes = "GET " + path + " HTTP/1.1\r\nHost: " + url.substr(7, url.find("/S/") - 7) + "\r\n\r\n";
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // Zeroed, and read into with one byte to spare, so that it is a terminated string even if
    // nothing arrives.
    char answer[64] = "";
    pollfd ready{fd, POLLIN, 0};
    poll(&ready, 1, 2000);
    (void)!recv(fd, answer, sizeof answer - 1, 0);
    close(fd);
    EXPECT_EQ(statusOf(answer), 200) << answer;
}

TEST_F(ShareServerTest, HeadersTrickledSlowlyAreCutOff) {
    LoopbackClient client(port);
    const std::string bytes = request("GET", path);
    const auto start = std::chrono::steady_clock::now();
    bool cut = false;
    // At one byte per 100 ms the token would be complete after 33 bytes, about 3.3 s, far beyond
    // the 500 ms that a stranger has. A server that restarted its clock on each byte would never
    // cut this off in time.
    for (const char c : bytes) {
        // The cut may show in either place: a send that fails, or an end seen while reading.
        if (!client.send(std::string(1, c))) {
            cut = true;
            break;
        }
        client.receive(100ms);
        if (client.ended()) {
            cut = true;
            break;
        }
    }
    EXPECT_TRUE(cut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
}

TEST_F(ShareServerTest, AViewerThatVanishesIsReaped) {
    {
        auto viewer = openStream();
        ASSERT_TRUE(waitForViewers(1, 1s));
        linger abrupt{1, 0};  // closing sends a reset
        // Takes effect when the block ends and the client is destroyed, so the server meets an
        // error where a normal close would have been.
        setsockopt(viewer->fd(), SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
    }
    EXPECT_TRUE(waitForViewers(0, 2s));
}

TEST_F(ShareServerTest, AThousandChangesInASecondArePacedAndEndOnTheLast) {
    auto viewer = openStream();
    StreamReader follower;
    const auto start = std::chrono::steady_clock::now();
    Screen screen;
    for (int i = 0; i < 1000; ++i) {
        screen = screenSaying("CHANGE " + std::to_string(i));
        // Changes the bottom right corner along with the top row, so the final comparison covers
        // both ends of the screen.
        screen.at(25, 80).fg = static_cast<std::uint8_t>(i % 16);
        server->publish(View{screen, 2, 3, false});
        // Waits for a moment counted from the start, not for a fixed pause, so that the time spent
        // publishing does not slow the rate of one change a millisecond.
        std::this_thread::sleep_until(start + i * 1ms);
        // Reading now and then keeps the stream from backing up, so the number of frames is set by
        // the pacing and not by a stalled viewer.
        if (i % 50 == 0) {
            follower.take(viewer->receive(0ms));
        }
    }
    // Four frame intervals, enough for the last change to come through after its wait.
    follower.take(viewer->receive(400ms));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // One frame per interval, plus two for the ends of the measured time: 1.4 s allows 14 + 2 = 16
    // frames.
    const auto paced = elapsed / quickLimits().frameInterval + 2;
    EXPECT_LE(follower.frames, paced);
    EXPECT_GE(follower.frames, 5);
    // Changes in between may be skipped, but the screen put together from the frames must equal
    // the last one published, colours included.
    EXPECT_EQ(follower.screen, screen);
}

TEST_F(ShareServerTest, AQuietStreamBeatsAndTheEndIsSent) {
    auto viewer = openStream();
    StreamReader follower;
    for (int i = 0; i < 2; ++i) {
        // Nothing is published meanwhile, so what arrives are the beats of a quiet stream, each
        // with an empty data line.
        follower.take(viewer->receive(2s, "event: beat\ndata: \n\n"));
    }
    EXPECT_GE(follower.beats, 2);
    server->end();
    follower.take(viewer->receive(1s));
    EXPECT_TRUE(follower.ended);
    // The end has to be told and the connection then closed; a page that saw a bare close could
    // not tell the end from a lost connection.
    EXPECT_TRUE(viewer->ended());
    EXPECT_TRUE(waitForViewers(0, 1s));
}

}  // namespace
}  // namespace lexumo

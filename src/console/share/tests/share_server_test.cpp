#include <gtest/gtest.h>

#include <atomic>
#include <memory>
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
        screen.at(1, static_cast<int>(i) + 1).ch = static_cast<unsigned char>(text[i]);
    }
    return screen;
}

// A share on loopback with its address in requests.
class ShareServerTest : public ::testing::Test {
protected:
    void start(const ShareLimits& limits = quickLimits()) {
        server = std::make_unique<ShareServer>(ShareAddress{"127.0.0.1", 0}, ShareLook{}, limits);
        url = server->url();
        port = portOf(url);
        authority = "127.0.0.1:" + std::to_string(port);
        path = url.substr(url.find("/S/"));
        const Screen screen = screenSaying("HELLO");
        server->publish(View{screen, 1, 1, false});
    }
    void SetUp() override { start(); }

    std::string request(const std::string& method, const std::string& target, const std::string& extra = "") {
        return method + " " + target + " HTTP/1.1\r\nHost: " + authority + "\r\n" + extra + "\r\n";
    }

    // The whole answer to one request sent from 127.0.0.`source`.
    std::string exchange(const std::string& bytes, int source = 1) {
        LoopbackClient client(port, source);
        EXPECT_TRUE(client.connected());
        client.send(bytes);
        return client.receive(2s, "\r\n\r\n");
    }

    // Opens a stream and waits for its first frame.
    std::unique_ptr<LoopbackClient> openStream(int source = 1, int receiveBuffer = 0) {
        auto client = std::make_unique<LoopbackClient>(port, source, receiveBuffer);
        client->send(request("GET", path + "/events"));
        const std::string got = client->receive(2s, "event: frame");
        EXPECT_EQ(statusOf(got), 200) << got.substr(0, 200);
        return client;
    }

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
    const Case cases[] = {
        {"the page", request("GET", path), 200},
        {"the page from the QR code's capitals", request("GET", upper), 200},
        {"the script", request("GET", path + "/app.js"), 200},
        {"the style", request("GET", path + "/app.css"), 200},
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
        for (const char* header :
             {"Content-Type: text/", "Content-Security-Policy: default-src 'none'", "Referrer-Policy: no-referrer",
              "X-Content-Type-Options: nosniff", "Cache-Control: no-store"}) {
            EXPECT_NE(response.find(header), std::string::npos) << c.what << ": " << header;
        }
    }
}

TEST_F(ShareServerTest, WrongTokenLooksLikeAnUnknownPath) {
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
    const std::string page = exchange(request("GET", path), 10);
    EXPECT_EQ(statusOf(page), 503);
    EXPECT_NE(page.find("table full"), std::string::npos);
    EXPECT_EQ(statusOf(exchange(request("GET", path + "/events"), 10)), 503);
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
    EXPECT_NE(page.find("table full"), std::string::npos);
    EXPECT_EQ(statusOf(exchange(request("GET", path + "/events"), 4)), 200);
}

TEST_F(ShareServerTest, APhoneThatReloadsFindsItsOldStreamGone) {
    std::vector<std::unique_ptr<LoopbackClient>> viewers;
    for (int i = 0; i < 4; ++i) {
        viewers.push_back(openStream(3));
    }
    ASSERT_TRUE(waitForViewers(4, 2s));
    viewers.pop_back();
    // Well before the stream's next beat.
    EXPECT_TRUE(waitForViewers(3, 100ms));
    viewers.push_back(openStream(3));
}

TEST_F(ShareServerTest, AViewerThatNeverReadsIsDroppedAndTheOthersGoOn) {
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
        for (Cell& cell : screen.cells) {
            cell.fg = static_cast<std::uint8_t>(i % 16);
        }
        ++i;
        server->publish(View{screen, 1, 1, false});
        follower.take(reader->receive(20ms));
        if (server->viewerCount() == 1) {
            dropped = true;
            break;
        }
    }
    EXPECT_TRUE(dropped);
    // Full frames at ten a second fill the socket in about a second.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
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
    EXPECT_TRUE(waitForViewers(0, 4s));
}

// Tokenless connections from 127.0.0.2 onwards, `perAddress` from each,
// held open from a thread: each one the share closes is opened again at
// once, as an attacker would.
class Strangers {
public:
    Strangers(std::uint16_t port, int count, int perAddress) : thread_([=, this] { hold(port, count, perAddress); }) {}
    ~Strangers() {
        stop_ = true;
        thread_.join();
    }
    Strangers(const Strangers&) = delete;
    Strangers& operator=(const Strangers&) = delete;

private:
    void hold(std::uint16_t port, int count, int perAddress) {
        const auto open = [&](int i) { return std::make_unique<LoopbackClient>(port, 2 + i / perAddress); };
        std::vector<std::unique_ptr<LoopbackClient>> held;
        for (int i = 0; i < count; ++i) {
            held.push_back(open(i));
        }
        while (!stop_) {
            for (int i = 0; i < count; ++i) {
                held[static_cast<std::size_t>(i)]->receive(0ms);
                if (held[static_cast<std::size_t>(i)]->ended()) {
                    held[static_cast<std::size_t>(i)] = open(i);
                }
            }
            std::this_thread::sleep_for(5ms);
        }
    }
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

TEST_F(ShareServerTest, StrangersHoldingConnectionsDoNotKeepAPhoneOut) {
    start(ShareLimits{});
    const Strangers strangers(port, 300, 10);
    std::this_thread::sleep_for(500ms);
    for (int i = 0; i < 3; ++i) {
        const auto begun = std::chrono::steady_clock::now();
        EXPECT_EQ(statusOf(exchange(request("GET", path), 100)), 200);
        LoopbackClient stream(port, 100);
        stream.send(request("GET", path + "/events"));
        EXPECT_NE(stream.receive(4s, "event: frame").find("event: frame"), std::string::npos);
        // Generous: a phone is served in milliseconds; before, it waited for
        // the strangers' ten seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - begun, 4s) << "attempt " << i;
    }
}

TEST(ShareServerStart, ServesNothingBeforeItIsWhole) {
    // A port free now, hammered with requests while shares start on it.
    std::uint16_t port = 0;
    {
        const ShareServer probe(ShareAddress{"127.0.0.1", 0}, ShareLook{});
        port = portOf(probe.url());
    }
    std::atomic<bool> stop = false;
    std::vector<std::thread> hammers;
    for (int i = 0; i < 4; ++i) {
        hammers.emplace_back([&] {
            while (!stop) {
                LoopbackClient client(port);
                if (client.connected()) {
                    client.send("GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
                    client.receive(50ms, "\r\n\r\n");
                }
            }
        });
    }
    for (int i = 0; i < 300; ++i) {
        const ShareServer server(ShareAddress{"127.0.0.1", port}, ShareLook{});
    }
    stop = true;
    for (std::thread& hammer : hammers) {
        hammer.join();
    }
}

TEST(ShareServerStart, WritesAnIpv6AddressAsTheBrowserSendsIt) {
    const ShareServer server(ShareAddress{"0:0:0:0:0:0:0:1", 0}, ShareLook{});
    const std::string url = server.url();
    ASSERT_TRUE(url.starts_with("http://[::1]:")) << url;
    const int fd = socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 target{};
    target.sin6_family = AF_INET6;
    target.sin6_port = htons(portOf(url));
    target.sin6_addr = in6addr_loopback;
    if (connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        close(fd);
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    const std::string path = url.substr(url.find("/S/"));
    const std::string bytes = "GET " + path + " HTTP/1.1\r\nHost: " + url.substr(7, url.find("/S/") - 7) + "\r\n\r\n";
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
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
    for (const char c : bytes) {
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
        screen.at(25, 80).fg = static_cast<std::uint8_t>(i % 16);
        server->publish(View{screen, 2, 3, false});
        std::this_thread::sleep_until(start + i * 1ms);
        if (i % 50 == 0) {
            follower.take(viewer->receive(0ms));
        }
    }
    follower.take(viewer->receive(400ms));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const auto paced = elapsed / quickLimits().frameInterval + 2;
    EXPECT_LE(follower.frames, paced);
    EXPECT_GE(follower.frames, 5);
    EXPECT_EQ(follower.screen, screen);
}

TEST_F(ShareServerTest, AQuietStreamBeatsAndTheEndIsSent) {
    auto viewer = openStream();
    StreamReader follower;
    follower.take(viewer->receive(700ms));
    EXPECT_GE(follower.beats, 2);
    server->end();
    follower.take(viewer->receive(1s));
    EXPECT_TRUE(follower.ended);
    EXPECT_TRUE(viewer->ended());
    EXPECT_TRUE(waitForViewers(0, 1s));
}

}  // namespace
}  // namespace lexumo

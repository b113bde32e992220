#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "console/platform.h"
#include "share_address.h"
#include "share_look.h"

namespace lexumo {

// How much the share lets its viewers take, and its pace. A stranger is a
// connection that has not named the run's token: strangers never take the
// room of a viewer.
struct ShareLimits {
    int viewers = 16;
    int viewersPerAddress = 4;
    int connections = 128;        // heads still coming at once, and answers still going out
    // Heads still coming from one address, token or not, and of them
    // strangers: above the six connections a browser opens at once to load
    // the page's files, with its stream and its word that it is alive.
    int headsPerAddress = 12;
    int strangersPerAddress = 8;
    Duration requestTime = std::chrono::seconds(2);   // for a stranger to send its whole request
    Duration headerTime = std::chrono::seconds(10);   // for a head naming the token, from its first byte
    Duration stallTime = std::chrono::seconds(10);    // a stream none of whose bytes go out for this long is closed
    Duration aliveTime = std::chrono::seconds(15);    // a stream whose page has not said it is alive for this long is closed
    Duration beatInterval = std::chrono::seconds(2);
    Duration frameInterval = std::chrono::milliseconds(100);
};

// The live, read-only share of the console image over HTTP: one thread
// beside the game's reads every request, answers the page and its files,
// and sends every viewer a stream of the newest image. It holds nothing of
// the game but the snapshot it was last given.
class ShareServer {
public:
    // Listens at `address`; throws std::runtime_error when it cannot.
    ShareServer(const ShareAddress& address, const ShareLook& look, const ShareLimits& limits = {});
    // Ends the share and stops serving.
    ~ShareServer();
    ShareServer(const ShareServer&) = delete;
    ShareServer& operator=(const ShareServer&) = delete;

    // "http://ADDRESS:PORT/S/TOKEN", with a new token for every server.
    std::string url() const;

    // Makes `view` the image the viewers are shown. Only copies.
    void publish(const View& view);

    // Tells the viewers the share has ended; the streams close after it.
    void end();

    // Streams open now.
    int viewerCount() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace lexumo

#pragma once

#include <cstdint>

#include "console/platform.h"
#include "share_server.h"

namespace lexumo {

// Where one viewer's stream stands: the newest image it was sent, and when
// it was last sent a frame and anything at all.
struct StreamPace {
    std::uint64_t sentSerial = 0;
    Instant lastFrame{};
    Instant lastWrite{};
    bool endSent = false;
    bool operator==(const StreamPace&) const = default;
};

// What a stream sends next.
enum class StreamStep {
    End,    // the share has ended: the end event
    Frame,  // the newest image
    Beat,   // nothing new for a while: a beat
    Wait,   // nothing yet, until `due`
    Done,   // the end was sent: the stream closes
};

struct PaceDecision {
    StreamStep step;
    Instant due{};  // when a Wait ends
    bool operator==(const PaceDecision&) const = default;
};

// The step of a stream at `now`, `latestSerial` being the newest image
// published: frames at most one a frame interval, a beat when the stream
// has been quiet for the beat interval. Once the share has ended, the last
// image (the final standings) goes at once, then the end.
PaceDecision nextStep(const StreamPace& pace, Instant now, std::uint64_t latestSerial, bool ended,
                      const ShareLimits& limits);

// The pace once `step` is sent at `now`.
StreamPace afterStep(StreamPace pace, StreamStep step, Instant now, std::uint64_t latestSerial);

// What the kernel says of the bytes sent to a viewer.
struct Backlog {
    bool waiting = false;    // some it has not acknowledged yet
    std::uint64_t taken = 0;  // how many it has acknowledged, ever
};

// When a viewer last showed it takes what it is sent: it took bytes, or
// had none waiting.
struct StallWatch {
    std::uint64_t taken = 0;
    Instant progressAt{};
    bool operator==(const StallWatch&) const = default;
};

// The watch after looking at `backlog` at `now`.
StallWatch watched(StallWatch watch, const Backlog& backlog, Instant now);

// A viewer whose queued bytes have not shrunk for the stall time, whatever
// the screen does; `watch` just looked at.
bool stalled(const StallWatch& watch, Instant now, const ShareLimits& limits);

}  // namespace lexumo

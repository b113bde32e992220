/*
 * Decides what a viewer's stream sends next and whether the viewer has stopped taking bytes. The
 * caller asks nextStep, records the step with afterStep and asks again until it is told to wait or
 * is done; a StallWatch goes through watched before stalled is asked. The time is always handed
 * in, so equal inputs give equal answers.
 */
#include "share_pace.h"

#include <algorithm>

namespace lexumo {

PaceDecision nextStep(const StreamPace& pace, Instant now, std::uint64_t latestSerial, bool ended,
                      const ShareLimits& limits) {
    if (pace.endSent) {
        return {StreamStep::Done};
    }
    const bool newer = latestSerial > pace.sentSerial;
    // The frame interval does not hold here. Once afterStep has recorded the last frame, `newer`
    // is false and the next call gives End.
    if (ended) {
        return {newer ? StreamStep::Frame : StreamStep::End};
    }
    const Instant frameDue = pace.lastFrame + limits.frameInterval;
    if (newer && now >= frameDue) {
        return {StreamStep::Frame};
    }
    const Instant beatDue = pace.lastWrite + limits.beatInterval;
    if (now >= beatDue) {
        return {StreamStep::Beat};
    }
    // A newer image held back by the frame interval may be due before the beat, so the earlier of
    // the two ends the wait.
    return {StreamStep::Wait, newer ? std::min(frameDue, beatDue) : beatDue};
}

StreamPace afterStep(StreamPace pace, StreamStep step, Instant now, std::uint64_t latestSerial) {
    switch (step) {
    case StreamStep::End:
        pace.endSent = true;
        pace.lastWrite = now;
        break;
    case StreamStep::Frame:
        pace.sentSerial = latestSerial;
        pace.lastFrame = now;
        pace.lastWrite = now;
        break;
    case StreamStep::Beat:
        pace.lastWrite = now;
        break;
    case StreamStep::Wait:
    case StreamStep::Done:
        break;
    }
    return pace;
}

StallWatch watched(StallWatch watch, const Backlog& backlog, Instant now) {
    // With nothing waiting, an idle viewer counts as making progress, so a still screen never
    // makes it look stalled.
    if (!backlog.waiting || backlog.taken > watch.taken) {
        watch.progressAt = now;
    }
    // The count never falls: after a reading of 0, the next true reading would otherwise pass for
    // progress.
    watch.taken = std::max(watch.taken, backlog.taken);
    return watch;
}

bool stalled(const StallWatch& watch, Instant now, const ShareLimits& limits) {
    return now - watch.progressAt >= limits.stallTime;
}

}  // namespace lexumo

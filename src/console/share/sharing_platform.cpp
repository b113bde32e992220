/*
 * Forwards calls to the wrapped front end and hands views to the share server on the way. Both
 * show and wait publish first, because wait may block and the viewers would lag behind until it
 * returned. A snapshot of the last published view filters out repeats.
 */
#include "sharing_platform.h"

namespace lexumo {

SharingPlatform::SharingPlatform(Platform& shown, ShareServer& share) : shown_(shown), share_(share) {}

Instant SharingPlatform::now() {
    return shown_.now();
}

int SharingPlatform::hundredthsSinceMidnight() {
    return shown_.hundredthsSinceMidnight();
}

void SharingPlatform::wait(const View& view, std::optional<Instant> deadline, std::vector<std::string>& keys) {
    publish(view);
    shown_.wait(view, deadline, keys);
}

void SharingPlatform::show(const View& view) {
    publish(view);
    shown_.show(view);
}

void SharingPlatform::bell() {
    shown_.bell();
}

void SharingPlatform::publish(const View& view) {
    // Before the first view there is no snapshot to compare with, so that view always goes out.
    if (published_ && shows(*published_, view)) {
        return;
    }
    published_ = snapshotOf(view, 0);
    share_.publish(view);
}

}  // namespace lexumo

#include <gtest/gtest.h>

#include <poll.h>

#include <stdexcept>

#include "console/posix/signal_catcher.h"

namespace lexumo {
namespace {

bool readable(int descriptor) {
    pollfd watched{descriptor, POLLIN, 0};
    return poll(&watched, 1, 0) == 1;
}

// Each caught signal wakes the descriptor and is noted once; an ending one
// stays noted, the first of them kept.
TEST(SignalCatcher, NotesEachSignalAndWakesTheWait) {
    SignalCatcher catcher(TERMINAL_SIGNALS);
    EXPECT_FALSE(readable(catcher.wakeDescriptor()));
    raise(SIGWINCH);
    EXPECT_TRUE(readable(catcher.wakeDescriptor()));
    catcher.drainWakes();
    EXPECT_FALSE(readable(catcher.wakeDescriptor()));
    EXPECT_TRUE(catcher.takeResize());
    EXPECT_FALSE(catcher.takeResize());
    EXPECT_FALSE(catcher.takeSuspend());
    raise(SIGCONT);
    EXPECT_TRUE(catcher.takeContinue());
    EXPECT_EQ(catcher.endSignal(), 0);
    raise(SIGHUP);
    raise(SIGTERM);
    EXPECT_EQ(catcher.endSignal(), SIGHUP);
    EXPECT_EQ(catcher.endSignal(), SIGHUP);
}

// Only the signals asked for are caught, and the handlers before it come
// back when it goes.
TEST(SignalCatcher, CatchesOnlyItsSignalsAndPutsTheOldHandlersBack) {
    struct sigaction before {};
    sigaction(SIGWINCH, nullptr, &before);
    {
        SignalCatcher catcher(ENDING_SIGNALS);
        struct sigaction during {};
        sigaction(SIGWINCH, nullptr, &during);
        EXPECT_EQ(during.sa_handler, before.sa_handler);
        sigaction(SIGTERM, nullptr, &during);
        EXPECT_NE(during.sa_handler, SIG_DFL);
        EXPECT_THROW(SignalCatcher second(ENDING_SIGNALS), std::logic_error);
    }
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace lexumo

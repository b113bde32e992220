/*
 * Reads the time of day and drives the ticker from the platform's clocks. startTicker only stores
 * the handler; checkEvents runs it once a tick is due.
 */
#include "console.h"
#include "time_of_day.h"

namespace lexumo {

std::string Console::clockText() {
    return lexumo::clockText(platform_.hundredthsSinceMidnight());
}

float Console::secondsSinceMidnight() {
    return lexumo::secondsSinceMidnight(platform_.hundredthsSinceMidnight());
}

void Console::startTicker(int seconds, std::function<void()> handler) {
    const std::optional<int> period = tickerPeriod(seconds);
    // Does not return, so the period used below holds a value.
    if (!period) reportFatalError("Illegal function call");
    ticker_.start(platform_.now(), *period, std::move(handler));
    redescribe();
}

void Console::stopTicker() {
    ticker_.stop();
    redescribe();
}

// The handler is copied first: it may restart the ticker with another one.
void Console::checkEvents() {
    ticker_.advance(platform_.now());
    if (!ticker_.takeDue()) return;
    const std::function<void()> handler = ticker_.handler();
    handler();
    // The clock is read again, since the handler may have waited for keys.
    ticker_.handlerReturned(platform_.now());
}

}  // namespace lexumo

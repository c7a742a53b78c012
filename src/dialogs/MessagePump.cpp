// SPDX-License-Identifier: MIT
#include "dialogs/MessagePump.h"

#include <QCoreApplication>
#include <chrono>

namespace pellex::MessagePump {

namespace {

using Clock = std::chrono::steady_clock;
// min() marks that nothing was delivered since the start or the last reset().
Clock::time_point lastPump = Clock::time_point::min();

Runner& runner() {
    static Runner r;
    return r;
}

} // namespace

void pump() {
    const auto now = Clock::now();
    // The marker is tested first because subtracting min() would overflow the clock's count. 10 ms
    // after a delivery the call returns; at 15 ms it delivers.
    if (lastPump != Clock::time_point::min() &&
        now - lastPump < std::chrono::milliseconds(kIntervalMs))
        return;
    pumpNow();
}

void pumpNow() {
    if (runner())
        runner()();
    else
        QCoreApplication::processEvents();
    // Read after the events ran, so their handling time does not use up the interval.
    lastPump = Clock::now();
}

void reset() {
    lastPump = Clock::time_point::min();
}

Runner setRunner(Runner r) {
    Runner old = std::move(runner());
    runner() = std::move(r);
    return old;
}

} // namespace pellex::MessagePump

// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace pellex {

// The window program's pump for long loops: delivers pending events, but at
// most about once per kIntervalMs, since a real pump after every unit of work
// would cost more than the work itself.
namespace MessagePump {

constexpr int kIntervalMs = 15;

void pump();
// Delivers now, whatever the interval: for a caller that paces itself.
void pumpNow();
// Makes the next pump deliver for sure; called when an operation starts.
void reset();

// Tests watch the pumps that deliver: the runner is called in place of
// QCoreApplication::processEvents(). Returns the previous one; empty restores it.
using Runner = std::function<void()>;
Runner setRunner(Runner runner);

} // namespace MessagePump

} // namespace pellex

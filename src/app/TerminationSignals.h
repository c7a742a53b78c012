// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QSocketNotifier;

namespace pellex {

// Ends the program through its normal close path when the session asks it to
// with SIGTERM or SIGHUP (a desktop logging out): every window without an owner
// closes as by its close box, so each stores its settings, and the event loop
// ends. The handler only writes to a pipe; the closing runs in the event loop.
// A second signal while that is under way ends the program at once, as the
// signal's default would, even when the event loop is stuck.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

private:
    void closeWindows();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace pellex

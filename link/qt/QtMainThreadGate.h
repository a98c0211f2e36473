#pragma once
// The hand-over for the desktop program: a queued call wakes the Qt event loop
// of the main thread, which runs the job; the calling thread waits for it.
#include "link/MainThreadGate.h"

#include <QObject>

namespace tvx {

class TQtMainThreadGate final : public IMainThreadGate {
public:
    // Create on the thread that runs the Qt event loop (the main thread).
    TQtMainThreadGate() = default;
    bool RunOnMainThread(std::function<void()> job, std::stop_token stop) override;

private:
    // Lives on the main thread; queued calls run there. Destroying it drops any
    // call still queued, whose job state stays alive through its shared pointer.
    QObject context_;
};

} // namespace tvx

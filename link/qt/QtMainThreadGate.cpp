/*
 * Runs a job on the main thread: directly when already there, otherwise through a queued call.
 */
#include "link/qt/QtMainThreadGate.h"

#include <QMetaObject>
#include <QThread>

namespace tvx {

bool TQtMainThreadGate::RunOnMainThread(std::function<void()> job, std::stop_token stop) {
    if (QThread::currentThread() == context_.thread()) {
        job();
        return true;
    }
    // Shared, so a queued call still holding it outlives a caller that stopped waiting.
    auto handOver = std::make_shared<TGateJob>(std::move(job));
    QMetaObject::invokeMethod(
        &context_, [handOver] { handOver->Run(); }, Qt::QueuedConnection);
    return handOver->Wait(stop);
}

} // namespace tvx

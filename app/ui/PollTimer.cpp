/*
 * Wraps a QTimer that calls the engine's OnTimerTick every kIntervalMs, and implements the
 * readout's pacing on Qt's event loop. Stop sets stopped_ for good, after which Start and
 * SetPollTimerRunning(true) do nothing.
 */
#include "app/ui/PollTimer.h"

#include "line/LinkEngine.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

namespace tvx {

TPollTimer::TPollTimer(TLinkEngine& engine, QObject* parent)
    : QObject(parent), engine_(engine), timer_(new QTimer(this)) {
    timer_->setInterval(kIntervalMs);
    connect(timer_, &QTimer::timeout, this, [this] { engine_.OnTimerTick(); });
}

void TPollTimer::Start() {
    if (!stopped_) timer_->start();
}

void TPollTimer::Stop() {
    stopped_ = true;
    timer_->stop();
}

// Pausing stops the timer without setting stopped_, so a later resume can start it again.
void TPollTimer::SetPollTimerRunning(bool running) {
    if (running)
        Start();
    else
        timer_->stop();
}

void TPollTimer::ProcessPendingMessages() {
    QApplication::processEvents();
}

// Runs a nested event loop until the single shot quits it. Timer ticks and other events are
// handled meanwhile.
void TPollTimer::Wait(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace tvx

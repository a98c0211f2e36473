#pragma once
// The desktop program's 100 ms poll timer, which drives the line's core, and the
// pacing the readout asks for: the timer held while a message waits for the user,
// the event loop run while a readout ends and during its pause.
#include "line/Readout.h"

#include <QObject>

class QTimer;

namespace tvx {

class TLinkEngine;

class TPollTimer final : public QObject, public IReadoutPacing {
public:
    static constexpr int kIntervalMs = 100;

    TPollTimer(TLinkEngine& engine, QObject* parent);
    void Start();
    // For good: the program is closing, nothing starts it again.
    void Stop();

    void SetPollTimerRunning(bool running) override;
    void ProcessPendingMessages() override;
    void Wait(int milliseconds) override;

private:
    TLinkEngine& engine_;
    QTimer* timer_;
    bool stopped_ = false;
};

} // namespace tvx

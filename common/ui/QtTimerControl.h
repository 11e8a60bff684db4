// Runs the timers of the Qt-free event queues on the Qt event loop.
#pragma once

#include "common/runtime/clsEventCtrl.h"

#include <QTimer>

class QtTimerControl : public ITimerControl {
public:
    explicit QtTimerControl(const QString& name);
    void Start(int intervalMs, std::function<void()> onTick) override;
    void Stop() override;
    bool Enabled() const override;

private:
    QTimer timer_;
    std::function<void()> onTick_;
};

// The factory the service window gives its event queues: each timer carries
// the queue's control name ("CMyTimer<slot>") as its object name.
TimerFactory QtTimerFactory();

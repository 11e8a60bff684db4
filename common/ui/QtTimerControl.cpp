/*
 * Wraps a QTimer as an ITimerControl, with one connection made at construction that forwards each
 * timeout to the callback last given to Start.
 */
#include "common/ui/QtTimerControl.h"

QtTimerControl::QtTimerControl(const QString& name) {
    timer_.setObjectName(name);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (onTick_) onTick_();
    });
}

void QtTimerControl::Start(int intervalMs, std::function<void()> onTick) {
    // Starting again replaces the callback and restarts the interval.
    onTick_ = std::move(onTick);
    timer_.start(intervalMs);
}

void QtTimerControl::Stop() {
    timer_.stop();
}

bool QtTimerControl::Enabled() const {
    return timer_.isActive();
}

TimerFactory QtTimerFactory() {
    return [](const std::string& name) -> std::unique_ptr<ITimerControl> {
        return std::make_unique<QtTimerControl>(QString::fromStdString(name));
    };
}

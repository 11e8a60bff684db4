// A small window with one button, Unlock Screen, shown while the screen is
// locked on a desktop without a system tray, where the tray's Unlock Screen
// cannot be reached. It is never part of the lock itself: it stays on top
// and takes input while every monitoring window is locked.
#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

class Form_Unlock : public QWidget {
    Q_OBJECT
public:
    static constexpr int32_t kUnlockText = 751;

    explicit Form_Unlock(std::function<void()> unlock, QWidget* parent = nullptr);

    // Re-captions the button and places the window at the bottom right of
    // the first screen's free area.
    void Place();

    QPushButton* Cmd_Unlock() const { return Cmd_Unlock_; }

private:
    QPushButton* Cmd_Unlock_ = nullptr;
};

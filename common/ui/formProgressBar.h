// The small window with a moving bar shown while the program is busy with a
// long step the user has to wait for (the database upgrade, the draining
// of the notification queues at exit).
#pragma once

#include "common/runtime/formProgressBarLogic.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <string>

class QLabel;
class QProgressBar;

class formProgressBar : public QWidget {
    Q_OBJECT
public:
    formProgressBar();

    // Starts a run: the title pTittle becomes the caption, the bar runs
    // 1 .. tmpCount every 200 ms (RecycleDisplay: cycling) and the window is
    // centred over oForm when it is shown. Showing is the caller's step.
    void SetCount(int16_t tmpCount, const std::string& pTittle, int16_t iTiming, QWidget* oForm,
                  int16_t RecycleDisplay);

    // Ends the run: the bar is filled, the timer stops, the window closes.
    void SetExit();

    // One step of the bar (the timer's work).
    void Tick();

    const formProgressBarLogic& logic() const { return logic_; }
    QProgressBar* progressBar() const { return ProgressBar; }
    QLabel* statusLabel() const { return lbStatus; }

protected:
    bool event(QEvent* e) override;

private:
    void Sync();
    void Centre();

    formProgressBarLogic logic_;
    QPointer<QWidget> owner_;
    QProgressBar* ProgressBar;
    QLabel* lbStatus;
    QTimer Timer1000;  // its 200 ms steps (it needs no picture box to live in)
};

// The one progress window while one is in use; empty when none exists.
// Whoever empties it deletes the window.
extern formProgressBar* g_ProgressForm;

namespace Module_PublicFunction {

// Creates a new window in g_ProgressForm and returns -1 when it is empty;
// returns 0 and leaves it as it is when a window exists already.
int16_t proStartProgressBar();

}  // namespace Module_PublicFunction

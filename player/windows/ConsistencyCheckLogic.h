// What the "File Consistency Check" dialog shows while the check of an AVI
// export file runs and when it has ended: progress, then one of three
// verdicts, and the caption of its one button ("Cancel" during the check,
// "OK" after it). Qt-free; the dialog calls Tick on its 100 ms timer.
#pragma once

#include <atomic>
#include <functional>
#include <string>

class ConsistencyCheckLogic {
public:
    struct View {
        std::string text;
        std::string button;
    };

    // `started`: the check could open its file (else the file "may be
    // broken", shown at once); `percent` reads the check's progress;
    // `status` is the check status its callback sets (FCC_STATUS_*).
    ConsistencyCheckLogic(bool started, std::function<int()> percent, const std::atomic<int>& status);

    // One timer tick; a tick that comes while the previous one still runs
    // does nothing.
    const View& Tick();
    const View& Current() const { return m_view; }
    // A verdict is shown: the button closes the dialog without cancelling.
    bool Ended() const { return m_ended; }

private:
    bool m_started;
    std::function<int()> m_percent;
    const std::atomic<int>& m_status;
    View m_view;
    bool m_ended = false;
    bool m_inTick = false;
};

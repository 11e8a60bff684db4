// The three actions of the page tree that end the setup program's work,
// and its end:
//
//   Save        "Do you want to Save?" (511); Yes saves. When the save
//               fails the operator is told (797) and the edits stay; when it
//               stored edits while the main client runs (its Running.txt):
//               "Please re-open MainViewer!" (772).
//   MainViewer  "Exit and Open MainViewer?" (508); Yes leaves and, at the
//               end, starts the installation's main client unless it runs.
//   Exit        "Do you want to exit?" (509); Yes leaves.
//   Terminate   (SIGTERM) leaves at once, as Exit answered No to 514.
//
// Leaving: the sender's own timer stops and g_bClosing is set; with unsaved
// edits (WorkingCopies::ExitCheck) "Settings have changed , Do you want to
// save ?" (514): Yes saves (then 772 when the main client runs); a failed
// save tells the operator (797) and the program stays, g_bClosing cleared
// and the sender's timer running again, so nothing is lost; No loses the
// edits. Then the wait: every 500 ms the sender takes a step, which still
// starts its queued lines (the save's notifications among them), while the
// window shows it is busy and how many lines are left; it ends when the
// sender is idle or after SendEventLogic::kExitGraceSeconds (one log line
// of what was left). Last: the system-log row "Close Harlowe", the database
// released, every window unloaded, the main client started (detached, no
// arguments) when MainViewer chose it and Running.txt is absent, and the
// program ended.
//
// A save that meets the main client writing (its logs, milliseconds long)
// waits for it: it is tried again every kSaveRetryMs, the window disabled
// with a busy cursor meanwhile, for up to kSaveLockWaitMs; a lock held
// longer ends it as a failed save (797, the edits kept).
//
// Nothing waits: each question continues in its answer, the waits run on
// their own timers, so the event loop, every timer and the sender's
// transfers go on meanwhile. Everything runs on the user-interface thread; a step
// that fails is one log line under "Form_Initial - Close_AP" and the next
// runs.
#pragma once

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/clsEventCtrl.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace rt {
class Clock;
}
class SaveService;
class WorkingCopies;

// What the exit asks of the setup window, the sender and the process.
class ExitSeams {
public:
    using Answer = std::function<void(Module_PublicFunction::MsgBoxResult)>;

    virtual ~ExitSeams() = default;

    // A message box of the setup window: string-table text `text`, caption
    // text 570, in `style`; opened without waiting, `answer` (when given)
    // runs once it is closed.
    virtual void Ask(int32_t text, const MsgBoxStyle& style, Answer answer) = 0;

    // The notification sender: its own 500 ms timer, one tick, and what is
    // left (SendEventLogic::Idle, LinesLeft, Backlog).
    virtual void StopSenderTimer() = 0;
    virtual void StartSenderTimer() = 0;
    virtual void SenderStep() = 0;
    virtual bool SenderIdle() = 0;
    virtual std::size_t SenderLinesLeft() = 0;
    virtual std::string SenderBacklog() = 0;

    // The window while the exit waits: disabled, a busy indicator inside it
    // and the number of lines left.
    virtual void ShowWaiting(std::size_t linesLeft) = 0;
    // The window while a save waits for another program's write: disabled,
    // with a busy cursor; enabled again with false.
    virtual void ShowSaveWaiting(bool waiting) = 0;

    virtual bool FileExists(const std::filesystem::path& file) = 0;
    // Starts a program detached, without arguments; false when it did not.
    virtual bool StartProgram(const std::string& program) = 0;
    virtual void SaveSystemLog(int32_t timeUtc, const std::string& user, const std::string& text) = 0;
    virtual void ReleaseDatabase() = 0;
    // Every loaded window, the most recent first and the setup window last.
    virtual void UnloadWindows() = 0;
    // Ends the process; nothing of the program runs after it.
    virtual void EndProgram() = 0;
};

class ExitFlow {
public:
    static constexpr const char* kSource = "Form_Initial - Close_AP";
    static constexpr const char* kUnloadSource = "Form_Initial - Form_Unload";
    static constexpr const char* kCloseRow = "Close Harlowe";
    static constexpr const char* kMainClient = "Feltmark";
    static constexpr const char* kRunningMarker = "Running.txt";
    static constexpr int32_t kAskSave = 511;
    static constexpr int32_t kAskMainViewer = 508;
    static constexpr int32_t kAskExit = 509;
    static constexpr int32_t kAskSaveAtExit = 514;
    static constexpr int32_t kReopenMainViewer = 772;
    static constexpr int32_t kSaveFailed = 797;
    // A save meeting another program's write tries again this often, for
    // as long as any connection waits for a lock (db::Connection's 3 s).
    static constexpr int kSaveRetryMs = 50;
    static constexpr int kSaveLockWaitMs = 3000;

    // `timers` makes the wait's timer; `clock` bounds the wait (the
    // process clock when null).
    ExitFlow(WorkingCopies& copies, SaveService& save, ExitSeams& seams, TimerFactory timers,
             rt::Clock* clock = nullptr);
    ~ExitFlow();
    ExitFlow(const ExitFlow&) = delete;
    ExitFlow& operator=(const ExitFlow&) = delete;

    // The page tree's actions; ignored while another runs or once leaving.
    void Save();
    void MainViewer();
    void Exit();
    // Leaves without a question; nothing while the program already waits.
    void Terminate();

    // The operator chose MainViewer.
    bool bOpenMainViewer = false;

    enum class Phase : uint8_t { Idle, Asking, Saving, AskingSave, Telling, Waiting, Ended };
    Phase CurrentPhase() const { return phase_; }

private:
    void Ask(int32_t text, const MsgBoxStyle& style, std::function<void(bool yes)> then);
    // Saves once the database is free (or the lock wait is over); `then`
    // runs with whether everything was stored.
    void SaveWhenFree(std::function<void(bool saved)> then);
    void TrySave();
    void StopSaveWait();
    void Leave();
    void Close_AP();
    void SaveAtExit();
    void StayAfterFailedSave();
    void Wait();
    void Tick();
    void Finish();
    void Form_Unload();
    bool MainClientRuns();

    WorkingCopies& copies_;
    SaveService& save_;
    ExitSeams& seams_;
    TimerFactory timers_;
    rt::Clock* clock_;
    std::unique_ptr<ITimerControl> timer_;
    std::chrono::microseconds waitStart_{};
    std::unique_ptr<ITimerControl> saveTimer_;
    std::chrono::microseconds saveStart_{};
    std::function<void(bool saved)> saved_;
    Phase savePhase_ = Phase::Idle;  // the phase the save began in
    Phase phase_ = Phase::Idle;
    // Counts the questions asked: an answer to an earlier one is stale.
    uint32_t question_ = 0;
};

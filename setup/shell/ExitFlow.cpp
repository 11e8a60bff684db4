/*
 * Takes the program from an operator's action or a termination request through saving and waiting
 * to its end without blocking: a question or a delay stores its continuation and returns to the
 * event loop. phase_ says what is pending and turns away late ticks, as question_ does for late
 * answers. Leaving runs from Leave through Close_AP, and SaveAtExit if chosen, to Wait, then Tick
 * until Finish; Terminate joins at Wait. Once leaving has begun, only a failed save leads back to
 * Idle.
 */
#include "setup/shell/ExitFlow.h"

#include "common/notify/SendEventLogic.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_Log.h"
#include "platform/rt/Clock.h"
#include "setup/shell/SaveService.h"
#include "setup/shell/WorkingCopies.h"

#include <utility>

namespace {

using Module_PublicFunction::MsgBoxResult;

LoadGuard Guard(const char* source) {
    // The lambda keeps the bare pointer, so source must outlive the guard; callers pass kSource or
    // kUnloadSource, which are static.
    return LoadGuard([source](const std::string& description) { Module_Log::LogError(source, description); });
}

}  // namespace

ExitFlow::ExitFlow(WorkingCopies& copies, SaveService& save, ExitSeams& seams, TimerFactory timers,
                   rt::Clock* clock)
    : copies_(copies), save_(save), seams_(seams), timers_(std::move(timers)), clock_(clock) {}

ExitFlow::~ExitFlow() {
    // Both timers' callbacks hold this, so neither may tick once the object is gone.
    if (timer_) timer_->Stop();
    if (saveTimer_) saveTimer_->Stop();
}

void ExitFlow::Ask(int32_t text, const MsgBoxStyle& style, std::function<void(bool yes)> then) {
    // Each box remembers its own number. If Exit asks as question 1 and Terminate raises the count
    // to 2, a later Yes to box 1 is dropped instead of starting Leave a second time.
    const uint32_t asked = ++question_;
    seams_.Ask(text, style, [this, asked, then = std::move(then)](MsgBoxResult answer) {
        // Terminate moved on while the box was open.
        if (asked != question_) return;
        then(answer == MsgBoxResult::Yes);
    });
}

void ExitFlow::Save() {
    if (phase_ != Phase::Idle || g_bClosing != 0) return;
    phase_ = Phase::Asking;
    Ask(kAskSave, g_MsgBoxQuestionStyle, [this](bool yes) {
        phase_ = Phase::Idle;
        if (!yes) return;
        const bool edited = copies_.ExitCheck();
        SaveWhenFree([this, edited](bool saved) {
            // TrySave calls this with phase_ still Saving; without the reset, Save, MainViewer and
            // Exit would be ignored from then on.
            phase_ = Phase::Idle;
            if (!saved) {
                seams_.Ask(kSaveFailed, g_MsgBoxInfoStyle, {});
            } else if (edited && MainClientRuns()) {
                seams_.Ask(kReopenMainViewer, g_MsgBoxInfoStyle, {});
            }
        });
    });
}

void ExitFlow::SaveWhenFree(std::function<void(bool saved)> then) {
    // Idle when Save began it, AskingSave when SaveAtExit did. Terminate puts this back to know
    // whether g_bClosing still has to be set.
    savePhase_ = phase_;
    phase_ = Phase::Saving;
    saved_ = std::move(then);
    const rt::Clock& clock = clock_ ? *clock_ : rt::GetClock();
    saveStart_ = clock.Monotonic();
    TrySave();
}

void ExitFlow::TrySave() {
    // After Terminate has given the save up, saved_ is empty, and a late tick that went on would
    // call an empty function.
    if (phase_ != Phase::Saving) return;
    const SaveService::Result result = save_.TrySave();
    if (result == SaveService::Result::Locked) {
        const rt::Clock& clock = clock_ ? *clock_ : rt::GetClock();
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(clock.Monotonic() - saveStart_);
        // With a try every 50 ms, a lock still met at 2950 ms is tried again; one met at 3000 ms
        // falls through and ends as a failed save.
        if (waited.count() < kSaveLockWaitMs) {
            if (saveTimer_ && saveTimer_->Enabled()) return;  // its next tick tries again
            Guard(kSource)([&] {
                if (!saveTimer_ && timers_) saveTimer_ = timers_("Timer_SaveWait");
            });
            // When no timer could be made there is nothing to retry on, so the first locked try
            // already counts as the failed save.
            if (saveTimer_) {
                Guard(kSource)([&] { seams_.ShowSaveWaiting(true); });
                saveTimer_->Start(kSaveRetryMs, [this] { TrySave(); });
                return;
            }
        }
        SaveService::LogNotSaved("another program held the database's write lock for " +
                                 std::to_string(waited.count()) + " ms");
    }
    StopSaveWait();
    // Moved to a local first, so the running continuation does not depend on saved_, which a new
    // save may assign. A moved-from std::function has an unspecified state, hence the explicit
    // clearing.
    const auto then = std::move(saved_);
    saved_ = {};
    then(result == SaveService::Result::Saved);
}

void ExitFlow::StopSaveWait() {
    // An enabled timer means the window was shown as waiting; a save that got through at its first
    // try leaves the window untouched.
    if (!saveTimer_ || !saveTimer_->Enabled()) return;
    // Stopped, not dropped: this may run inside its own tick.
    saveTimer_->Stop();
    Guard(kSource)([&] { seams_.ShowSaveWaiting(false); });
}

void ExitFlow::MainViewer() {
    if (phase_ != Phase::Idle || g_bClosing != 0) return;
    phase_ = Phase::Asking;
    Ask(kAskMainViewer, g_MsgBoxQuestionStyle, [this](bool yes) {
        phase_ = Phase::Idle;
        if (!yes) return;
        bOpenMainViewer = true;
        Leave();
    });
}

void ExitFlow::Exit() {
    if (phase_ != Phase::Idle || g_bClosing != 0) return;
    phase_ = Phase::Asking;
    Ask(kAskExit, g_MsgBoxQuestionStyle, [this](bool yes) {
        phase_ = Phase::Idle;
        if (yes) Leave();
    });
}

void ExitFlow::Terminate() {
    if (phase_ == Phase::Saving) {
        // The save waiting for the database is given up, the edits lost as
        // with any other question left open.
        StopSaveWait();
        saved_ = {};
        phase_ = savePhase_;
    }
    // While already waiting or ended nothing may happen, since another Wait would restart the
    // grace period. From Idle or Asking this does what Leave does, but skips the question about
    // unsaved edits.
    switch (phase_) {
        case Phase::Waiting:
        case Phase::Ended:
        case Phase::Saving:
            return;
        case Phase::Idle:
        case Phase::Asking:
            // A question still open is not answered any more.
            ++question_;
            Guard(kSource)([&] { seams_.StopSenderTimer(); });
            g_bClosing = kFlagTrue;
            break;
        case Phase::AskingSave:
        case Phase::Telling:
            ++question_;
            break;
    }
    Wait();
}

void ExitFlow::Leave() {
    Guard(kSource)([&] { seams_.StopSenderTimer(); });
    g_bClosing = kFlagTrue;
    Close_AP();
}

void ExitFlow::Close_AP() {
    bool edited = false;
    Guard(kSource)([&] { edited = copies_.ExitCheck(); });
    if (!edited) return Wait();
    // Kept apart from Asking because here the sender's timer is already stopped and g_bClosing
    // set, so Terminate has only to drop the question and wait.
    phase_ = Phase::AskingSave;
    Ask(kAskSaveAtExit, g_MsgBoxQuestionStyle, [this](bool yes) {
        if (yes) return SaveAtExit();
        // The edits are lost.
        Wait();
    });
}

void ExitFlow::SaveAtExit() {
    SaveWhenFree([this](bool saved) {
        if (!saved) return StayAfterFailedSave();
        if (!MainClientRuns()) return Wait();
        phase_ = Phase::Telling;
        Ask(kReopenMainViewer, g_MsgBoxInfoStyle, [this](bool) { Wait(); });
    });
}

void ExitFlow::StayAfterFailedSave() {
    // Leaving now would lose the edits the database refused: the program
    // stays, as before the action, for the operator to try again or leave.
    g_bClosing = 0;
    // Otherwise a later plain Exit would still start the main client in Form_Unload.
    bOpenMainViewer = false;
    phase_ = Phase::Idle;
    Guard(kSource)([&] { seams_.StartSenderTimer(); });
    seams_.Ask(kSaveFailed, g_MsgBoxInfoStyle, {});
}

void ExitFlow::Wait() {
    phase_ = Phase::Waiting;
    const rt::Clock& clock = clock_ ? *clock_ : rt::GetClock();
    waitStart_ = clock.Monotonic();
    const LoadGuard guard = Guard(kSource);
    guard([&] {
        if (timers_) timer_ = timers_("Timer_ExitWait");
    });
    if (!timer_) {
        // Without a timer there is no wait: what is running is left.
        guard.Log("The exit has no timer to wait for the notification sender on; " + seams_.SenderBacklog());
        return Finish();
    }
    guard([&] { seams_.ShowWaiting(seams_.SenderLinesLeft()); });
    timer_->Start(SendEventLogic::kTimerIntervalMs, [this] { Tick(); });
    // The first step is taken at once, so an idle sender ends the exit without waiting an
    // interval. The timer is started before it because Finish, which this may reach, stops it.
    Tick();
}

void ExitFlow::Tick() {
    if (phase_ != Phase::Waiting) return;
    const LoadGuard guard = Guard(kSource);
    guard([&] { seams_.SenderStep(); });
    // Stays true if the query fails, so a sender that cannot answer ends the wait instead of
    // holding the exit for the whole grace period.
    bool idle = true;
    guard([&] { idle = seams_.SenderIdle(); });
    if (idle) return Finish();
    const rt::Clock& clock = clock_ ? *clock_ : rt::GetClock();
    if (clock.Monotonic() - waitStart_ >= std::chrono::seconds(SendEventLogic::kExitGraceSeconds)) {
        std::string left;
        guard([&] { left = seams_.SenderBacklog(); });
        guard.Log("The exit waited " + std::to_string(SendEventLogic::kExitGraceSeconds) +
                  " s for the notification sender and ends with " + left);
        return Finish();
    }
    guard([&] { seams_.ShowWaiting(seams_.SenderLinesLeft()); });
}

void ExitFlow::Finish() {
    // Set before the closing steps, so a tick or a Terminate arriving during them returns at once.
    // Each step has its own guard call, so one failing does not keep the next from running; the
    // log row comes before the database is released.
    phase_ = Phase::Ended;
    const LoadGuard guard = Guard(kSource);
    if (timer_) guard([&] { timer_->Stop(); });
    guard([&] {
        const rt::Clock& clock = clock_ ? *clock_ : rt::GetClock();
        seams_.SaveSystemLog(static_cast<int32_t>(clock.Now().sec), g_LoginUser, kCloseRow);
    });
    guard([&] { seams_.ReleaseDatabase(); });
    guard([&] { seams_.UnloadWindows(); });
    Form_Unload();
    guard([&] { seams_.EndProgram(); });
}

void ExitFlow::Form_Unload() {
    const LoadGuard guard = Guard(kUnloadSource);
    guard([&] {
        // Looked up only now, not when the operator chose, so a main client started during the
        // wait is not started twice.
        if (!bOpenMainViewer || MainClientRuns()) return;
        const std::string program = AppGlobals::InstalledProgram(kMainClient);
        if (!seams_.StartProgram(program)) guard.Log("The main client " + program + " did not start");
    });
}

bool ExitFlow::MainClientRuns() {
    return seams_.FileExists(std::filesystem::path(g_AppPath) / kRunningMarker);
}

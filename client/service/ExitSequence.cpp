/*
 * Runs the program's exit as a small state machine whose effects all go through seams_.
 * SetCloseSystem arms it and switches the close timer on; from then on each tick runs the one
 * state that iCloseState names. A state that returns normally is left through Advance, a state
 * that throws stays current for the next tick, and the draining state decides for itself when it
 * is done.
 */
#include "client/service/ExitSequence.h"

#include "client/service/ServiceShellSeams.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

#include <algorithm>
#include <exception>

namespace {

std::string Joined(const std::vector<std::string>& names) {
    std::string all;
    for (const std::string& n : names) all += (all.empty() ? "" : ", ") + n;
    return all;
}

}  // namespace

void ExitSequence::SetCloseSystem(bool startSetup) {
    if (requested_) return;
    // Set before the steps run, so a call that arrives while they are running returns at once. The
    // first call also fixes startSetup: an Exit followed by a Setup request ends without starting
    // the setup program.
    requested_ = true;
    startSetup_ = startSetup;
    const LoadGuard step([this](const std::string& d) { seams_.Log(kCloseSource, d); });
    step([&] { seams_.DeleteRunningMarker(); });
    step([&] { seams_.RunEventAction("S1", -1, ""); });
    step([&] { seams_.StopSenderTimer(); });
    // Each step has its own guard, so the close timer, which drives everything after this, is
    // switched on even when the steps before it failed.
    step([&] { seams_.EnableCloseTimer(true); });
}

void ExitSequence::Timer_Close_Timer() {
    if (!requested_ || Ended()) return;
    try {
        RunState();
    } catch (const std::exception& e) {
        seams_.Log(kTickSource, e.what());
        // A state that keeps failing is given up rather than holding the
        // program on the screen for ever.
        if (++tries_ >= kMaxTries) {
            seams_.Log(kTickSource, "State " + std::to_string(iCloseState) + " failed " +
                                        std::to_string(kMaxTries) + " times; the exit goes on without it");
            Advance();
        }
    } catch (...) {
        seams_.Log(kTickSource, "unknown error");
        if (++tries_ >= kMaxTries) Advance();
    }
}

// Clears the failure count with the change of state, so the next state starts with its full
// kMaxTries attempts.
void ExitSequence::Advance() {
    tries_ = 0;
    ++iCloseState;
}

void ExitSequence::Countdown(char digit) {
    seams_.ShowBalloon(Module_PublicFunction::GetLangText(kClosingText) + digit);
}

void ExitSequence::RunState() {
    switch (iCloseState) {
        case 0:
            // The service timers look at this flag on their own ticks and stop themselves;
            // DrainSender later waits for them to be off.
            g_bClosing = kFlagTrue;
            break;
        case 1:
            DisableWindows();
            break;
        case 2:
            LogClose();
            Countdown('6');
            break;
        case 3:
            seams_.UnloadPopups();
            Countdown('5');
            break;
        case 4:
            // Shown again on each tick of the wait, so the count-down stands at 4 until the
            // draining ends.
            Countdown('4');
            DrainSender();
            return;  // DrainSender decides whether the state is left
        case 5:
            Countdown('3');
            UnloadWindows();
            Countdown('2');
            break;
        case 6:
            ReleaseDatabase();
            break;
        case 7:
            seams_.EnableCloseTimer(false);
            seams_.UnloadService();
            break;
        default:
            return;
    }
    Advance();
}

void ExitSequence::DisableWindows() {
    for (const std::string& name : seams_.LoadedWindows()) seams_.EnableWindow(name, -1, false);
    // Over the login dialog the progress window is made but not shown.
    seams_.StartProgress(seams_.LoginVisible() ? std::string()
                                               : Module_PublicFunction::GetLangText(kProgressText));
}

void ExitSequence::LogClose() {
    // A state that runs again after a failure keeps its one row.
    if (!closeLogged_) {
        std::string text = "Close ";
        text += Module_Log::kAppTitle;
        seams_.SaveSystemLog(seams_.NowUtc(), g_LoginUser, text);
        closeLogged_ = true;
    }
    seams_.ReleaseEventQueues();
}

void ExitSequence::DrainSender() {
    // SetCloseSystem stopped the sender's own timer, so this call is what moves its remaining work
    // on, one step per tick.
    seams_.SenderStep();
    ++drainTicks_;
    const std::vector<std::string> running = seams_.ServiceTimersRunning();
    if (running.empty() && seams_.SenderIdle()) {
        Advance();
        return;
    }
    // Checked after the normal way out, so work that finishes on the 30th tick still leaves
    // without a log line.
    if (drainTicks_ < kDrainBound) return;
    std::string left = seams_.SenderBacklog();
    if (!running.empty()) left += (left.empty() ? "" : "; ") + ("timers still on: " + Joined(running));
    seams_.Log(kTickSource, "The exit went on after " + std::to_string(kDrainBound) +
                                " s of waiting with work left: " + left);
    Advance();
}

void ExitSequence::UnloadWindows() {
    seams_.EndProgress();
    std::vector<std::string> loaded = seams_.LoadedWindows();
    // Works on a copy of the names, in reverse order, so the list it walks does not change while
    // windows are being unloaded.
    std::reverse(loaded.begin(), loaded.end());
    for (const std::string& name : loaded) seams_.UnloadWindow(name);
}

void ExitSequence::ReleaseDatabase() {
    seams_.ReleaseDatabase();
    seams_.RemoveTrayIcon();
    // The setup program opens the database the client has just let go.
    if (startSetup_) {
        // Cleared before the call: if StartSetup throws, state 6 runs again but does not try to
        // start the setup program a second time.
        startSetup_ = false;
        seams_.StartSetup();
    }
}

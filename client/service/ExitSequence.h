// The orderly exit of the running main client. SetCloseSystem starts it
// (the tray's Exit and Setup, the main viewer's Exit, and SIGTERM); the work
// runs one state per tick of the service window's one-second Timer_Close,
// so notifications, event storage and synchronisation can finish before
// the windows go:
//
//   0 mark closing  1 disable the windows, show progress  2 log the close,
//   release the event queues  3 unload the pop-ups  4 let the sender drain
//   5 unload every window, last first  6 release the database, remove the
//   tray icon  7 unload the service window (the program ends)
//
// The tray shows the count-down "Closing...6" to "Closing...2". A state
// sets the next one only as its last action, so a state that fails runs
// again on the next tick; one that fails kMaxTries times in a row is given
// up with a log line, so the program always ends. State 4 waits at most
// kDrainBound ticks for the sender and the service timers, then logs what
// was left and goes on.
//
//   ExitSequence exit(seams);
//   exit.SetCloseSystem();           // once; later calls change nothing
//   ... each second: exit.Timer_Close_Timer();
#pragma once

#include <cstdint>
#include <string>

class ServiceShellSeams;

class ExitSequence {
public:
    static constexpr int16_t kStateCount = 8;
    static constexpr int kDrainBound = 30;
    static constexpr int kMaxTries = 5;
    static constexpr int32_t kClosingText = 65;
    static constexpr int32_t kProgressText = 62;
    static constexpr const char* kCloseSource = "Form_Service - SetCloseSystem";
    static constexpr const char* kTickSource = "Form_Service - Timer_Close_Timer";

    // closeState: the service window's iCloseState, which the sequence
    // keeps; without one the sequence keeps its own.
    explicit ExitSequence(ServiceShellSeams& seams) : ExitSequence(seams, ownState_) {}
    ExitSequence(ServiceShellSeams& seams, int16_t& closeState) : iCloseState(closeState), seams_(seams) {}
    ExitSequence(const ExitSequence&) = delete;
    ExitSequence& operator=(const ExitSequence&) = delete;

    // Deletes the running marker, runs the system event group "S1", stops
    // the sender's own timer and starts Timer_Close; each step that fails is
    // logged and the next runs. Runs once: a second call (a second Exit, a
    // signal during the exit) changes nothing. startSetup: the setup program
    // starts once the database is released (state 6).
    void SetCloseSystem(bool startSetup = false);
    // One tick of Timer_Close: the current state's work.
    void Timer_Close_Timer();

    bool Requested() const { return requested_; }
    bool Ended() const { return iCloseState >= kStateCount; }

    // The state the next tick runs (kStateCount once ended).
    int16_t& iCloseState;

private:
    void RunState();
    void Advance();
    void Countdown(char digit);
    void DisableWindows();
    void LogClose();
    void DrainSender();
    void UnloadWindows();
    void ReleaseDatabase();

    ServiceShellSeams& seams_;
    bool requested_ = false;
    bool startSetup_ = false;
    bool closeLogged_ = false;
    int tries_ = 0;
    int drainTicks_ = 0;
    int16_t ownState_ = 0;
};

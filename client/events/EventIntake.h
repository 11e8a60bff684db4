// The service window's intake of live events: detection starts and motion
// statistics of the streaming control's own analysis, the events recorders
// push over their remote-host links (plain family), and the notifications
// of the Vorn-family sessions. Each accepted event becomes an event-log
// row, a trigger string in List_Event (which the one-second Timer_Event
// hands to every registered window), its group's event action ("E1", "E2")
// and, in system mode with "Event Notify" checked, a pop-up; a detection
// start also queues a trigger item for the recorder (List_MDtrigger) and a
// threat or object loss waits in the reset list (EventReset.h).
//
// The handlers only check and take the event in; Timer_Process (200 ms)
// writes what arrived since its last tick, with the first waiting
// synchronised event (SyncEventWriter), in one transaction of the event log
// (EventLogTick), and then runs the arrived events' other steps, in arrival
// order. So a burst costs one commit per tick, not one per event.
//
//   event                    row (Event_Mode, Source_ID 1)   trigger string
//   detection start, mode m  MD, THREAT, OBJECT_LOSS,        gc,name,time,triggerId
//                            TRIPLE_WIRE, THREAT_RESET,
//                            OBJECT_LOSS_RESET (m 1..6)
//   remote-host code         DI (1..3), MD (8193),           gc,name,time,0 (DI, MD)
//                            CUSTOM (12290), "" (other)
//   session notification     DI (1..3), MD (2001),           gc,name,time,0 (DI, MD)
//                            CUSTOM (3002); other: no row
//
// Rules that keep bad input out (each is one system-log line, nothing
// else): a GlobalChannel outside the 16 recorders, a remote-host channel
// outside 1..64 or an unknown connection id, a notification that is no
// well-formed document, has no Event element, names an unknown session, a
// channel outside 1..64 or a value that is no number. An event the log
// already holds (the same mode, recorder, channel and second, a detection
// start also the same trigger id) is a repetition: it triggers nothing, so
// no second mail or pop-up. While the program closes nothing new is taken
// in; what arrived before is still written, without its other steps.
//
// If a tick's rows cannot be committed, its events' other steps still run
// (an alarm is not held back by the disk) and their rows are offered again
// at the next tick. While another program writes (a save of the setup
// program, milliseconds long), a tick waits at most EventLogTick::kLockWait
// for it and otherwise leaves its events, nothing of them done yet, to the
// next tick: the live pictures do not stop for the other program's write,
// and an event is held back by no more than that write and a tick. The
// waiting events and both lists hold at most
// kMaxListed entries each; when full the oldest goes, and the tick logs how
// many went.
//
// Qt-free; the streaming control, the event actions, pop-ups and the reset
// grids come in through IntakeCalls. Everything runs on the UI thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/events/EventReset.h"

// Event pictures are requested under GlobalChannel + this (1024: the
// numbers 1024..2047 are the event pictures').
extern int32_t g_EventPicIDBase;

class IntakeCalls : public ResetCalls {
public:
    // Dravik.RequestEventPicture(requestId, globalChannel, folder, fileName, 1, 1, 1).
    virtual void RequestEventPicture(int32_t requestId, int32_t globalChannel, const std::string& folder,
                                     const std::string& fileName) = 0;
    // Module_PublicFunction::RunEventAction.
    virtual void RunEventAction(const std::string& group, int32_t globalChannel, const std::string& text) = 0;
    // An event pop-up with the live video of the channel.
    virtual void PopuOpen(int32_t globalChannel, int32_t eventTime) = 0;
    // Whether the tray menu's "Event Notify" is checked.
    virtual bool EventNotifyChecked() = 0;
    // The folder new event pictures go to (GetStoragePath); "" when no
    // storage has room.
    virtual std::string StoragePath() = 0;
};

class EventIntake {
public:
    static constexpr std::size_t kMaxListed = 10000;
    using LogFn = std::function<void(const std::string& source, const std::string& message)>;

    // What a detection start of mode lMode (DetectMode) is called, the code
    // of its trigger item and the text of its event action; a mode outside
    // 1..6 gives "", 0 and "".
    struct DetectionKind {
        const char* name;
        int32_t code;
        const char* action;
    };
    static DetectionKind DetectMode(int32_t lMode);
    // Event names of a remote-host event code and of a session notification's
    // type code; "" for the codes they do not name.
    static std::string RemoteHostEventName(int32_t lEvent);
    static std::string LiveEventName(int32_t code);

    // listEvent: the service window's List_Event; bSystemMode: its system
    // mode flag (-1 in the tray); lEventPicStep: the event-picture step the
    // picture results set (2: a result waits).
    EventIntake(IntakeCalls& calls, std::deque<std::string>& listEvent, const int16_t& bSystemMode,
                int32_t& lEventPicStep, LogFn log = {});

    // The window's load: nothing waiting, no trigger items, no event
    // awaiting reset.
    void Form_Load();

    // ---- the streaming control's events
    void Dravik_OnIMDetectStart(int32_t lChannelIndex, int32_t lMode, int32_t lTimeInSec, int32_t lTriggerID);
    void Dravik_OnIMDetect(int32_t lChannelIndex, int32_t lMode, int32_t lAlarmPeakValue,
                           int32_t lAlarmPeakTimeInSec, int32_t lAlarmCntInInterval,
                           int32_t lIntervalStartTime);
    void Dravik_OnRemoteHostEvent(int32_t lConnectionID, int32_t lTime, int32_t lEvent, int32_t lAction,
                                  int32_t lActionChannel, int32_t lActionTriggerID, int32_t lChannel,
                                  int32_t lValue);
    // Stored in the picture result slot, also while the program closes.
    void Dravik_OnGetEventPictureResult(int32_t lID, const std::string& szFullFilePath, int32_t lResult,
                                        int32_t lTimestamp);
    // ---- the session control's
    void Live_ControlCOM_OnNotifyEvent(int32_t lServiceID, const std::string& strContent);

    // The 200 ms tick: false once the program closes (the timer stops).
    bool Timer_Process();

    // A reset grid's double-click (EventReset::ResetEvent).
    void ResetEvent(int32_t lEventIndex, const std::string& sType, int32_t lChannel, int32_t lTimestamp,
                    int32_t lTriggerID);

    // Trigger items "gc,code,triggerId,time" for the recorders, oldest first.
    std::deque<std::string>& List_MDtrigger() { return listMDtrigger_; }
    // Events taken in and not yet written.
    std::size_t Arrived() const { return arrived_.size(); }

    // The picture result slot: the newest result until the event-snapshot
    // step takes it.
    int32_t lEventPicID = 0;
    std::string sEventPicPath;
    int32_t lEventPicResult = 0;
    int32_t lEventPicTime = 0;

private:
    enum class Kind : uint8_t { DetectStart, DetectStats, RemoteHost, Live };
    struct Arrival {
        Kind kind = Kind::DetectStart;
        int32_t gc = 0;
        int16_t rec = 0;       // recorder index
        int16_t ch = 0;        // channel index
        int16_t zelm = 0;      // its recorder number (iZelm_Num)
        int16_t chNumber = 0;  // its channel number (iSub_Channel)
        std::string name;
        int32_t code = 0;  // the trigger item's code; the channel state of a recorder's event
        int32_t time = 0;
        int32_t trigger = 0;
        std::string action;
        std::string folder;   // detection start: the picture's folder ("" none)
        std::string file;     // and its name without extension
        std::string picture;  // the path the row records
        int32_t peak = 0, peakTime = 0, count = 0;
        bool rowOnly = false;  // a row offered again: its other steps ran
        int32_t stored = 0;    // what the log said of the row (1 stored)
        bool repeated = false;
    };

    void Arrive(Arrival a);
    // An event of `kind` on channel ch of recorder rec, with their numbers.
    static Arrival On(Kind kind, int16_t rec, int16_t ch);
    // The same for a GlobalChannel; none (and one log line) outside the tables.
    std::optional<Arrival> OnGlobalChannel(Kind kind, int32_t globalChannel);
    // The event picture's name without extension, and its recorder's folder
    // ("" without storage).
    static std::string PictureName(const Arrival& a);
    std::string PictureFolderOf(const Arrival& a);
    void Write(Arrival& a);
    int32_t EventPictureRequest(Arrival& a);
    int32_t LiveRow(Arrival& a);
    void Effects(const Arrival& a);
    void PopUp(int32_t globalChannel, int32_t time);
    void List(std::deque<std::string>& list, std::string item, std::size_t& dropped);
    void LogDrops();
    void Log(const std::string& source, const std::string& message) const;
    static const char* SourceOf(Kind kind);

    IntakeCalls& calls_;
    std::deque<std::string>& listEvent_;
    const int16_t& bSystemMode_;
    int32_t& lEventPicStep_;
    LogFn log_;
    std::deque<std::string> listMDtrigger_;
    std::deque<Arrival> arrived_;
    std::vector<Arrival> held_;
    std::size_t droppedArrivals_ = 0;
    std::size_t droppedEvents_ = 0;
    std::size_t droppedTriggers_ = 0;
};

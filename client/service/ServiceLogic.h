// The hidden service window's logic, apart from its widgets: its start
// (Form_Load), the register of the windows that receive live events, its
// lifetime queries, and the two reply routes of the recorder time zones.
//
// Form_Load runs once, on the UI thread, and returns without waiting for
// any recorder: the time zones it asks for arrive later through the reply
// routing (CheckGetGIDReturn, GetTimeZoneReturn), and TimeZoneTick() gives
// up on silent recorders at their bounds. Every statement of the start is
// guarded: a failure is one system-log line under "Form_Service -
// Form_Load" and the start goes on.
//
//   ServiceLogic logic(seams, timers);            // seams: the window side
//   logic.Form_Load({&host, offsets, wallFlags});  // false while closing
//   logic.Reg_Form("Form_MainViewer");  ...  logic.UnReg_Form(...);
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "client/service/DetectionSetup.h"
#include "client/service/RecorderTimeZones.h"
#include "common/runtime/clsEventCtrl.h"

class EventQueueTable;
namespace FormCom {
class Host;
}

// The service window's timers, their intervals and whether the window's
// own design enables them (the others start at the steps of the start or
// when their owner needs them).
enum class ServiceTimer : uint8_t {
    Timer_Event,
    Timer_CkZelmisLive,
    Timer_SynRec,
    Timer_Process,
    timer_NVRSync0,
    timer_NVRSync1,
    Timer_DeleteData,
    Timer_ManualRec,
    Timer_GetStartTime,
    Timer_MDTriProc,
    Timer_RequestRec,
    Timer_VW_SEQ,
    Timer_Close,
};

struct ServiceTimerRow {
    ServiceTimer timer;
    const char* name;
    int intervalMs;
    bool enabledByForm;
};

inline constexpr std::array<ServiceTimerRow, 13> kServiceTimers{{
    {ServiceTimer::Timer_Event, "Timer_Event", 1000, false},
    {ServiceTimer::Timer_CkZelmisLive, "Timer_CkZelmisLive", 20000, true},
    {ServiceTimer::Timer_SynRec, "Timer_SynRec", 1000, false},
    {ServiceTimer::Timer_Process, "Timer_Process", 200, false},
    {ServiceTimer::timer_NVRSync0, "timer_NVRSync0", 1000, true},
    {ServiceTimer::timer_NVRSync1, "timer_NVRSync1", 1000, true},
    {ServiceTimer::Timer_DeleteData, "Timer_DeleteData", 100, true},
    {ServiceTimer::Timer_ManualRec, "Timer_ManualRec", 1, true},
    {ServiceTimer::Timer_GetStartTime, "Timer_GetStartTime", 1000, true},
    {ServiceTimer::Timer_MDTriProc, "Timer_MDTriProc", 1000, true},
    {ServiceTimer::Timer_RequestRec, "Timer_RequestRec", 1000, false},
    {ServiceTimer::Timer_VW_SEQ, "Timer_VW_SEQ", 200, false},
    {ServiceTimer::Timer_Close, "Timer_Close", 1000, false},
}};

// The free area of the first screen, in pixels: where event pop-ups stack
// upwards from the bottom.
struct ScreenArea {
    int32_t top = 0;
    int32_t bottom = 0;
};

// What the start asks of the window side (tray, menus, timers, screen) and
// of the streaming control. The Qt window implements it; tests record it.
class ServiceSeams : public DetectionCalls {
public:
    virtual void AddTrayIcon() = 0;
    virtual void BuildLanguageMenu() = 0;
    virtual void EnableTimer(ServiceTimer timer) = 0;
    virtual void SetDatabasePath(const std::string& path, const std::string& sizes) = 0;
    virtual void SetTimeOutMSec(int32_t ms) = 0;
    virtual void SetSnapshotPathCaption(const std::string& caption) = 0;
    virtual ScreenArea FreeArea() = 0;
    virtual int32_t PopupHeight() = 0;
    // The channel submenus of the full-screen pop-up.
    virtual void CreateSubMenu() = 0;
    // The split, OSD size and OSD colour items of the full-screen pop-up.
    virtual void CompleteFullscreenMenu() = 0;
    virtual void SetLockItems(bool lockEnabled, bool unlockEnabled) = 0;
};

// What the start needs from the start-up.
struct ServiceLoadInput {
    FormCom::Host* host = nullptr;            // the component host: device commands, discovery, sessions
    std::span<const double> timeZoneOffsets;  // hours from UTC by time-zone number - 1 (51 entries)
    std::span<int16_t> wallSeqFlags;          // one per video-wall window (none with one monitor)
};

// Seconds per step of the video-wall sequencing.
extern int16_t g_WallSEQDwell;

class ServiceLogic : public RecorderTimeZones::Requests {
public:
    static constexpr const char* kSource = "Form_Service - Form_Load";
    static constexpr const char* kTrayTip = "NVR Manage System";
    static constexpr const char* kDatabaseSizes = "1024,0,1024,1024,1024";
    static constexpr int32_t kStreamingTimeOutMs = 2500;
    static constexpr int32_t kCgiTimeoutSec = 60;
    static constexpr int32_t kSearchDeviceMode = 2;

    // Where system-log lines go: (source, message). Empty: the system log.
    using LogFn = std::function<void(const std::string& source, const std::string& message)>;

    ServiceLogic(ServiceSeams& seams, TimerFactory queueTimers, LogFn log = {},
                 EventReceiverList& receivers = EventReceiverList::Instance());
    ~ServiceLogic() override;
    ServiceLogic(const ServiceLogic&) = delete;
    ServiceLogic& operator=(const ServiceLogic&) = delete;

    // The start: false (and nothing done, nothing logged) while the program
    // closes or without a component host; true once every step has run.
    bool Form_Load(const ServiceLoadInput& in);
    bool Loaded() const { return loaded_; }

    // ---- the register of event windows (no effect before the start)
    void Reg_Form(const std::string& form_name);
    void UnReg_Form(const std::string& form_name);
    int16_t iEventQueueCount() const;
    EventQueueTable* EventQueue() { return eventQueue_.get(); }
    // The incoming event strings, oldest first, that the housekeeping timer
    // hands to the queues.
    std::deque<std::string>& List_Event() { return listEvent_; }

    // g_bClosing: 0 while running, -1 once the exit has begun.
    int16_t GetCloseState() const;

    // ---- the housekeeping timer Timer_Event (1 s; ServiceLogic_Timer_Event.cpp)
    // One tick: false once the program closes (the timer stops). It
    // reopens the Vorn-family sessions every 300 ticks, marks the recorders
    // that may hold a session every 120, asks the first recording times
    // again every 1500, runs the system mode's duties (OnSystemModeTick) and,
    // unless they started a LAN search, hands the oldest string of
    // List_Event to every registered window's queue: one event a second, in
    // arrival order.
    bool Timer_Event();
    // The system mode's part of the tick: a pending switch, the LAN search;
    // true when a search started (the tick hands no event on). None set:
    // no system mode.
    void OnSystemModeTick(std::function<bool()> tick) { systemModeTick_ = std::move(tick); }
    // Asks for system mode at the housekeeping timer's next tick.
    void SetHideInSystem() { bSystemModeRequest = -1; }

    // ---- the time zones' reply routes and bounds
    void CheckGetGIDReturn(int16_t rec, const std::string& reply);
    void GetTimeZoneReturn(int16_t rec, int32_t status, const std::string& zone, const std::string& summer);
    void TimeZoneTick();
    bool TimeZonesPending() const;

    // ---- the window's variables, as the start leaves them
    int16_t iCloseState = 0;
    int16_t bSystemMode = 0;  // -1 in system mode
    int16_t bSystemModeRequest = 0;
    int16_t iFullScreenSelCH = 0;
    int16_t iVideoWallSelCH = 0;
    std::string sSnapshotPath;
    int32_t m_lTaskbarTop = 0;  // the bottom of the free area, pixels
    int16_t iPopupRows = 0;
    int16_t m_iVornReconnectTicks = 0;
    int16_t iVornFlagTick = 0;
    int16_t m_iAutoSearchTicks = 0;
    int16_t m_iStartTimeTicks = 0;
    int16_t bStartTimePending = 0;
    int16_t bRecIndexPending = 0;
    std::array<int16_t, 16> bEventListReady{};
    int32_t iEventSnapshotState = 0;

private:
    // RecorderTimeZones::Requests: asynchronous, through the pending tables.
    bool SendCheck(int16_t rec) override;
    bool SendTimeZoneGroup(int16_t rec) override;
    void Log(const std::string& source, const std::string& message) const;

    ServiceSeams& seams_;
    TimerFactory queueTimers_;
    LogFn log_;
    EventReceiverList& receivers_;
    FormCom::Host* host_ = nullptr;
    bool loaded_ = false;
    std::function<bool()> systemModeTick_;
    std::unique_ptr<EventQueueTable> eventQueue_;
    std::deque<std::string> listEvent_;
    RecorderTimeZones timeZones_;
};

// The event monitor's form state and procedures without widgets: the load
// and unload sequences, the switch between the live list and the search
// results, the live event list, the event kinds and detail display, and
// the live view of the newest event with the 590 ms refresh that blinks the
// device icon and ends each show after 21 seconds.
//
// The model lives as long as one opening of the window: nothing survives an
// unload (the lists, the search criteria and the tile's state go with it).
//
//   EventMonitorModel model(view, shell, {&dravik});
//   model.Form_Load();                 // places, dresses, registers the window
//   ... its event queue:  model.EventReceive(triggerstr);
//   ... every 590 ms:     model.Time_Event_Timer();
//   model.Form_Unload();
//
// Show lengths and the gap between automatic live views run on the clock's
// monotonic seconds: a wall clock set back cannot hold a show, and the
// events waiting for it, for an hour. Every procedure runs on the UI thread
// and guards its own steps: a failing step is one system-log line under
// "Form_EventMonitor - <procedure>" and the next step runs (ChangeLanguage
// logs nothing). Nothing here waits for a recorder: the streaming control's
// connect returns at once.
#pragma once

#include "client/monitor/EventMonitorLayout.h"
#include "client/monitor/EventMonitorView.h"
#include "client/monitor/EventRows.h"
#include "client/monitor/MonitorRequests.h"
#include "client/monitor/RecorderTimeText.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct EventLogItem;
namespace dravik {
class DravikControl;
}
namespace rt {
class Clock;
}

namespace eventmonitor {

class EventMonitorModel {
public:
    // The window's name in the service window's register.
    static constexpr const char* kFormName = "Form_EventMonitor";
    static constexpr int kRefreshMs = 590;  // Time_Event
    // A show ends at the first tick more than this many seconds after it began.
    static constexpr int64_t kShowSeconds = 20;
    // A free tile shows a new event live only this many seconds after the
    // last automatic live view.
    static constexpr int64_t kLiveGapSeconds = 10;
    static constexpr int32_t kGlobalChannels = 1024;
    static constexpr int kDeviceIconFrames = 4;

    // Where system-log lines go: (source, description); the system log
    // when empty.
    using LogFn = std::function<void(const std::string& source, const std::string& description)>;
    // Stores one system-log row (UTC seconds, user, text);
    // Module_DB_Access::SaveSystemLog when empty.
    using SaveLogFn = std::function<void(int32_t utc, const std::string& user, const std::string& text)>;

    struct Seams {
        dravik::DravikControl* dravik = nullptr;  // the component host's streaming control
        const rt::Clock* clock = nullptr;         // rt::GetClock() when null
        Convert2LocalTimeFn convert2LocalTime;    // the session component's
        LogFn log;
        SaveLogFn saveSystemLog;
        MonitorRequests* requests = nullptr;  // the playback's recorder requests
        // The present UTC seconds of the search's end; the clock's time of
        // day when empty.
        std::function<int32_t()> utcNow;
    };

    EventMonitorModel(EventMonitorView& view, EventMonitorShell& shell, Seams seams);
    EventMonitorModel(const EventMonitorModel&) = delete;
    EventMonitorModel& operator=(const EventMonitorModel&) = delete;

    // ---- the life cycle
    void Form_Load();
    void Form_Unload();
    bool Loaded() const { return m_loaded; }

    // ---- public procedures of the window
    void EventReceive(const std::string& triggerstr);
    // Takes a recorder number, a channel number and an event time and does
    // nothing.
    void CallEventPlay(int16_t Zelm_No, int16_t Zelm_CH, int32_t Zelm_TimeStamp);
    void lbTitle_Click();
    void chkSearch_Click();
    void ChangeLanguage();
    void Time_Event_Timer();

    // ---- procedures
    void CallEventFunc(int16_t Zelm_No, int16_t CH, const std::string& EventName, int32_t TimeStamp);
    void PutinEventGrid(const std::string& EventName, int16_t Zelm_No, int16_t CH, int32_t TimeStamp);
    // The kind's picture into one cell (column 6) of list GridIndex, grid
    // row Row (1 = the top row); Mode 0 for a new row.
    void EventPicAssign(int16_t GridIndex, const std::string& EventName, int16_t Row, int16_t Col,
                        int16_t Mode);
    void ChangeInfo(int16_t Zelm_No, int16_t CH, const std::string& EventName, int32_t TimeStamp);
    void ChangeIcon(int16_t Zelm_No, int16_t CH);
    void ConnectLive(int16_t Zelm_No, int16_t CH, const std::string& EventName, int32_t TimeStamp);
    void SetEventListHeader(int16_t index);
    void ClearChannelDetail();
    void Skin_Scale();
    // A search control changed by the operator (not while code selects).
    void SearchControlChanged();

    // ---- the history search
    static constexpr int32_t kPageEvents = 100;
    void cmdEventLogSearch_Click(int16_t Index);
    void chkEventLogSearch_Click(int16_t Index, bool ticked);
    void optEventLogSearch_Click(int16_t Index);
    void cmbZelmNo_Change();
    void cmb_EventType_Change();
    void DTPicker1_Click(int16_t Index);

    // ---- the event playback
    static constexpr int32_t kPlainIdReads = 4;
    static constexpr int32_t kPlainIdRetryMs = 1000;
    // A click on a row (1 = the top row) of list `index`.
    void gridEventList_Click(int16_t index, int row);
    void Playback_Single(int16_t index, int row);
    void Video_OnConnectionStatus(int32_t lChannelIndex, int32_t lStatus);
    // True while a playback start waits for a recorder.
    bool PlaybackStarting() const { return m_playStep != 0; }

    // ---- form state (after loading: all false or 0, chkSearch ticked)
    bool bSearchPanel = false;
    bool bTileBusy = false;
    bool bPlayback = false;
    bool bSearchChanged = false;
    bool bEventPending = false;
    bool chkSearch = true;
    int64_t lShowStartTime = 0;            // monotonic seconds the show began; 0 none
    std::optional<int64_t> lLastLiveTime;  // of the last automatic live view
    int16_t iDeviceIconFrame = 0;          // 1 to 4 while blinking, 0 still
    int32_t iEventCount = 0;               // events listed since the load
    // The event playback's (set by its start).
    int16_t iPlayZelm = 0;
    int16_t iPlayCH = 0;
    int32_t iPlaybackID = 0;
    int32_t lPlayEventTime = 0;

    // ---- what the window shows
    // 0 the live list, 1 the search results.
    EventRows& gridEventList(int index) { return m_lists.at(size_t(index)); }
    // Column 1 of the detail grid.
    const std::array<std::string, kDetailRows>& ChannelDetail() const { return m_detail; }
    const Layout& AppliedLayout() const { return m_layout; }
    // The clock's monotonic seconds.
    int64_t NowSeconds() const;

    void Log(const std::string& procedure, const std::string& description) const;

private:
    dravik::DravikControl& Dravik() const;
    void SetDetail(int row, const std::string& text);
    // Ends the live or playback show with status text `text`.
    void EndShow(int32_t text);
    // The live list back under the title strip, shown.
    void ShowLiveList();
    std::string OnlineText(int recIndex) const;
    // The recorder's map into the map box (live view and playback).
    void ShowRecorderMap(int16_t Zelm_No);
    MonitorRequests& Requests() const;
    // The playback start's steps after the recorder's answers.
    void PlaybackOpenVorn(uint32_t start);
    void PlaybackReadPlainId(uint32_t start, int32_t read);
    void PlaybackConnect(uint32_t start);
    bool Abandoned(uint32_t start) const { return start != m_playStep; }
    uint32_t NewStart() {
        if (++m_playStarts == 0) ++m_playStarts;
        return m_playStep = m_playStarts;
    }
    void EndRequest();
    // Sends one request of start `start` with the window busy; a request
    // that cannot go out ends the start.
    void Send(uint32_t start, const std::function<void()>& request);
    // A reply's continuation: dropped once the window is gone or the start
    // was abandoned; a failing step is logged and ends the start.
    template <class F>
    auto Continuation(uint32_t start, F f) {
        return [this, life = std::weak_ptr<int>(m_life), start, f = std::move(f)](auto&&... args) {
            if (life.expired() || Abandoned(start)) return;
            try {
                f(args...);
            } catch (const std::exception& e) {
                Log("Playback_Single", e.what());
                if (!Abandoned(start)) EndRequest();
            }
        };
    }
    EventRow SearchRow(const EventLogItem& item, int number);

    EventMonitorView& m_view;
    EventMonitorShell& m_shell;
    Seams m_seams;
    std::array<EventRows, 2> m_lists;
    std::array<std::string, kDetailRows> m_detail{};
    Layout m_layout;
    bool m_loaded = false;
    bool m_selectingByCode = false;
    // The position the next page begins at, after a full page.
    std::optional<std::pair<int32_t, int64_t>> m_nextPage;
    // The running playback start (0 none); a new click abandons it.
    uint32_t m_playStep = 0;
    uint32_t m_playStarts = 0;
    // The Vorn playback group left open and the recorder slot that opened it.
    struct OpenGroup {
        int16_t rec = -1;
        int32_t id = 0;
    };
    std::optional<OpenGroup> m_openGroup;
    // Held by the model alone: replies that come after it went find it
    // expired.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};

}  // namespace eventmonitor

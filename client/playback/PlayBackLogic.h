// The playback window's procedures without widgets: its opening, closing,
// return button, reset and language switch; the skin layout; and the one-
// or four-pane layout with its double click.
//
// The logic lives for one opening of the window; the fields it works on are
// the run's PlaybackState, which outlives it.
//
//   PlaybackState state;                         // once per run
//   PlayBackLogic logic(state, view, search, {&dravik});
//   logic.Form_Load();                           // places, dresses, lists the recorders
//   ... logic.Video_DblClick(pane, button, x, y);
//   logic.Form_Unload();                         // detaches the four tiles
//
// Every procedure runs on the UI thread and guards its own steps: a failing
// step is one system-log line under "Form_PlayBack - <procedure>" and the
// next step runs (ChangeLanguage logs nothing). The window's procedures
// send nothing to a recorder.
#pragma once

#include "client/playback/PlayBackView.h"
#include "client/playback/PlaybackLayout.h"
#include "client/playback/PlaybackState.h"

#include <array>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dravik {
class DravikControl;
}
namespace eventmonitor {
class MonitorRequests;
}

namespace playback {

struct TransportControl;
struct RecorderClock;

// Where the event-picture strip under the panes plugs into the playback:
// the time bar turns its page, Timer_GetImage loads its pictures. Unset
// members do nothing (no strip yet).
struct PlaybackStripHooks {
    // Turns the strip to the page holding lTime (UTC seconds).
    std::function<void(int32_t lTime)> ChangePage;
    // One tick of Timer_GetImage; false when the strip has nothing left to
    // load (the timer stops).
    std::function<bool()> Timer_GetImage_Timer;
};

class PlayBackLogic {
public:
    static constexpr const char* kFormName = "Form_PlayBack";
    static constexpr const char* kOpenText = "Open Playback";
    static constexpr int kAviMs = 500;          // Timer_Avi
    static constexpr int kVideoStatusMs = 990;  // Timer_VideoStatus
    static constexpr int kGetImageMs = 500;     // Timer_GetImage
    // A plain recorder's playback user id is read up to 4 times, 1 s apart.
    static constexpr int32_t kPlainIdReads = 4;
    static constexpr int32_t kPlainIdRetryMs = 1000;
    static constexpr std::array<int16_t, 13> kSpeeds{-32, -16, -8, -4, -2, -1, 0, 1, 2, 4, 8, 16, 32};

    using LogFn = std::function<void(const std::string& source, const std::string& description)>;
    using SaveLogFn = std::function<void(int32_t utc, const std::string& user, const std::string& text)>;

    struct Seams {
        dravik::DravikControl* dravik = nullptr;  // the component host's streaming control
        LogFn log;                                // the system log when empty
        // Stores a system-log row; Module_DB_Access::SaveSystemLog when empty.
        SaveLogFn saveSystemLog;
        // Records a system-log line through the main viewer (stored and
        // listed there); false when no main viewer takes it.
        std::function<bool(const std::string& text)> mainViewerSystemLogRec;
        // Today's local year and month; the workstation's clock when empty.
        std::function<std::array<int, 2>()> today;
        // The local date and time of a snapshot request, "yyyy-mm-dd
        // hh:mm:ss"; the workstation's clock when empty.
        std::function<std::string()> localDateTime;
        // The main viewer's snapshot-pending flag, and the snapshot viewer
        // shown over the window (it does not wait for the operator).
        std::function<void(bool pending)> setSnapshotVar;
        std::function<void()> showSnapshotViewer;
        // How requests reach the recorders and how the window waits.
        eventmonitor::MonitorRequests* requests = nullptr;
    };

    PlayBackLogic(PlaybackState& state, PlayBackView& view, PlaybackSearch& search, Seams seams);
    PlayBackLogic(const PlayBackLogic&) = delete;
    PlayBackLogic& operator=(const PlayBackLogic&) = delete;

    // ---- the life cycle
    void Form_Load();
    void Form_Unload();
    bool Loaded() const { return m_loaded; }
    void imgRetBtn_Click(int16_t Index);
    void v(bool bKeepSearch);
    void ChangeLanguage();

    // ---- skin and panes
    // Lays the window out with 0; any other value changes nothing.
    void Skin_Scale(int16_t mode);
    void ChangeSplitMode(int16_t mode, int16_t pane);
    void VideoLocation(int16_t mode, int16_t pane);
    void AdjustVideoSize_TitleICON(int16_t pane);
    void Video_DblClick(int16_t Index, int16_t sButton, int32_t x, int32_t y);
    // The four audio icons from the streaming control's audio state.
    void AudioIconChange();

    // ---- opening and stopping playback
    // Opens playback of the chosen channels: a playback group (Vorn family)
    // or user id (plain family), the panes connected, the month's recorded
    // days. It waits for the recorder without blocking; the window takes
    // no input meanwhile and another click is refused.
    void Cmd_PBSearch_Click();
    bool Searching() const { return m_searching; }
    void StopVideo();
    // Before another recorder is chosen: the four panes detached and
    // blank, and a running playback stopped.
    void LeaveRecorder();
    // A play from outside the transport buttons (the event strip's jump)
    // counts as a press: a pending repeat of an hour's first play must not
    // take the recorder back to the hour's start after it.
    void CancelFirstPlayRepeat() { ++m_pressCount; }

    // ---- the transport buttons
    // A press of button 0 (fast reverse) to 5 (next): the control goes to
    // the recorder without waiting; the window follows the press whatever
    // the recorder answers. The first play from an hour's start is sent
    // again 2 s later unless another press comes first.
    void Img_PlayControl_Click(int16_t Index);
    // One PLAYBACK_CONTROL of the chosen Vorn recorder's group (button
    // code, ladder speed, time); its reply is not read.
    void PlayBackControl4Vorn(int16_t iButton, int16_t iSpeed, int32_t lTime);
    // Group 14 of the chosen plain recorder (action, time text). `done`
    // gets the speed the recorder reports in its answer, -1 when the answer
    // lacks "OK", 0 when the control failed (logged).
    void PlayBackControl4Zelm(int16_t iAction, const std::string& sTime,
                              std::function<void(int32_t speed)> done = {});
    // Every 990 ms while playback runs: the play time from the panes, the
    // clock label and the indicator; past the hour the next one of the day
    // loads, past the day playback stops.
    void Timer_VideoStatus_Timer();
    // Moves the hour window to the hour holding local time T (mode 3) and
    // loads it as the clock asks (load mode 1 forward, 2 back).
    void PlayHourOfTime(int16_t mode, int32_t T, int16_t loadMode);

    // ---- seeking on the time bar
    // Button 1 (left) on the indicator starts a drag; while playback runs it
    // stops the recorder and the clock until the release.
    void Img_Indicator_MouseDown(int16_t Button);
    // The pointer at window pixel x while the drag holds the mouse.
    void Img_Indicator_MouseMove(int32_t x);
    void Img_Indicator_MouseUp();
    // Any button on bar column `column` (0 to 359) seeks there.
    void Img_PaintBar_MouseDown(int32_t column);

    // Turns the event-picture strip to the page holding lTime (a seek's
    // time), through the strip's hook.
    void ChangePage(int32_t lTime);
    // A tick of Timer_GetImage: the strip's, or the timer stops without one.
    void Timer_GetImage_Timer();
    PlaybackStripHooks& StripHooks() { return m_strip; }

    // ---- pointer feedback of the transport buttons and the return button
    // The pointer over button Index: its highlighted face, once an hour is
    // loaded.
    void Img_PlayControl_MouseMove(int16_t Index);
    // Over the buttons' background or the right-hand panel: normal faces.
    void Img_PlayControlBG_MouseMove();
    void Frame_Panel_MouseMove();
    // Over a skin picture: normal faces, the return button's normal face
    // and the strip's page buttons.
    void ImageSkin_MouseMove();
    // Over the return button's normal face (element 1): the highlighted
    // face (element 0) takes its place and the click.
    void imgRetBtn_MouseMove(int16_t Index);

    // ---- hours and the time bar
    // A click on hour bar Index: the hour loads and plays from its start.
    void Img_Hour_Click(int16_t Index);
    // Loads hour h of the chosen day (asking a Vorn recorder for its map
    // first when only "recorded" is known): the time bar, the hour's events
    // and, for load mode 0 (the operator's choice), play from its start.
    void Hour_Play(int16_t h, int16_t loadMode);
    void PaintPlayBackBarEx(int16_t unused, int16_t h, int32_t b, int32_t e);
    bool FetchingHour() const { return m_fetchingHour; }

    // ---- the panes' connection state and tool icons
    void Video_OnConnectionStatus(int16_t Index, int32_t lChannelIndex, int32_t lStatus);
    void imgICON_Audio_Click(int16_t Index);
    void imgICON_ImgEnhance_Click(int16_t Index);
    void imgICON_KeepRatio_Click(int16_t Index);
    void ImgICON_PTZ_Click(int16_t Index);
    void imgICON_Sanp_Click(int16_t Index);
    // Starts or stops recording the pane to an AVI file.
    void imgICON_AVI_Click(int16_t Index);
    // Every 500 ms while the window is loaded: the recording panes' icons
    // step through their animation.
    void Timer_Avi_Timer();
    // A pane is in use while it has a channel of the search, playback is on
    // and its tile shows a stream.
    bool PaneInUse(int16_t pane) const;

    // ---- the recorder list (its handler is the search's)
    void Combo_Zelm_Click();

    PlaybackState& State() { return m_state; }
    const Layout& AppliedLayout() const { return m_layout; }
    // The frames as the pane layout left them, pixels with fractions.
    const std::array<Rect, kPanes>& Frames() const { return m_frames; }

    void Log(const std::string& procedure, const std::string& description) const;

private:
    dravik::DravikControl& Dravik() const;
    pellion::CPellionCtrl& Tile(int pane) const;
    // The pane's title: the recorder and channel it plays, or "PlayBack-n".
    std::string PaneTitle(int16_t pane) const;
    eventmonitor::MonitorRequests& Requests() const;
    // The search's steps after each answer of the recorder.
    void SearchSend(const std::function<void()>& request);
    void SearchEnd();
    void SearchOpenVorn();
    void SearchSetChannels(std::vector<std::string> commands, size_t next);
    void SearchReadPlainId(int32_t read);
    void SearchConnect();
    // One playback control to the chosen recorder in its family's form; a
    // plain recorder's reported speed is shown when showSpeed.
    void SendPlaybackControl(const TransportControl& control, bool showSpeed = false);
    // The speed label, unless the speed is -1 (a plain reply without "OK").
    void ShowControlSpeed(int32_t speed);
    // Playback controls go out one at a time, each once the one before has
    // completed (its reply or its failure, within the control's time-out):
    // requests sent side by side could reach the recorder out of order.
    void QueueControl(std::function<void(std::function<void()> sent)> send);
    void NextControl();
    // The chosen recorder's clock for the play-time texts.
    RecorderClock ChosenRecorderClock() const;
    // Asks the recorder for hour h's ten-second maps, then loads it.
    void FetchHourMap(int16_t h, int16_t loadMode);
    // The plain family's recording search of the chosen channels over the
    // hour (UTC begin to end), bounded by its own time-out.
    void FetchPlainHourMap(int16_t h, int16_t loadMode, int32_t begin, int32_t end);
    // The stop control (of StopVideo and the seeks); a seek's play forward
    // at normal speed from lSeekTime, with the clock running again.
    void SendStopControl();
    void SeekPlay(const char* procedure);
    // The time text of a seek to t: "--" without a valid hour.
    std::string SeekText(int32_t t) const;
    // A reply's continuation: dropped once the logic is gone; a failing
    // step is logged and ends the search.
    template <class F>
    auto SearchStep(F f) {
        return [this, life = std::weak_ptr<int>(m_life), f = std::move(f)](auto&&... args) {
            if (life.expired()) return;
            try {
                f(args...);
            } catch (const std::exception& e) {
                Log("Cmd_PBSearch_Click", e.what());
                SearchEnd();
            }
        };
    }
    void SwitchDisplayOption(const char* procedure, int16_t Index, Ctl icon,
                             bool (pellion::CPellionCtrl::*get)() const,
                             void (pellion::CPellionCtrl::*set)(bool), int off, int on);

    PlaybackState& m_state;
    PlayBackView& m_view;
    PlaybackSearch& m_search;
    Seams m_seams;
    Layout m_layout;
    std::array<Rect, kPanes> m_frames{};
    // Each pane's AVI animation frame (0 to 3), from 0 at each opening; a
    // new recording goes on where the last one stopped.
    std::array<int16_t, kPanes> m_aviStep{};
    bool m_loaded = false;
    bool m_searching = false;
    // Counts transport presses: a pending repeat of the first play only
    // goes out while no press followed it.
    uint32_t m_pressCount = 0;
    bool m_fetchingHour = false;
    PlaybackStripHooks m_strip;
    std::deque<std::function<void(std::function<void()>)>> m_controlQueue;
    bool m_controlBusy = false;
    // Held by the logic alone: replies that come after it went find it
    // expired.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};

// The recorder number before the first ":" of a recorder list item
// ("3:Yard" gives 3); none when the item has no number in front.
std::optional<int> RecorderNumberOf(const std::string& item);

// The folder a pane's AVI recording goes to: <app>/AVI/Zelm<recorder>/CH<channel>/.
std::string AviFolder(const std::string& appPath, int recorder, int channel);

}  // namespace playback

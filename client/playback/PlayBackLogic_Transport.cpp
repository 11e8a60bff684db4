/*
 * Turns presses, drags and clock ticks into controls for the recorder and into what the window
 * shows. A transport press first changes the fields through PressTransport, then its control goes
 * out in the form the recorder's family expects, and last the labels, picture and timer follow.
 * Controls pass through one queue, which sends the next only when the current one has been
 * answered. A seek during playback stops the clock, sends a stop, sets the new time and sends a
 * play. While playback runs, Timer_VideoStatus reads the panes' times and moves on to another hour
 * when needed.
 */
#include "client/monitor/MonitorRequests.h"
#include "client/playback/PlayBackLogic.h"
#include "client/playback/PlayBackTransport.h"
#include "client/playback/PlaybackTimeBar.h"
#include "common/command/Module_XML.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "display/PellionCtrl.h"
#include "streaming/DravikControl.h"

namespace playback {

namespace {

constexpr int32_t kTrGroupPlaybackCtrl = 14;
constexpr int16_t kSeekStatePicture = 19;
constexpr int32_t kTrTextNoData = 219;          // "No recording data can be Displayed !"
constexpr int32_t kTrTextDayEnd = 220;          // "Play Stop ! Need to select new time."
constexpr int32_t kTrTextDetectionError = 608;  // "Detection Error!"

}  // namespace

// The send function receives a callback, sent, and must call it once its reply is in; until then
// m_controlBusy holds back everything queued after it. If nothing is under way, the control is
// sent at once.
void PlayBackLogic::QueueControl(std::function<void(std::function<void()> sent)> send) {
    m_controlQueue.push_back(std::move(send));
    if (!m_controlBusy) NextControl();
}

// Takes the next control off the queue, or marks the queue idle when it is empty. With stop and
// play queued, the stop goes out first, and its sent callback comes back here to send the play.
void PlayBackLogic::NextControl() {
    m_controlBusy = !m_controlQueue.empty();
    if (!m_controlBusy) return;
    // Moved out and removed before the call, because send may call back at once and re-enter this
    // method, which must then find the following control at the front.
    auto send = std::move(m_controlQueue.front());
    m_controlQueue.pop_front();
    try {
        // The reply may arrive after this object is gone. The weak pointer to m_life reveals that,
        // and it is tested before any member is touched.
        send([this, life = std::weak_ptr<int>(m_life)] {
            if (!life.expired()) NextControl();
        });
    } catch (...) {
        // A control that could not be sent gets no reply, so without this the queue would stay
        // busy for good. Those still waiting go out with the next QueueControl.
        m_controlBusy = false;
        throw;
    }
}

// The body is composed now, not when its turn comes, so a control that waits in the queue keeps
// the group and recorder chosen at the time of the press.
void PlayBackLogic::PlayBackControl4Vorn(int16_t iButton, int16_t iSpeed, int32_t lTime) {
    const PlaybackState& s = m_state;
    const Module_XML::PlaybackControlValues v = Module_XML::PlaybackControlFor(iButton, iSpeed, lTime);
    const std::string body = Module_XML::TransmitBody(
        Module_XML::Compose_PlaybackControl_XML(s.lPlaybackGroupID, v.action, v.direction, v.speed, v.time));
    // The reply is not read; the next control waits for it, so that the
    // recorder takes them in the order pressed.
    QueueControl([this, rec = s.iSelZelm, body](std::function<void()> sent) {
        Requests().Transmit(rec, body, [sent = std::move(sent)](int32_t, const std::string&) { sent(); });
    });
}

// The request names the channel by the ID of the first playing channel, or 0 when none is chosen.
// Its items are the group, the action and the time text, in that order. If done is given, it
// receives the speed the recorder reports.
void PlayBackLogic::PlayBackControl4Zelm(int16_t iAction, const std::string& sTime,
                                         std::function<void(int32_t speed)> done) {
    const PlaybackState& s = m_state;
    const ZelmInfo& z = g_ZelmInfo.at(size_t(s.iSelZelm));
    const int32_t channel = s.colPlayCH.empty() ? 0 : z.iSub_ChannelID.at(size_t(s.colPlayCH.front() - 1));
    std::vector<std::string> items{std::to_string(s.iVornGroupID), std::to_string(iAction), sTime};
    QueueControl([this, rec = s.iSelZelm, channel, items = std::move(items),
                  done = std::move(done)](std::function<void()> sent) {
        Requests().SetGroupReply(
            rec, kTrGroupPlaybackCtrl, channel, items,
            [this, life = std::weak_ptr<int>(m_life), done, sent = std::move(sent)](
                int32_t result, const std::string& reply) {
                // Nothing is called once the object is gone, so done may use this without a check
                // of its own.
                if (life.expired()) return;
                if (done) {
                    // A failed request keeps speed 0, which SpeedDisp turns into an empty label.
                    // An answer without "OK" gives -1, which leaves the label as it was.
                    int32_t speed = 0;
                    if (result < 0) {
                        Log("PlayBackControl4Zelm",
                            Module_PublicFunction::GetLangText(kTrTextDetectionError) +
                                "ERR : " + Module_PublicFunction::GetDeviceErrorText(result));
                    } else {
                        std::string error;
                        speed = PlainControlSpeed(reply, &error);
                        if (!error.empty()) Log("PlayBackControl4Zelm", error);
                    }
                    done(speed);
                }
                // Called last, so the speed of this control is shown before the next one leaves
                // the queue.
                sent();
            });
    });
}

// -1 is the mark of a reply without "OK" and keeps the text already shown.
void PlayBackLogic::ShowControlSpeed(int32_t speed) {
    if (speed != -1) m_view.SetText(Ctl::lbPlayback_Info_res, 3, SpeedDisp(speed));
}

// Picks the request form by device family. Vorn recorders use code, speed and time; the others use
// action and timeText, so callers fill in both sets. showSpeed has no effect for the Vorn family,
// whose callers show the speed themselves.
void PlayBackLogic::SendPlaybackControl(const TransportControl& c, bool showSpeed) {
    const PlaybackState& s = m_state;
    if (Module_DB_Access::IsVornFamily(g_ZelmInfo.at(size_t(s.iSelZelm)).sZelm_DeviceType)) {
        PlayBackControl4Vorn(c.code, c.speed, c.time);
        return;
    }
    // The plain family reports the speed it plays at in its answer.
    std::function<void(int32_t)> shown;
    if (showSpeed) shown = [this](int32_t speed) { ShowControlSpeed(speed); };
    PlayBackControl4Zelm(c.action, c.timeText, std::move(shown));
}

// Bundles the chosen recorder's time rules for RecorderTimeText. The functions read m_state when
// called, not when the clock is built, so the result is meant for immediate use while this object
// exists. The zone values are passed as local copies, which leaves the fields unchanged whatever
// the call does with them.
RecorderClock PlayBackLogic::ChosenRecorderClock() const {
    RecorderClock clock;
    clock.caddowVorn = g_ZelmInfo.at(size_t(m_state.iSelZelm)).sZelm_DeviceType == "CaddowVorn";
    clock.tzOffset = m_state.lZelmTZOffset;
    clock.toLocal = [this](int32_t t) {
        int zone = m_state.lZelmTimeZone, summer = m_state.lZelmDST;
        return int32_t(Dravik().UTCToLocalTime(t, zone, summer, 1));
    };
    clock.summer = [this](int32_t t) {
        int zone = m_state.lZelmTimeZone;
        return Dravik().IsSummerTime(t, zone) == 1;
    };
    return clock;
}

void PlayBackLogic::Img_PlayControl_Click(int16_t Index) {
    const LoadGuard step([this](const std::string& d) { Log("Img_PlayControl_Click", d); });
    PlaybackState& s = m_state;
    bool vorn = false;
    step([&] { vorn = Module_DB_Access::IsVornFamily(g_ZelmInfo.at(size_t(s.iSelZelm)).sZelm_DeviceType); });
    // The fields change before anything is sent or drawn. The steps below work from p, so they see
    // one consistent result of the press.
    const TransportPress p = PressTransport(s, Index, vorn);
    if (!p.acted) return;
    // Numbers the press so that the delayed repeat can tell whether another has followed.
    const uint32_t press = ++m_pressCount;
    step([&] { SendPlaybackControl(p.control, true); });
    if (p.repeatLater)
        step([&] {
            // The recorder may miss the first play of a freshly opened
            // group; a second one a moment later makes it start.
            Requests().After(kFirstPlayRepeatMs, [this, life = std::weak_ptr<int>(m_life), press, p] {
                // The repeat sends the copied control with its original time. If press 5 asked for
                // it and press 6 came within the two seconds, the numbers differ and nothing is
                // sent.
                if (life.expired() || press != m_pressCount) return;
                const LoadGuard again([this](const std::string& d) { Log("Img_PlayControl_Click", d); });
                again([&] { SendPlaybackControl(p.control, true); });
            });
        });
    if (p.shownSpeed) step([&] { ShowControlSpeed(*p.shownSpeed); });
    step([&] {
        m_view.SetText(Ctl::lbPlayback_Info_res, 2, Module_PublicFunction::GetLangText(p.stateText));
    });
    step([&] { m_view.SetTimer(Timer::Timer_VideoStatus, p.clockOn); });
    step([&] { m_view.SetPicture(Ctl::imgPlayState, 0, Pictures::ImageList1, p.statePicture); });
    if (p.stopped) {
        step([&] {
            std::string text;
            // The label is left blank when no valid hour is known, instead of showing the "--"
            // that RecorderTimeText would return.
            if (s.lHourBegin >= kFirstShownTime) {
                text = RecorderTimeText(ChosenRecorderClock(), s.lHourBegin);
            }
            m_view.SetText(Ctl::lb_PlayTime_Zelm, 0, text);
        });
        step([&] { m_view.PlaceIndicatorAtStart(); });
    }
}

// ---------------------------------------------------------------- seeking

void PlayBackLogic::SendStopControl() {
    PlaybackState& s = m_state;
    s.iSpeedIndex = kLadderNormal;
    TransportControl c;
    c.code = kStop;
    c.speed = s.vSpeedList.at(size_t(kLadderNormal));
    c.timeText = s.sPlayBegin;
    SendPlaybackControl(c);
}

// Starts play at lSeekTime, which the caller must have set. The time goes into both the number and
// the text field, since each recorder family reads a different one.
void PlayBackLogic::SeekPlay(const char* procedure) {
    const LoadGuard step([this, procedure](const std::string& d) { Log(procedure, d); });
    PlaybackState& s = m_state;
    s.iPlayDirection = 1;
    const bool vorn = Module_DB_Access::IsVornFamily(g_ZelmInfo.at(size_t(s.iSelZelm)).sZelm_DeviceType);
    step([&] {
        TransportControl c;
        c.code = kPlay;
        c.action = 1;
        c.time = s.lSeekTime;
        c.timeText = std::to_string(s.lSeekTime);
        // A Vorn recorder is told the speed, so it is set here and shown at once. For the others
        // the label waits for the reply.
        if (vorn) {
            s.iSpeedIndex = kLadderNormal;
            c.speed = s.vSpeedList.at(size_t(kLadderNormal));
        }
        SendPlaybackControl(c, true);
        if (vorn) ShowControlSpeed(c.speed);
    });
    step([&] { m_view.SetPicture(Ctl::imgPlayState, 0, Pictures::ImageList1, kSeekStatePicture); });
    step([&] { m_view.SetTimer(Timer::Timer_VideoStatus, true); });
}

// Checks the loaded hour instead of t, then passes threshold 1, so with a valid hour any t from 1
// upward is shown as a time.
std::string PlayBackLogic::SeekText(int32_t t) const {
    if (m_state.lHourBegin < kFirstShownTime) return "--";
    return RecorderTimeText(ChosenRecorderClock(), t, 1);
}

void PlayBackLogic::Img_Indicator_MouseDown(int16_t Button) {
    const LoadGuard step([this](const std::string& d) { Log("Img_Indicator_MouseDown", d); });
    PlaybackState& s = m_state;
    if (Button != 1 || !s.bTimeBarReady) return;
    // Set even when nothing plays, so the operator can drag the indicator to choose where the next
    // play starts.
    s.bIndicatorDrag = true;
    if (!s.bPlaybackOn) return;
    // The play time at the press is kept as the jump mark, and the clock is stopped so that a tick
    // cannot move the indicator during the drag.
    s.lJumpTime = s.lPlayTime;
    step([&] { m_view.SetTimer(Timer::Timer_VideoStatus, false); });
    step([&] { SendStopControl(); });
}

void PlayBackLogic::Img_Indicator_MouseMove(int32_t x) {
    const LoadGuard step([this](const std::string& d) { Log("Img_Indicator_MouseMove", d); });
    PlaybackState& s = m_state;
    if (!s.bIndicatorDrag) return;
    // No place means this movement changes nothing: indicator, label and seek time keep their last
    // values.
    const std::optional<DragPlace> place = DragIndicator(s, x, int32_t(kIndicatorW));
    if (!place) return;
    step([&] { m_view.PlaceIndicator(place->left); });
    step([&] { m_view.SetText(Ctl::lb_PlayTime_Zelm, 0, SeekText(place->seekTime)); });
    s.lSeekTime = place->seekTime;
}

void PlayBackLogic::ChangePage(int32_t lTime) {
    if (m_strip.ChangePage) m_strip.ChangePage(lTime);
}

void PlayBackLogic::Timer_GetImage_Timer() {
    const LoadGuard step([this](const std::string& d) { Log("Timer_GetImage_Timer", d); });
    bool more = false;
    // A missing hook counts as no more images, so the timer is switched off then as well.
    step([&] { more = m_strip.Timer_GetImage_Timer && m_strip.Timer_GetImage_Timer(); });
    if (!more) step([&] { m_view.SetTimer(Timer::Timer_GetImage, false); });
}

void PlayBackLogic::Img_Indicator_MouseUp() {
    const LoadGuard step([this](const std::string& d) { Log("Img_Indicator_MouseUp", d); });
    PlaybackState& s = m_state;
    if (!s.bTimeBarReady) return;
    s.bIndicatorDrag = false;
    if (!s.bPlaybackOn) {
        // PressTransport starts from a nonzero lPlayTime, so this makes the next play begin at the
        // chosen spot.
        s.lPlayTime = s.lSeekTime;
        return;
    }
    // Forward clears the jump mark; back keeps the play time of the press.
    if (s.lJumpTime < s.lSeekTime) s.lJumpTime = 0;
    step([&] { ChangePage(s.lSeekTime); });
    s.lPlayTime = s.lSeekTime;
    SeekPlay("Img_Indicator_MouseUp");
}

void PlayBackLogic::Img_PaintBar_MouseDown(int32_t column) {
    const LoadGuard step([this](const std::string& d) { Log("Img_PaintBar_MouseDown", d); });
    PlaybackState& s = m_state;
    if (!s.bTimeBarReady) return;
    const int32_t t = BarColumnTime(s.lHourBegin, column);
    // During playback a click seeks at once. Otherwise it only moves the starting point, the label
    // and the indicator, and sends nothing to the recorder.
    if (s.bPlaybackOn) {
        step([&] { m_view.SetTimer(Timer::Timer_VideoStatus, false); });
        step([&] { SendStopControl(); });
        s.lSeekTime = t;
        // Compared while lPlayTime still holds the time before the click: going back from 5000 to
        // 4400 stores 5000, going forward stores 0.
        s.lJumpTime = s.lSeekTime < s.lPlayTime ? s.lPlayTime : 0;
        step([&] { ChangePage(s.lSeekTime); });
        SeekPlay("Img_PaintBar_MouseDown");
        return;
    }
    s.lSeekTime = s.lPlayTime = t;
    step([&] { m_view.SetText(Ctl::lb_PlayTime_Zelm, 0, SeekText(t)); });
    step([&] {
        // One pixel stands for kSlotSeconds, so a time three slots after lHourBegin lies three
        // pixels right of lIndicatorX[0]. Half the width is taken off to centre the indicator
        // there.
        m_view.PlaceIndicator(s.lIndicatorX[0] + (s.lPlayTime - s.lHourBegin) / kSlotSeconds -
                              int32_t(kIndicatorW) / 2);
    });
}

void PlayBackLogic::Timer_VideoStatus_Timer() {
    const LoadGuard step([this](const std::string& d) { Log("Timer_VideoStatus_Timer", d); });
    PlaybackState& s = m_state;
    // Switched off during the work, so a slow tick is not overtaken by the next, and on again at
    // the end. The day's end returns before that and leaves it off.
    step([&] { m_view.SetTimer(Timer::Timer_VideoStatus, false); });
    if (s.bHourLoaded) {
        // A pane whose time cannot be read keeps the time of the one before.
        std::vector<int32_t> times;
        // Kept outside the loop to carry the previous reading over: if the second of three panes
        // fails between 100 and 120, the list is 100, 100, 120. A failing first pane gives 0.
        int32_t last = 0;
        for (size_t i = 0; i < s.colPlayCH.size() && i < size_t(kPanes); ++i) {
            step([&] { last = Dravik().PlaybackTime(&Tile(int(i))); });
            times.push_back(last);
        }
        ClockTick tick;
        step([&] {
            tick = TickClock(s, times, ChosenRecorderClock(), g_TimeDifference, int32_t(kIndicatorW),
                             s.lIndicatorX[0], Module_PublicFunction::GetLangText(kTrTextNoData));
        });
        if (tick.label) step([&] { m_view.SetText(Ctl::lb_PlayTime_Zelm, 0, *tick.label); });
        if (tick.indicatorLeft) step([&] { m_view.PlaceIndicator(*tick.indicatorLeft); });
        if (tick.roll == HourRoll::DayEnd) {
            step([&] {
                m_view.SetText(Ctl::lb_PlayTime_Zelm, 0, Module_PublicFunction::GetLangText(kTrTextDayEnd));
            });
            step([&] { StopVideo(); });
            return;
        }
        // The clock ran out of the loaded hour, so playback moves to the one at rollLocalTime; the
        // last argument is 1 for the next hour and 2 for any other roll.
        if (tick.roll != HourRoll::None)
            step([&] { PlayHourOfTime(3, tick.rollLocalTime, tick.roll == HourRoll::Next ? 1 : 2); });
    }
    step([&] { m_view.SetTimer(Timer::Timer_VideoStatus, true); });
}

// ---------------------------------------------------------------- pointer feedback

namespace {

// Button pictures come in pairs, normal then highlighted: button 4 uses kButtonFace + 8 and + 9.
// All six are reset, because the handlers do not track which one was lit.
void TrNormalFaces(PlayBackView& view) {
    for (int i = 0; i < 6; ++i)
        view.SetPicture(Ctl::Img_PlayControl, i, Pictures::ImageList1, pic1::kButtonFace + 2 * i);
}

}  // namespace

void PlayBackLogic::Img_PlayControl_MouseMove(int16_t Index) {
    const LoadGuard step([this](const std::string& d) { Log("Img_PlayControl_MouseMove", d); });
    // Buttons light up only once an hour is loaded, the same condition under which a press has an
    // effect.
    if (!m_state.bHourLoaded || Index < 0 || Index > 5) return;
    step([&] {
        m_view.SetPicture(Ctl::Img_PlayControl, Index, Pictures::ImageList1,
                          pic1::kButtonFace + 1 + 2 * Index);
    });
}

void PlayBackLogic::Img_PlayControlBG_MouseMove() {
    const LoadGuard step([this](const std::string& d) { Log("Img_PlayControlBG_MouseMove", d); });
    step([&] { TrNormalFaces(m_view); });
}

void PlayBackLogic::Frame_Panel_MouseMove() {
    const LoadGuard step([this](const std::string& d) { Log("Frame_Panel_MouseMove", d); });
    step([&] { TrNormalFaces(m_view); });
}

// The surrounding skin puts back every face the pointer may have changed: the return button, the
// transport buttons and both page arrows.
void PlayBackLogic::ImageSkin_MouseMove() {
    const LoadGuard step([this](const std::string& d) { Log("ImageSkin_MouseMove", d); });
    step([&] {
        m_view.SetVisible(Ctl::imgRetBtn, 0, false);
        m_view.SetVisible(Ctl::imgRetBtn, 1, true);
    });
    step([&] { TrNormalFaces(m_view); });
    step([&] {
        m_view.SetPicture(Ctl::ImgPageControl, 0, Pictures::ImageList1, pic1::kPageBack);
        m_view.SetPicture(Ctl::ImgPageControl, 1, Pictures::ImageList1, pic1::kPageForward);
    });
}

void PlayBackLogic::imgRetBtn_MouseMove(int16_t Index) {
    const LoadGuard step([this](const std::string& d) { Log("imgRetBtn_MouseMove", d); });
    // Picture 1 is the resting face and gives way to picture 0, which then lies under the pointer
    // and needs no reaction.
    if (Index != 1) return;
    step([&] {
        m_view.SetVisible(Ctl::imgRetBtn, 0, true);
        m_view.SetVisible(Ctl::imgRetBtn, 1, false);
    });
}

}  // namespace playback

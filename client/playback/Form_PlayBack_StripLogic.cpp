#include "client/playback/Form_PlayBack_StripLogic.h"

#include "client/playback/PlayBackTransport.h"
#include "client/playback/PlaybackTimeBar.h"
#include "client/service/RecorderTimeZones.h"
#include "client/viewer/EventLists.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/modTimeZone.h"
#include "streaming/DravikControl.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace playback {

namespace {

constexpr int32_t kStripTextRecorder = 201;  // "NVR:"
constexpr int32_t kStripTextChannel = 202;   // "CH:"
constexpr int16_t kStripDstFont = 6;
constexpr int16_t kStripFont = 7;

// "yy/mm/dd/ hh:mm:ss" of plain calendar seconds.
std::string StripShortDateTime(int64_t seconds) {
    const modTimeZone::DateFields f = modTimeZone::SplitDateTime(modTimeZone::DateTime{seconds});
    char text[40];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d/ %02d:%02d:%02d", f.Year % 100, f.Month, f.Day, f.Hour,
                  f.Minute, f.Second);
    return text;
}

}  // namespace

Form_PlayBack_StripLogic::Form_PlayBack_StripLogic(PlaybackState& state, PlayBackView& view,
                                                   StripSlots& cells, Seams seams)
    : m_state(state), m_view(view), m_cells(cells), m_seams(std::move(seams)) {}

void Form_PlayBack_StripLogic::Log(const std::string& procedure, const std::string& description) const {
    if (m_seams.log) m_seams.log(procedure, description);
}

std::string Form_PlayBack_StripLogic::LangText(int32_t n) const {
    return m_seams.langText ? m_seams.langText(n) : Module_PublicFunction::GetLangText(n);
}

std::string Form_PlayBack_StripLogic::SlotChannelText(int32_t number, const EventLogItem& e,
                                                      const std::string& recorderText,
                                                      const std::string& channelText) {
    return "No." + std::to_string(number) + " " + recorderText + std::to_string(e.Zelm) + " " + channelText +
           std::to_string(e.CH);
}

const EventLogItem* Form_PlayBack_StripLogic::ShownEvent(int slot) const {
    if (slot < 0 || size_t(slot) >= m_slots.size() || !m_slots[size_t(slot)].filled) return nullptr;
    return &m_shown[size_t(slot)];
}

// ---------------------------------------------------------------- the timer

void Form_PlayBack_StripLogic::StartImageTimer() {
    if (m_timerPending) return;
    const LoadGuard step([this](const std::string& d) { Log("Timer_GetImage", d); });
    step([&] {
        if (!m_seams.after) throw std::logic_error("the strip has no timer");
        m_timerPending = true;
        const uint32_t generation = ++m_timerGeneration;
        m_seams.after(kFillDelayMs, [this, life = std::weak_ptr<int>(m_life), generation] {
            if (life.expired() || !m_timerPending || generation != m_timerGeneration) return;
            Timer_GetImage_Timer();
        });
    });
}

void Form_PlayBack_StripLogic::Timer_GetImage_Timer() {
    const LoadGuard step([this](const std::string& d) { Log("Timer_GetImage_Timer", d); });
    m_timerPending = false;
    ++m_timerGeneration;
    step([&] { m_EventPicList = g_EventPlaybackList; });
    step([&] { GetEventImg(); });
}

void Form_PlayBack_StripLogic::EmptySlots() {
    m_timerPending = false;
    ++m_timerGeneration;
    m_slots.assign(size_t(std::max<int16_t>(m_state.iEventPageSize, 0)), StripSlot{});
    m_shown.assign(m_slots.size(), EventLogItem{});
}

// ---------------------------------------------------------------- filling

void Form_PlayBack_StripLogic::Paint(int i) {
    m_cells.PaintSlot(i, m_slots[size_t(i)]);
}

void Form_PlayBack_StripLogic::FillTime(StripSlot& slot, const EventLogItem& e) const {
    const bool caddowVorn = g_ZelmInfo.at(size_t(m_state.iZelmIndex)).sZelm_DeviceType == "CaddowVorn";
    const auto write = [caddowVorn](int64_t seconds) {
        return caddowVorn ? SlashDateTime(seconds) : StripShortDateTime(seconds);
    };
    if (e.Zelm < 1 || e.Zelm > int16_t(g_ZelmInfo.size())) {
        // No recorder's clock to read it by: the UTC time, said so once.
        slot.timeText = write(e.TimeStamp);
        slot.timeFontSize = kStripFont;
        Log("GetEventImg",
            "recorder " + std::to_string(e.Zelm) + " lies outside 1-16: the time shows in UTC");
        return;
    }
    const size_t r = size_t(e.Zelm - 1);
    int zone = g_ZelmInfo[r].iZelm_TimeZoneNum;
    if (caddowVorn) {
        slot.timeText = write(int64_t{e.TimeStamp} + g_ZelmTimeOffset.at(r));
    } else {
        if (!m_seams.dravik) throw std::logic_error("no streaming control");
        int summer = g_ZelmSummerTime.at(r);
        slot.timeText = write(m_seams.dravik->UTCToLocalTime(e.TimeStamp, zone, summer, 1));
    }
    slot.timeFontSize = kStripFont;
    if (m_seams.dravik && m_seams.dravik->IsSummerTime(e.TimeStamp, zone) == 1) {
        slot.timeText += "(DST)";
        slot.timeFontSize = kStripDstFont;
    }
}

void Form_PlayBack_StripLogic::FillPicture(int i, StripSlot& slot, const EventLogItem& e) {
    namespace fs = std::filesystem;
    std::string why;
    std::error_code ec;
    const fs::path path(e.sPicPath);
    if (e.sPicPath.empty()) {
        why = "the event has no picture";
    } else if (!fs::is_regular_file(path, ec)) {
        why = "no picture file " + e.sPicPath;
    } else {
        const uintmax_t bytes = fs::file_size(path, ec);
        if (ec || bytes == 0)
            why = "the picture file " + e.sPicPath + " is empty";
        else if (bytes > uintmax_t(kMaxPictureBytes))
            why = "the picture file " + e.sPicPath + " is larger than " + std::to_string(kMaxPictureBytes) +
                  " bytes";
        else if (!m_cells.LoadSlotPicture(i, e.sPicPath))
            why = "the picture file " + e.sPicPath + " does not decode";
    }
    slot.picture = why.empty() ? 0 : int16_t(pic1::kMissingPicture);
    if (!why.empty()) Log("GetEventImg", why);
}

void Form_PlayBack_StripLogic::GetEventImg() {
    const LoadGuard step([this](const std::string& d) { Log("GetEventImg", d); });
    const int32_t s = m_state.iEventPageStart;
    const int32_t P = m_state.iEventPageSize;
    const int32_t n = m_EventPicList.empty() ? 0 : int32_t(m_EventPicList.size()) - 1;
    step([&] { m_view.SetVisible(Ctl::ImgPageControl, 0, P > 0 && s >= P); });
    step([&] { m_view.SetVisible(Ctl::ImgPageControl, 1, s + P < n); });
    m_slots.resize(size_t(std::max(P, int32_t(0))));
    m_shown.resize(m_slots.size());
    const std::string recorderText = LangText(kStripTextRecorder);
    const std::string channelText = LangText(kStripTextChannel);
    for (int32_t i = 0; i < P; ++i) {
        StripSlot& slot = m_slots[size_t(i)];
        slot = StripSlot{};
        m_shown[size_t(i)] = EventLogItem{};
        const int32_t k = s + i;
        if (k < 0 || k >= n) {
            step([&] { Paint(i); });
            continue;
        }
        // A fill never lets other events in: a click meanwhile waits for
        // the page to be complete.
        const EventLogItem& e = m_EventPicList[size_t(k)];
        slot.filled = true;
        m_shown[size_t(i)] = e;
        slot.channelText = SlotChannelText(k + 1, e, recorderText, channelText);
        step([&] { FillTime(slot, e); });
        slot.icon = mainviewer::EventPicture(e.Event_Mode);
        step([&] { FillPicture(i, slot, e); });
        step([&] { Paint(i); });
    }
}

// ---------------------------------------------------------------- pages

void Form_PlayBack_StripLogic::ChangePage(int32_t lTime) {
    const LoadGuard step([this](const std::string& d) { Log("ChangePage", d); });
    const std::vector<EventLogItem>& list = g_EventPlaybackList;
    const int32_t n = list.empty() ? 0 : int32_t(list.size()) - 1;
    const int32_t P = m_state.iEventPageSize;
    if (lTime == 0 || n == 0) return;
    if (P <= 0) {
        step([] { throw std::logic_error("the strip has no slot"); });
        return;
    }
    for (int32_t k = 0; k <= n; k += P) {
        const int32_t last = std::min(k + P - 1, n - 1);
        const int32_t first = list[size_t(k)].TimeStamp;
        if (first != 0 && first <= lTime && lTime <= list[size_t(last)].TimeStamp) {
            if (k / P == m_state.iEventPage) return;
            m_state.iEventPageStart = int16_t(k);
            m_state.iEventPage = int16_t(k / P);
            StartImageTimer();
            return;
        }
    }
    if (lTime <= list[size_t(n - 1)].TimeStamp) {
        if (m_state.iEventPage == 0) return;
        m_state.iEventPageStart = 0;
        m_state.iEventPage = 0;
    } else {
        if (m_state.iEventPage == m_state.iEventLastPage) return;
        m_state.iEventPageStart = int16_t(((n - 1) / P) * P);
        m_state.iEventPage = m_state.iEventLastPage;
    }
    StartImageTimer();
}

void Form_PlayBack_StripLogic::ImgPageControl_Click(int16_t Index) {
    PlaybackState& s = m_state;
    const int32_t n = g_EventPlaybackList.empty() ? 0 : int32_t(g_EventPlaybackList.size()) - 1;
    if (Index == 0) {
        if (s.iEventPageStart < s.iEventPageSize || s.iEventPageSize <= 0) return;
        s.iEventPageStart = int16_t(s.iEventPageStart - s.iEventPageSize);
        --s.iEventPage;
    } else if (Index == 1) {
        // Only to a page that holds an event: the arrow of a page turn
        // still waiting for its fill may be clicked again.
        if (s.iEventPageSize <= 0 || s.iEventPageStart + s.iEventPageSize >= n) return;
        s.iEventPageStart = int16_t(s.iEventPageStart + s.iEventPageSize);
        ++s.iEventPage;
    } else {
        return;
    }
    StartImageTimer();
}

void Form_PlayBack_StripLogic::ImgPageControl_MouseMove(int16_t Index) {
    const LoadGuard step([this](const std::string& d) { Log("ImgPageControl_MouseMove", d); });
    if (Index == 0)
        step([&] { m_view.SetPicture(Ctl::ImgPageControl, 0, Pictures::ImageList1, pic1::kPageBackLit); });
    else if (Index == 1)
        step([&] { m_view.SetPicture(Ctl::ImgPageControl, 1, Pictures::ImageList1, pic1::kPageForwardLit); });
}

void Form_PlayBack_StripLogic::ImageSkin_MouseMove() {
    const LoadGuard step([this](const std::string& d) { Log("ImageSkin_MouseMove", d); });
    step([&] { m_view.SetPicture(Ctl::ImgPageControl, 0, Pictures::ImageList1, pic1::kPageBack); });
    step([&] { m_view.SetPicture(Ctl::ImgPageControl, 1, Pictures::ImageList1, pic1::kPageForward); });
}

// ---------------------------------------------------------------- the jump

void Form_PlayBack_StripLogic::ImgEventShow_Click(int16_t Index) {
    const LoadGuard step([this](const std::string& d) { Log("ImgEventShow_Click", d); });
    const EventLogItem* shown = ShownEvent(Index);
    if (!shown) return;
    const EventLogItem e = *shown;
    PlaybackState& s = m_state;
    // The hour by the same zone rules that turn the span into UTC, so the
    // span holds the event also across a daylight-saving change.
    int16_t h = 0;
    step([&] {
        h = int16_t(
            modTimeZone::SplitDateTime(modTimeZone::UTCtoLocal(modTimeZone::DateTime{e.TimeStamp})).Hour);
    });
    step([&] { m_view.OutlineHourBar(h); });
    step([&] { m_view.ClearTimeBar(); });
    step([&] {
        const std::string day = std::to_string(s.iCalYear) + "/" + std::to_string(s.iCalMonth) + "/" +
                                std::to_string(s.iSelDay) + " " + std::to_string(h);
        s.sSpanStart = day + ":00:00";
        s.sSpanEnd = day + ":59:59";
        s.lSpanStart = LocalUtc(s.iCalYear, s.iCalMonth, s.iSelDay, h, 0, 0);
        s.lSpanEnd = LocalUtc(s.iCalYear, s.iCalMonth, s.iSelDay, h, 59, 59);
    });
    // The play position and the end of the range (sPlayTime, sPlayEndTime).
    s.sPlayTime = UtcColonText(e.TimeStamp);
    s.sPlayEndTime = UtcColonText(s.lSpanEnd);
    s.lHourBegin = s.lSpanStart;
    s.lHourEnd = s.lSpanStart + kHourSeconds;
    step([&] { m_seams.paintPlayBackBarEx(0, h, s.lSpanStart, s.lSpanEnd); });
    s.bPaused = false;
    bool vorn = false;
    step(
        [&] { vorn = Module_DB_Access::IsVornFamily(g_ZelmInfo.at(size_t(s.iZelmIndex)).sZelm_DeviceType); });
    const std::string timeText = std::to_string(e.TimeStamp);
    step([&] {
        if (vorn) {
            s.iSpeedIndex = kLadderNormal;
            m_seams.playBackControl4Vorn(kStop, 1, 0);
        } else {
            m_seams.playBackControl4Zelm(0, timeText);
        }
    });
    step([&] {
        if (vorn) {
            s.iSpeedIndex = kLadderNormal;
            m_seams.playBackControl4Vorn(kPlay, 1, e.TimeStamp);
        } else {
            m_seams.playBackControl4Zelm(1, timeText);
        }
    });
    s.iPlayDirection = 1;
    step([&] {
        // The event's channel is its id on the recorder; each chosen
        // channel is a number whose id the recorder table keeps.
        const ZelmInfo& z = g_ZelmInfo.at(size_t(s.iZelmIndex));
        for (size_t k = 0; k < s.colSelCH.size(); ++k) {
            const int ch = s.colSelCH[k];
            if (ch < 1 || ch > int(z.iSub_ChannelID.size())) continue;
            if (z.iSub_ChannelID[size_t(ch - 1)] == e.CH) {
                m_seams.changeSplitMode(1, int16_t(k));
                return;
            }
        }
    });
    step([&] { m_view.SetPicture(Ctl::imgPlayState, 0, Pictures::ImageList1, pic1::kPlaying); });
    s.bPlaying = true;
    step([&] { m_view.SetTimer(Timer::Timer_VideoStatus, true); });
}

}  // namespace playback

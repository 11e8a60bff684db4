#include "client/monitor/MonitorRequests.h"
#include "client/playback/PlayBackLogic.h"
#include "client/playback/PlayBackTransport.h"
#include "client/playback/PlaybackTimeBar.h"
#include "common/command/ModuleCGI.h"
#include "common/command/Module_XML.h"
#include "common/config/Module_DB_Access_EventQuery.h"
#include "common/config/Module_DB_Access_RecIndex.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_PublicFunction_Checks.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

#include <ctime>
#include <memory>
#include <optional>

namespace playback {

namespace {

constexpr int32_t kHrTextNoResponse = 221;  // "No response! you can try again or select another device !"
constexpr int32_t kHrTextNoStream = 223;    // "Can not get video stream ! please select other Channel."
constexpr int32_t kHrTextInformation = 570;
constexpr int32_t kHrEventLimit = 300;

std::tm HrFields(int64_t seconds) {
    const std::time_t t = std::time_t(seconds);
    std::tm f{};
    gmtime_r(&t, &f);
    return f;
}

std::vector<std::string> HrSplit(const std::string& text) {
    std::vector<std::string> parts;
    size_t at = 0;
    for (size_t comma; (comma = text.find(',', at)) != std::string::npos; at = comma + 1)
        parts.push_back(text.substr(at, comma - at));
    parts.push_back(text.substr(at));
    return parts;
}

}  // namespace

void PlayBackLogic::Img_Hour_Click(int16_t Index) {
    const LoadGuard step([this](const std::string& d) { Log("Img_Hour_Click", d); });
    PlaybackState& s = m_state;
    if (m_fetchingHour) return;
    if (std::none_of(s.bPaneConnected.begin(), s.bPaneConnected.end(), [](bool c) { return c; })) {
        step([&] {
            m_view.ShowInformation(Module_PublicFunction::GetLangText(kHrTextNoStream),
                                   Module_PublicFunction::GetLangText(kHrTextInformation));
        });
        return;
    }
    // An earlier hour than the one playing is a jump back.
    const int playingHour = HrFields(int64_t{s.lPlayTime} + g_TimeDifference).tm_hour;
    s.lJumpTime = playingHour > Index ? s.lPlayTime : 0;
    s.iPicFirst = 0;
    step([&] { Hour_Play(Index, 0); });
}

void PlayBackLogic::PlayHourOfTime(int16_t mode, int32_t T, int16_t loadMode) {
    const std::tm f = HrFields(T);
    m_view.ClearTimeBar();
    if (mode != 3) return;
    PlaybackState& s = m_state;
    s.lHourBegin = LocalUtc(f.tm_year + 1900, f.tm_mon + 1, f.tm_mday, f.tm_hour, 0, 0);
    s.iPicFirst = 0;
    s.lHourEnd = s.lHourBegin + kHourSeconds;
    Hour_Play(int16_t(f.tm_hour), loadMode);
}

void PlayBackLogic::Hour_Play(int16_t h, int16_t loadMode) {
    const LoadGuard step([this](const std::string& d) { Log("Hour_Play", d); });
    PlaybackState& s = m_state;
    std::string& map = g_RecHourMap.at(size_t(h));
    if (map == "1") {
        step([&] { FetchHourMap(h, loadMode); });
        return;
    }
    if (map.empty()) return;
    step([&] { m_view.OutlineHourBar(h); });
    if (loadMode == 0) step([&] { StopVideo(); });
    s.bTimeBarReady = true;
    step([&] { m_view.ClearTimeBar(); });
    const std::string day = DayText(s);
    s.sHourBegin = day + std::to_string(h) + ":00:00";
    s.sHourEnd = day + std::to_string(h) + ":59:59";
    const int32_t begin = LocalUtc(s.iYear, s.iMonth, s.iDay, h, 0, 0);
    const int32_t end = LocalUtc(s.iYear, s.iMonth, s.iDay, h, 59, 59);
    step([&] {
        const std::optional<int> recorder = RecorderNumberOf(m_view.RecorderText());
        Module_DB_Access::GetEventPlaybackData(int16_t(recorder.value_or(s.iSelZelm + 1)), s.sSelCHList,
                                               begin, end, kHrEventLimit);
    });
    step([&] {
        s.iPicPageCount = StripPageCount(int32_t(g_EventPlaybackList.size()) - 1, s.iPicPerPage);
        s.iPicPage = 0;
    });
    s.lBeginUTC = begin;
    s.lEndUTC = end;
    s.sPlayBegin = UtcColonText(begin);
    s.sPlayEnd = UtcColonText(end);
    if (loadMode == 0) {
        s.lHourBegin = s.lBeginUTC;
        s.lHourEnd = s.lHourBegin + kHourSeconds;
    }
    s.lSeekTime = s.lHourBegin;
    s.bPaused = false;
    bool drawn = false;
    step([&] { drawn = m_search.GetRecordDate(h); });
    if (!drawn) {
        step([&] {
            m_view.ShowInformation("GetRecord Date Error",
                                   Module_PublicFunction::GetLangText(kHrTextInformation));
        });
        return;
    }
    step([&] { PaintPlayBackBarEx(0, h, begin, end); });
    s.bHourLoaded = true;
    step([&] { ChangeSplitMode(4, 0); });
    if (loadMode == 0) step([&] { Img_PlayControl_Click(kPlay); });
    step([&] { m_view.SetTimer(Timer::Timer_GetImage, true); });
}

void PlayBackLogic::PaintPlayBackBarEx(int16_t, int16_t h, int32_t b, int32_t e) {
    const LoadGuard step([this](const std::string& d) { Log("PaintPlayBackBarEx", d); });
    std::string& map = g_RecHourMap.at(size_t(h));
    PadHourMap(map);
    std::vector<int32_t> events;
    for (const EventLogItem& item : g_EventPlaybackList)
        if (item.TimeStamp != 0) events.push_back(item.TimeStamp);
    step([&] {
        m_view.PaintTimeBar(BarSlots(map, events, b, e, m_state.lRecFirstTime, m_state.lRecLastTime));
    });
}

void PlayBackLogic::FetchHourMap(int16_t h, int16_t loadMode) {
    PlaybackState& s = m_state;
    const ZelmInfo& z = g_ZelmInfo.at(size_t(s.iSelZelm));
    const int32_t begin = LocalUtc(s.iYear, s.iMonth, s.iDay, h, 0, 0);
    const int32_t end = LocalUtc(s.iYear, s.iMonth, s.iDay, h, 59, 59);
    if (!Module_DB_Access::IsVornFamily(z.sZelm_DeviceType)) {
        FetchPlainHourMap(h, loadMode, begin, end);
        return;
    }
    std::vector<std::string> channels;
    for (const int16_t ch : s.colPlayCH)
        channels.push_back("<CH>" + std::to_string(z.iSub_ChannelID.at(size_t(ch - 1))) + "</CH>");
    // One request per channel, its reply holding that channel's map; or one
    // request with the whole channel list.
    std::vector<std::string> bodies;
    if (z.sZelm_DeviceType == "CaddowVorn") {
        for (const std::string& ch : channels)
            bodies.push_back(Module_XML::TransmitBody(
                Module_XML::Compose_GetChannelDataOfMediaDatabase_PB_XML(1, ch, begin, end, kBarSlots)));
    } else {
        std::string all;
        for (const std::string& ch : channels) all += ch;
        bodies.push_back(Module_XML::TransmitBody(
            Module_XML::Compose_GetChannelDataOfMediaDatabase_PB_XML(0, all, begin, end, kBarSlots)));
    }
    auto maps = std::make_shared<std::vector<std::string>>();
    const size_t count = channels.size();
    const int16_t rec = s.iSelZelm;
    m_fetchingHour = true;
    m_view.SetBusy(true);
    auto finish = [this](bool ok) {
        m_fetchingHour = false;
        m_view.SetBusy(false);
        if (!ok) {
            m_view.SetDefaultPointer();
            m_view.ShowInformation(Module_PublicFunction::GetLangText(kHrTextNoResponse),
                                   Module_PublicFunction::GetLangText(kHrTextInformation));
        }
    };
    auto next = std::make_shared<std::function<void(size_t)>>();
    *next = [this, life = std::weak_ptr<int>(m_life), bodies, maps, count, rec, h, loadMode, finish,
             weakNext = std::weak_ptr<std::function<void(size_t)>>(next)](size_t k) {
        if (k == bodies.size()) {
            std::string merged;
            for (size_t i = 0; i < count && i < maps->size(); ++i)
                merged = Module_PublicFunction::OROperation(merged, (*maps)[i]);
            g_RecHourMap.at(size_t(h)) = merged;
            finish(true);
            Hour_Play(h, loadMode);
            return;
        }
        auto self = weakNext.lock();
        Requests().Transmit(rec, bodies[k],
                            [this, life, maps, k, self, finish, perChannel = bodies.size() > 1](
                                int32_t result, const std::string& reply) {
                                if (life.expired()) return;
                                try {
                                    if (result >= 0) {
                                        const std::string parsed =
                                            Module_XML::Parser_GetChannelDataOfMediaDatabase_PB_XML(reply);
                                        if (parsed.empty()) return finish(false);
                                        const std::vector<std::string> list = HrSplit(parsed);
                                        if (perChannel)
                                            maps->push_back(list.front());
                                        else
                                            maps->insert(maps->end(), list.begin(), list.end());
                                    }
                                    (*self)(k + 1);
                                } catch (const std::exception& e) {
                                    Log("Hour_Play", e.what());
                                    finish(true);
                                }
                            });
    };
    (*next)(0);
}

void PlayBackLogic::FetchPlainHourMap(int16_t h, int16_t loadMode, int32_t begin, int32_t end) {
    const PlaybackState& s = m_state;
    const size_t count = s.colPlayCH.size();
    m_fetchingHour = true;
    m_view.SetBusy(true);
    Requests().GeneralCGI(
        s.iSelZelm,
        ModuleCGI::GetSearchPBPath(s.sSelCHList, UtcColonText(begin), UtcColonText(end), int16_t(kBarSlots)),
        ModuleCGI::kSearchPBTimeoutSec,
        [this, life = std::weak_ptr<int>(m_life), h, loadMode, count](int32_t, const std::string& reply) {
            if (life.expired()) return;
            const LoadGuard step([this](const std::string& d) { Log("Hour_Play", d); });
            m_fetchingHour = false;
            step([&] { m_view.SetBusy(false); });
            const std::optional<std::string> map = PlainHourMap(reply, count);
            if (!map) {
                // The entry stays "1": another click asks again.
                step([&] {
                    m_view.ShowInformation("NVR " + Module_PublicFunction::GetLangText(kHrTextNoResponse),
                                           Module_PublicFunction::GetLangText(kHrTextInformation));
                });
                return;
            }
            g_RecHourMap.at(size_t(h)) = *map;
            step([&] { Hour_Play(h, loadMode); });
        });
}

}  // namespace playback

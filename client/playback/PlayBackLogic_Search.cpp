#include "client/playback/PlayBackLogic.h"
#include "client/playback/PlayBackTransport.h"
#include "client/playback/PlaybackTimeBar.h"

#include "client/monitor/MonitorRequests.h"
#include "client/service/RecorderTimeZones.h"
#include "client/startup/StartupGlobals.h"
#include "common/command/Module_XML.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access_RecIndex.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/modTimeZone.h"
#include "display/PellionCtrl.h"
#include "streaming/DravikControl.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace playback {

namespace {

constexpr int32_t kPbGroupPlaybackUserId = 11;
constexpr int32_t kPbGroupPlaybackCtrl = 14;
constexpr int32_t kPbTextNoService = 77;
constexpr int32_t kPbTextInformation = 570;

// Item 0 of the user-id group as a number; 0 when it is none.
int32_t PbUserId(const std::string& item) {
    size_t b = item.find_first_not_of(' ');
    size_t e = item.find_last_not_of(' ');
    if (b == std::string::npos) return 0;
    int32_t v = 0;
    const char* first = item.data() + b;
    const char* last = item.data() + e + 1;
    const auto [ptr, ec] = std::from_chars(first, last, v);
    return ec == std::errc() && ptr == last ? v : 0;
}

}  // namespace

eventmonitor::MonitorRequests& PlayBackLogic::Requests() const {
    if (!m_seams.requests) throw std::logic_error("no recorder requests");
    return *m_seams.requests;
}

// ---------------------------------------------------------------- stopping playback

void PlayBackLogic::StopVideo() {
    const LoadGuard step([this](const std::string& d) { Log("StopVideo", d); });
    PlaybackState& s = m_state;
    // Only a running playback is told to stop; its reply is not waited for.
    if (s.bPlaybackOn) step([&] { SendStopControl(); });
    s.bPlaybackOn = false;
    for (int i = 0; i < kPanes; ++i) step([&] { Tile(i).CleanVideo(); });
    s.lPlayTime = 0;
    step([&] { m_view.SetTimer(Timer::Timer_VideoStatus, false); });
    step([&] { m_view.PlaceIndicatorAtStart(); });
}

void PlayBackLogic::LeaveRecorder() {
    const LoadGuard step([this](const std::string& d) { Log("Combo_Zelm_Click", d); });
    for (int i = 0; i < kPanes; ++i)
        step([&] {
            Dravik().DisconnectVideo(&Tile(i));
            Tile(i).CleanVideo();
        });
    if (m_state.bPlaybackOn) step([&] { StopVideo(); });
}

// ---------------------------------------------------------------- the search

void PlayBackLogic::Cmd_PBSearch_Click() {
    // A search waits for its recorder; another click meanwhile is refused.
    if (m_searching) return;
    const LoadGuard step([this](const std::string& d) { Log("Cmd_PBSearch_Click", d); });
    PlaybackState& s = m_state;
    step([&] { m_view.SetBusy(true); });
    // The playback record.
    s.lRecFirstTime = s.lRecLastTime = 0;
    s.lZelmTimeZone = s.lZelmTZOffset = s.lZelmDST = 0;
    s.lHourBegin = s.lHourEnd = s.lPlayTime = 0;
    s.lPlaybackGroupID = 0;
    s.iPicFirst = 0;
    if (s.colPlayCH.empty()) {
        step([&] { m_view.SetBusy(false); });
        return;
    }
    if (s.bCHChanged) {
        s.bSearched = true;
        s.bCHChanged = false;
        step([&] {
            m_view.SetPicture(Ctl::img_Select, 0, Pictures::ImageList1, pic1::kSearched);
            m_view.SetSearchCaptionRed();
        });
    }
    step([&] { StopVideo(); });
    s.bPaneConnected.fill(false);
    s.lSeekTime = 0;
    s.sSelCHList.clear();
    s.bHourLoaded = s.bPaused = s.bStopped = false;
    step([&] { m_view.ClearTimeBar(); });
    s.bTimeBarReady = false;
    for (int h = 0; h < 24; ++h) step([&] { m_view.ClearHourBar(h); });
    step([&] {
        const ZelmInfo& z = g_ZelmInfo.at(size_t(s.iSelZelm));
        for (const int16_t c : s.colPlayCH) {
            if (!s.sSelCHList.empty()) s.sSelCHList += ",";
            s.sSelCHList += std::to_string(z.iSub_ChannelID.at(size_t(c - 1)));
        }
        m_view.SetText(Ctl::lbPlayback_Info_res, 1, s.sSelCHList);
    });

    bool vorn = false;
    bool reachable = true;
    step([&] {
        vorn = Module_DB_Access::IsVornFamily(g_ZelmInfo.at(size_t(s.iSelZelm)).sZelm_DeviceType);
        reachable = !vorn || g_ZelmAlive.at(size_t(s.iSelZelm)) != 0;
    });
    if (!reachable) {
        step([&] {
            m_view.ShowInformation(Module_PublicFunction::GetLangText(kPbTextNoService),
                                   Module_PublicFunction::GetLangText(kPbTextInformation));
        });
        step([&] { m_view.SetBusy(false); });
        return;
    }
    m_searching = true;
    // The group of the last search is closed on the recorder that opened
    // it, whichever recorder and family this search is for.
    const int16_t openOn = s.iVornGroupZelm;
    const int16_t openGroup = s.iVornGroupID;
    const auto next = [this, vorn] { vorn ? SearchOpenVorn() : SearchReadPlainId(1); };
    if (openOn >= 0 && openGroup > 0) {
        s.iVornGroupZelm = -1;
        s.iVornGroupID = 0;
        SearchSend([&] {
            Requests().Transmit(openOn,
                                Module_XML::TransmitBody(Module_XML::Compose_PlaybackClose_XML(openGroup)),
                                SearchStep([next](int32_t, const std::string&) { next(); }));
        });
        return;
    }
    s.iVornGroupID = 0;
    next();
}

void PlayBackLogic::SearchSend(const std::function<void()>& request) {
    try {
        request();
    } catch (const std::exception& e) {
        Log("Cmd_PBSearch_Click", e.what());
        SearchEnd();
    }
}

void PlayBackLogic::SearchEnd() {
    m_searching = false;
    const LoadGuard step([this](const std::string& d) { Log("Cmd_PBSearch_Click", d); });
    step([&] { m_view.SetBusy(false); });
}

void PlayBackLogic::SearchOpenVorn() {
    const int16_t rec = m_state.iSelZelm;
    SearchSend([&] {
        Requests().Transmit(
            rec, Module_XML::TransmitBody(Module_XML::Compose_PlaybackOpen_XML()),
            SearchStep([this, rec](int32_t result, const std::string& reply) {
                PlaybackState& s = m_state;
                // A failed open gives no group.
                s.iVornGroupID = result >= 0 ? Module_XML::Load_PlaybackGroupID_XML(reply) : 0;
                if (s.iVornGroupID > 0) s.iVornGroupZelm = rec;
                const ZelmInfo& z = g_ZelmInfo.at(size_t(rec));
                std::vector<std::string> commands;
                if (z.sZelm_DeviceType == Module_XML::kZelm740DeviceType) {
                    std::vector<int16_t> ids;
                    for (const int16_t c : s.colPlayCH) ids.push_back(z.iSub_ChannelID.at(size_t(c - 1)));
                    commands.push_back(Module_XML::Compose_PlaybackSetChannelList_XML(s.iVornGroupID, ids));
                } else {
                    for (const int16_t c : s.colPlayCH)
                        commands.push_back(Module_XML::Compose_PlaybackSetChannel_XML(
                            s.iVornGroupID, z.iSub_ChannelID.at(size_t(c - 1))));
                }
                SearchSetChannels(std::move(commands), 0);
            }));
    });
}

void PlayBackLogic::SearchSetChannels(std::vector<std::string> commands, size_t next) {
    if (next >= commands.size()) {
        SearchConnect();
        return;
    }
    const int16_t rec = m_state.iSelZelm;
    const std::string body = Module_XML::TransmitBody(commands[next]);
    SearchSend([&] {
        Requests().Transmit(
            rec, body, SearchStep([this, commands = std::move(commands), next](int32_t, const std::string&) {
                SearchSetChannels(commands, next + 1);
            }));
    });
}

void PlayBackLogic::SearchReadPlainId(int32_t read) {
    const int16_t rec = m_state.iSelZelm;
    SearchSend([&] {
        const int32_t channel =
            g_ZelmInfo.at(size_t(rec)).iSub_ChannelID.at(size_t(m_state.colPlayCH.front() - 1));
        Requests().GetGroupItem(rec, kPbGroupPlaybackUserId, channel,
                                SearchStep([this, read](int32_t result, const std::string& item0) {
                                    // A failed read or a reply that is no number gives no id.
                                    m_state.iVornGroupID = int16_t(result >= 0 ? PbUserId(item0) : 0);
                                    if (m_state.iVornGroupID > 0 || read >= kPlainIdReads) {
                                        SearchConnect();
                                        return;
                                    }
                                    std::weak_ptr<int> life = m_life;
                                    Requests().After(kPlainIdRetryMs, [this, life, read] {
                                        if (!life.expired()) SearchReadPlainId(read + 1);
                                    });
                                }));
    });
}

void PlayBackLogic::SearchConnect() {
    m_searching = false;
    const LoadGuard step([this](const std::string& d) { Log("Cmd_PBSearch_Click", d); });
    PlaybackState& s = m_state;
    const bool haveId = s.iVornGroupID >= 1;
    if (!haveId) step.Log("GetPlaybackID Error!");
    step([&] {
        const int16_t rec = s.iSelZelm;
        s.lPlaybackGroupID = s.iVornGroupID;
        s.lZelmTimeZone = g_ZelmInfo.at(size_t(rec)).iZelm_TimeZoneNum;
        s.lZelmTZOffset = g_ZelmTimeOffset.at(size_t(rec));
        s.lZelmDST = g_ZelmSummerTime.at(size_t(rec));
    });
    for (int p = 0; p < kPanes; ++p)
        step([&] {
            Dravik().DisconnectVideo(&Tile(p));
            Tile(p).SetsOsdString(QString());
        });
    // Without an id the recorder has nothing to play: no pane connects.
    bool connected = haveId;
    for (size_t k = 0; k < s.colPlayCH.size() && connected; ++k)
        step([&] {
            const ZelmInfo& z = g_ZelmInfo.at(size_t(s.iSelZelm));
            const int16_t c = s.colPlayCH[k];
            const int r = Dravik().ConnectVideo(g_PlayBackChannelBase + c, &Tile(int(k)),
                                                QString::fromStdString(z.sZelm_IP), z.iZelm_HttpPort,
                                                z.iZelm_VideoPort, QString::fromStdString(z.sZelm_UserName),
                                                QString::fromStdString(z.sZelm_Password),
                                                z.iSub_ChannelID.at(size_t(c - 1)), 1, s.iVornGroupID);
            if (r == -1) connected = false;
        });
    if (!connected) {
        step([&] { m_view.SetBusy(false); });
        return;
    }
    // The calendar month in local time.
    step([&] {
        s.lBeginUTC = LocalUtc(s.iYear, s.iMonth, 1, 0, 0, 0);
        s.lEndUTC = LocalUtc(s.iYear, s.iMonth, s.iDaysInMonth, 23, 59, 59);
        s.sPlayBegin = UtcColonText(s.lBeginUTC);
        s.sPlayEnd = UtcColonText(s.lEndUTC);
    });
    step([&] {
        const ZelmInfo& z = g_ZelmInfo.at(size_t(s.iSelZelm));
        bool known = false;
        for (const int16_t c : s.colPlayCH) {
            const size_t i = size_t(c - 1);
            if (z.lFirstRecTime.at(i) <= 0) continue;
            s.lRecFirstTime = known ? std::min(s.lRecFirstTime, z.lFirstRecTime[i]) : z.lFirstRecTime[i];
            s.lRecLastTime = known ? std::max(s.lRecLastTime, z.lLastRecTime[i]) : z.lLastRecTime[i];
            known = true;
        }
        if (!known) s.lRecFirstTime = s.lRecLastTime = modTimeZone::LocalToUTC_L(modTimeZone::LocalNow());
    });
    // One mark per day; a day whose query fails counts as not recorded.
    std::string map(size_t(std::max<int16_t>(s.iDaysInMonth, 0)), '0');
    for (int d = 1; d <= s.iDaysInMonth; ++d)
        step([&] {
            const int16_t recorded = Module_DB_Access::GetRECfromDB(
                0, int16_t(s.iSelZelm + 1), s.sSelCHList, LocalUtc(s.iYear, s.iMonth, d, 0, 0, 0),
                LocalUtc(s.iYear, s.iMonth, d, 23, 59, 59));
            if (recorded == 1) map[size_t(d - 1)] = '1';
        });
    step([&] {
        m_view.SetText(Ctl::Label_YearBar, 0, std::to_string(s.iYear) + "-" + std::to_string(s.iMonth));
    });
    s.sMonthRecMap = map;
    s.iMarkedYear = s.iYear;
    s.iMarkedMonth = s.iMonth;
    step([&] { m_search.GetEventCountinDay(); });
    step([&] { m_search.PutDay(0, s.iYear, s.iMonth); });
    step([&] { m_view.SetTimer(Timer::Timer_VideoStatus, true); });
    step([&] { m_view.SetBusy(false); });
}

}  // namespace playback

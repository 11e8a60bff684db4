#include "client/monitor/EventMonitorModel.h"

#include "client/monitor/EventKinds.h"
#include "client/monitor/EventMonitorTexts.h"
#include "client/service/LoadGuard.h"
#include "client/startup/StartupGlobals.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_SystemLog.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/modTimeZone.h"
#include "platform/rt/Clock.h"
#include "streaming/DravikControl.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace eventmonitor {

namespace {

constexpr int16_t kMapTypeRecorder = 2;

std::string T(int32_t n) {
    return Module_PublicFunction::GetLangText(n);
}

template <class N>
std::optional<N> Number(std::string_view text) {
    N value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The recorder and channel of numbers 1..16 and 1..64; throws outside.
const ZelmInfo& Recorder(int16_t zelmNo) {
    if (zelmNo < 1 || zelmNo > Module_DB_Access::kMaxZelm)
        throw std::out_of_range("recorder number " + std::to_string(zelmNo) + " lies outside 1-16");
    return g_ZelmInfo[size_t(zelmNo - 1)];
}

size_t ChannelSlot(int16_t ch) {
    if (ch < 1 || ch > Module_DB_Access::kMaxChannel)
        throw std::out_of_range("channel number " + std::to_string(ch) + " lies outside 1-64");
    return size_t(ch - 1);
}

// "002015-86": recorder and channel in three digits, the event's seconds.
std::string EventKey(int16_t zelmNo, int16_t ch, int32_t timeStamp) {
    char key[40];
    std::snprintf(key, sizeof key, "%03d%03d-%d", int(zelmNo), int(ch), int(timeStamp));
    return key;
}

const UserDataItem* LoginUser() {
    if (g_LoginUserIndex < 0) return nullptr;
    return &g_UserData.at(size_t(g_LoginUserIndex));
}

}  // namespace

EventMonitorModel::EventMonitorModel(EventMonitorView& view, EventMonitorShell& shell, Seams seams)
    : m_view(view), m_shell(shell), m_seams(std::move(seams)) {}

void EventMonitorModel::Log(const std::string& procedure, const std::string& description) const {
    std::string source = kFormName;
    source.append(" - ").append(procedure);
    if (m_seams.log) {
        m_seams.log(source, description);
        return;
    }
    Module_Log::LogSave(Module_Log::kAppTitle, Module_Log::kLogSys, g_LoginUser, source, description);
}

dravik::DravikControl& EventMonitorModel::Dravik() const {
    if (!m_seams.dravik) throw std::logic_error("no streaming control");
    return *m_seams.dravik;
}

int64_t EventMonitorModel::NowSeconds() const {
    const rt::Clock& clock = m_seams.clock ? *m_seams.clock : rt::GetClock();
    // Never 0, which marks "no show".
    return std::max<int64_t>(std::chrono::duration_cast<std::chrono::seconds>(clock.Monotonic()).count(), 1);
}

void EventMonitorModel::SetDetail(int row, const std::string& text) {
    m_detail.at(size_t(row)) = text;
    m_view.SetDetailValue(row, text);
}

std::string EventMonitorModel::OnlineText(int recIndex) const {
    return g_ZelmAlive.at(size_t(recIndex)) == -1 ? "ON" : "OFF";
}

// ---------------------------------------------------------------- the life cycle

void EventMonitorModel::Form_Load() {
    const LoadGuard step([this](const std::string& d) { Log("Form_Load", d); });
    step([&] { g_bFormOpen[kFormOpenEventMonitor] = -1; });
    step([&] { m_view.SetRecorderOptionCaption(kRecorderOption); });
    step([&] {
        lShowStartTime = 0;
        iDeviceIconFrame = 0;
        bTileBusy = bPlayback = false;
        lLastLiveTime.reset();
    });
    step([&] { m_view.FillRecorderList(RecorderListItems()); });
    step([&] {
        const int index = MonitorIndexFor(g_ScreenEventMonitor, g_MonitorCount);
        const MonitorInfoItem& m = g_MonitorInfo.at(size_t(index));
        m_view.PlaceWindow(m.lLeft, m.lTop, m.lWidth, m.lHeight);
    });
    step([&] { m_view.TakeLogoIcon(); });
    step([&] {
        if (g_bFormOpen[kFormOpenMainViewer] != 0 && m_shell.MainViewerSystemLogRec(kOpenText)) return;
        const int32_t now = modTimeZone::LocalToUTC_L(modTimeZone::LocalNow());
        if (m_seams.saveSystemLog)
            m_seams.saveSystemLog(now, g_LoginUser, kOpenText);
        else
            Module_DB_Access::SaveSystemLog(now, g_LoginUser, kOpenText);
    });
    step([&] {
        bSearchPanel = false;
        m_view.Skin_Load();
    });
    step([&] { Skin_Scale(); });
    step([&] { m_shell.Reg_Form(kFormName); });
    step([&] { m_view.FillEventTypes(EventTypeItems()); });
    step([&] {
        m_view.PlaceSearchPicture(SearchPictureLeftTwips(m_layout.titleWidthTwips, TitleText(false)));
    });
    step([&] { m_view.SetUpEventLists(kHeaderRowTwips, EventListColumnTwips(m_view.EventListWidthPx())); });
    step([&] {
        const Size grid = m_view.DetailGridTwips();
        m_view.SetUpDetailGrid(DetailGridColumns(grid.w, grid.h));
    });
    step([&] { SetEventListHeader(0); });
    step([&] {
        const auto labels = DetailLabels();
        for (int r = 0; r < kDetailRows; ++r) m_view.SetDetailLabel(r, labels[size_t(r)]);
    });
    step([&] { ChangeLanguage(); });
    step([&] {
        bSearchChanged = false;
        m_view.SetSearchPickersToNow();
    });
    iEventCount = 0;
    m_loaded = true;
}

void EventMonitorModel::Form_Unload() {
    const LoadGuard step([this](const std::string& d) { Log("Form_Unload", d); });
    step([&] { Dravik().DisconnectVideo(m_view.Tile()); });
    step([&] { g_bFormOpen[kFormOpenEventMonitor] = 0; });
    step([&] { m_shell.UnReg_Form(kFormName); });
    m_loaded = false;
}

void EventMonitorModel::Skin_Scale() {
    m_layout = SkinScale(m_view.SkinInput());
    if (m_layout.failure) Log("Skin_Scale", *m_layout.failure);
    m_view.ApplyLayout(m_layout);
    // The toggle closes the panel, which counts as open: the window opens
    // with the live list under the title strip and an idle tile.
    bSearchPanel = true;
    lbTitle_Click();
}

void EventMonitorModel::SetEventListHeader(int16_t index) {
    gridEventList(index).SetHeader(EventListHeaders());
}

void EventMonitorModel::ClearChannelDetail() {
    for (int r = 0; r <= 5; ++r) SetDetail(r, {});
    const UserDataItem* user = LoginUser();
    SetDetail(6, user ? "  " + user->sUser : std::string());
    SetDetail(7, user ? "  " + user->sPhone : std::string());
    SetDetail(8, T(kOffLineText));
}

// ---------------------------------------------------------------- the search panel toggle

void EventMonitorModel::lbTitle_Click() {
    const LoadGuard step([this](const std::string& d) { Log("lbTitle_Click", d); });
    const bool open = !bSearchPanel;
    step([&] {
        chkSearch = !open;
        m_view.SetChkSearch(chkSearch);
    });
    step([&] { m_view.SetTitle(TitleText(open)); });
    step([&] { m_view.PlaceLists(ListsPlace(m_layout, open)); });
    step([&] { m_view.SetSearchPicture(open ? 1 : 2); });
    step([&] { chkSearch_Click(); });
    bSearchPanel = open;
    step([&] { ClearChannelDetail(); });
    step([&] { m_view.ClearMap(); });
    step([&] { m_view.ShowDeviceIcon(false); });
    step([&] { Dravik().DisconnectVideo(m_view.Tile()); });
    step([&] { m_view.CleanVideo(); });
    bTileBusy = bPlayback = false;
}

void EventMonitorModel::chkSearch_Click() {
    if (chkSearch) {
        SetEventListHeader(0);
        m_view.ShowResultList(false);
        return;
    }
    SetEventListHeader(1);
    m_view.ShowResultList(true);
    m_selectingByCode = true;
    try {
        m_view.SelectFirstSearchItems();
    } catch (...) {
        m_selectingByCode = false;
        throw;
    }
    m_selectingByCode = false;
}

void EventMonitorModel::SearchControlChanged() {
    if (!m_selectingByCode) bSearchChanged = true;
}

// ---------------------------------------------------------------- texts

void EventMonitorModel::ChangeLanguage() {
    // A step that fails is passed over without a log line.
    const LoadGuard step({});
    step([&] { m_view.ApplyTagCaptions(); });
    step([&] { m_view.SetGridCharsets(); });
    step([&] { m_view.SetCaption(T(kCaptionText)); });
    step([&] { m_view.SetTitle(TitleText(bSearchPanel)); });
    step([&] { SetEventListHeader(0); });
    step([&] { SetEventListHeader(1); });
    step([&] {
        const auto labels = DetailLabels();
        for (int r = 0; r < kDetailRows; ++r) m_view.SetDetailLabel(r, labels[size_t(r)]);
    });
    step([&] {
        std::array<std::string, 3> texts;
        for (size_t k = 0; k < texts.size(); ++k) texts[k] = T(kOptionTexts[k]);
        m_view.FitOptionCaptions(texts, g_Language == Module_PublicFunction::kLangHebrew ? 1 : 0);
    });
}

// ---------------------------------------------------------------- the live event list

void EventMonitorModel::EventReceive(const std::string& triggerstr) {
    try {
        const std::vector<std::string> f = Module_DB_Access::SplitText(triggerstr, ',');
        const std::optional<int32_t> channel = f.empty() ? std::nullopt : Number<int32_t>(f[0]);
        const std::optional<int32_t> time = f.size() >= 3 ? Number<int32_t>(f[2]) : std::nullopt;
        // Outside input: a string that names no channel of the table or no
        // time adds nothing.
        if (!channel || *channel < 0 || *channel >= kGlobalChannels || !time) {
            Log("EventReceive", "trigger string \"" + triggerstr + "\" names no channel 0-1023 with a time");
            return;
        }
        const size_t rec = size_t(*channel / Module_DB_Access::kMaxChannel);
        const size_t ch = size_t(*channel % Module_DB_Access::kMaxChannel);
        const ZelmInfo& z = g_ZelmInfo[rec];
        if (z.sSub_CH_IP[ch].empty()) return;
        std::string name = f[1];
        if (!name.empty() && name.front() == '_') name.erase(0, 1);
        CallEventFunc(z.iZelm_Num, z.iSub_Channel[ch], name, *time);
    } catch (const std::exception& e) {
        Log("EventReceive", e.what());
    }
}

void EventMonitorModel::CallEventPlay(int16_t, int16_t, int32_t) {}

void EventMonitorModel::CallEventFunc(int16_t Zelm_No, int16_t CH, const std::string& EventName,
                                      int32_t TimeStamp) {
    const LoadGuard step([this](const std::string& d) { Log("CallEventFunc", d); });
    step([&] {
        if (!bSearchPanel) m_view.ShowDeviceIcon(true);
    });
    step([&] { PutinEventGrid(EventName, Zelm_No, CH, TimeStamp); });
    step([&] {
        if (bTileBusy || bSearchPanel) {
            bEventPending = true;
            return;
        }
        lShowStartTime = NowSeconds();
        if (lLastLiveTime && lShowStartTime - *lLastLiveTime <= kLiveGapSeconds) return;
        lLastLiveTime = lShowStartTime;
        ConnectLive(Zelm_No, CH, EventName, TimeStamp);
    });
    iDeviceIconFrame = 1;
}

void EventMonitorModel::PutinEventGrid(const std::string& EventName, int16_t Zelm_No, int16_t CH,
                                       int32_t TimeStamp) {
    const LoadGuard step([this](const std::string& d) { Log("PutinEventGrid", d); });
    step([&] {
        const ZelmInfo& z = Recorder(Zelm_No);
        const size_t c = ChannelSlot(CH);
        const int rec = Zelm_No - 1;
        // Counts on; past two billion events it stays, quietly.
        if (iEventCount < std::numeric_limits<int32_t>::max()) ++iEventCount;

        EventRow row;
        row.cells[colItem] = std::to_string(iEventCount);
        row.cells[colEventID] = EventKey(Zelm_No, CH, TimeStamp);
        step([&] { row.cells[colNVRTime] = RecorderLocalTimeText(Dravik(), rec, TimeStamp); });
        step([&] { row.cells[colSystemTime] = WorkstationTimeText(m_seams.convert2LocalTime, TimeStamp); });
        row.cells[colZelmNo] = std::to_string(Zelm_No);
        row.cells[colCH] = std::to_string(CH);
        row.cells[colZelmOnLine] = OnlineText(rec);
        row.cells[colChannelName] = z.sSub_CH_Name[c];
        row.cells[colEventModeText] = EventName;
        const int32_t first = z.lFirstRecTime[c];
        row.grey = first > TimeStamp || first <= 0;

        EventRows& list = gridEventList(0);
        list.PushFront(std::move(row));
        // The rows that moved down show their own recorder's reachability
        // now; they keep their texts, colours and pictures.
        list.RewriteColumn(1, list.Count() - 1, colZelmOnLine, [this](const EventRow& r) {
            const std::optional<int> n = Number<int>(r.cells[colZelmNo]);
            return n && *n >= 1 && *n <= Module_DB_Access::kMaxZelm ? OnlineText(*n - 1)
                                                                    : r.cells[colZelmOnLine];
        });
        EventPicAssign(0, EventName, 1, colEventMode, 0);
    });
}

// ---------------------------------------------------------------- event kinds and details

void EventMonitorModel::EventPicAssign(int16_t GridIndex, const std::string& EventName, int16_t Row, int16_t,
                                       int16_t Mode) {
    try {
        EventRows& list = gridEventList(GridIndex);
        if (Row < 1 || Row > list.Count())
            throw std::out_of_range("list " + std::to_string(GridIndex) + " has no row " +
                                    std::to_string(Row));
        if (const std::optional<int16_t> picture = EventPicAssignPicture(EventName, Mode))
            list.SetPicture(Row - 1, *picture);
    } catch (const std::exception& e) {
        Log("EventPicAssign", e.what());
    }
}

void EventMonitorModel::ChangeInfo(int16_t Zelm_No, int16_t CH, const std::string& EventName,
                                   int32_t TimeStamp) {
    try {
        const ZelmInfo& z = Recorder(Zelm_No);
        const size_t c = ChannelSlot(CH);
        SetDetail(0, std::to_string(Zelm_No));
        SetDetail(1, z.sZelm_Name);
        SetDetail(2, std::to_string(CH));
        SetDetail(3, z.sSub_CH_Name[c]);
        SetDetail(4, T(EventKindText(EventName)));
        SetDetail(5, RecorderLocalTimeText(Dravik(), Zelm_No - 1, TimeStamp));
        const UserDataItem* user = LoginUser();
        SetDetail(6, user ? user->sUser : std::string());
        SetDetail(7, user ? user->sPhone : std::string());
        SetDetail(8, {});
    } catch (const std::exception& e) {
        Log("ChangeInfo", e.what());
    }
}

void EventMonitorModel::ChangeIcon(int16_t Zelm_No, int16_t CH) {
    try {
        Recorder(Zelm_No);
        const size_t c = ChannelSlot(CH);
        const EMapIconInfo& icons = g_EMapIcon[size_t(Zelm_No - 1)];
        const Size map = m_view.MapSize();
        m_view.PlaceDeviceIcon(map.w * float(icons.dMapX[c]), map.h * float(icons.dMapY[c]));
    } catch (const std::exception& e) {
        Log("ChangeIcon", e.what());
    }
}

// ---------------------------------------------------------------- the live view

void EventMonitorModel::ConnectLive(int16_t Zelm_No, int16_t CH, const std::string& EventName,
                                    int32_t TimeStamp) {
    const LoadGuard step([this](const std::string& d) { Log("ConnectLive", d); });
    step([&] {
        // The recorder's map; the last map group of its name wins, one
        // whose picture is missing gives the sub-map picture. Without a map
        // group the last map stays.
        const std::string& name = Recorder(Zelm_No).sZelm_Name;
        std::optional<std::string> path;
        for (const EMapGroupInfo& g : g_EMapGroup) {
            if (g.iMap_Type != kMapTypeRecorder || g.sName != name) continue;
            std::error_code ec;
            path = std::filesystem::exists(g.sMap_Path, ec)
                       ? g.sMap_Path
                       : (std::filesystem::path(g_AppPath) / "MAP" / "Sub_Map.jpg").string();
        }
        if (path && !m_view.LoadMapPicture(*path))
            throw std::runtime_error("map picture " + *path + " does not load");
    });
    step([&] { m_view.PaintMap(); });
    step([&] { ChangeIcon(Zelm_No, CH); });
    step([&] { ChangeInfo(Zelm_No, CH, EventName, TimeStamp); });
    step([&] {
        Dravik().DisconnectVideo(m_view.Tile());
        m_view.CleanVideo();
    });
    step([&] { SetDetail(8, kConnectingText); });
    bool accepted = false;
    step([&] {
        const ZelmInfo& z = Recorder(Zelm_No);
        const size_t c = ChannelSlot(CH);
        const UserGroupItem& group = g_UserGroup.at(size_t(g_LoginUserGroup));
        // A channel above the user's level is not shown.
        if (group.iPower > z.iPower[c]) return;
        dravik::DravikControl& d = Dravik();
        d.DisconnectVideo(m_view.Tile());
        const int result =
            d.ConnectVideo(g_EventMonitorChannel + 1, m_view.Tile(), QString::fromStdString(z.sZelm_IP),
                           z.iZelm_HttpPort, z.iZelm_VideoPort, QString::fromStdString(z.sZelm_UserName),
                           QString::fromStdString(z.sZelm_Password), z.iSub_ChannelID[c], 0, 0);
        accepted = result == 1;
    });
    // "Live Video" only once the control took the channel; a refusal or a
    // channel above the user's level keeps "  -" through the show.
    step([&] {
        if (accepted) SetDetail(8, T(kLiveVideoText));
    });
    bTileBusy = true;
    bPlayback = false;
    step([&] { ShowLiveList(); });
}

void EventMonitorModel::ShowLiveList() {
    chkSearch = true;
    m_view.SetChkSearch(true);
    m_view.SetTitle(T(kTitleLiveText));
    m_view.PlaceLists(ListsPlace(m_layout, false));
    m_view.SetSearchPicture(2);
    chkSearch_Click();
}

void EventMonitorModel::EndShow(int32_t text) {
    const LoadGuard step([this](const std::string& d) { Log("Time_Event_Timer", d); });
    lShowStartTime = 0;
    step([&] { ClearChannelDetail(); });
    step([&] {
        Dravik().DisconnectVideo(m_view.Tile());
        m_view.CleanVideo();
    });
    step([&] { m_view.ClearMap(); });
    bTileBusy = bPlayback = false;
    step([&] { m_view.ShowDeviceIcon(false); });
    step([&] { SetDetail(8, T(text)); });
}

void EventMonitorModel::Time_Event_Timer() {
    const LoadGuard step([this](const std::string& d) { Log("Time_Event_Timer", d); });
    const int64_t now = NowSeconds();
    step([&] {
        if (iDeviceIconFrame == 0) return;
        m_view.SetDeviceIconPicture(iDeviceIconFrame);
        iDeviceIconFrame = int16_t(iDeviceIconFrame % kDeviceIconFrames + 1);
    });
    if (bTileBusy && bPlayback) {
        step([&] {
            const int t = Dravik().PlaybackTime(m_view.Tile());
            if (t <= 0) return;
            const std::optional<int> zelm = Number<int>(Trim(m_detail[0]));
            if (!zelm) throw std::runtime_error("detail row 0 names no recorder: \"" + m_detail[0] + "\"");
            SetDetail(8, RecorderLocalTimeText(Dravik(), *zelm - 1, t));
        });
        // The recorder's playback group is left as it is.
        if (now - lShowStartTime > kShowSeconds) EndShow(kPlayStopText);
        return;
    }
    if (!bTileBusy) return;
    if (now - lShowStartTime <= kShowSeconds || lShowStartTime == 0) return;
    EndShow(kLiveStopText);
    if (!bEventPending) return;
    step([&] {
        // The newest event, not the one that set the flag.
        EventRows& live = gridEventList(0);
        if (live.Empty() || live.At(0).cells[colEventID].empty()) return;
        const EventRow& row = live.At(0);
        const std::string& key = row.cells[colEventID];
        const std::optional<int16_t> zelm = Number<int16_t>(row.cells[colZelmNo]);
        const std::optional<int16_t> ch = Number<int16_t>(row.cells[colCH]);
        const size_t dash = key.find('-');
        const std::optional<int32_t> time = dash == std::string::npos
                                                ? std::nullopt
                                                : Number<int32_t>(std::string_view(key).substr(dash + 1));
        if (!zelm || !ch || !time) throw std::runtime_error("the newest row \"" + key + "\" does not read");
        const std::string name = row.cells[colEventModeText];
        lShowStartTime = NowSeconds();
        lLastLiveTime = lShowStartTime;
        ConnectLive(*zelm, *ch, name, *time);
    });
    bEventPending = false;
}

}  // namespace eventmonitor

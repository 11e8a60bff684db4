#include "client/monitor/EventMonitorModel.h"

#include "client/monitor/EventKinds.h"
#include "client/monitor/EventMonitorTexts.h"
#include "client/startup/StartupGlobals.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/command/Module_XML.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_EventQuery.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_SystemLog.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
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
constexpr int32_t kGroupPlaybackUserId = 11;
constexpr int32_t kGroupPlaybackCtrl = 14;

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
        // A playback start waiting for its recorder holds the tile too.
        if (bTileBusy || bSearchPanel || PlaybackStarting()) {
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
    step([&] { ShowRecorderMap(Zelm_No); });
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

void EventMonitorModel::ShowRecorderMap(int16_t Zelm_No) {
    // The recorder's map; the last map group of its name wins, one whose
    // picture is missing gives the sub-map picture. Without a map group the
    // last map stays.
    const std::string& name = Recorder(Zelm_No).sZelm_Name;
    std::optional<std::string> path;
    for (const EMapGroupInfo& g : g_EMapGroup) {
        if (g.iMap_Type != kMapTypeRecorder || g.sName != name) continue;
        std::error_code ec;
        path = std::filesystem::exists(g.sMap_Path, ec)
                   ? g.sMap_Path
                   : (std::filesystem::path(g_AppPath) / "MAP" / "Sub_Map.jpg").string();
    }
    std::string why;
    if (path && !m_view.LoadMapPicture(*path, why))
        throw std::runtime_error("map picture " + *path + " does not load: " + why);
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

// ---------------------------------------------------------------- the history search

void EventMonitorModel::chkEventLogSearch_Click(int16_t Index, bool ticked) {
    try {
        m_view.EnableSearchCriterion(Index, ticked);
    } catch (const std::exception& e) {
        Log("chkEventLogSearch_Click", e.what());
    }
    SearchControlChanged();
}

void EventMonitorModel::optEventLogSearch_Click(int16_t) {
    SearchControlChanged();
}

void EventMonitorModel::cmbZelmNo_Change() {
    SearchControlChanged();
}

void EventMonitorModel::cmb_EventType_Change() {
    SearchControlChanged();
}

void EventMonitorModel::DTPicker1_Click(int16_t) {
    SearchControlChanged();
}

void EventMonitorModel::cmdEventLogSearch_Click(int16_t) {
    const LoadGuard step([this](const std::string& d) { Log("cmdEventLogSearch_Click", d); });
    SearchInput in;
    step([&] { in = m_view.SearchCriteria(); });
    // -1 every recorder; 0 (with no list: nothing found) when the chosen
    // item names no recorder.
    int16_t recorder = -1;
    if (!in.allRecorders) {
        const std::string_view item = in.recorderItem;
        recorder = Number<int16_t>(Trim(item.substr(0, item.find(':')))).value_or(0);
    }
    int32_t start = 0;
    int64_t startRow = std::numeric_limits<int64_t>::min();
    step([&] {
        // Unchanged criteria after a full page: the next page, from the
        // last event shown (row 1 again).
        if (!bSearchChanged && m_nextPage && gridEventList(1).Count() >= kPageEvents) {
            std::tie(start, startRow) = *m_nextPage;
            return;
        }
        if (in.startTicked)
            start = modTimeZone::LocalToUTC_L(
                modTimeZone::MakeDateTime(in.year, in.month, in.day, in.hour, in.minute, in.second));
    });
    const std::string mode = in.kindTicked ? SearchEventMode(in.kindPosition) : std::string("ALL");
    int32_t end = 0;
    step([&] {
        end = m_seams.utcNow
                  ? m_seams.utcNow()
                  : int32_t(std::min<int64_t>((m_seams.clock ? *m_seams.clock : rt::GetClock()).Now().sec,
                                              std::numeric_limits<int32_t>::max()));
    });
    const int32_t n = Module_DB_Access::GetEventData(recorder, mode, start, startRow, end, kPageEvents, "");
    std::vector<EventRow> rows;
    m_nextPage.reset();
    if (n > 0) {
        rows.reserve(size_t(n));
        for (int32_t i = 0; i < n; ++i) rows.push_back(SearchRow(g_EventSearchList[size_t(i)], i + 1));
        if (n >= kPageEvents)
            m_nextPage.emplace(g_EventSearchList.back().TimeStamp, g_EventSearchList.back().RowID);
    }
    step([&] { gridEventList(1).Assign(std::move(rows)); });
    step([&] { SetEventListHeader(1); });
    bSearchChanged = false;
}

EventRow EventMonitorModel::SearchRow(const EventLogItem& e, int number) {
    const LoadGuard step([this](const std::string& d) { Log("cmdEventLogSearch_Click", d); });
    EventRow row;
    row.cells[colItem] = std::to_string(number);
    row.cells[colEventID] = EventKey(e.Zelm, e.CH, e.TimeStamp);
    step([&] { row.cells[colNVRTime] = RecorderLocalTimeText(Dravik(), e.Zelm - 1, e.TimeStamp); });
    step([&] { row.cells[colSystemTime] = WorkstationTimeText(m_seams.convert2LocalTime, e.TimeStamp); });
    row.cells[colZelmNo] = std::to_string(e.Zelm);
    row.cells[colCH] = std::to_string(e.CH);
    row.picture = EventPicAssignPicture(e.Event_Mode, 0).value_or(0);
    row.cells[colEventModeText] = e.Event_Mode;
    // Grey unless the channel still holds recordings from the event's time.
    row.grey = true;
    step([&] {
        const ZelmInfo& z = Recorder(e.Zelm);
        const size_t c = ChannelSlot(e.CH);
        row.cells[colZelmOnLine] = OnlineText(e.Zelm - 1);
        if (row.cells[colZelmOnLine] == "ON") row.cells[colChannelName] = z.sSub_CH_Name[c];
        const int32_t first = z.lFirstRecTime[c];
        row.grey = !(first > 0 && first <= e.TimeStamp);
    });
    return row;
}

// ---------------------------------------------------------------- the event playback

MonitorRequests& EventMonitorModel::Requests() const {
    if (!m_seams.requests) throw std::logic_error("no recorder requests");
    return *m_seams.requests;
}

void EventMonitorModel::gridEventList_Click(int16_t index, int row) {
    const LoadGuard step([this](const std::string& d) { Log("gridEventList_Click", d); });
    step([&] {
        EventRows& list = gridEventList(index);
        if (list.Empty() || row < 1 || row > list.Count()) return;
        step([&] { Playback_Single(index, row); });
        // Read and light red whatever the start did.
        step([&] { list.SetCell(row - 1, colProcess, kReadText); });
    });
}

void EventMonitorModel::EndRequest() {
    m_playStep = 0;
    m_view.SetBusy(false);
}

void EventMonitorModel::Playback_Single(int16_t index, int row) {
    const LoadGuard step([this](const std::string& d) { Log("Playback_Single", d); });
    // A start still waiting (between the plain reads) is abandoned.
    if (PlaybackStarting()) EndRequest();
    const EventRow r = gridEventList(index).At(row - 1);
    const auto emptyTile = [&] {
        step([&] {
            Dravik().DisconnectVideo(m_view.Tile());
            m_view.CleanVideo();
        });
    };
    if (r.cells[colZelmOnLine] == "OFF") {
        step([&] { ClearChannelDetail(); });
        step([&] { m_view.ClearMap(); });
        step([&] { m_view.ShowDeviceIcon(false); });
        emptyTile();
        bTileBusy = bPlayback = false;
        return;
    }
    bPlayback = true;
    iDeviceIconFrame = 1;
    step([&] { m_view.ShowDeviceIcon(true); });
    lShowStartTime = NowSeconds();

    const std::string& key = r.cells[colEventID];
    const size_t dash = key.find('-');
    const std::optional<int16_t> zelm = Number<int16_t>(r.cells[colZelmNo]);
    const std::optional<int16_t> ch = Number<int16_t>(r.cells[colCH]);
    const std::optional<int32_t> time =
        dash == std::string::npos ? std::nullopt : Number<int32_t>(std::string_view(key).substr(dash + 1));
    if (!zelm || !ch || !time || *zelm < 1 || *zelm > Module_DB_Access::kMaxZelm || *ch < 1 ||
        *ch > Module_DB_Access::kMaxChannel) {
        step.Log("row \"" + key + "\" names no recorder channel and time");
        return;
    }
    iPlayZelm = int16_t(*zelm - 1);
    iPlayCH = int16_t(*ch - 1);
    lPlayEventTime = *time;
    const std::string& eventName = r.cells[colEventModeText];

    step([&] {
        ShowRecorderMap(*zelm);
        m_view.PaintMap();
    });
    step([&] { ChangeIcon(*zelm, *ch); });
    step([&] { ChangeInfo(*zelm, *ch, eventName, lPlayEventTime); });

    bool allowed = false;
    step([&] { allowed = g_UserGroup.at(size_t(g_LoginUserGroup)).bPlaybackEn != 0; });
    if (!allowed) {
        emptyTile();
        step([&] { m_view.ShowInformation(T(kUnauthorisedText)); });
        bTileBusy = bPlayback = false;
        return;
    }
    step([&] {
        // The event's time on the workstation's clock; not a change of the
        // search.
        const auto f =
            modTimeZone::SplitDateTime(modTimeZone::DateTime{int64_t(lPlayEventTime) + g_TimeDifference});
        m_selectingByCode = true;
        try {
            m_view.SetSearchPickers(f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second);
        } catch (...) {
            m_selectingByCode = false;
            throw;
        }
        m_selectingByCode = false;
    });

    const ZelmInfo& z = g_ZelmInfo[size_t(iPlayZelm)];
    if (!Module_DB_Access::IsVornFamily(z.sZelm_DeviceType)) {
        PlaybackReadPlainId(NewStart(), 1);
        return;
    }
    if (g_ZelmAlive[size_t(iPlayZelm)] == 0) {
        step([&] { m_view.ShowInformation(T(kNoServiceText)); });
        return;
    }
    const uint32_t start = NewStart();
    if (!m_openGroup) {
        PlaybackOpenVorn(start);
        return;
    }
    // The group of the last Vorn playback is closed on the recorder that
    // opened it, whichever recorder plays now; its reply is not read.
    const OpenGroup group = *m_openGroup;
    m_openGroup.reset();
    Send(start, [&] {
        Requests().Transmit(
            group.rec, Module_XML::TransmitBody(Module_XML::Compose_PlaybackClose_XML(int16_t(group.id))),
            Continuation(start, [this, start](int32_t, const std::string&) { PlaybackOpenVorn(start); }));
    });
}

void EventMonitorModel::Send(uint32_t start, const std::function<void()>& request) {
    if (Abandoned(start)) return;
    try {
        m_view.SetBusy(true);
        request();
    } catch (const std::exception& e) {
        Log("Playback_Single", e.what());
        if (!Abandoned(start)) EndRequest();
    }
}

void EventMonitorModel::PlaybackOpenVorn(uint32_t start) {
    const int16_t rec = iPlayZelm;
    std::weak_ptr<int> life = m_life;
    Send(start, [&] {
        Requests().Transmit(
            rec, Module_XML::TransmitBody(Module_XML::Compose_PlaybackOpen_XML()),
            [this, life, start, rec](int32_t result, const std::string& reply) {
                if (life.expired()) return;
                const int32_t id = result >= 0 ? Module_XML::Load_PlaybackGroupID_XML(reply) : 0;
                try {
                    if (id > 0) {
                        // At most one group stays open: an earlier one left by
                        // an abandoned start goes now.
                        if (m_openGroup)
                            Requests().TransmitAndForget(
                                m_openGroup->rec,
                                Module_XML::TransmitBody(
                                    Module_XML::Compose_PlaybackClose_XML(int16_t(m_openGroup->id))));
                        m_openGroup = OpenGroup{rec, id};
                    }
                } catch (const std::exception& e) {
                    Log("Playback_Single", e.what());
                }
                if (Abandoned(start)) return;
                iPlaybackID = id;
                const ZelmInfo& z = g_ZelmInfo[size_t(rec)];
                const int16_t channel = z.iSub_ChannelID[size_t(iPlayCH)];
                const std::string command =
                    z.sZelm_DeviceType == Module_XML::kZelm740DeviceType
                        ? Module_XML::Compose_PlaybackSetChannelList_XML(int16_t(id), {channel})
                        : Module_XML::Compose_PlaybackSetChannel_XML(int16_t(id), channel);
                Send(start, [&] {
                    Requests().Transmit(rec, Module_XML::TransmitBody(command),
                                        Continuation(start, [this, start](int32_t, const std::string&) {
                                            PlaybackConnect(start);
                                        }));
                });
            });
    });
}

void EventMonitorModel::PlaybackReadPlainId(uint32_t start, int32_t read) {
    const int16_t rec = iPlayZelm;
    const int32_t channel = g_ZelmInfo[size_t(rec)].iSub_ChannelID[size_t(iPlayCH)];
    Send(start, [&] {
        Requests().GetGroupItem(
            rec, kGroupPlaybackUserId, channel,
            Continuation(start, [this, start, read](int32_t result, const std::string& item0) {
                // A failed read or a reply that is no number gives no id.
                iPlaybackID = result >= 0 ? Number<int32_t>(Trim(item0)).value_or(0) : 0;
                if (iPlaybackID > 0 || read >= kPlainIdReads) {
                    PlaybackConnect(start);
                    return;
                }
                // Input is open while the next read waits: a click abandons it.
                m_view.SetBusy(false);
                std::weak_ptr<int> life = m_life;
                Requests().After(kPlainIdRetryMs, [this, life, start, read] {
                    if (!life.expired()) PlaybackReadPlainId(start, read + 1);
                });
            }));
    });
}

void EventMonitorModel::PlaybackConnect(uint32_t start) {
    if (Abandoned(start)) return;
    EndRequest();
    const LoadGuard step([this](const std::string& d) { Log("Playback_Single", d); });
    const bool haveId = iPlaybackID >= 1;
    if (!haveId) step.Log("GetPlaybackID Error !");
    step([&] {
        Dravik().DisconnectVideo(m_view.Tile());
        m_view.CleanVideo();
    });
    int result = 0;
    step([&] {
        // Without an id the recorder has nothing to play.
        if (!haveId) return;
        const ZelmInfo& z = g_ZelmInfo[size_t(iPlayZelm)];
        const size_t c = size_t(iPlayCH);
        if (g_UserGroup.at(size_t(g_LoginUserGroup)).iPower > z.iPower[c]) return;
        result = Dravik().ConnectVideo(
            g_EventMonitorChannel, m_view.Tile(), QString::fromStdString(z.sZelm_IP), z.iZelm_HttpPort,
            z.iZelm_VideoPort, QString::fromStdString(z.sZelm_UserName),
            QString::fromStdString(z.sZelm_Password), z.iSub_ChannelID[c], 1, iPlaybackID);
    });
    bTileBusy = result == 1;
    if (!bTileBusy) step([&] { SetDetail(8, T(kPlayErrorText)); });
}

void EventMonitorModel::Video_OnConnectionStatus(int32_t lChannelIndex, int32_t lStatus) {
    if (lChannelIndex != g_EventMonitorChannel || lStatus != 1 || !bPlayback) return;
    try {
        const ZelmInfo& z = Recorder(int16_t(iPlayZelm + 1));
        const size_t c = ChannelSlot(int16_t(iPlayCH + 1));
        if (Module_DB_Access::IsVornFamily(z.sZelm_DeviceType)) {
            Requests().TransmitAndForget(iPlayZelm,
                                         Module_XML::TransmitBody(Module_XML::Compose_PlaybackControl_XML(
                                             iPlaybackID, 2, 1, 1, lPlayEventTime)));
        } else {
            Requests().SetGroup(iPlayZelm, kGroupPlaybackCtrl, z.iSub_ChannelID[c],
                                {std::to_string(iPlaybackID), "1", std::to_string(lPlayEventTime)});
        }
    } catch (const std::exception& e) {
        Log("Video_OnConnectionStatus", e.what());
    }
}

}  // namespace eventmonitor

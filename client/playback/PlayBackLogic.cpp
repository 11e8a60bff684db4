#include "client/playback/PlayBackLogic.h"

#include "client/grid/TileIcons.h"
#include "client/monitor/EventMonitorLayout.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/config/Module_DB_Access.h"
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
#include "display/PellionCtrl.h"
#include "streaming/DravikControl.h"

#include <charconv>
#include <stdexcept>

namespace playback {

namespace {

constexpr const char* kPaneTitle = "PlayBack-";

// The tool tips the opening tags the icons with, for every pane.
struct IconTag {
    Ctl icon;
    const char* tag;
};
constexpr std::array<IconTag, 6> kIconTags{{
    {Ctl::imgICON_AVI, "ToolTip:226"},
    {Ctl::ImgICON_PTZ, "ToolTip:766"},
    {Ctl::imgICON_Sanp, "ToolTip:152"},
    {Ctl::imgICON_Audio, "ToolTip:150"},
    {Ctl::imgICON_ImgEnhance, "ToolTip:683"},
    {Ctl::imgICON_KeepRatio, "ToolTip:685"},
}};

struct GridRow {
    Grid grid;
    GridPlan plan;
};
const std::array<GridRow, 3>& OpeningGrids() {
    static const std::array<GridRow, 3> grids{{
        {Grid::Grid_Zelm_SubCH, {2, 8, 675, 3645, 0.85F, "&H010101", true, 8, 0}},
        {Grid::Grid_DayTitle, {1, 7, 255, 3630, 0.95F, "&HCDCDCD", false, 8, 0}},
        {Grid::Grid_DateShow, {6, 7, 1815, 3630, 0.95F, "&H808080", true, 8, 0}},
    }};
    return grids;
}

void CheckPane(int16_t pane) {
    if (pane < 0 || pane >= kPanes)
        throw std::out_of_range("pane " + std::to_string(pane) + " lies outside 0-3");
}

}  // namespace

std::optional<int> RecorderNumberOf(const std::string& item) {
    const std::string head = item.substr(0, item.find(':'));
    size_t start = head.find_first_not_of(' ');
    if (start == std::string::npos) return std::nullopt;
    int number = 0;
    const auto [ptr, ec] = std::from_chars(head.data() + start, head.data() + head.size(), number);
    if (ec != std::errc() || ptr == head.data() + start) return std::nullopt;
    return number;
}

PlayBackLogic::PlayBackLogic(PlaybackState& state, PlayBackView& view, PlaybackSearch& search, Seams seams)
    : m_state(state), m_view(view), m_search(search), m_seams(std::move(seams)) {}

void PlayBackLogic::Log(const std::string& procedure, const std::string& description) const {
    std::string source = kFormName;
    source.append(" - ").append(procedure);
    if (m_seams.log) {
        m_seams.log(source, description);
        return;
    }
    Module_Log::LogSave(Module_Log::kAppTitle, Module_Log::kLogSys, g_LoginUser, source, description);
}

dravik::DravikControl& PlayBackLogic::Dravik() const {
    if (!m_seams.dravik) throw std::logic_error("no streaming control");
    return *m_seams.dravik;
}

pellion::CPellionCtrl& PlayBackLogic::Tile(int pane) const {
    pellion::CPellionCtrl* tile = m_view.Tile(pane);
    if (!tile) throw std::logic_error("pane " + std::to_string(pane) + " has no tile");
    return *tile;
}

// ---------------------------------------------------------------- the life cycle

void PlayBackLogic::Form_Load() {
    const LoadGuard step([this](const std::string& d) { Log("Form_Load", d); });
    PlaybackState& s = m_state;
    step([&] { g_bFormOpen[kFormOpenPlayBack] = -1; });
    step([&] {
        // A monitor number outside the workstation's monitors means the first.
        const int m = eventmonitor::MonitorIndexFor(g_ScreenPlayBack, g_MonitorCount);
        const MonitorInfoItem& monitor = g_MonitorInfo.at(size_t(m));
        m_view.PlaceWindow(monitor.lLeft, monitor.lTop, monitor.lWidth, monitor.lHeight);
    });
    step([&] { m_view.TakeProgramIcon(); });
    step([&] {
        if (g_bFormOpen[kFormOpenMainViewer] == -1 && m_seams.mainViewerSystemLogRec &&
            m_seams.mainViewerSystemLogRec(kOpenText))
            return;
        const int32_t now = modTimeZone::LocalToUTC_L(modTimeZone::LocalNow());
        if (m_seams.saveSystemLog)
            m_seams.saveSystemLog(now, g_LoginUser, kOpenText);
        else
            Module_DB_Access::SaveSystemLog(now, g_LoginUser, kOpenText);
    });
    for (int i = 0; i < kPanes; ++i)
        for (const IconTag& t : kIconTags) step([&] { m_view.SetTag(t.icon, i, t.tag); });
    step([&] {
        for (const std::string& failure : m_view.Skin_Load()) Log("Skin_Load", failure);
    });
    step([&] { Skin_Scale(0); });
    step([&] { ChangeLanguage(); });
    for (const GridRow& g : OpeningGrids()) step([&] { m_view.DrawGrid(g.grid, g.plan); });
    step([&] {
        for (int d = 0; d < kCountedDays; ++d) s.lDayEventCount[size_t(d)] = -1;
    });
    step([&] {
        std::array<int, 2> today{};
        if (m_seams.today) {
            today = m_seams.today();
        } else {
            const modTimeZone::DateFields now = modTimeZone::SplitDateTime(modTimeZone::LocalNow());
            today = {now.Year, now.Month};
        }
        m_view.SetText(Ctl::Label_YearBar, 0, std::to_string(today[0]) + "-" + std::to_string(today[1]));
        s.iYear = int16_t(today[0]);
        s.iMonth = int16_t(today[1]);
        m_search.PutDay(-1, s.iYear, s.iMonth);
    });
    step([&] {
        ChangeSplitMode(4, 0);
        s.iPaneMode = 4;
        s.bDayCellSelected = false;
    });
    std::vector<std::string> recorders;
    step([&] {
        for (size_t i = 0; i < g_ZelmInfo.size(); ++i)
            if (!g_ZelmInfo[i].sZelm_IP.empty())
                recorders.push_back(std::to_string(i + 1) + ":" + g_ZelmInfo[i].sZelm_Name);
        m_view.FillRecorderList(recorders);
    });
    for (int h = 0; h < 24; ++h) step([&] { m_view.ClearHourBar(h); });
    step([&] {
        if (recorders.empty()) return;
        m_view.SelectRecorder(0);
        Combo_Zelm_Click();
    });
    step([&] {
        m_view.SetPicture(Ctl::ImgPageControl, 0, Pictures::ImageList1, pic1::kPageBack);
        m_view.SetPicture(Ctl::ImgPageControl, 1, Pictures::ImageList1, pic1::kPageForward);
        m_view.SetVisible(Ctl::ImgPageControl, 0, false);
        m_view.SetVisible(Ctl::ImgPageControl, 1, false);
    });
    step([&] { m_search.Grid_Zelm_SubCH_Fillpic(true); });
    step([&] {
        s.bHourLoaded = false;
        s.bPlaybackOn = false;
        m_view.SetDefaultPointer();
    });
    step([&] {
        s.bSearched = false;
        s.bTimeBarReady = false;
        s.lJumpTime = 0;
        m_view.SetTimer(Timer::Timer_Avi, true);
    });
    step([&] {
        m_view.SetText(Ctl::lnPlayInfo, 1, "NVR :");
        m_view.SetText(Ctl::Label1, 0, "Zelm");
        for (int i = 0; i < s.iPicPerPage; ++i) m_view.SetText(Ctl::LbEventShowCH, i, "NVR : CH:");
    });
    s.iZelmPBHandle = -1;
    s.iAudioPane = -1;
    s.iSpeedIndex = 6;
    s.vSpeedList.assign(kSpeeds.begin(), kSpeeds.end());
    m_loaded = true;
}

void PlayBackLogic::Form_Unload() {
    const LoadGuard step([this](const std::string& d) { Log("Form_Unload", d); });
    step([&] { m_view.SetTimer(Timer::Timer_Avi, false); });
    // Whatever the panes show: a pane never connected is detached too.
    for (int i = 0; i < kPanes; ++i) step([&] { Dravik().DisconnectVideo(&Tile(i)); });
    // Detaching a pane ends its recording.
    m_state.bPaneAVIRec.fill(false);
    step([&] { g_bFormOpen[kFormOpenPlayBack] = 0; });
    m_state.bPlaybackOn = false;
    m_loaded = false;
}

void PlayBackLogic::imgRetBtn_Click(int16_t) {
    const LoadGuard step([this](const std::string& d) { Log("imgRetBtn_Click", d); });
    step([&] { m_state.colPlayCH.clear(); });
    step([&] { m_view.UnloadWindow(); });
}

void PlayBackLogic::v(bool bKeepSearch) {
    const LoadGuard step([this](const std::string& d) { Log("v", d); });
    PlaybackState& s = m_state;
    if (!bKeepSearch) {
        step([&] {
            m_view.SetPicture(Ctl::img_Select, 0, Pictures::ImageList1, pic1::kNotSearched);
            m_view.SetSearchCaptionBlack();
        });
        step([&] {
            s.bSearched = false;
            s.bDayCellSelected = false;
        });
        step([&] { m_search.PutDay(-1, s.iYear, s.iMonth); });
        for (int i = 0; i < kPanes; ++i) {
            step([&] { m_view.SetStateSquare(i, StateColour::Black); });
            step([&] { m_view.SetText(Ctl::lbVideoTitle, i, kPaneTitle + std::to_string(i + 1)); });
            step([&] { Tile(i).CleanVideo(); });
        }
    }
    for (int h = 0; h < 24; ++h)
        step([&] {
            m_view.ClearHourBar(h);
            m_view.SetEnabled(Ctl::Img_Hour, h, false);
        });
    for (int i = 0; i < s.iPicPerPage; ++i)
        step([&] {
            m_view.SetVisible(Ctl::LbEventShowCH, i, false);
            m_view.SetVisible(Ctl::LbEventShowTime, i, false);
            m_view.SetEnabled(Ctl::ImgEventShow, i, false);
            m_view.SetVisible(Ctl::Img_EventType, i, false);
            m_view.SetPicture(Ctl::ImgEventShow, i, Pictures::ImageList1, pic1::kEmptySlot);
        });
    step([&] { m_view.SetTimer(Timer::Timer_VideoStatus, false); });
    step([&] {
        m_view.ClearTimeBar();
        s.bTimeBarReady = false;
    });
    step([&] { m_view.SetText(Ctl::lb_PlayTime_Zelm, 0, ""); });
    step([&] {
        m_view.SetVisible(Ctl::ImgPageControl, 0, false);
        m_view.SetVisible(Ctl::ImgPageControl, 1, false);
    });
    if (s.iAudioPane != -1) {
        step([&] { Dravik().PlayAudio(&Tile(s.iAudioPane), false); });
        step([&] { AudioIconChange(); });
        s.iAudioPane = -1;
    }
    for (int i = 0; i < kPanes; ++i) {
        step([&] {
            pellion::CPellionCtrl& tile = Tile(i);
            tile.SetbDigiPTZ_On(false);
            tile.SetbImageKeepRatio(false);
            tile.SetbImageEnhanceOn(false);
        });
        step([&] {
            m_view.SetPicture(Ctl::ImgICON_PTZ, i, Pictures::ImageList2, livegrid::pic::kPtzOff);
            m_view.SetPicture(Ctl::imgICON_KeepRatio, i, Pictures::ImageList2, livegrid::pic::kKeepRatioOff);
            m_view.SetPicture(Ctl::imgICON_ImgEnhance, i, Pictures::ImageList2, livegrid::pic::kEnhanceOff);
        });
    }
    step([&] { m_view.SetPicture(Ctl::imgPlayState, 0, Pictures::ImageList1, pic1::kPlayStateIdle); });
}

void PlayBackLogic::ChangeLanguage() {
    // Re-captioning logs nothing: a control without a caption is skipped.
    const LoadGuard step({});
    step([&] { m_view.ApplyTagCaptions(); });
    step([&] { m_view.SetCharsets(); });
    step([&] { m_view.SetCaption(Module_PublicFunction::GetLangText(102)); });
}

void PlayBackLogic::Combo_Zelm_Click() {
    m_search.Combo_Zelm_Click();
}

// ---------------------------------------------------------------- skin and panes

void PlayBackLogic::Skin_Scale(int16_t mode) {
    if (mode != 0) return;
    const LoadGuard step([this](const std::string& d) { Log("Skin_Scale", d); });
    step([&] {
        m_layout = SkinScale(m_view.SkinInput());
        for (const std::string& refusal : m_layout.refusals) Log("Skin_Scale", refusal);
        m_state.iPicPerPage = m_layout.iPicPerPage;
        m_state.lIndicatorX = m_layout.lIndicatorX;
        m_view.ApplyLayout(m_layout);
    });
}

void PlayBackLogic::ChangeSplitMode(int16_t mode, int16_t pane) {
    const LoadGuard step([this](const std::string& d) { Log("ChangeSplitMode", d); });
    if (mode == 1) {
        for (int i = 0; i < kPanes; ++i) step([&] { m_view.SetVisible(Ctl::FrameVideo, i, i == pane); });
        m_state.iPaneMode = 1;
    } else if (mode == 4) {
        for (int i = 0; i < kPanes; ++i) step([&] { m_view.SetVisible(Ctl::FrameVideo, i, true); });
        m_state.iPaneMode = 4;
    }
    step([&] { VideoLocation(mode, pane); });
}

void PlayBackLogic::VideoLocation(int16_t mode, int16_t pane) {
    const LoadGuard step([this](const std::string& d) { Log("VideoLocation", d); });
    const Rect& area = m_layout.skin[4];
    if (mode == 1) {
        step([&] {
            CheckPane(pane);
            m_frames = PaneFrames(mode, pane, area, m_frames);
            m_view.PlaceFrame(pane, m_frames[size_t(pane)]);
            AdjustVideoSize_TitleICON(pane);
        });
    } else if (mode == 4) {
        m_frames = PaneFrames(mode, pane, area, m_frames);
        for (int i = 0; i < kPanes; ++i) step([&] { m_view.PlaceFrame(i, m_frames[size_t(i)]); });
        for (int16_t i = 0; i < kPanes; ++i) step([&] { AdjustVideoSize_TitleICON(i); });
    }
}

std::string PlayBackLogic::PaneTitle(int16_t pane) const {
    const std::vector<int16_t>& channels = m_state.colPlayCH;
    if (channels.size() < size_t(pane) + 1) return kPaneTitle + std::to_string(pane + 1);
    const std::string item = m_view.RecorderText();
    const std::optional<int> number = RecorderNumberOf(item);
    if (!number || *number < 1 || *number > int(g_ZelmInfo.size()))
        throw std::out_of_range("the recorder list's item \"" + item + "\" names no recorder");
    const int ch = channels[size_t(pane)] - 1;
    if (ch < 0 || ch >= Module_DB_Access::kMaxChannel)
        throw std::out_of_range("channel number " + std::to_string(ch + 1) + " lies outside 1-64");
    const ZelmInfo& z = g_ZelmInfo[size_t(*number - 1)];
    return "Zelm" + std::to_string(z.iZelm_Num) + " CH" + std::to_string(z.iSub_Channel[size_t(ch)]) + "-" +
           z.sSub_CH_Name[size_t(ch)];
}

void PlayBackLogic::AdjustVideoSize_TitleICON(int16_t pane) {
    const LoadGuard step([this](const std::string& d) { Log("AdjustVideoSize_TitleICON", d); });
    step([&] {
        CheckPane(pane);
        m_view.SetText(Ctl::lbVideoTitle, pane, PaneTitle(pane));
    });
    step([&] {
        CheckPane(pane);
        const Rect& frame = m_frames[size_t(pane)];
        m_view.PlacePaneContents(pane, PaneContentsFor({frame.w, frame.h}));
    });
    step([&] {
        const bool shows = Tile(pane).lCurrentChannel() != -1;
        m_view.SetPicture(Ctl::imgICON_Sanp, pane, Pictures::ImageList2, shows ? 9 : 8);
    });
    step([&] {
        const UserGroupItem& group = g_UserGroup.at(size_t(g_LoginUserGroup));
        m_view.SetPicture(Ctl::imgICON_Audio, pane, Pictures::ImageList2,
                          group.bAudiokEn == -1 ? livegrid::pic::kAudioOff : livegrid::pic::kAudioNone);
    });
}

void PlayBackLogic::Video_DblClick(int16_t Index, int16_t, int32_t, int32_t) {
    const LoadGuard step([this](const std::string& d) { Log("Video_DblClick", d); });
    // Either way the four tiles drop their pictures first.
    for (int i = 0; i < kPanes; ++i) step([&] { Tile(i).CleanVideo(); });
    if (m_state.iPaneMode == 4) {
        step([&] { ChangeSplitMode(1, Index); });
        m_state.iPaneMode = 1;
    } else {
        step([&] { ChangeSplitMode(4, Index); });
        m_state.iPaneMode = 4;
    }
}

void PlayBackLogic::AudioIconChange() {
    const LoadGuard step([this](const std::string& d) { Log("AudioIconChange", d); });
    for (int16_t i = 0; i < kPanes; ++i)
        step([&] {
            const int channel = Tile(i).lCurrentChannel();
            int picture = livegrid::pic::kAudioNone;
            if (channel != -1) {
                picture = livegrid::pic::kAudioOff;
                if (Dravik().AudioStatus() == channel) {
                    picture = livegrid::pic::kAudioOn;
                    m_state.iAudioPane = i;
                }
            }
            m_view.SetPicture(Ctl::imgICON_Audio, i, Pictures::ImageList2, picture);
        });
}

}  // namespace playback

// The console window's state, wall selection, language, keep-ratio, the
// wall frames and their cells.
#include "client/wall/ConsoleLogic.h"

#include "client/grid/LiveGridSeams.h"
#include "client/grid/MonitorPanes.h"
#include "client/grid/PaneChannels.h"
#include "client/service/ServiceLogic.h"
#include "client/startup/StartupGlobals.h"
#include "client/viewer/ViewerGlobals.h"
#include "client/wall/IWallWindow.h"
#include "client/wall/WallSequence.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/PatternInfo.h"

#include <algorithm>
#include <stdexcept>

bool g_WallKeepRatio = false;

namespace wall {

const std::vector<ConsoleText>& ConsoleTexts() {
    static const std::vector<ConsoleText> texts = [] {
        std::vector<ConsoleText> t{
            {"Lb_SEQ", false, 146},        {"Img_SEQctl", true, 117},      {"Cmd_SEQ", false, 117},
            {"Chk_KeepRatio", false, 685}, {"Cmd_Status", true, 108},      {"Lb_utility0", false, 521},
            {"Lb_utility1", false, 116},   {"Cmd_EditSEQList", true, 387}, {"Frame_PTZ", false, 153},
            {"Cmb_LensMode", true, 767},
        };
        static const std::array<const char*, 19> ptz{
            "ImgPTZ0",  "ImgPTZ1",  "ImgPTZ2",  "ImgPTZ3",  "ImgPTZ4",  "ImgPTZ5",  "ImgPTZ6",
            "ImgPTZ7",  "ImgPTZ8",  "ImgPTZ9",  "ImgPTZ10", "ImgPTZ11", "ImgPTZ12", "ImgPTZ13",
            "ImgPTZ14", "ImgPTZ15", "ImgPTZ16", "ImgPTZ17", "ImgPTZ18"};
        static const std::array<int32_t, 19> numbers{246, 247, 248, 249, 250, 251, 252, 253, 254, 255,
                                                     256, 259, 257, 258, 260, 261, 262, 266, 267};
        for (size_t i = 0; i < ptz.size(); ++i) t.push_back({ptz[i], true, numbers[i]});
        return t;
    }();
    return texts;
}

ConsoleLogic::ConsoleLogic(Seams seams)
    : m_seams(std::move(seams)),
      m_events([this](int rec, int32_t utc) { return EventTime(rec, utc); },
               [this](const std::string& procedure, const std::string& d) { Log(procedure, d); }) {}

void ConsoleLogic::Log(const std::string& procedure, const std::string& description) const {
    livegrid::LogUnder(kFormName, m_seams.log, procedure, description);
}

std::string ConsoleLogic::Text(int32_t n) const {
    return m_seams.text ? m_seams.text(n) : Module_PublicFunction::GetLangText(n);
}

void ConsoleLogic::PtzClear() const {
    if (m_seams.ptzChannelClear) m_seams.ptzChannelClear();
}

int16_t ConsoleLogic::ConsoleMonitor() {
    // A number the station has no monitor for, above the count or below 1,
    // gives the first.
    return g_ScreenConsole >= 1 && g_ScreenConsole <= g_MonitorCount ? g_ScreenConsole : int16_t(1);
}

int ConsoleLogic::WallCount() {
    return g_MonitorCount > 1 ? int(std::min<size_t>(g_ScreenVideoWall.size(), 4)) : 0;
}

bool ConsoleLogic::ValidWall(int16_t w, const char* procedure) const {
    if (w >= 0 && size_t(w) < m_walls.size() && size_t(w) < g_VideoWallInfo.size()) return true;
    Log(procedure, "there is no video wall " + std::to_string(w));
    return false;
}

void ConsoleLogic::Form_Load(const ConsoleLayout& layout) {
    const LoadGuard step([this](const std::string& d) { Log("Form_Load", d); });
    step([&] { Log("Form_Load : ", m_seams.now ? m_seams.now() : std::string()); });
    step([&] { g_bFormOpen.at(kFormOpenConsole) = kFlagTrue; });
    m_loaded = true;
    m_layout = layout;
    m_walls.assign(size_t(WallCount()), WallMiniature{});
    step([&] {
        livegrid::WriteOpeningLine(kOpenText, m_seams.mainViewerSystemLogRec, m_seams.saveSystemLog);
    });
    m_SplitModes = {1, 4, 6, 9, 13, 16, 25, 36, 64};
    const size_t beyondFirst = g_MonitorCount > 1 ? size_t(g_MonitorCount - 1) : 0;
    m_bSingleView.assign(beyondFirst, false);
    m_sSingleViewChannels.assign(beyondFirst, std::string());
    m_iSingleViewSplit.assign(beyondFirst, 0);
    m_iSplitButtonCount = SplitButtonCount(m_SplitModes);
    step([&] {
        if (m_seams.regForm) m_seams.regForm(kFormName);
    });
    step([&] { ChangeLanguage(); });
    m_iDragMergeWall = m_iDragWall = m_iDragRow = m_iDragCol = -1;
    iScreenIndex = -1;
    step([&] {
        const std::vector<int16_t> monitors(g_ScreenVideoWall.begin(),
                                            g_ScreenVideoWall.begin() + std::ptrdiff_t(m_walls.size()));
        const auto frames = ComputeWallFrames(layout.wallArea.w * kConsoleTwipsPerPixel,
                                              layout.wallArea.h * kConsoleTwipsPerPixel, monitors,
                                              g_BasicDefault.iVideoWallStyle);
        for (size_t i = 0; i < m_walls.size(); ++i) {
            WallMiniature& w = m_walls[i];
            w.shown = frames[i].has_value();
            if (!w.shown) continue;
            w.frame = *frames[i];
            w.gridBase = w.grid = w.frame.grid;
            w.header = w.frame.header;
            w.leftBorder = w.frame.leftBorder;
            w.shadowV = w.frame.shadowV;
            w.shadowH = w.frame.shadowH;
        }
    });
    VideoWallPosition();
    step([&] { EventTitleDraw(); });
    step([&] { RefreshResetList(); });
    m_patternGrid = layout.patternList;
    m_editSeqButton = layout.editSeq;
    step([&] { Grid_PatternList_Draw(); });
    step([&] { Chk_KeepRatio_Click(g_WallKeepRatio); });
    step([&] { PtzClear(); });
    m_editSeqEnabled = false;
}

void ConsoleLogic::VideoWallPosition() {
    const LoadGuard step([this](const std::string& d) { Log("VideoWallPosition", d); });
    for (size_t i = 0; i < m_walls.size(); ++i) {
        if (!m_walls[i].shown) continue;
        step([&] {
            m_walls[i].title = Text(kTextVideoWall) + " " + std::to_string(g_ScreenVideoWall.at(i));
            m_walls[i].pattern.clear();
        });
        step([&] { StartingSplit(int16_t(i)); });
    }
    step([&] { SEQStatusRefresh(false); });
}

void ConsoleLogic::StartingSplit(int16_t i) {
    const VideoWallInfo& rec = g_VideoWallInfo.at(size_t(i));
    // A window still waiting for the wall sequence to lay it out is left to
    // it: laid out here with the stored cells, it would show them until the
    // sequence's first step, and the start would take them for the layout
    // its Stop gives back.
    const IWallWindow* open = OpenWall(i);
    const bool window = !(open && open->SplitTmp() == 0 && StartsInSequence(rec));
    switch (rec.iDS_FixDisplayMode) {
        case 1: {
            // The last pattern of the name, as the wall's window takes it, so
            // both start in the same split; none leaves the wall as it is.
            if (const PatternInfo* p = livegrid::LastPattern(rec.sDS_Pattern))
                LayOutWall(i, p->iSplit, window);
            break;
        }
        case 2:
            LayOutWall(i, rec.iLastSplit, window);
            break;
        default:
            LayOutWall(i, rec.iSplit, window);
            break;
    }
}

void ConsoleLogic::Form_Unload() {
    const LoadGuard step([this](const std::string& d) { Log("Form_Unload", d); });
    step([&] { g_bFormOpen.at(kFormOpenConsole) = 0; });
    step([&] {
        if (m_seams.unRegForm) m_seams.unRegForm(kFormName);
    });
    m_loaded = false;
}

void ConsoleLogic::SetSeqCaption() {
    m_seqCaption = Text(kTextSeqContents);
    if (iScreenIndex >= 0 && size_t(iScreenIndex) < g_ScreenVideoWall.size())
        m_seqCaption += "  [" + Text(kTextVideoWall) + " " +
                        std::to_string(g_ScreenVideoWall[size_t(iScreenIndex)]) + "]";
}

void ConsoleLogic::SelectVideoWall(int16_t k) {
    const LoadGuard step([this](const std::string& d) { Log("SelectVideoWall", d); });
    if (k != -1 && !ValidWall(k, "SelectVideoWall")) return;
    for (size_t j = 0; j < m_walls.size(); ++j)
        m_walls[j].headerColour = int(j) == k ? kColourCurrentWall : kColourPlainWall;
    step([&] { PatternList4SEQ(k); });
    iScreenIndex = k;
    SetSeqCaption();
    if (k == -1) {
        m_editSeqEnabled = false;
        return;
    }
    step([&] {
        const bool running = m_seams.wallSequenceRunning && m_seams.wallSequenceRunning();
        if (!running) m_editSeqEnabled = true;
    });
}

void ConsoleLogic::PickWall(int16_t k) {
    const LoadGuard step([this](const std::string& d) { Log("PickWall", d); });
    step([&] { PtzClear(); });
    step([&] { SelectVideoWall(k); });
    step([&] { ClearBG(); });
}

void ConsoleLogic::ChangeLanguage() {
    // The tagged controls are the window's; the composed texts are here. A
    // text that cannot be had is skipped.
    try {
        m_caption = Text(kTextConsoleCaption);
        // The current wall's bracket stays: the frame names the wall the
        // list belongs to in every language.
        SetSeqCaption();
        for (size_t k = 0; k < m_walls.size(); ++k)
            if (m_walls[k].shown)
                m_walls[k].title = Text(kTextVideoWall) + " " + std::to_string(g_ScreenVideoWall.at(k));
    } catch (const std::exception&) {
    }
}

std::string ConsoleLogic::CellCaption(int32_t g, int cell, bool singleView) {
    if (g == -1) return singleView ? std::string() : std::to_string(cell + 1);
    if (g < 0 || g >= 16 * Module_DB_Access::kMaxChannel)
        throw std::out_of_range("channel " + std::to_string(g) + " is no channel");
    const size_t r = size_t(g / Module_DB_Access::kMaxChannel);
    if (r >= g_ZelmInfo.size())
        throw std::out_of_range("recorder " + std::to_string(r + 1) + " is not loaded");
    const ZelmInfo& z = g_ZelmInfo[r];
    return "NVR :" + std::to_string(z.iZelm_Num) +
           " CH:" + std::to_string(z.iSub_Channel[size_t(g % Module_DB_Access::kMaxChannel)]);
}

void ConsoleLogic::ChangeSplitMode(int16_t iIndex, int16_t iSplit) {
    LayOutWall(iIndex, iSplit, true);
}

void ConsoleLogic::LayOutWall(int16_t iIndex, int16_t iSplit, bool window) {
    const LoadGuard step([this](const std::string& d) { Log("ChangeSplitMode", d); });
    if (!ValidWall(iIndex, "ChangeSplitMode")) return;
    const auto cells =
        ComputeCellLayout(iSplit, m_walls[size_t(iIndex)].gridBase.w, m_walls[size_t(iIndex)].gridBase.h);
    if (!cells) {
        Log("ChangeSplitMode", "split " + std::to_string(iSplit) + " is none of the nine");
        return;
    }
    WallMiniature& w = m_walls[size_t(iIndex)];
    VideoWallInfo& rec = g_VideoWallInfo[size_t(iIndex)];
    w.mergedVisible = false;
    w.mergedCaption.clear();
    rec.iSplit = iSplit;
    for (size_t k = size_t(iSplit); k < rec.Channel.size(); ++k) rec.Channel[k] = -1;

    step([&] {
        IWallWindow* open = window ? OpenWall(iIndex) : nullptr;
        if (!open || size_t(iIndex) >= g_VideoWallTileState.size()) return;
        const WallTileInfo& panes = g_VideoWallTileState[size_t(iIndex)];
        bool differs = open->SplitTmp() != iSplit;
        for (size_t k = 0; k < size_t(kPanes) && !differs; ++k) differs = panes.lChannel[k] != rec.Channel[k];
        if (differs) open->ChangeVideoWallSplit(iSplit, 0);
    });

    const bool singleView = size_t(iIndex) < m_bSingleView.size() && m_bSingleView[size_t(iIndex)];
    const size_t gridCells = size_t(cells->n * cells->n);
    // Cells under the merged cell keep what they had.
    std::vector<std::string> text = w.text;
    text.resize(gridCells);
    for (size_t gc = 0; gc < gridCells; ++gc) {
        const int cell = cells->cellAt[gc];
        if (cell < 0) continue;
        step([&] { text[gc] = CellCaption(rec.Channel[size_t(cell)], cell, iSplit == 1 && singleView); });
    }
    w.text = std::move(text);
    w.highlighted.assign(gridCells, false);
    w.mergedHighlighted = false;
    w.cells = cells;
    if (cells->merged) {
        w.mergedVisible = true;
        step([&] { DrawStringonPic(iIndex, CellCaption(rec.Channel[0], 0, false)); });
    }
    const float Wf = cells->width, Hf = cells->height;
    w.grid = {w.gridBase.x, w.gridBase.y, Wf, Hf};
    w.leftBorder.h = Hf;
    w.header.w = Wf;
    w.shadowH = {w.shadowH.x, w.grid.y + Hf, Wf + 60, w.shadowH.h};
    w.shadowV = {w.grid.x + Wf, w.shadowV.y, w.shadowV.w, w.header.h + Hf};
    step([&] { PtzClear(); });
}

void ConsoleLogic::Movefocus(int16_t wall, int16_t row, int16_t col) {
    if (!ValidWall(wall, "Movefocus")) return;
    WallMiniature& w = m_walls[size_t(wall)];
    if (!w.cells || row < 0 || col < 0 || row >= w.cells->n || col >= w.cells->n) {
        Log("Movefocus", "wall " + std::to_string(wall) + " has no cell at row " + std::to_string(row) +
                             ", column " + std::to_string(col));
        return;
    }
    w.highlighted[size_t(row * w.cells->n + col)] = true;
    SelectVideoWall(wall);
}

void ConsoleLogic::ClearBG() {
    const LoadGuard step([this](const std::string& d) { Log("ClearBG", d); });
    for (size_t i = 0; i < m_walls.size(); ++i) {
        WallMiniature& w = m_walls[i];
        std::fill(w.highlighted.begin(), w.highlighted.end(), false);
        w.mergedHighlighted = false;
        if (w.mergedVisible)
            step([&] {
                DrawStringonPic(int16_t(i), CellCaption(g_VideoWallInfo.at(i).Channel[0], 0, false));
            });
    }
}

void ConsoleLogic::DrawStringonPic(int16_t wall, const std::string& text) {
    if (!ValidWall(wall, "DrawStringonPic")) return;
    m_walls[size_t(wall)].mergedCaption = text;
}

void ConsoleLogic::Chk_KeepRatio_Click(bool ticked) {
    const LoadGuard step([this](const std::string& d) { Log("Chk_KeepRatio_Click", d); });
    m_keepRatio = ticked;
    g_WallKeepRatio = ticked;
    for (size_t k = 0; k < m_walls.size(); ++k) {
        step([&] {
            if (k >= g_VideoWallOpen.size() || g_VideoWallOpen[k] == 0) return;
            IWallWindow* window = m_seams.wall ? m_seams.wall(int(k)) : nullptr;
            if (!window) return;
            const int split = std::min<int>(g_VideoWallInfo.at(k).iSplit, kPanes);
            for (int p = 0; p < split; ++p) window->Tile(p).SetbImageKeepRatio(ticked);
        });
    }
}

void ConsoleLogic::Cmd_Status_Click() {
    if (m_seams.openOverView) m_seams.openOverView();
}

int ConsoleLogic::DwellSelection() const {
    const auto it = std::find(kDwellChoices.begin(), kDwellChoices.end(), g_WallSEQDwell);
    return it == kDwellChoices.end() ? -1 : int(it - kDwellChoices.begin());
}

}  // namespace wall

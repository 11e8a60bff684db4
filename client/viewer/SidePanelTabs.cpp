/*
 * Turns clicks on the three tab strips into page changes through SidePanelView, and runs the work
 * of entering and leaving the SEQ page. A click on strip 0 first asks about a running sequence,
 * then moves the marker and the page, and last calls EnterSeq or LeaveSeq, which share the grid's
 * bSEQEnter flag. The view must be attached first; without one the clicks and the tick return at
 * once. Work is cut into LoadGuard steps that report through Log.
 */
#include "client/viewer/SidePanelTabs.h"

#include "client/grid/LiveTiles.h"
#include "client/viewer/ChannelStatusPanel.h"
#include "client/viewer/MainViewerModel.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_PublicFunction_Checks.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/modTimeZone.h"

#include <cstdlib>
#include <limits>

namespace mainviewer {

namespace {

// Under this iFixDisplayMode, LeaveSeq keeps the dwell text instead of putting the default back.
constexpr int16_t kSeqExitLayoutMode = 2;
constexpr int kStatusCaption = 3;
constexpr int kSeqCaption = 4;
// On strip 0 caption and page numbers agree for 0 to 4. SYSTEM is the exception, caption 9 and
// page 5, because captions 5 to 8 belong to the other strips.
constexpr int kSystemCaption = 9;
constexpr int kSystemPage = 5;
constexpr double kSeqIconGap = 10;

// The leading number of a text, as a basic Val reads it (0 for none).
double LeadingNumber(const std::string& text) {
    const char* begin = text.c_str();
    while (*begin == ' ') ++begin;
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    // strtod leaves end at begin when it finds no number. Otherwise it stops at the first
    // character that does not fit, so "37%" gives 37.
    return end == begin ? 0.0 : value;
}

// The number before the ":" of a box entry "number:name".
int EntryNumber(const std::string& entry) {
    // Without a colon find returns npos and the whole entry is read. "12:Hall" gives 12, and an
    // entry with no leading number gives 0.
    return int(LeadingNumber(entry.substr(0, entry.find(':'))));
}

}  // namespace

// The model, the status panel and the lists are held by reference, so they must outlive this
// object.
SidePanelTabs::SidePanelTabs(MainViewerModel& model, ChannelStatusPanel& status, EventLists& lists, LogFn log)
    : m_model(model), m_status(status), m_lists(lists), m_log(std::move(log)) {}

void SidePanelTabs::Log(const char* procedure, const std::string& description) const {
    if (m_log) m_log(std::string("Form_MainViewer - ") + procedure, description);
}

// The fraction is cut off: "37.9" gives 37. Text without a number gives 0, not the 1 kept for
// negative readings.
int SidePanelTabs::ProcessorBarValue(const std::string& text) {
    const double v = LeadingNumber(text);
    if (v < 0) return 1;
    if (v > 100) return 100;
    return int(v);
}

// Inside the range the text comes back unchanged, so "12.5" stays "12.5". An empty box reads 0 and
// becomes "5"; "450" becomes "300".
std::string SidePanelTabs::BoundedDwell(const std::string& text) {
    const double v = LeadingNumber(text);
    if (v >= 300) return "300";
    if (v < 5) return "5";
    return text;
}

int16_t SidePanelTabs::GetItem() {
    // Tested before the increment, so the counter stays at 32767 and later calls give 0 as well.
    if (m_model.Grid_item >= std::numeric_limits<int16_t>::max()) {
        Log("GetItem", "Overflow");
        return 0;
    }
    return ++m_model.Grid_item;
}

void SidePanelTabs::TabControl_Click(int page) {
    if (page == kStatusCaption) m_status.ChangeZelmState();
}

void SidePanelTabs::lbTabSelect_Click(int16_t Index) {
    if (!m_view) return;
    const LoadGuard step([this](const std::string& d) { Log("lbTabSelect_Click", d); });
    step([&] {
        // Runs before the question below, so the channel status is hidden even when the operator
        // then chooses to stay.
        if (Index != kStatusCaption) m_view->HideChannelStatus();
    });
    if (Index < 5 || Index == kSystemCaption) {
        // Stays false when no sequence runs, and the change of page then goes ahead without a
        // question.
        bool stay = false;
        step([&] {
            if (m_view->SeqRunning())
                stay = !m_view->AskYesNo(Module_PublicFunction::GetLangText(kStopSeqQuestion),
                                         Module_PublicFunction::GetLangText(kInformationCaption));
        });
        if (stay) return;
        step([&] { m_view->ChangeMenuPosition(Index); });
        // The marker above takes the caption index but the side panel takes a page index, so 9 is
        // turned into 5 here.
        step([&] { m_view->ShowSidePage(Index == kSystemCaption ? kSystemPage : Index); });
        if (Index == kSeqCaption) {
            EnterSeq();
        } else {
            // Called for each other strip 0 page, whether or not SEQ was the page left; LeaveSeq
            // tests bSEQEnter itself before it touches the layout.
            LeaveSeq(Index);
        }
    } else if (Index == 5 || Index == 6) {
        // Must come before the next step, which reads the recorder selection that this one may
        // set.
        step([&] {
            if (Index == 6 && !m_view->PresetRecorders().empty()) PointPresetBoxes();
        });
        step([&] {
            const std::vector<std::string> recorders = m_view->PresetRecorders();
            const int selected = m_view->SelectedPresetRecorder();
            // With no recorder, no valid selection or an empty entry the panel keeps its page.
            // This holds for PTZ as well as PRESET.
            if (recorders.empty() || selected < 0 || size_t(selected) >= recorders.size() ||
                recorders[size_t(selected)].empty())
                return;
            m_view->ShowPtzPage(Index - 5);
        });
    } else if (Index == 7 || Index == 8) {
        step([&] { m_view->ShowInfoPage(Index - 7); });
    }
}

void SidePanelTabs::EnterSeq() {
    const LoadGuard step([this](const std::string& d) { Log("lbTabSelect_Click", d); });
    livegrid::LiveGrid& grid = m_model.Grid();
    step([&] {
        grid.bSEQEnter = -1;
        m_view->EnableSeqDwell(true);
    });
    step([&] {
        // In single view the list already stored is left alone, so the tiles of that view do not
        // overwrite it.
        if (grid.bSingleView != 0) return;
        // The layout to return to when the sequence ends.
        std::string list;
        // Bounded by kTiles as well as by the split. Four tiles showing channels 0, 1, 2 and none
        // give "0,1,2,-1".
        for (int i = 0; i < grid.iSplitMode && i < livegrid::kTiles; ++i) {
            if (i > 0) list += ',';
            list += std::to_string(m_view->TileChannel(i));
        }
        grid.sSingleViewList = list;
    });
    step([&] { m_view->FillSeqLists(); });
    step([&] {
        // The row counts are valid only after FillSeqLists. A list with fewer than two rows leaves
        // its mode disabled.
        m_view->EnableSeqMode(1, m_view->SeqZelmRows() >= 2);
        m_view->EnableSeqMode(2, m_view->SeqPatternRows() >= 2);
    });
    // Releases PTZ: -1 stands for no channel, and PointPresetBoxes reads the same lPTZCh_Enable
    // value to fall back to the first recorder.
    step([&] {
        m_model.Tiles().lPTZCh_Enable = -1;
        m_view->SetPTZChannel(-1);
        m_view->HideLensMode();
        m_model.Tiles().lPTZVideo = -1;
        m_view->PTZIConChange();
    });
    step([&] {
        // The tile icons go above the frames, out of sight.
        const double top = grid.Frame(0).icons[livegrid::kIconSanp].top;
        grid.SetToolIconsTop(top - livegrid::kIconSize - kSeqIconGap);
    });
    step([&] { m_view->JudgeSEQopt(); });
    // Comes after JudgeSEQopt because it relies on the page size shown there and does not apply it
    // a second time.
    step([&] { m_view->ChooseSeqAll(); });
}

void SidePanelTabs::LeaveSeq(int16_t Index) {
    const LoadGuard step([this](const std::string& d) { Log("lbTabSelect_Click", d); });
    livegrid::LiveGrid& grid = m_model.Grid();
    // The timer stops before the layout is restored, so no further tick is due to put a sequence
    // page on the grid.
    step([&] { m_view->StopSeq(); });
    step([&] {
        if (g_DefaultStart.iFixDisplayMode != kSeqExitLayoutMode) m_view->SetSeqDwell(kDefaultDwell);
    });
    // Matters mainly when the step above kept the operator's text; the default "10" passes through
    // unchanged.
    step([&] { m_view->SetSeqDwell(BoundedDwell(m_view->SeqDwell())); });
    step([&] {
        if (Index == kStatusCaption) m_status.RepaintReachableCells();
    });
    step([&] {
        // iPrevSplit supplies the split to go back to. The call is made only if EnterSeq had set
        // the flag.
        if (grid.bSEQEnter != 0) grid.ChangeSplitMode(3, true, 0, grid.iPrevSplit);
    });
    // Sets a fixed position instead of undoing the shift made on entry, so the result does not
    // depend on where the icons were.
    step([&] { grid.SetToolIconsTop(livegrid::kIconTopAtDesign); });
}

void SidePanelTabs::PointPresetBoxes() {
    const std::vector<std::string> recorders = m_view->PresetRecorders();
    // A global channel number: recorder slot times kMaxChannel plus channel slot. If kMaxChannel
    // were 16, 35 would be recorder slot 2, channel slot 3.
    const int32_t g = m_model.Tiles().lPTZCh_Enable;
    if (g == -1) {
        m_view->SelectPresetRecorder(0);
        if (!m_view->PresetChannels().empty()) m_view->SelectPresetChannel(0);
        return;
    }
    // Keeps the index into g_ZelmInfo and iSub_Channel within bounds.
    if (g < 0 || g >= Module_DB_Access::kMaxZelm * Module_DB_Access::kMaxChannel) return;
    const ZelmInfo& z = g_ZelmInfo[size_t(g / Module_DB_Access::kMaxChannel)];
    for (size_t i = 0; i < recorders.size(); ++i) {
        // Matched by the number in the entry, since a box position need not equal the slot.
        // Without a match the selection stays as it was.
        if (EntryNumber(recorders[i]) != z.iZelm_Num) continue;
        m_view->SelectPresetRecorder(int(i));
        break;
    }
    // Read only after the recorder is selected, so that the entries are those the box holds for
    // it.
    const std::vector<std::string> channels = m_view->PresetChannels();
    for (size_t i = 0; i < channels.size(); ++i) {
        if (EntryNumber(channels[i]) != z.iSub_Channel[size_t(g % Module_DB_Access::kMaxChannel)]) continue;
        m_view->SelectPresetChannel(int(i));
        break;
    }
}

void SidePanelTabs::Timer_VideoStatus_Timer() {
    if (!m_view) return;
    const LoadGuard step([this](const std::string& d) { Log("Timer_VideoStatus_Timer", d); });
    step([&] { m_view->SetClock(SlashDateTime(modTimeZone::LocalNow().Seconds)); });
    step([&] {
        // A failed reading keeps the previous text.
        const std::string text = m_cpu ? m_cpu() : Module_PublicFunction::GetCPU_Usage();
        // Reached only if the reading did not throw, so the stored text and the display change
        // together.
        m_cpuText = text;
        m_view->SetProcessorLoad(text, ProcessorBarValue(text));
    });
    // Without a source of entries the header is still called, with an empty list.
    step(
        [&] { m_lists.BlinkResetHeader(m_resetEntries ? m_resetEntries() : std::vector<ResetEventItem>{}); });
}

}  // namespace mainviewer

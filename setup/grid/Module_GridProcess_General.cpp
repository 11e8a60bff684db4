// The general page's summaries of what is being edited: the triggers'
// actions, the e-maps and the monitors of the main client's windows.
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/grid/Module_GridProcess.h"
#include "setup/grid/PainterHelpers.h"

#include <charconv>

namespace Module_GridProcess {

namespace {

using Align = GridSpec::Align;
using Module_PublicFunction::GetLangText;

// The frame the three summaries share: the grid emptied, its look, and one
// column per header at its share of the width.
struct SummaryColumn {
    std::string header;
    double share;
    Align align;
};

void LayOutSummary(GridSpec& grid, GridSpec::ScrollBars scrollBars,
                   const std::vector<SummaryColumn>& columns) {
    PainterHelpers::ResetGrid(grid);
    for (const SummaryColumn& column : columns)
        grid.columns.push_back({column.header, PainterHelpers::ShareOf(grid, column.share), column.align});
    GridSpec::Look& look = grid.look;
    look.scrollBars = scrollBars;
    look.resizableColumns = true;
    look.lines = PainterHelpers::kLineGrey;
}

constexpr char kSummaryOn[] = "O";

}  // namespace

void Grid_Event_Set(GridSpec& grid, const GridWindow& window, const EventTriggerRows& rows) {
    const std::span<const TriggerAction> actions = TriggerActions();
    std::vector<SummaryColumn> columns{{GetLangText(424), 0.086, Align::Left}};
    for (size_t a = 0; a < actions.size(); ++a) {
        // Mail 1-3 share the first width, the FTP and alert columns the
        // second, the sound the last.
        const double share = a < 3 ? 0.086 : a + 1 < actions.size() ? 0.087 : 0.0855;
        columns.push_back({ActionCaption(actions[a]), share, Align::Centre});
    }
    LayOutSummary(grid, GridSpec::ScrollBars::Both, columns);
    const std::span<const TriggerNode> triggers = TriggerNodes();
    for (size_t k = 0; k < triggers.size(); ++k) {
        GridSpec::Row& row = grid.AddRow();
        row.cells[0].text = std::string(triggers[k].key);
        for (size_t a = 0; a < actions.size(); ++a) {
            if (ActionOn(rows[k], actions[a])) row.cells[a + 1].text = kSummaryOn;
        }
    }
    PainterHelpers::FitColumns(window, grid);
}

namespace {

// The parent a map shows: for a sub-map on a recorder's map ("S" and the
// recorder's number) the recorder's name.
std::string ParentText(const EMapGroupInfo& map, const ZelmInfoArray& zelms, const std::string& source) {
    constexpr int16_t kSubMap = 3;
    const std::string& parent = map.sParent;
    if (map.iMap_Type != kSubMap || parent.empty() || parent[0] != 'S') return parent;
    int number = 0;
    const char* first = parent.data() + 1;
    const char* last = parent.data() + parent.size();
    const auto [end, error] = std::from_chars(first, last, number);
    if (first == last || error != std::errc{} || end != last || number < 1 ||
        number > Module_DB_Access::kMaxZelm) {
        Module_Log::LogError(source, "the map " + map.sName + " lies on " + parent + ", no recorder's map");
        return {};
    }
    return zelms[static_cast<size_t>(number - 1)].sZelm_Name;
}

}  // namespace

void Grid_Emap_Set(GridSpec& grid, const GridWindow& window, const std::vector<EMapGroupInfo>& maps,
                   const ZelmInfoArray& zelms) {
    const std::string source = PainterHelpers::Source("Grid_Emap_Set");
    LayOutSummary(grid, GridSpec::ScrollBars::Both,
                  {{GetLangText(630), 0.2, Align::Left},
                   {GetLangText(709), 0.2, Align::Left},
                   {GetLangText(434), 0.6, Align::Left}});
    for (const EMapGroupInfo& map : maps) {
        GridSpec::Row& row = grid.AddRow();
        row.cells[0].text = map.sName;
        row.cells[1].text = ParentText(map, zelms, source);
        row.cells[2].text = map.sMap_Path;
    }
    PainterHelpers::FitColumns(window, grid);
}

ScreenMonitors ScreenMonitors::Loaded() {
    return {g_ScreenMainViewer, g_ScreenEventMonitor, g_ScreenEMapView,
            g_ScreenPlayBack,   g_ScreenConsole,      g_ScreenFullScreen};
}

void Grid_Screen_Set(GridSpec& grid, const GridWindow& window, const ScreenMonitors& screens) {
    const std::string screen = GetLangText(436);
    LayOutSummary(grid, GridSpec::ScrollBars::Vertical,
                  {{GetLangText(435), 0.2, Align::Left}, {screen, 0.78, Align::Left}});
    auto add = [&](std::string function, int16_t monitor) {
        GridSpec::Row& row = grid.AddRow();
        row.cells[0].text = std::move(function);
        row.cells[1].text = screen + std::to_string(monitor);
    };
    add(GetLangText(45), screens.mainViewer);
    add(GetLangText(101), screens.eventMonitor);
    add(GetLangText(103), screens.eMapView);
    add(GetLangText(102), screens.playBack);
    add(GetLangText(749), screens.console);
    const std::string fullScreen = GetLangText(438) + " # ";
    for (size_t j = 0; j < screens.fullScreen.size(); ++j)
        add(fullScreen + std::to_string(j + 1), screens.fullScreen[j]);
    PainterHelpers::FitColumns(window, grid);
}

}  // namespace Module_GridProcess

/*
 * Lays out the panes of a window that covers one monitor and writes their state texts. A change of
 * split first settles which panes show and then places them, storing each place beside the call to
 * the view. The stored height later sets the text size when a tile event reports a lost video, so
 * layout has to come before such events. Layout steps and tile events run inside LoadGuard, which
 * turns a failure into a log line. The last functions write log lines, through a given function or
 * straight into the log.
 */
#include "client/grid/MonitorPanes.h"

#include "client/service/ServiceMenuTables.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/config/Module_DB_Access_SystemLog.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/modTimeZone.h"

#include <cmath>

namespace livegrid {

PanePlace PlaceOf(const SplitRow& row, int k, int width, int height) {
    // left = col / grid × width and so on, each computed in double
    // precision and handed on in single precision.
    const PaneCells& c = row.panes[size_t(k)];
    // Held as a double so that the divisions keep their fractions: row 1 of a grid of 4 is 0.25,
    // which puts the pane's top at 270 in a window 1080 pixels high.
    const double grid = row.grid;
    PanePlace place;
    place.top = float(c.row / grid * height);
    place.left = float(c.col / grid * width);
    place.width = float(c.cols / grid * width);
    place.height = float(c.rows / grid * height);
    place.pixels = PanePixels(row, k, width, height);
    return place;
}

MonitorPanes::MonitorPanes(int count, MonitorWindowView& view, LogFn log)
    : m_view(view), m_log(std::move(log)), m_places(size_t(count)), m_visible(size_t(count), 0) {
    // Only the record is set; the view is not called. The check keeps a window without panes from
    // writing past an empty vector.
    if (count > 0) m_visible[0] = 1;
}

// at() throws for a pane the window lacks, before the view is reached; the guarded step of the
// caller logs that and goes on. The place is stored before the widget moves.
void MonitorPanes::Place(int pane, const PanePlace& place) {
    m_places.at(size_t(pane)) = place;
    m_view.PlacePane(pane, place);
}

void MonitorPanes::Show(int pane, bool visible) {
    m_visible.at(size_t(pane)) = visible ? 1 : 0;
    m_view.ShowPane(pane, visible);
}

void MonitorPanes::Log(const std::string& procedure, const std::string& description) const {
    if (m_log) m_log(procedure, description);
}

// Split 4 shows panes 0 to 3; split 1 with pane 6 shows pane 6 alone. Each pane is a step of its
// own, so one that fails does not keep the others from being shown, hidden or placed.
void MonitorPanes::ChangePosition(int16_t split, int16_t pane, int width, int height) {
    const LoadGuard step([this](const std::string& d) { Log("ChangePosition", d); });
    for (int i = 0; i < Count(); ++i) step([&] { Show(i, split == 1 ? i == pane : i < split); });
    step([&] { DemoComponentLocation(split, pane, width, height); });
}

void MonitorPanes::DemoComponentLocation(int16_t split, int16_t pane, int width, int height) {
    const SplitRow* row = SplitLayout(split);
    if (!row) return;
    const LoadGuard step([this](const std::string& d) { Log("DemoComponentLocation", d); });
    // A single pane takes the only cell of its row, number 0, whichever pane it is; using the
    // pane's own number would read past that row's cells.
    if (split == 1) {
        step([&] { Place(pane, PlaceOf(*row, 0, width, height)); });
        return;
    }
    for (int i = 0; i < split && i < Count(); ++i) step([&] { Place(i, PlaceOf(*row, i, width, height)); });
}

// A pane 270 pixels high gives 4050 units and size 27. The last division drops the remainder:
// 154.29 pixels give 2314 units and size 15.
int32_t StatusTextSize(const PanePlace& place) {
    const auto units = int32_t(std::nearbyint(double(place.height) * kTwipsPerPixel));
    return units / 150;
}

void ShowPaneNumber(MonitorWindowView& view, ITilePane& tile, int pane) {
    view.SetOsdPosition(pane, 4);
    tile.SetlOsdSize(24);
    view.SetOsdBkTrans(pane, true);
    tile.SetOsdColor(30, 30, 30, -1, -1, -1);
    tile.SetsOsdString(std::to_string(pane + 1));
}

bool ApplyOsdSize(ITilePane& pane, int16_t code) {
    // The negative check comes first because the cast to an unsigned type would turn -1 into a
    // huge number. The code is the index into the table.
    if (code < 0 || size_t(code) >= ServiceMenuTables::kOsdSizePoints.size()) return false;
    pane.SetlOsdSize(ServiceMenuTables::kOsdSizePoints[size_t(code)]);
    return true;
}

bool ApplyOsdColour(ITilePane& pane, int16_t code) {
    if (code < 0 || size_t(code) >= ServiceMenuTables::kOsdColours.size()) return false;
    const ServiceMenuTables::Rgb c = ServiceMenuTables::kOsdColours[size_t(code)];
    pane.SetOsdColor(c.r, c.g, c.b, -1, -1, -1);
    return true;
}

// ---------------------------------------------------------------- MonitorTileEvents

void MonitorTileEvents::Frame(const char* procedure, int16_t Index, int32_t r, int32_t g, int32_t b) const {
    // The pane is looked up inside the guarded step, so a missing pane ends as a log line under
    // the name of the event that called.
    const LoadGuard step([this, procedure](const std::string& d) { m_layout.Log(procedure, d); });
    step([&] {
        ITilePane& pane = m_pane(Index);
        if (pane.lCurrentChannel() == -1) return;
        pane.DrawVideoBorder(r, g, b);
    });
}

void MonitorTileEvents::Video_OnIMDetectStart(int16_t Index) const {
    Frame("Video_OnIMDetectStart", Index, 255, 0, 0);
}

void MonitorTileEvents::Video_OnIMDetect(int16_t Index) const {
    Frame("Video_OnIMDetect", Index, -1, -1, -1);
}

void MonitorTileEvents::Video_OnVideoReturn(int16_t Index) const {
    const LoadGuard step([this](const std::string& d) { m_layout.Log("Video_OnVideoReturn", d); });
    // The state text goes before the caption is written; in the other order it would wipe the new
    // caption. The second step runs even when this one fails.
    step([&] { m_pane(Index).SetsOsdString(""); });
    step([&] {
        if (m_checkOsd) m_checkOsd(Index);
    });
}

void MonitorTileEvents::Video_OnVideoLoss(int16_t Index) const {
    const LoadGuard step([this](const std::string& d) { m_layout.Log("Video_OnVideoLoss", d); });
    step([&] { StatusStyle(Index); });
    step([&] { m_view.SetOsdBkTrans(Index, true); });
    step([&] { m_pane(Index).SetsOsdString(Module_PublicFunction::GetLangText(kTextVideoLoss)); });
}

// The size follows the pane's last stored place, so the same text is larger in a split with fewer
// panes.
void MonitorTileEvents::StatusStyle(int16_t Index) const {
    m_view.SetOsdPosition(Index, 4);
    ITilePane& pane = m_pane(Index);
    pane.SetlOsdSize(StatusTextSize(m_layout.Place(Index)));
    pane.SetOsdColor(255, 0, 0, -1, -1, -1);
}

void LogUnder(const char* formName, const FormLogFn& log, const std::string& procedure,
              const std::string& description) {
    std::string source = formName;
    source.append(" - ").append(procedure);
    if (log)
        log(source, description);
    else
        Module_Log::LogError(source, description);
}

void WriteOpeningLine(const std::string& text,
                      const std::function<bool(const std::string&)>& mainViewerSystemLogRec,
                      const SaveSystemLogFn& saveSystemLog) {
    // The open flag is tested before the viewer's function is called. If that function is empty or
    // returns false, the line goes on to the table below, so it is written by one way or the
    // other.
    if (g_bFormOpen[kFormOpenMainViewer] == kFlagTrue && mainViewerSystemLogRec &&
        mainViewerSystemLogRec(text))
        return;
    // The local time is converted to UTC before it is stored, and is only needed on this path.
    const int32_t now = modTimeZone::LocalToUTC_L(modTimeZone::LocalNow());
    if (saveSystemLog)
        saveSystemLog(now, g_LoginUser, text);
    else
        Module_DB_Access::SaveSystemLog(now, g_LoginUser, text);
}

}  // namespace livegrid

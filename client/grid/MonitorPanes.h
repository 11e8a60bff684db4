// What the borderless live windows that each cover one monitor (the
// full-screen windows and the video walls) share below both: the view a
// window's logic drives, the split layout of its panes (which show, and
// where they lie at exact fractions of the window), the pane looks that
// both write, the tile events both handle alike, and the window's opening
// line in the system log.
//
//   MonitorPanes panes(64, view, log);      // pane 0 shown, the others hidden
//   panes.ChangePosition(16, 0, 1920, 1080);  // panes 0-15 shown and placed
//   panes.Place(5).left                     // 1440, unrounded
//
// Nothing here keeps a channel or talks to the streaming control.
#pragma once

#include "client/grid/LiveGridSeams.h"
#include "common/runtime/Module_GetMonitorInfo.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace livegrid {

// Where a pane lies in its window: as the layout computes it, in pixels and
// single precision, unrounded (1366 / 3 stays 455.333...), and the whole
// pixels the widget takes, each edge rounded once from its share of the
// window so that the panes of a split meet without gap or overlap.
struct PanePlace {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    PixelRect pixels;
    bool operator==(const PanePlace&) const = default;
};

// Pane `k` of a split over a window of width × height pixels.
PanePlace PlaceOf(const SplitRow& row, int k, int width, int height);

// What a window's logic asks of its widgets.
class MonitorWindowView {
public:
    virtual ~MonitorWindowView() = default;
    // Covers the monitor's rectangle (pixels of the virtual desktop).
    virtual void PlaceWindow(const MonitorInfoItem& monitor) = 0;
    // The window's width and height in whole pixels now.
    virtual std::pair<int, int> WindowSize() const = 0;
    virtual void TakeProgramIcon() = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void PlacePane(int pane, const PanePlace& place) = 0;
    virtual void ShowPane(int pane, bool visible) = 0;
    // The members of a pane's display tile that the tiles' common seam
    // (ITilePane) leaves out.
    virtual void SetOsdPosition(int pane, int32_t position) = 0;
    virtual void SetOsdBkTrans(int pane, bool transparent) = 0;
};

// The panes of one window and the split they are laid out in. A failing
// step is one line through `log` (procedure "ChangePosition" or
// "DemoComponentLocation", then the description) and the next step runs.
class MonitorPanes {
public:
    using LogFn = std::function<void(const std::string& procedure, const std::string& description)>;

    // Pane 0 is the design's one tile, shown where the design put it; the
    // others come hidden.
    MonitorPanes(int count, MonitorWindowView& view, LogFn log);

    int Count() const { return int(m_places.size()); }
    // Shows the panes of `split` (pane `pane` alone for split 1), then lays
    // them out over a window of width × height pixels: a pane beyond the
    // window's last has no widget and is not placed. A number that is no
    // split mode moves no pane; panes outside the split keep their places
    // while hidden.
    void ChangePosition(int16_t split, int16_t pane, int width, int height);

    const PanePlace& Place(int pane) const { return m_places.at(size_t(pane)); }
    bool Visible(int pane) const { return m_visible.at(size_t(pane)) != 0; }
    // One line of the window's log (the `log` it was made with).
    void Log(const std::string& procedure, const std::string& description) const;

private:
    void DemoComponentLocation(int16_t split, int16_t pane, int width, int height);
    void Place(int pane, const PanePlace& place);
    void Show(int pane, bool visible);

    MonitorWindowView& m_view;
    LogFn m_log;
    std::vector<PanePlace> m_places;
    std::vector<char> m_visible;
};

// The size of a pane's state texts: a tenth of its height, measured in the
// window system's units (15 to the pixel, rounded half to even) over 150.
int32_t StatusTextSize(const PanePlace& place);

// The look of a pane without a picture: its number (pane + 1) in grey at
// the centre, 24 points, on a transparent background.
void ShowPaneNumber(MonitorWindowView& view, ITilePane& tile, int pane);

// The tile's text size by an OSD size code (ServiceMenuTables), its text
// colour (on no background) by an OSD colour code; false, and the tile
// unchanged, for a code outside the tables.
bool ApplyOsdSize(ITilePane& pane, int16_t code);
bool ApplyOsdColour(ITilePane& pane, int16_t code);

// The tile events a full-screen window and a video wall handle alike. A
// detection beginning on a pane's stream frames the pane in red and its
// report takes the frame away (a pane without a channel is left alone);
// when a pane's video returns, its state text goes and the window writes
// the pane's caption again by its own rule; a video loss writes text 114
// in the state texts' look on a transparent background. Each step is
// guarded: a failing one is one line of the window's log (its layout's)
// under the handler's name, and the next runs.
class MonitorTileEvents {
public:
    // The pane's display tile; throws for a pane the window lacks.
    using PaneFn = std::function<ITilePane&(int pane)>;
    // The window's caption of the pane after its video returned.
    using CheckOsdFn = std::function<void(int16_t pane)>;

    static constexpr int32_t kTextVideoLoss = 114;  // "Video Loss"

    // `view` and `layout` are the window's and outlive this.
    MonitorTileEvents(MonitorWindowView& view, const MonitorPanes& layout, PaneFn pane, CheckOsdFn checkOsd)
        : m_view(view), m_layout(layout), m_pane(std::move(pane)), m_checkOsd(std::move(checkOsd)) {}

    void Video_OnIMDetectStart(int16_t Index) const;
    void Video_OnIMDetect(int16_t Index) const;
    void Video_OnVideoReturn(int16_t Index) const;
    void Video_OnVideoLoss(int16_t Index) const;

    // The state texts' look: position 4, red, a tenth of the pane's height
    // (StatusTextSize). No handling of its own: an error reaches the caller.
    void StatusStyle(int16_t Index) const;

private:
    // The pane's frame in that colour (-1s: none) while it shows a channel.
    void Frame(const char* procedure, int16_t Index, int32_t r, int32_t g, int32_t b) const;

    MonitorWindowView& m_view;
    const MonitorPanes& m_layout;
    PaneFn m_pane;
    CheckOsdFn m_checkOsd;
};

// One line of a window's log under the source "<form> - <procedure>":
// through `log`, or into the system log when it is empty.
using FormLogFn = std::function<void(const std::string& source, const std::string& description)>;
void LogUnder(const char* formName, const FormLogFn& log, const std::string& procedure,
              const std::string& description);

// A window's opening line ("Open ..." and its number) in the system log:
// through the main viewer's log when that is loaded and takes it, else
// straight into the table with the present time.
using SaveSystemLogFn = std::function<void(int32_t utc, const std::string& user, const std::string& text)>;
void WriteOpeningLine(const std::string& text,
                      const std::function<bool(const std::string&)>& mainViewerSystemLogRec,
                      const SaveSystemLogFn& saveSystemLog);

}  // namespace livegrid

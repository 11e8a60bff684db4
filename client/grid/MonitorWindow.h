// The widgets of a borderless live window that covers one monitor (a
// full-screen window, a video wall): a frameless black top-level window
// named after its form, holding its display tiles (Video, each with its
// pane number as the dynamic property "Index"; tile 0 shown at its design
// place, the others hidden), the tiles as the logic's panes, the streaming
// control by pane, and the view its logic drives.
#pragma once

#include "client/grid/MonitorPanes.h"
#include "client/grid/PellionTilePane.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace pellion {
class CPellionCtrl;
}
namespace dravik {
class DravikControl;
}

namespace livegrid {

class MonitorWindow : public QWidget, public MonitorWindowView {
public:
    MonitorWindow(const char* formName, int panes, dravik::DravikControl& dravik);
    ~MonitorWindow() override;

    pellion::CPellionCtrl* Video(int pane) const { return m_video.at(size_t(pane)); }
    // Tile `pane` as the logic drives it.
    ITilePane* TilePane(int pane) const { return m_panes.at(size_t(pane)).get(); }
    // The streaming control by pane.
    ILiveStreams* Streams() const { return m_streams.get(); }

    // MonitorWindowView
    void PlaceWindow(const MonitorInfoItem& monitor) override;
    std::pair<int, int> WindowSize() const override;
    void TakeProgramIcon() override;
    void SetCaption(const std::string& caption) override;
    void PlacePane(int pane, const PanePlace& place) override;
    void ShowPane(int pane, bool visible) override;
    void SetOsdPosition(int pane, int32_t position) override;
    void SetOsdBkTrans(int pane, bool transparent) override;

protected:
    // Every tile's events that all these windows handle alike (video loss
    // and return, the detection frame) go to `events`, the window's logic's,
    // which lives as long as the window's tiles.
    void WireTileEvents(const MonitorTileEvents& events);

private:
    std::vector<pellion::CPellionCtrl*> m_video;
    std::vector<std::unique_ptr<PellionTilePane>> m_panes;
    std::unique_ptr<DravikLiveStreams> m_streams;
};

}  // namespace livegrid

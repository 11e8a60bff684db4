// The live grid widget: the main viewer's video area (FrameVideoMain) with
// its 64 tile frames (frmCH), each holding its video pane (Video, a display
// tile), title bar (lbVideoTitle), eight tool icons and state mark
// (shapeICON_State); tile 0 also holds the six fisheye icons. The widget
// only shows what the LiveGrid model decides: it hands the model its tiles,
// the streaming control and its font's text widths, and copies each frame's
// places, texts and state mark onto the widgets.
//
// It stands alone: a host window places it (its size is the video area the
// split layouts divide), places the split buttons and forwards their clicks
// to Grid().ImageSplit_Click. The model outlives the widget; the widget
// attaches to it when made and detaches when destroyed, and the host
// disconnects the tiles before it goes.
//
// The widget also runs the tiles (Grid().Tiles()): its 10 ms connect timer
// (Timer_ChkConnect, started when it is made), the display tiles' events
// (status, frame rate, video loss and return, detection, double click), the
// clicks on the tool icons, tile drags (a left-button move of 50 twips,
// unless the tiles' mouse hooks take the mouse and start them) and drops on
// the tiles: a tile's drag carries its index as text under
// livegrid::kTileDragFormat, a device-tree node's its key under
// livegrid::kTreeDragFormat; other data is refused.
//
// A tile's widgets are made when a layout first shows the tile, or when a
// caller asks for one of them, and kept from then on (tile 0, which holds
// the fisheye icons, is made with the grid): a 16-tile layout does not pay
// for the 48 tiles it never shows. Until then the tile's pane keeps what the
// grid writes to it, the streaming control is handed the tile only when it
// is to stream, and queries answer as for an empty tile.
//
// Each control carries the name of its control array as its object name and
// its tile number as the dynamic property "Index".
#pragma once

#include "client/grid/LiveGrid.h"
#include "client/grid/PellionTilePane.h"

#include <QFont>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QFrame;
class QLabel;

namespace pellion {
class CPellionCtrl;
}
namespace dravik {
class DravikControl;
}

class FrameVideoMain final : public QWidget {
    Q_OBJECT

public:
    FrameVideoMain(livegrid::LiveGrid& grid, dravik::DravikControl& control, QWidget* parent = nullptr);
    ~FrameVideoMain() override;

    livegrid::LiveGrid& Grid() { return m_grid; }

    // The controls of tile i (0 to 63), made if they are not yet.
    QWidget* frmCH(int i) { return Made(i).frame; }
    pellion::CPellionCtrl* Video(int i) { return Made(i).video; }
    QLabel* lbVideoTitle(int i) { return Made(i).title; }
    QLabel* ToolIcon(int i, livegrid::ToolIcon icon) { return Made(i).icons[icon]; }
    QFrame* shapeICON_State(int i) { return Made(i).mark; }
    // The fisheye icons (tile 0), in the order of livegrid::kFishEyeIconNames.
    QLabel* FishEyeIcon(int k) const { return m_fishEye[size_t(k)]; }
    // Whether tile i's widgets are made; its display tile, null while not.
    bool TileMade(int i) const { return m_tiles[size_t(i)].frame != nullptr; }
    pellion::CPellionCtrl* MadeVideo(int i) const { return m_tiles[size_t(i)].video; }
    // The video pane of tile i as the grid drives it, whether or not its
    // widgets are made.
    livegrid::PellionTilePane& Pane(int i) { return *m_panes[size_t(i)]; }
    // Called with a tile's index once its widgets are made and placed, for
    // what the host window gives every tile's controls (tags, language).
    void SetTileMadeHook(std::function<void(int)> hook) { m_tileMade = std::move(hook); }

    // A text's width in pixels in the font of the window the grid is in.
    double TextWidth(const std::string& text) const;

    // The 10 ms connect timer.
    QTimer& Timer_ChkConnect() { return m_timerChkConnect; }

    // Tile i's drag-and-drop starts, its index the data.
    void StartTileDrag(int i);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tile {
        QWidget* frame = nullptr;
        pellion::CPellionCtrl* video = nullptr;
        QLabel* title = nullptr;
        std::array<QLabel*, livegrid::kToolIcons> icons{};
        std::array<int16_t, livegrid::kToolIcons> pictures{};  // shown now
        QFrame* mark = nullptr;
    };
    class Measurer;

    // Tile i, its widgets made if they are not yet.
    Tile& Made(int i);
    void MakeTile(int i);
    void ApplyFrame(int i, const livegrid::TileFrame& frame);
    void WireTile(int i);
    // Drags and drops on tile i's video pane; true when handled.
    bool TileDragEvent(int i, QEvent* event);
    void TileMouseDown(int i, short button, short shift, int x, int y);
    void TileMouseMove(int i, short button, short shift, int x, int y);

    livegrid::LiveGrid& m_grid;
    std::array<Tile, livegrid::kTiles> m_tiles;
    std::array<QLabel*, livegrid::kFishEyeIcons> m_fishEye{};
    std::vector<std::unique_ptr<livegrid::PellionTilePane>> m_panes;
    std::unique_ptr<livegrid::DravikLiveStreams> m_streams;
    std::unique_ptr<Measurer> m_measurer;
    QFont m_titleFont;
    std::function<void(int)> m_tileMade;
    QTimer m_timerChkConnect;
    // The tile a left-button press may drag, and where it was pressed.
    int m_dragTile = -1;
    QPoint m_dragFrom;
};

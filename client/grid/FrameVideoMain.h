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
// Each control carries the name of its control array as its object name and
// its tile number as the dynamic property "Index".
#pragma once

#include "client/grid/LiveGrid.h"
#include "client/grid/PellionTilePane.h"

#include <QWidget>

#include <array>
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

    // The controls of tile i (0 to 63).
    QWidget* frmCH(int i) const { return m_tiles[size_t(i)].frame; }
    pellion::CPellionCtrl* Video(int i) const { return m_tiles[size_t(i)].video; }
    QLabel* lbVideoTitle(int i) const { return m_tiles[size_t(i)].title; }
    QLabel* ToolIcon(int i, livegrid::ToolIcon icon) const { return m_tiles[size_t(i)].icons[icon]; }
    QFrame* shapeICON_State(int i) const { return m_tiles[size_t(i)].mark; }
    // The fisheye icons (tile 0), in the order of livegrid::kFishEyeIconNames.
    QLabel* FishEyeIcon(int k) const { return m_fishEye[size_t(k)]; }

    // A text's width in pixels in the font of the window the grid is in.
    double TextWidth(const std::string& text) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Tile {
        QWidget* frame = nullptr;
        pellion::CPellionCtrl* video = nullptr;
        QLabel* title = nullptr;
        std::array<QLabel*, livegrid::kToolIcons> icons{};
        QFrame* mark = nullptr;
    };
    class Measurer;

    void ApplyFrame(int i, const livegrid::TileFrame& frame);

    livegrid::LiveGrid& m_grid;
    std::array<Tile, livegrid::kTiles> m_tiles;
    std::array<QLabel*, livegrid::kFishEyeIcons> m_fishEye{};
    std::vector<std::unique_ptr<livegrid::PellionTilePane>> m_panes;
    std::unique_ptr<livegrid::DravikLiveStreams> m_streams;
    std::unique_ptr<Measurer> m_measurer;
};

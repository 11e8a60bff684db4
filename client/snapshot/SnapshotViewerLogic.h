// The snapshot viewer's state and rules without widgets: the page shown and
// its arrow buttons, the window's layout for a new snapshot, where the
// picture panel lies in its frame, the two scroll bars and dragging a large
// picture. Form_Snapshot mirrors this state in its controls after each call.
//
// All positions are pixels. Window sizes are outer sizes (frame and title
// bar included, kFrameWidth and kFrameHeight more than the inside); every
// other position is inside the window.
//
// The scroll bars keep their values as the panel's left or top: 0 puts the
// picture's edge at the frame's edge, the bar's far end (a negative value)
// shows the picture's right or bottom part.
//
//   SnapshotViewerLogic v({17, 17});   // the style's thumb sizes
//   v.Form_Load(count);                 // page 1 of count, "Loading..."
//   v.NewSnapshot(w, h);                // the first picture's size
//   v.NextPage(); ... v.SetPicture(w, h); v.ShowPicture();
#pragma once

#include "client/grid/SplitLayout.h"

#include <cstdint>
#include <string>

using ViewerRect = livegrid::PixelRect;

// One scroll bar: its place, whether it shows and its range, min 0 and max
// at or below 0.
struct ViewerScrollBar {
    ViewerRect place;
    bool visible = false;
    int min = 0;
    int max = 0;
    int value = 0;
};

// The style's scroll-thumb lengths: of the horizontal bar (its width) and
// of the vertical bar (its height).
struct ScrollThumbs {
    int horizontal = 17;
    int vertical = 17;
};

class SnapshotViewerLogic {
public:
    // The outer window is this much wider and taller than its inside.
    static constexpr int kFrameWidth = 6;
    static constexpr int kFrameHeight = 25;
    // Pictures up to this size take the medium or small layout.
    static constexpr int kMaxWidth = 800;
    static constexpr int kMaxHeight = 600;
    // Pictures below this size take the small layout, centred in its area.
    static constexpr int kMinWidth = 320;
    static constexpr int kMinHeight = 240;
    // The small layout's window: the 320 x 240 area and the controls under it.
    static constexpr int kSmallWindowHeight = 268;
    static constexpr int kBarThickness = 17;
    static constexpr int kBarLargeStep = 50;
    static constexpr int kButtonSide = 27;
    static constexpr int kPageWidth = 49;
    static constexpr int kPageHeight = 19;
    // The window as designed, before the first picture: a 720 x 480 frame.
    static constexpr int kDesignWidth = 720 + kFrameWidth;
    static constexpr int kDesignHeight = 480 + kFrameHeight;
    static constexpr int kLoadingWidth = 161;
    static constexpr int kLoadingHeight = 33;

    enum class Cursor : uint8_t { Normal, Draggable, Dragging };
    enum class Button : uint8_t { Left, Right, Other };

    explicit SnapshotViewerLogic(ScrollThumbs thumbs = {});

    // The window's load: page 1 of `count`, the arrow buttons for it, the
    // loading text centred in the window, no drag.
    void Form_Load(int count);

    // Layout for a new snapshot of w x h pixels (large, medium or small),
    // then ShowPicture.
    void NewSnapshot(int w, int h);
    // The picture now in the buffer (paging); the layout stays.
    void SetPicture(int w, int h);
    // The panel takes the picture's size; a picture above 800 x 600 is
    // centred in the frame and the bars are checked.
    void ShowPicture();
    // Each bar shown, with its range and value, when the picture does not
    // fit the frame less the bar's thumb; hidden (panel centred) when it does.
    void CheckForScrolls();

    // A bar's value changed (by the operator): the panel follows.
    void SetHScrollValue(int value);
    void SetVScrollValue(int value);

    // Paging: the page to load now (its picture then comes through
    // SetPicture and ShowPicture), or 0 when there is none that way.
    int NextPage();
    int PreviousPage();

    // Dragging a large picture; positions are relative to the frame.
    void MouseDown(Button button, int x, int y);
    void MouseMove(int x, int y);
    // The release; true when the snapshot pop-up menu opens (right button).
    bool MouseUp(Button button);
    // The panel's cursor now.
    Cursor PanelCursor() const { return m_cursor; }

    // The burst's base name (the first picture is sFileName + "_1.bmp") and
    // the local time of its request ("yyyy-mm-dd hh:mm:ss"), set by the
    // snapshot result.
    std::string sFileName;
    std::string sRequestTime;

    // ---- what the window shows
    int16_t iPage = 1;
    int pageCount = 1;  // the snapshot count
    bool bPanning = false;
    int32_t lPanX = 0;
    int32_t lPanY = 0;
    int windowWidth = kDesignWidth;
    int windowHeight = kDesignHeight;
    ViewerRect frame{0, 0, 720, 480};
    ViewerRect panel;
    bool panelVisible = false;
    ViewerScrollBar hScroll;
    ViewerScrollBar vScroll;
    ViewerRect previous{kButtonSide, 0, kButtonSide, kButtonSide};
    ViewerRect next{0, 0, kButtonSide, kButtonSide};
    bool previousVisible = false;
    bool nextVisible = false;
    ViewerRect page{0, 0, kPageWidth, kPageHeight};
    ViewerRect loading{0, 0, kLoadingWidth, kLoadingHeight};
    bool loadingVisible = true;
    int pictureWidth = 0;
    int pictureHeight = 0;

    // "current/count", e.g. "1/3".
    std::string PageText() const;
    bool Large() const { return pictureWidth > kMaxWidth || pictureHeight > kMaxHeight; }

private:
    void PlaceBottomControls();
    void ShowArrows(bool previousShown, bool nextShown);
    // One bar against one side of the frame: shown with its range, or
    // hidden with the panel centred along that side.
    static void CheckBar(ViewerScrollBar& bar, int frameSide, int panelSide, int thumb, int& panelPos);

    ScrollThumbs m_thumbs;
    Cursor m_cursor = Cursor::Normal;
};

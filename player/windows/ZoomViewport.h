// Digital zoom of the player's picture, as plain code: the viewport
// geometry (which part of the source picture is shown), and the zoom state
// with the mouse rules of the video area and of the full-screen pane. The
// windows feed it mouse events in picture coordinates and paint what it
// says; tests drive it without a screen.
//
// UI thread only. Painting takes a copy (PlayerZoom::Snapshot) when the
// render side needs it.
#pragma once

struct ZoomRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const ZoomRect&) const = default;
};

class ZoomViewport {
public:
    // Ignored when any size is 0.
    void SetSize(int sourceWidth, int sourceHeight, int clientWidth, int clientHeight);
    void ToSource(int x, int y, int* sx, int* sy) const;
    // A rectangle in client coordinates: the viewport becomes the smallest
    // part of the picture of its aspect that holds it (the whole picture
    // for a rectangle without width or height).
    void SetZoomRect(int x1, int y1, int x2, int y2);
    // step 0 pans by (dx, dy) client pixels: 1 when pushed against an edge
    // (that axis snaps to it, the other stays), else 0. Otherwise zooms in
    // (step > 0) or out: 1 for no change, -1 when the whole picture shows,
    // else 0.
    int Move(int dx, int dy, int step);
    // which: 0 bounds, 1 client, 2 viewport, 3 selection; index 0 left,
    // 1 top, 2 right, 3 bottom.
    int GetRect(int which, int index) const;

    const ZoomRect& Viewport() const { return viewport; }
    const ZoomRect& Selection() const { return selection; }
    const ZoomRect& Bounds() const { return bounds; }

    double aspect = 1.0;
    double scaleX = 0, scaleY = 0;
    ZoomRect bounds, client, viewport, selection;
};

enum class ZoomCursor { Arrow, OpenHand, ClosedHand, FourWay, Busy };

// What a mouse event asks of the window.
struct ZoomAction {
    bool redraw = false;  // rebuild and paint the picture
    bool capture = false;
    ZoomCursor cursor = ZoomCursor::Arrow;
    bool cursorSet = false;
};

// A letterboxed picture of `pw` × `ph` in an area of `aw` × `ah`: where it
// is drawn (bars left and right, or above and below; none for equal aspects).
ZoomRect LetterboxRect(int aw, int ah, int pw, int ph);

class PlayerZoom {
public:
    // The area the picture is drawn in (pane in full screen, else the video
    // area) and the frame size; nothing while the frame size is 0.
    void RecomputeZoomGeometry(int areaWidth, int areaHeight, int frameWidth, int frameHeight);
    // A rectangle in area coordinates, letterbox offset removed.
    void SelectZoomRect(int x1, int y1, int x2, int y2);
    bool HitOverview(int x, int y) const;

    // Mouse rules; (x, y) in area coordinates, `playing` = transport not
    // stopped, `frame` = a picture exists. The pane passes frame = true.
    ZoomAction LeftDown(int x, int y, bool playing, bool frame);
    ZoomAction MouseMove(int x, int y, bool frame);
    ZoomAction LeftUp(int x, int y, bool playing);
    ZoomAction RightDown();
    ZoomAction Wheel(int delta, bool playing, bool frame);
    // The cursor over the area.
    ZoomCursor CursorAt(int x, int y) const;
    // Leaves zoom (Stop, right button).
    void Clear();

    // The overview box of a drawing of `a` × `b` (placed at its start
    // position when asked), and the viewport drawn into it.
    ZoomRect OverviewBox(int a, int b);
    ZoomRect ViewportInBox() const;

    bool selecting = false, zoomed = false, panning = false, boxDragging = false;
    bool resetBox = true;
    int anchorX = 0, anchorY = 0, endX = 0, endY = 0;
    int lastX = 0, lastY = 0;
    int drawnWidth = 0, drawnHeight = 0;
    int areaWidth = 0, areaHeight = 0;
    int frameWidth = 0, frameHeight = 0;
    double pictureAspect = 0, areaAspect = 0;
    ZoomRect box;
    ZoomViewport view;

private:
    bool Inside(int x, int y) const { return x > 0 && y > 0 && x < areaWidth && y < areaHeight; }
    void MoveBox(int dx, int dy);
};

// The geometry of digital zoom: the area that can be shown, the window it
// is shown in and the zoom rectangle (the part of the area shown), kept
// inside the area and at its aspect ratio through drags, pans and wheel
// steps. Plain values; the tile keeps whether zoom is on.
#pragma once

#include "display/Geometry.h"

namespace pellion {

class CDigiZoom {
public:
    enum Which { kArea = 0, kWindow = 1, kZoom = 2, kDrag = 3 };

    // Ignored when any size is 0.
    void SetSize(int nAreaWidth, int nAreaHeight, int nWindowWidth, int nWindowHeight);
    // Zooms to the rectangle dragged between two window points. A
    // rectangle under one area pixel is not applied.
    void SetZoomRect(int x1, int y1, int x2, int y2);
    // nStep 0: pans by (-dx, -dy); 1 when an edge limited the move, else 0.
    // nStep not 0: zooms in (above 0) or out by nStep pixels a side; 1 when
    // nothing changed, -1 when three or four edges now lie on the area's
    // (the caller resets), else 0.
    int MoveZoom(int dx, int dy, int nStep);
    void Reset() { rcZoom = rcArea; }
    // Coordinate nIndex (0 left, 1 top, 2 right, 3 bottom) of rectangle nRect.
    int GetValue(int nRect, int nIndex) const;

    const Rect& Area() const { return rcArea; }
    const Rect& Zoom() const { return rcZoom; }
    const Rect& Drag() const { return rcDrag; }

private:
    double dAspect = 1.0;
    double dScaleX = 0;
    double dScaleY = 0;
    Rect rcArea;
    Rect rcWindow;
    Rect rcZoom;
    Rect rcDrag;
};

}  // namespace pellion

// The playback window's own pictures, drawn at run time: its picture list
// ImageList1, the built-in skin pictures that stay when a skin file is
// missing, and the pictures of the bottom bar and the transport.
#pragma once

#include "client/viewer/ViewerPictures.h"

#include <QPixmap>

namespace playback {

// ImageList1 (39): 1 a plain day of the month grid, 2-6 its event levels,
// 7-12 the same framed as the chosen day, 13 and 14 an available and a
// chosen channel cell (transparent: the cell's colours tell its state),
// 15 + 2i and 16 + 2i the normal and highlighted faces of transport button
// i (0 fast reverse, 1 stop, 2 play, 3 pause, 4 fast forward, 5 next; the
// state picture shows the last pressed one), 27 and 29 the page
// buttons (back, forward) with 28 and 30 under the pointer, 31 the search
// button after a search, 32 before one, 33 a busy slot, 34 an empty slot of
// the event-picture strip, 35 a slot whose picture cannot be shown, 36 the
// AVI icon at rest and 36-39 the frames of its recording animation.
mainviewer::ImageList MakeImageList1();

// Skin element n (0 to 10) at the window's design size.
QPixmap BuiltInSkinPicture(int n);

// The event-list tab (130 x 41), the time indicator (14 x 29) and the
// transport buttons' background (249 x 87).
QPixmap EventTabPicture();
QPixmap IndicatorPicture();
QPixmap PlayControlBackground();

}  // namespace playback

// The event monitor's own pictures, drawn at run time: the built-in skin
// pieces that stay when a skin file is missing, the return button (normal
// and under the pointer), the four phases of the blinking device icon, the
// two pictures beside the title strip and the map shown before any map.
#pragma once

#include "client/viewer/ViewerPictures.h"

#include <QPixmap>

namespace eventmonitor {

// Skin piece 0 to 8 as the window's definition draws it: corners 18 × 38
// at the top and 18 × 18 at the bottom, the edges and the centre 64 pixels
// to stretch.
QPixmap BuiltInSkinPicture(int piece);
// imgRetBtn(1) normal and imgRetBtn(0) under the pointer (48 × 22).
QPixmap ReturnButtonPicture(bool hover);
// ImageList (4): the device icon's phases, 32 × 32.
mainviewer::ImageList MakeDeviceIconList();
// ImageList_Search (2): 1 the panel is open (arrow up), 2 closed (down).
mainviewer::ImageList MakeSearchPictureList();
// The map picture box before any map was loaded.
QPixmap DefaultMapPicture();

}  // namespace eventmonitor

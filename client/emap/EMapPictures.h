// The e-map window's own pictures, drawn at run time: the icons of
// ImageList_EMap(0), the information-box pictures of ImageList_Info (one per
// place of the box beside its icon), the flash frames of ImageList_Flash,
// the close button and the built-in skin pieces that stay when a skin file
// is missing.
#pragma once

#include "client/viewer/ViewerPictures.h"

#include <QPixmap>

namespace emap {

// ImageList_EMap(0) (8, 32 × 32): 1 main map, 2 group map, 3 recorder map,
// 5 channel, 6 the drag picture, 8 recorder sub-map; 4 and 7 the refused
// drags of 3 and 5 (common/ui/EMapListPictures.h).
mainviewer::ImageList MakeImageListEMap();
// ImageList_Info (8, 250 × 114): picture n points from the box towards an
// icon at place n (1 upper right ... 8 lower left).
mainviewer::ImageList MakeImageListInfo();
// ImageList_Flash (8, 48 × 48): the alarm frame's phases.
mainviewer::ImageList MakeImageListFlash();
// ImgBack(0) and, under the pointer, ImgBack(1) (27 × 27).
QPixmap CloseButtonPicture(bool hover);
// Skin piece 0 to 8 at its size of the window's definition.
QPixmap BuiltInSkinPicture(int piece);

}  // namespace emap

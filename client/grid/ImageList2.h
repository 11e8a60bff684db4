// The pictures of the live tiles' icons (ImageList2): 36 pictures of 16 x 16
// pixels on a transparent background, numbered from 1, drawn by the program
// itself:
//   1 green ball (reconnect); 2, 3, 4 headphones dark, white, red (audio
//   none, off, on); 5, 6, 7 a figure dark, grey, red (motion detection
//   none, display off, on); 8, 9 a crop frame grey, red (snapshot); 10, 11,
//   12 four-way arrows dark, grey, red (PTZ none, off, under control);
//   13, 14 a cross grey, red; 15, 16 a bar grey, red; 17 a red headset
//   (second audio path); 18 green four-way arrows (digital PTZ); 19, 20 a
//   sun grey, green (image enhancement); 21, 22 a figure between arrows
//   grey, red (keep ratio); 23, 24 a film strip grey, red (manual
//   recording); 25 to 30 the fisheye views (original, panorama, quad, quad
//   with source, double, triple) grey, 31 to 36 the same green.
#pragma once

#include <QPixmap>

namespace livegrid {

inline constexpr int kImageListSide = 16;

// Picture `index` (1 to 36); a null pixmap for any other number.
QPixmap ImageList2(int index);
// The picture a dragged tile shows under the pointer.
QPixmap TileDragPicture();

}  // namespace livegrid

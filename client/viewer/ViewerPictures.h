// The main viewer's own pictures, drawn at run time: the picture lists of
// its buttons (split buttons and page selectors, PTZ buttons, pattern
// buttons), the built-in pictures of the skin pieces that stay when a skin
// file is missing, the menu entries' icons and backgrounds, the hover frame
// and the brand logo.
#pragma once

#include <QPixmap>

#include <functional>
#include <vector>

namespace mainviewer {

// A picture list: pictures by number, from 1.
class ImageList {
public:
    ImageList(int count, const std::function<QPixmap(int)>& draw);
    // Null for a number outside the list or an item without a picture.
    QPixmap Picture(int n) const;
    int Count() const { return int(m_pictures.size()); }

private:
    std::vector<QPixmap> m_pictures;
};

// ImageList1 (28): 1-9 the split buttons (1, 4, 6, 9, 13, 16, 25, 36, 64
// panes), 12-20 the same under the pointer, 23-26 the split box's page
// selectors (23, 24 not chosen; 25, 26 chosen), 27 and 28 a monitor button
// and the same under the pointer.
ImageList MakeImageList1();
// ImageList_PTZ (44): 2k + 1 PTZ button k, 2k + 2 the same under the pointer.
ImageList MakeImageListPTZ();
// ImageList2 (16): 13 and 15 the two pattern buttons, 14 and 16 the same
// under the pointer.
ImageList MakeImageList2();

// The built-in picture of skin piece 0 to 7, drawn for the 1024 × 768
// layout; null for the others.
QPixmap BuiltInSkinPicture(int piece);

// A main menu entry's icon (39 × 37) and background (166 × 42).
QPixmap MenuIcon(int entry);
QPixmap MenuBackground();
// The frame around the entry under the pointer.
QPixmap HoverFrame();
// The side panel's brand logo (160 × 65).
QPixmap BrandLogo();
// The program's icon.
QPixmap ProgramIcon();
// The event pictures (14, 16 × 16): 1 motion, 2 digital input, 3 threat,
// 4 threat reset, 5 object loss, 6 its reset, 7 line crossing, 8 object
// count, 9 unattended object, 10 its reset, 11 manual (clear ground), 12
// face count, 13 custom, 14 any other event.
ImageList MakeImageListEvent();
// The device tree's pictures (5, 16 × 16): 1 the top node, 2 a recorder,
// 3 a Vorn-family recorder, 4 a channel, 5 a live tile being dragged.
ImageList MakeDeviceImgList();

}  // namespace mainviewer

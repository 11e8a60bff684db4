// The setup window's picture lists, read from the pictures of the
// installation folder's Images/Skin, or those beside the programs where it
// holds none (AppGlobals::InstalledFile): DeviceImgList for
// the recorder trees and imglstIcon for the grids, numbered as
// setup/grid/PainterHelpers.h names them. A picture is read once, when it
// is first asked for; one that is missing or cannot be read is logged once
// and stays empty, so its part of a cell or node shows nothing.
#pragma once

#include "setup/ui/GridSpecView.h"

#include <string>

namespace SetupPictures {

// A list whose picture n is the file "<prefix>_NN.gif" (n with two digits).
GridSpecView::PictureSource FileList(const std::string& prefix);

GridSpecView::PictureSource DeviceImgList();
GridSpecView::PictureSource ImgLstIcon();

}  // namespace SetupPictures

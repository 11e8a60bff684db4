// The pictures of the e-map windows' list ImageList_EMap(0), drawn at run
// time (32 x 32): 1 main map, 2 group map, 3 recorder map, 4 the recorder
// map under a red prohibition sign, 5 camera, 6 the drag picture, 7 the
// camera under the sign, 8 recorder sub-map. The main client's e-map window
// and the setup program's e-map editor show the same list.
#pragma once

#include <QPixmap>

namespace emap {

// Picture n of the list; an empty picture outside 1 to 8.
QPixmap EMapListPicture(int n);

}  // namespace emap

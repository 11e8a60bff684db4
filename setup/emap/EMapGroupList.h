// The working list of e-map items (g_EMapGroupEdit) compacted after maps
// were appended or blanked: item 0 (the main map) first, whatever it
// holds; then the group maps (type 1), the recorder maps (type 2) and the
// sub-maps (type 3) whose sName is not empty, each kind in list order. A
// kept group map or sub-map takes its new index as its iMap_ID (unique
// among both kinds), a recorder map keeps its recorder number; items of
// another kind or without a name are dropped. Every item is marked, so the
// save rewrites the whole table. On the user-interface thread.
#pragma once

namespace EMapGroupList {

void ReDimEMapGroup();

}  // namespace EMapGroupList

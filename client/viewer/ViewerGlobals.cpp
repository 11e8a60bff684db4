/*
 * Defines shared window state and hands StateReset a lambda that empties it.
 */
#include "client/viewer/ViewerGlobals.h"

#include "common/runtime/StateReset.h"

std::array<int16_t, 6> g_bFormOpen{};
std::array<std::string, 16> g_ManualRecList;

namespace {
// Declared below both arrays, so they are constructed first.
const StateReset::Group kStateReset([] {
    g_bFormOpen.fill(0);
    for (auto& list : g_ManualRecList) list.clear();
});
}  // namespace

#include "common/config/EventSnapshotItem.h"

#include "common/runtime/StateReset.h"

std::array<EventSnapshotItem, 1> g_EventSnapshotItem;

namespace {
const StateReset::Group kEventSnapshotItemReset([] { StateReset::Renew(g_EventSnapshotItem); });
}  // namespace

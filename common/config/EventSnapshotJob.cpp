#include "common/config/EventSnapshotJob.h"

#include "common/runtime/StateReset.h"

std::array<EventSnapshotJob, 1> g_EventSnapshotJob;

namespace {
const StateReset::Group kStateReset([] { StateReset::Renew(g_EventSnapshotJob); });
}  // namespace

#include "common/config/EventSnapshotJob.h"

#include "common/runtime/StateReset.h"

std::array<EventSnapshotJob, 1> g_EventSnapshotJob;

namespace {
const StateReset::Group kEventSnapshotJobReset([] { StateReset::Renew(g_EventSnapshotJob); });
}  // namespace

#include "common/config/EventSnapshotJob.h"

std::array<EventSnapshotJob, 1> g_EventSnapshotJob;

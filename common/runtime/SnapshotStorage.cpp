#include "common/runtime/SnapshotStorage.h"

#include "common/runtime/StateReset.h"

std::vector<SnapshotStorageItem> g_SnapshotStorage;

namespace {
const StateReset::Group kSnapshotStorageReset([] { StateReset::Renew(g_SnapshotStorage); });
}  // namespace

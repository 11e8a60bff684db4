#include "common/runtime/SnapshotStorage.h"

std::vector<SnapshotStorageItem> g_SnapshotStorage;

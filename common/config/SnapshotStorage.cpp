#include "common/config/SnapshotStorage.h"

std::vector<SnapshotStorageItem> g_SnapshotStorage;

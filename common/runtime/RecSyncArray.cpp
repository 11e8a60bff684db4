#include "common/runtime/RecSyncArray.h"

std::vector<RecSyncItem> g_ZelmRecSyncArray;
std::vector<RecSyncItem> g_VornRecSyncArray;

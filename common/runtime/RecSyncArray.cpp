#include "common/runtime/RecSyncArray.h"

#include "common/runtime/StateReset.h"

std::vector<RecSyncItem> g_ZelmRecSyncArray;
std::vector<RecSyncItem> g_VornRecSyncArray;

namespace {
const StateReset::Group kRecSyncArrayReset([] {
    StateReset::Renew(g_ZelmRecSyncArray);
    StateReset::Renew(g_VornRecSyncArray);
});
}  // namespace

#include "common/notify/SendingCount.h"

#include "common/runtime/StateReset.h"

std::array<int16_t, 4> g_SendingCount{};
int16_t g_bSenderIdle = -1;

namespace {
const StateReset::Group kSendingCountReset([] {
    g_SendingCount = {};
    g_bSenderIdle = -1;
});
}  // namespace

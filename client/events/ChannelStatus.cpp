#include "client/events/ChannelStatus.h"

#include "common/runtime/StateReset.h"

int16_t g_iSelectedZelmNo = 0;

namespace {
const StateReset::Group kStateReset([] { g_iSelectedZelmNo = 0; });
}  // namespace

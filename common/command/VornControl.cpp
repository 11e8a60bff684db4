#include "common/command/VornControl.h"

#include "common/runtime/StateReset.h"

std::vector<VornControlItem> g_MyVornControl;

namespace {
const StateReset::Group kStateReset([] { StateReset::Renew(g_MyVornControl); });
}  // namespace

namespace VornControl {

void ResetMyVornControl() {
    g_MyVornControl.assign(1, VornControlItem{});
}

}  // namespace VornControl

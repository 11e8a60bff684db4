#include "common/runtime/VornControl.h"

#include "common/runtime/Module_PublicFunction_DeviceArray.h"
#include "common/runtime/StateReset.h"

std::vector<VornControlItem> g_MyVornControl;

namespace {
const StateReset::Group kVornControlReset([] { StateReset::Renew(g_MyVornControl); });
}  // namespace

namespace VornControl {

void ResetMyVornControl() {
    g_MyVornControl.assign(1, VornControlItem{});
}

VornControlItem* SessionOf(int16_t rec) {
    if (rec < 0 || rec > 15) return nullptr;
    int16_t e = Module_PublicFunction::GetVornConnectionHandle(g_MyVornControl, rec);
    return e < 0 ? nullptr : &g_MyVornControl[static_cast<std::size_t>(e)];
}

}  // namespace VornControl

#include "common/command/VornControl.h"

std::vector<VornControlItem> g_MyVornControl;

namespace VornControl {

void ResetMyVornControl() {
    g_MyVornControl.assign(1, VornControlItem{});
}

}  // namespace VornControl

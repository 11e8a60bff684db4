#include "devicecmd/Tamblet.h"

namespace tamblet {

const char* ComponentName() noexcept {
    return "Tamblet";
}

}  // namespace tamblet

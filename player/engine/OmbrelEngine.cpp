#include "player/engine/OmbrelEngine.h"

namespace ombrel {

const char* ComponentName() noexcept {
    return "OmbrelEngine";
}

}  // namespace ombrel

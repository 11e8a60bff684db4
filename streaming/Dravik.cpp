#include "streaming/Dravik.h"

namespace dravik {

const char* ComponentName() noexcept {
    return "Dravik";
}

}  // namespace dravik

#include "session/Kestrun.h"

namespace kestrun {

const char* ComponentName() noexcept {
    return "Kestrun";
}

}  // namespace kestrun

#include "discovery/Veskor.h"

namespace veskor {

const char* ComponentName() noexcept {
    return "Veskor";
}

}  // namespace veskor

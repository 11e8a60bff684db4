/*
 * Returns the name as a string literal, which callers must not free.
 */
#include "display/Pellion.h"

namespace pellion {

const char* ComponentName() noexcept {
    return "Pellion";
}

}  // namespace pellion

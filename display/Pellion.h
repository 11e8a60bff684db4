// The display component: one video tile.
#pragma once

namespace pellion {

// The component's name as it reports itself in traces and logs.
const char* ComponentName() noexcept;

}  // namespace pellion

// The discovery component: finds recorders and cameras on the local network.
#pragma once

namespace veskor {

// The component's name as it reports itself in traces and logs.
const char* ComponentName() noexcept;

}  // namespace veskor

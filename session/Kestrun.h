// The session component: sessions to the recorders, media pipeline, camera control.
#pragma once

namespace kestrun {

// The component's name as it reports itself in traces and logs.
const char* ComponentName() noexcept;

}  // namespace kestrun

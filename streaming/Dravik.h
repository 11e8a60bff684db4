// The streaming control: live and playback video into tiles, snapshots, AVI recording.
#pragma once

namespace dravik {

// The component's name as it reports itself in traces and logs.
const char* ComponentName() noexcept;

}  // namespace dravik

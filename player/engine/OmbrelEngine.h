// The player's engine: media database, playback time control, codecs and audio.
#pragma once

namespace ombrel {

// The component's name as it reports itself in traces and logs.
const char* ComponentName() noexcept;

}  // namespace ombrel

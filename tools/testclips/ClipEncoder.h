// Clips made by a test from pictures it draws: grey pictures (luma only,
// neutral colour) encoded as MJPEG with libavcodec into the clip format the
// simulated recorder streams, every frame a key frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/testclips/TestClip.h"

namespace testclips {

// `pictures`: width × height luma samples each, rows packed. Empty with a
// reason when the encoder is missing or a picture has the wrong size.
std::optional<Clip> EncodeMjpegClip(int width, int height, int fps,
                                    const std::vector<std::vector<uint8_t>>& pictures,
                                    std::string* error = nullptr);

}  // namespace testclips

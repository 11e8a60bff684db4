// The committed test clips (resources/clips/*.clip): coded video frames with
// their time, key flag and codec, in a small container of our own (the
// format is described in resources/clips/README.md).
//
//   auto clip = testclips::ReadClip(testclips::ClipPath("h264-176x144.clip"));
//   for (const testclips::Frame& f : clip->frames) ... f.timeMs, f.key, f.data
//
// The reader is plain data in, plain data out; it never throws and it rejects
// truncated or inconsistent files with a reason.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace testclips {

enum class Codec : uint8_t {
    H264 = 1,   // Annex B byte stream; every key frame carries its SPS and PPS
    Mpeg4 = 2,  // MPEG-4 part 2 elementary stream; every key frame carries its VOL header
    Mjpeg = 3,  // one baseline JPEG picture per frame, every frame a key frame
};

// "H264", "MPEG4", "MJPEG", or "" for a value outside the enum.
const char* CodecName(Codec codec) noexcept;
// The codec id the media memory's frame words carry (MEDIA_CODEC_*), 0 for a
// value outside the enum.
uint32_t MediaCodecOf(Codec codec) noexcept;

struct Frame {
    uint32_t timeMs = 0;  // from the clip's start
    Codec codec = Codec::H264;
    bool key = false;
    std::vector<uint8_t> data;  // one whole coded picture
};

struct Clip {
    Codec codec = Codec::H264;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t fps = 0;
    uint16_t keyInterval = 0;   // frames from one key frame to the next
    std::vector<Frame> frames;  // in decode order, which is also display order (no B-frames)

    // The time one pass of the clip lasts: frame count / fps, in ms.
    uint32_t DurationMs() const noexcept;
};

std::optional<Clip> ParseClip(std::span<const uint8_t> bytes, std::string* error = nullptr);
std::optional<Clip> ReadClip(const std::string& path, std::string* error = nullptr);
std::vector<uint8_t> SerializeClip(const Clip& clip);

// The folder of the committed clips: $CADDOW_CLIPS when set, else `clips/`
// beside the running program when present (the build copies them there),
// else the source tree's resources/clips.
std::string ClipDirectory();
std::string ClipPath(const std::string& fileName);

// The committed clips' file names.
inline constexpr const char* kClipH264 = "h264-176x144.clip";
inline constexpr const char* kClipH264Large = "h264-320x240.clip";
inline constexpr const char* kClipMpeg4 = "mpeg4-176x144.clip";
inline constexpr const char* kClipMjpeg = "mjpeg-176x144.clip";
// D1 (704x576) H.264 of one solid colour, 25 fps, a key frame a second.
inline constexpr const char* kClipH264D1 = "h264-704x576.clip";

// Sixteen small H.264 clips of one solid colour each, one per channel of a
// recorder, so a test can tell every channel's picture by its colour.
inline constexpr int kSolidClips = 16;
// "solid-<index, two digits>.clip", index 0 to 15.
std::string SolidClipName(int index);
// Its colour (red, green, blue); every two differ by at least 60 in one part.
std::array<uint8_t, 3> SolidClipColour(int index);

}  // namespace testclips

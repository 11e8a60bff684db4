/*
 * Reads and writes the clip container and finds the clip files on disk. ReadClip loads a file and
 * leaves the checking to ParseClip, which walks a fixed header and then the frame records;
 * SerializeClip writes the same layout, so the two must change together. ClipPath builds on
 * ClipDirectory to locate a clip by name. The solid clips' names and colours are both derived from
 * an index.
 */
#include "tools/testclips/TestClip.h"

#include <cstdio>

#include "core/MediaWords.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace testclips {

namespace {

constexpr char kMagic[4] = {'C', 'C', 'L', 'P'};
constexpr uint16_t kVersion = 1;
// Magic 4, version 2, header size 2, codec 1, fps 1, key interval 2, width 2, height 2, frame
// count 4 and four zero bytes make 24.
constexpr std::size_t kHeaderSize = 24;
// Time 4, codec 1, flags 1, two zero bytes and data length 4 make 12.
constexpr std::size_t kFrameHeaderSize = 12;
constexpr uint8_t kFlagKey = 0x01;
// A coded picture of a test clip is a few KB; anything near this is damage.
constexpr uint32_t kMaxFrameBytes = 16u << 20;

// Numbers are stored low byte first whatever the machine: bytes 0x34 0x12 read as 0x1234.
uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Get32(const uint8_t* p) {
    // Widened before shifting, since a top byte of 128 or more would not fit an int after a shift
    // by 24.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Relies on the enum values being consecutive from H264 to Mjpeg; a codec added after them needs
// the upper bound moved.
bool ValidCodec(uint8_t c) {
    return c >= static_cast<uint8_t>(Codec::H264) && c <= static_cast<uint8_t>(Codec::Mjpeg);
}

std::optional<Clip> Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
}

}  // namespace

uint32_t MediaCodecOf(Codec codec) noexcept {
    switch (codec) {
        case Codec::H264:
            return MEDIA_CODEC_H264;
        case Codec::Mpeg4:
            return MEDIA_CODEC_MPEG4;
        case Codec::Mjpeg:
            return MEDIA_CODEC_JPEG;
    }
    return 0;
}

const char* CodecName(Codec codec) noexcept {
    switch (codec) {
        case Codec::H264:
            return "H264";
        case Codec::Mpeg4:
            return "MPEG4";
        case Codec::Mjpeg:
            return "MJPEG";
    }
    return "";
}

// Multiplies before dividing to keep the fraction: 7 frames at 30 fps last 233 ms. A zero rate
// gives 0 instead of a division by zero.
uint32_t Clip::DurationMs() const noexcept {
    return fps ? static_cast<uint32_t>(frames.size() * 1000u / fps) : 0;
}

std::optional<Clip> ParseClip(std::span<const uint8_t> bytes, std::string* error) {
    if (bytes.size() < kHeaderSize) return Fail(error, "shorter than the clip header");
    const uint8_t* h = bytes.data();
    if (!std::equal(kMagic, kMagic + 4, h)) return Fail(error, "not a clip file");
    if (Get16(h + 4) != kVersion) return Fail(error, "unknown clip version");
    // Frames start where the file says the header ends, so a longer header is accepted and its
    // extra bytes are skipped.
    const std::size_t headerSize = Get16(h + 6);
    if (headerSize < kHeaderSize || headerSize > bytes.size()) return Fail(error, "bad header size");
    if (!ValidCodec(h[8])) return Fail(error, "unknown codec");
    Clip clip;
    clip.codec = static_cast<Codec>(h[8]);
    clip.fps = h[9];
    clip.keyInterval = Get16(h + 10);
    clip.width = Get16(h + 12);
    clip.height = Get16(h + 14);
    const uint32_t count = Get32(h + 16);
    if (clip.fps == 0 || clip.width == 0 || clip.height == 0) return Fail(error, "zero rate or size");

    std::size_t pos = headerSize;
    for (uint32_t i = 0; i < count; ++i) {
        // pos never passes bytes.size(), so this unsigned subtraction cannot wrap. Every step
        // forward is checked first, here for the frame header and below for the data. A count
        // larger than the data holds ends here too.
        if (bytes.size() - pos < kFrameHeaderSize) return Fail(error, "truncated frame header");
        const uint8_t* f = bytes.data() + pos;
        Frame frame;
        frame.timeMs = Get32(f);
        if (!ValidCodec(f[4])) return Fail(error, "unknown frame codec");
        frame.codec = static_cast<Codec>(f[4]);
        frame.key = (f[5] & kFlagKey) != 0;
        const uint32_t length = Get32(f + 8);
        pos += kFrameHeaderSize;
        if (length == 0 || length > kMaxFrameBytes || bytes.size() - pos < length)
            return Fail(error, "bad or truncated frame data");
        // Equal times are accepted; only a step back is refused.
        if (!clip.frames.empty() && frame.timeMs < clip.frames.back().timeMs)
            return Fail(error, "frame times go backwards");
        frame.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                          bytes.begin() + static_cast<std::ptrdiff_t>(pos + length));
        pos += length;
        clip.frames.push_back(std::move(frame));
    }
    if (pos != bytes.size()) return Fail(error, "bytes after the last frame");
    if (clip.frames.empty()) return Fail(error, "no frames");
    return clip;
}

std::optional<Clip> ReadClip(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(error, "cannot open " + path);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    // The reason goes to a local string first so that the path can be put in front of it.
    auto clip = ParseClip(bytes, &why);
    if (!clip) return Fail(error, path + ": " + why);
    return clip;
}

// Nothing is checked here: a clip without frames is written out, but ParseClip will refuse to read
// it.
std::vector<uint8_t> SerializeClip(const Clip& clip) {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    Put16(out, kVersion);
    Put16(out, static_cast<uint16_t>(kHeaderSize));
    out.push_back(static_cast<uint8_t>(clip.codec));
    out.push_back(clip.fps);
    Put16(out, clip.keyInterval);
    Put16(out, clip.width);
    Put16(out, clip.height);
    Put32(out, static_cast<uint32_t>(clip.frames.size()));
    // Fills the header up to 24 bytes; ParseClip does not look at this field.
    Put32(out, 0);
    for (const Frame& f : clip.frames) {
        Put32(out, f.timeMs);
        out.push_back(static_cast<uint8_t>(f.codec));
        out.push_back(f.key ? kFlagKey : 0);
        Put16(out, 0);
        Put32(out, static_cast<uint32_t>(f.data.size()));
        out.insert(out.end(), f.data.begin(), f.data.end());
    }
    return out;
}

std::string ClipDirectory() {
    // A variable that is set but empty counts as unset. A set one is returned as it is, without
    // checking that the folder exists.
    if (const char* env = std::getenv("CADDOW_CLIPS"); env && *env) return env;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // For a program at /build/tests/foo this tries /build/tests/clips and then
        // /build/bin/clips. The error-code form of is_directory keeps a missing folder from
        // throwing.
        for (const auto& dir :
             {exe.parent_path() / "clips", exe.parent_path().parent_path() / "bin" / "clips"}) {
            if (std::filesystem::is_directory(dir, ec)) return dir.string();
        }
    }
    return CADDOW_CLIPS_SOURCE_DIR;
}

std::string ClipPath(const std::string& fileName) {
    return (std::filesystem::path(ClipDirectory()) / fileName).string();
}

// Index 3 gives "solid-03.clip". The index is not wrapped here, unlike in SolidClipColour.
std::string SolidClipName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "solid-%02d.clip", index);
    return name;
}

// The clip maker draws the solid clips from this table, so a changed colour no longer matches
// clips already made. Indexes past the end wrap, so 17 gives the same colour as 1, and negative
// ones give the first.
std::array<uint8_t, 3> SolidClipColour(int index) {
    static constexpr std::array<std::array<uint8_t, 3>, kSolidClips> kColours = {{
        {220, 40, 40},
        {40, 200, 60},
        {40, 70, 220},
        {230, 220, 40},
        {40, 210, 220},
        {210, 50, 200},
        {240, 140, 30},
        {120, 50, 180},
        {30, 130, 120},
        {240, 150, 190},
        {130, 130, 30},
        {130, 70, 30},
        {30, 40, 120},
        {120, 20, 90},
        {128, 128, 128},
        {230, 230, 230},
    }};
    return kColours[size_t(index < 0 ? 0 : index % kSolidClips)];
}

}  // namespace testclips

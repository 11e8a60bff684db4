// Helpers of the AVI export tests: clips' frames written into exports, the
// bytes of a file, and small edits of them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/MediaWords.h"
#include "player/engine/AviExportFile.h"
#include "player/engine/AviLayout.h"
#include "tools/testclips/TestClip.h"

namespace avitest {

using Bytes = std::vector<uint8_t>;

inline constexpr uint32_t kBaseSeconds = 1'700'000'000;

inline Bytes ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline testclips::Clip LoadClip(const char* name) {
    std::string error;
    auto clip = testclips::ReadClip(testclips::ClipPath(name), &error);
    EXPECT_TRUE(clip) << name << ": " << error;
    return clip ? *clip : testclips::Clip{};
}

inline AviExportOptions Options(const std::filesystem::path& folder, const std::string& name = "export") {
    AviExportOptions o;
    o.folder = folder.string() + "/";
    o.name = name;
    o.retryWait = [](std::chrono::milliseconds) {};
    return o;
}

// Writes a clip's frames at their own times after kBaseSeconds.
inline void WriteClip(AviExportFile& file, const testclips::Clip& clip, uint32_t startMs = 0) {
    for (const testclips::Frame& f : clip.frames) {
        const uint32_t ms = startMs + f.timeMs;
        EXPECT_EQ(file.WriteVideo(f.data.data(), static_cast<uint32_t>(f.data.size()), f.key,
                                  static_cast<uint16_t>(testclips::MediaCodecOf(f.codec)),
                                  kBaseSeconds + ms / 1000, ms % 1000),
                  AVI_WRITTEN);
    }
}

inline uint32_t Get32(const Bytes& b, size_t at) {
    return AviGet32(b.data() + at);
}
inline uint16_t Get16(const Bytes& b, size_t at) {
    return AviGet16(b.data() + at);
}
inline std::string FourCc(const Bytes& b, size_t at) {
    return std::string(b.begin() + at, b.begin() + at + 4);
}

}  // namespace avitest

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

namespace avitest {

// An export of a committed clip with a mu-law chunk behind every frame
// (`audio`), digest on unless told otherwise; its path.
inline std::filesystem::path MakeExport(const std::filesystem::path& folder, const char* clipName,
                                        bool audio = true, bool digest = true,
                                        const std::string& name = "export") {
    const testclips::Clip clip = LoadClip(clipName);
    AviExportOptions o = Options(folder, name);
    o.digest = digest;
    o.timeZone = 12;
    AviExportFile file(o);
    EXPECT_EQ(file.Create(), AVI_WRITTEN);
    for (size_t i = 0; i < clip.frames.size(); ++i) {
        const testclips::Frame& f = clip.frames[i];
        EXPECT_EQ(file.WriteVideo(f.data.data(), static_cast<uint32_t>(f.data.size()), f.key,
                                  static_cast<uint16_t>(testclips::MediaCodecOf(f.codec)),
                                  kBaseSeconds + f.timeMs / 1000, f.timeMs % 1000),
                  AVI_WRITTEN);
        const Bytes chunk(161, static_cast<uint8_t>(i));
        if (audio) {
            EXPECT_EQ(file.WriteAudio(chunk.data(), 161, 129, 1, 8000, 8), AVI_WRITTEN);
        }
    }
    EXPECT_EQ(file.Close(), AVI_WRITTEN);
    return folder / (name + ".avi");
}

}  // namespace avitest

namespace avitest {

inline constexpr uint32_t kCycleRate = 30;
inline constexpr uint16_t kCycleZone = 12;

// An export of `frames` frames at 30 a second with no fillers, the clip
// repeated (so frame i shows the clip's picture i modulo its length), zone
// 12 with summer time, and a G.711 chunk behind every frame when `audio`.
inline std::filesystem::path WriteCycleExport(const std::filesystem::path& folder,
                                              const testclips::Clip& clip, int frames, bool audio,
                                              bool digest = false) {
    AviExportOptions o = Options(folder, "cycle");
    o.timeZone = kCycleZone;
    o.summerTime = 1;
    o.digest = digest;
    AviExportFile file(o);
    EXPECT_EQ(file.Create(), AVI_WRITTEN);
    for (int i = 0; i < frames; ++i) {
        const testclips::Frame& f = clip.frames[static_cast<size_t>(i) % clip.frames.size()];
        const uint32_t ms = static_cast<uint32_t>(i) * 1000 / kCycleRate;
        EXPECT_EQ(file.WriteVideo(f.data.data(), static_cast<uint32_t>(f.data.size()), f.key,
                                  static_cast<uint16_t>(testclips::MediaCodecOf(f.codec)),
                                  kBaseSeconds + ms / 1000, ms % 1000),
                  AVI_WRITTEN);
        if (audio) {
            const Bytes chunk(320, static_cast<uint8_t>(0x80 + i));
            EXPECT_EQ(file.WriteAudio(chunk.data(), 320, 129, 1, 8000, 8), AVI_WRITTEN);
        }
    }
    EXPECT_EQ(file.Close(), AVI_WRITTEN);
    return folder / "cycle.avi";
}

}  // namespace avitest

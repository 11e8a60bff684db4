// A short WAV file of silence: what a sound test plays through SDL's dummy
// driver without a sound card.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace testsupport {

// Writes `samples` of 8 kHz 8-bit mono silence (1600: 0.2 s) to path.
inline void WriteSilentWav(const std::filesystem::path& path, uint32_t samples = 1600) {
    std::ofstream out(path, std::ios::binary);
    const auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + samples);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(8000);
    u16(1);
    u16(8);
    out.write("data", 4);
    u32(samples);
    out << std::string(samples, '\x80');
}

}  // namespace testsupport

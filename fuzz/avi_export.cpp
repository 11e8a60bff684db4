// An AVI export file as the player opens it and the consistency check reads
// it: header, tag, index or a walk of the chunks, every entry, the digest.
#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <vector>

#include "fuzz/FuzzFolder.h"
#include "player/engine/AviExportReader.h"
#include "player/engine/FCC.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::string path = (fuzz::RunFolder("avi_export") / "input.avi").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    AviExportReader reader;
    if (reader.Open(path)) {
        std::vector<uint8_t> frame;
        uint32_t seconds = 0, milliseconds = 0;
        for (size_t i = 0; i < reader.VideoIndex().size(); ++i)
            reader.ReadVideo(i, frame, &seconds, &milliseconds);
        for (size_t i = 0; i < reader.AudioIndex().size(); ++i) reader.ReadAudio(i, frame);
        reader.DurationMs();
        reader.AudioChunkPeriod();
    }
    FindAviDigest(data, size);
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        std::array<uint8_t, 16> digest{};
        const std::atomic<bool> cancel{false};
        std::atomic<uint64_t> done{0};
        ComputeAviDigest(file, digest, cancel, done);
        std::fclose(file);
    }
    return 0;
}

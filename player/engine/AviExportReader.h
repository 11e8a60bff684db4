// The reader of AVI export files (layout in AviLayout.h), for playing them.
//
// It opens a file read-only and never writes to it. It trusts nothing of the
// file: index entries must lie inside the movi list and are otherwise
// skipped, the entry count comes from the size of "idx1", picture sizes must
// be ones the decoders can give, and no count or rate is divided by when it
// is 0. A file whose writer was killed before it wrote the header (or whose
// header or index is damaged) is read by walking its chunks from offset 370.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "player/engine/AviLayout.h"

struct AviIndexEntry {
    uint32_t id = 0;
    uint32_t flags = 0;
    uint32_t offset = 0;  // of the chunk's id, from the "movi" code
    uint32_t size = 0;    // payload bytes (0: a filler)
};

struct AviAudioStream {
    uint16_t formatTag = 0;  // 0: no audio stream
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;
    uint16_t blockAlign = 0;
    std::vector<uint8_t> extra;  // the extra format bytes
};

class AviExportReader {
public:
    AviExportReader() = default;
    ~AviExportReader();
    AviExportReader(const AviExportReader&) = delete;
    AviExportReader& operator=(const AviExportReader&) = delete;

    // Opens `path` and reads its header and index. false (and the reason)
    // when it holds no playable video.
    bool Open(const std::string& path, std::string* reason = nullptr);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }

    // From the header (or, for a walked file, from its first key frame).
    uint16_t VideoKind() const { return m_videoKind; }  // MediaCodecId 257, 259 or 260
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    uint32_t FrameRate() const { return m_frameRate; }  // never 0
    const AviAudioStream& Audio() const { return m_audio; }
    // MediaCodecId of the audio (G.726 by its bits per sample), 0 without.
    uint16_t AudioCodec() const { return m_audioCodec; }
    bool Tagged() const { return m_tagged; }
    const AviTagChunk& Tag() const { return m_tag; }
    // The chunks were found by walking, not through "idx1".
    bool Walked() const { return m_walked; }
    // Header lists as stored (zero for a walked file without header).
    const uint8_t* HeaderList() const { return m_headerList; }
    const std::vector<uint8_t>& AudioList() const { return m_audioList; }

    // The usable entries, split by kind, in file order.
    const std::vector<AviIndexEntry>& VideoIndex() const { return m_video; }
    const std::vector<AviIndexEntry>& AudioIndex() const { return m_audioIndex; }
    // Frame count (fillers included) ÷ frame rate, in milliseconds.
    uint64_t DurationMs() const;
    // Milliseconds per audio chunk; 0 without audio chunks.
    uint32_t AudioChunkPeriod() const;

    // Reads video entry `i`: its payload (empty for a filler) and, for a
    // frame, the stamp behind it. false when the entry cannot be read or
    // the chunk there does not match it.
    bool ReadVideo(size_t i, std::vector<uint8_t>& data, uint32_t* seconds = nullptr,
                   uint32_t* milliseconds = nullptr);
    bool ReadAudio(size_t i, std::vector<uint8_t>& data);

private:
    bool ReadAt(uint64_t offset, void* out, size_t n);
    bool ParseHeader(std::string* reason);
    bool LoadIndex(uint64_t indexOffset, uint32_t indexSize);
    void Walk();
    bool TakeEntry(const AviIndexEntry& e);
    bool ReadChunk(const AviIndexEntry& e, uint32_t id, std::vector<uint8_t>& data, uint8_t* stamp);

    std::FILE* m_file = nullptr;
    uint64_t m_fileSize = 0;
    uint64_t m_moviCode = AVI_MOVI_CODE_OFFSET;  // file offset of "movi"
    uint64_t m_moviEnd = 0;                      // end of the movi list's data
    uint16_t m_videoKind = 0;
    int m_width = 0;
    int m_height = 0;
    uint32_t m_frameRate = AVI_NOMINAL_FRAME_RATE;
    uint32_t m_totalFrames = 0;
    AviAudioStream m_audio;
    uint16_t m_audioCodec = 0;
    bool m_tagged = false;
    AviTagChunk m_tag;
    bool m_walked = false;
    uint8_t m_headerList[AVI_HEADER_LIST_BYTES] = {};
    std::vector<uint8_t> m_audioList;
    std::vector<AviIndexEntry> m_video;
    std::vector<AviIndexEntry> m_audioIndex;
};

/*
 * Opens an exported AVI for reading and hands out its video frames and audio chunks by number.
 * Open parses the header, takes the chunk positions from the index, or walks the chunks when no
 * index is usable, and then makes sure there is a picture size the decoders accept. Both routes
 * put their entries through TakeEntry, which fills the two lists that ReadVideo, ReadAudio and the
 * duration figures rely on. Entry offsets count from the "movi" code at m_moviCode, so that
 * position has to be settled before an entry is taken or read. A failed Open leaves the reader
 * closed and empty.
 */
#include "player/engine/AviExportReader.h"

#include <algorithm>

#include "core/MediaWords.h"
#include "platform/rt/InputFile.h"
#include "player/engine/COD.h"
#include "player/engine/VideoPictureSize.h"

namespace {

constexpr uint32_t kAviMaxExtraBytes = 256;      // more is no export's audio list
constexpr size_t kAviKeyProbeBytes = 64 * 1024;  // enough of a key frame for its size

// Compares the third and fourth characters of the code, which lie in its upper 16 bits. The stream
// number in the first two is ignored, so "00dc" and "01dc" both match "dc".
bool AviEndsWith(uint32_t id, const char (&two)[3]) {
    return static_cast<char>(id >> 16) == two[0] && static_cast<char>(id >> 24) == two[1];
}

void AviSetReason(std::string* reason, const char* text) {
    if (reason) *reason = text;
}

// The picture size of a key frame of `codec`, or of any video codec when
// `codec` is 0 (then also the codec found).
bool AviProbeKeyFrame(const std::vector<uint8_t>& data, uint16_t& codec, int& width, int& height) {
    // The first codec that yields a size wins. When none does, `codec`, `width` and `height` keep
    // the caller's values.
    for (uint16_t c : {MEDIA_CODEC_JPEG, MEDIA_CODEC_H264, MEDIA_CODEC_MPEG4}) {
        if (codec != 0 && c != codec) continue;
        int w = 0, h = 0;
        Video_GetPictureSize(data.data(), static_cast<uint32_t>(data.size()), static_cast<uint16_t>(c), &w,
                             &h);
        if (w > 0 && h > 0) {
            codec = static_cast<uint16_t>(c);
            width = w;
            height = h;
            return true;
        }
    }
    return false;
}

}  // namespace

AviExportReader::~AviExportReader() {
    Close();
}

void AviExportReader::Close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
    m_fileSize = 0;
    m_moviCode = AVI_MOVI_CODE_OFFSET;
    m_moviEnd = 0;
    m_videoKind = 0;
    m_width = m_height = 0;
    // The frame rate is a divisor in DurationMs and AudioChunkPeriod, so it goes back to the
    // nominal rate and not to 0.
    m_frameRate = AVI_NOMINAL_FRAME_RATE;
    m_totalFrames = 0;
    m_audio = {};
    m_audioCodec = 0;
    m_tagged = false;
    m_tag = {};
    m_walked = false;
    std::memset(m_headerList, 0, sizeof m_headerList);
    m_audioList.clear();
    m_video.clear();
    m_audioIndex.clear();
}

bool AviExportReader::ReadAt(uint64_t offset, void* out, size_t n) {
    // Tested in two steps because offset + n could wrap. With a file of 100 bytes, offset 90 and n
    // 20, only 10 bytes remain and the read is refused before the file is touched.
    if (offset > m_fileSize || n > m_fileSize - offset) return false;
    if (fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    return std::fread(out, 1, n, m_file) == n;
}

bool AviExportReader::Open(const std::string& path, std::string* reason) {
    Close();
    std::string why;
    m_file = rt::OpenInputStream(path, &why, &m_fileSize);
    if (!m_file) {
        if (reason) *reason = "the file cannot be opened: " + why;
        return false;
    }
    // TakeEntry rejects chunks that end past m_moviEnd, so it must be set before parsing; until an
    // index is found the whole file counts as chunk area.
    m_moviEnd = m_fileSize;
    if (!ParseHeader(reason)) {
        Close();
        return false;
    }
    if (m_video.empty()) {
        AviSetReason(reason, "the file holds no video frame");
        Close();
        return false;
    }
    // The picture size: the header's when the decoders can give it, else
    // the first key frame's.
    if (m_videoKind == 0 || !COD_PictureSizeAllowed(m_width, m_height)) {
        std::vector<uint8_t> frame;
        bool found = false;
        for (size_t i = 0; i < m_video.size() && !found; ++i) {
            // Empty filler frames hold no picture and are passed over, as is a frame that cannot
            // be read.
            if (m_video[i].size == 0 || !ReadVideo(i, frame)) continue;
            // Each round works on a copy, so a probe that finds a codec but a size the decoders
            // refuse does not narrow the search in later frames.
            uint16_t codec = m_videoKind;
            int w = 0, h = 0;
            if (AviProbeKeyFrame(frame, codec, w, h) && COD_PictureSizeAllowed(w, h)) {
                m_videoKind = codec;
                m_width = w;
                m_height = h;
                found = true;
            }
        }
        if (!found) {
            AviSetReason(reason, "no picture of a size the decoders can give");
            Close();
            return false;
        }
    }
    return true;
}

bool AviExportReader::ParseHeader(std::string* reason) {
    // Zero-filled, so header fields past the end of a short file read as 0.
    uint8_t head[AVI_FIRST_CHUNK_OFFSET] = {};
    const size_t got = static_cast<size_t>(std::min<uint64_t>(m_fileSize, sizeof head));
    if (!ReadAt(0, head, got)) {
        AviSetReason(reason, "the file cannot be read");
        return false;
    }
    const bool riff =
        got >= 12 && AviGet32(head) == AviFourCc("RIFF") && AviGet32(head + 8) == AviFourCc("AVI ");
    if (!riff) {
        // Not closed by its writer: the header is written last.
        Walk();
        return true;
    }
    if (got >= AVI_HEADER_LIST_OFFSET + AVI_HEADER_LIST_BYTES)
        std::memcpy(m_headerList, head + AVI_HEADER_LIST_OFFSET, AVI_HEADER_LIST_BYTES);
    m_videoKind = AviVideoCodecOf(AviGet32(head + AVI_COMPRESSION_OFFSET));
    m_width = static_cast<int>(AviGet32(head + AVI_WIDTH_OFFSET));
    m_height = static_cast<int>(AviGet32(head + AVI_HEIGHT_OFFSET));
    m_totalFrames = AviGet32(head + AVI_TOTAL_FRAMES_OFFSET);
    // A rate of 0 or above 1000 is ignored and the nominal rate set by Close stays.
    if (const uint32_t rate = AviGet32(head + AVI_FRAME_RATE_OFFSET); rate != 0 && rate <= 1000)
        m_frameRate = rate;

    // The audio stream list, then the "JUNK" chunk with the tag.
    uint64_t at = AVI_AUDIO_LIST_OFFSET;
    uint8_t word[12];
    if (!ReadAt(at, word, 4)) {
        AviSetReason(reason, "the header is cut short");
        return false;
    }
    if (AviGet32(word) != AviFourCc("JUNK")) {
        // The extra format bytes lengthen the list, so their count is needed both to read it and
        // to find the chunk behind it. A list that is too long or unreadable only costs the audio
        // description; parsing goes on.
        const uint32_t extra = AviGet16(head + AVI_AUDIO_EXTRA_SIZE_OFFSET);
        if (AviGet32(word) == AviFourCc("LIST") && extra <= kAviMaxExtraBytes) {
            m_audioList.resize(AVI_AUDIO_LIST_BYTES + extra);
            if (ReadAt(at, m_audioList.data(), m_audioList.size())) {
                // 296 is a position in the file; subtracting the list's own offset turns it into a
                // position in the buffer.
                const uint8_t* f = m_audioList.data() + (296 - AVI_AUDIO_LIST_OFFSET);
                m_audio.formatTag = AviGet16(f);
                m_audio.channels = AviGet16(f + 2);
                m_audio.sampleRate = AviGet32(f + 4);
                m_audio.blockAlign = AviGet16(f + 12);
                m_audio.bitsPerSample = AviGet16(f + 14);
                m_audio.extra.assign(m_audioList.end() - extra, m_audioList.end());
                m_audioCodec = AviAudioCodecOfTag(m_audio.formatTag, m_audio.bitsPerSample);
            } else {
                m_audioList.clear();
            }
        }
        at = AVI_AUDIO_LIST_OFFSET + AVI_AUDIO_LIST_BYTES + extra;
    }
    bool moviFound = false;
    if (ReadAt(at, word, 8) && AviGet32(word) == AviFourCc("JUNK")) {
        const uint32_t s = AviGet32(word + 4);
        uint8_t tag[AVI_TAG_MIN_DIGEST_PAYLOAD] = {};
        // At least 8 bytes are needed for the mark and the two time fields; a longer payload is
        // read only as far as the digest reaches.
        const size_t n = std::min<size_t>(s, sizeof tag);
        if (n >= 8 && ReadAt(at + 8, tag, n) && AviGet32(tag) == AviFourCc("BRNT")) {
            m_tagged = true;
            m_tag.timeZone = AviGet16(tag + 4);
            m_tag.summerTime = AviGet16(tag + 6);
            // A payload too short for the digest carries none.
            if (s >= AVI_TAG_MIN_DIGEST_PAYLOAD) {
                m_tag.digestFlag = AviGet16(tag + 8);
                std::memcpy(m_tag.digest, tag + 10, AVI_TAG_DIGEST_CHARS);
            }
        }
        // Chunks are padded to an even length: a payload of 5 bytes puts the next chunk 8 + 5 + 1
        // = 14 bytes on.
        const uint64_t next = at + 8 + s + (s & 1);
        moviFound = ReadAt(next, word, 12) && AviGet32(word) == AviFourCc("LIST") &&
                    AviGet32(word + 8) == AviFourCc("movi");
        if (moviFound) m_moviCode = next + 8;
    }
    // The movi list always begins at 358; a damaged chunk size before it
    // does not hide it.
    if (!moviFound && ReadAt(AVI_MOVI_LIST_OFFSET, word, 12) && AviGet32(word) == AviFourCc("LIST") &&
        AviGet32(word + 8) == AviFourCc("movi")) {
        moviFound = true;
        m_moviCode = AVI_MOVI_CODE_OFFSET;
    }
    if (moviFound) {
        // Here `word` still holds the list header from whichever search succeeded. The size counts
        // from the "movi" code and includes its 4 bytes: with the code at 366 and a size of 1004,
        // the index is looked for at 1370.
        const uint64_t size = AviGet32(word + 4);
        const uint64_t indexAt = m_moviCode + size + (size & 1);
        uint8_t idx[8];
        if (size >= 4 && ReadAt(indexAt, idx, 8) && AviGet32(idx) == AviFourCc("idx1")) {
            // Set before LoadIndex so that an entry reaching into the index is rejected.
            m_moviEnd = m_moviCode + size;
            if (LoadIndex(indexAt + 8, AviGet32(idx + 4))) return true;
        }
    }
    // No usable index: find the chunks by walking them.
    m_moviEnd = m_fileSize;
    Walk();
    return true;
}

// Adds the entry to the video or audio list if its whole chunk fits the file and the chunk area.
// The end covers the 8-byte chunk header, the data, its padding and, for a non-empty video frame,
// the stamp stored behind it. Offset 4 is the lowest valid one, as the "movi" code takes the first
// 4 bytes. The sums are 64-bit, so large sizes do not wrap.
bool AviExportReader::TakeEntry(const AviIndexEntry& e) {
    const bool video = AviEndsWith(e.id, "dc");
    if (!video && !AviEndsWith(e.id, "wb")) return false;
    const uint64_t start = m_moviCode + e.offset;
    const uint64_t end = start + 8 + e.size + (e.size & 1) + (video && e.size ? AVI_STAMP_BYTES : 0);
    if (e.offset < 4 || end > m_moviEnd || end > m_fileSize) return false;
    (video ? m_video : m_audioIndex).push_back(e);
    return true;
}

bool AviExportReader::LoadIndex(uint64_t indexOffset, uint32_t indexSize) {
    const uint64_t claimed = indexSize / AVI_INDEX_ENTRY_BYTES;
    // Limits the claimed count to what the file can hold; the inner minimum keeps the subtraction
    // from going below zero when the index would start past the end.
    const uint64_t count =
        std::min<uint64_t>(claimed, (m_fileSize - std::min(m_fileSize, indexOffset)) / AVI_INDEX_ENTRY_BYTES);
    std::vector<uint8_t> block;
    constexpr uint64_t kBlockEntries = 4096;
    uint64_t whole = 0, videoEntries = 0;
    for (uint64_t i = 0; i < count; i += kBlockEntries) {
        const uint64_t n = std::min(kBlockEntries, count - i);
        block.resize(n * AVI_INDEX_ENTRY_BYTES);
        if (!ReadAt(indexOffset + i * AVI_INDEX_ENTRY_BYTES, block.data(), block.size())) break;
        whole += n;
        for (uint64_t k = 0; k < n; ++k) {
            const uint8_t* p = block.data() + k * AVI_INDEX_ENTRY_BYTES;
            // Counted even when TakeEntry drops the entry, since the comparison with m_totalFrames
            // below asks whether the index is complete, not whether each chunk is usable.
            videoEntries += AviEndsWith(AviGet32(p), "dc");
            TakeEntry({AviGet32(p), AviGet32(p + 4), AviGet32(p + 8), AviGet32(p + 12)});
        }
    }
    // An index cut short names only the frames before the cut, while every
    // frame may still lie in the movi list: such a file is walked instead.
    if (whole < claimed || videoEntries < m_totalFrames) return false;
    // An index without a usable video entry also sends the caller to Walk.
    return !m_video.empty();
}

void AviExportReader::Walk() {
    m_walked = true;
    // A rejected index may have left entries in both lists; without clearing, chunks would appear
    // twice.
    m_video.clear();
    m_audioIndex.clear();
    uint64_t at = m_moviCode + 4;
    std::vector<uint8_t> probe;
    uint8_t head[8];
    while (ReadAt(at, head, 8)) {
        const uint32_t id = AviGet32(head);
        const uint32_t size = AviGet32(head + 4);
        const bool video = id == AviFourCc("00dc");
        if (!video && id != AviFourCc("01wb")) break;
        AviIndexEntry e{id, 0, static_cast<uint32_t>(at - m_moviCode), size};
        if (video && size > 0) {
            // Without an index the key frames are the ones whose picture
            // size can be read.
            probe.resize(std::min<size_t>(size, kAviKeyProbeBytes));
            if (!ReadAt(at + 8, probe.data(), probe.size())) break;
            // With no codec from the header this is 0 and each codec is tried. The codec found is
            // not kept here; Open settles it afterwards.
            uint16_t codec = m_videoKind;
            int w = 0, h = 0;
            if (AviProbeKeyFrame(probe, codec, w, h)) e.flags = AVI_KEY_FRAME_FLAG;
        }
        if (!TakeEntry(e)) break;  // a chunk cut short by the end of the file
        // This step must match the chunk length TakeEntry works out, or the next header is read
        // from the wrong place. The size is widened first so the sum cannot wrap at 32 bits.
        at += 8 + uint64_t{size} + (size & 1) + (video && size ? AVI_STAMP_BYTES : 0);
    }
}

// Derived from the frame count, not from the stamps, so empty filler frames count as time: 90
// frames at 30 a second give 3000 ms.
uint64_t AviExportReader::DurationMs() const {
    return uint64_t{m_video.size()} * 1000 / m_frameRate;
}

// Mean milliseconds of video per audio chunk, rounded down, or 0 without audio: 300 frames at 30 a
// second with 500 chunks give 20.
uint32_t AviExportReader::AudioChunkPeriod() const {
    if (m_audioIndex.empty()) return 0;
    return static_cast<uint32_t>(uint64_t{m_video.size()} * 1000 / m_frameRate / m_audioIndex.size());
}

bool AviExportReader::ReadChunk(const AviIndexEntry& e, uint32_t id, std::vector<uint8_t>& data,
                                uint8_t* stamp) {
    uint8_t head[8];
    const uint64_t at = m_moviCode + e.offset;
    // The chunk header in the file must agree with the entry in code and size, so an index entry
    // pointing at other bytes fails here before the buffer is resized.
    if (!m_file || !ReadAt(at, head, 8) || AviGet32(head) != id || AviGet32(head + 4) != e.size) return false;
    data.resize(e.size);
    if (e.size && !ReadAt(at + 8, data.data(), e.size)) return false;
    if (stamp && e.size && !ReadAt(at + 8 + e.size + (e.size & 1), stamp, AVI_STAMP_BYTES)) return false;
    return true;
}

// An empty frame succeeds with no data and a stamp of 0, because no stamp is stored for it. On
// failure `seconds` and `milliseconds` are left alone, but `data` may already have been resized.
bool AviExportReader::ReadVideo(size_t i, std::vector<uint8_t>& data, uint32_t* seconds,
                                uint32_t* milliseconds) {
    if (i >= m_video.size()) return false;
    uint8_t stamp[AVI_STAMP_BYTES] = {};
    if (!ReadChunk(m_video[i], m_video[i].id, data, stamp)) return false;
    if (seconds) *seconds = AviGet32(stamp);
    if (milliseconds) *milliseconds = AviGet32(stamp + 4);
    return true;
}

bool AviExportReader::ReadAudio(size_t i, std::vector<uint8_t>& data) {
    if (i >= m_audioIndex.size()) return false;
    // Audio chunks carry no stamp, hence the null.
    return ReadChunk(m_audioIndex[i], m_audioIndex[i].id, data, nullptr);
}

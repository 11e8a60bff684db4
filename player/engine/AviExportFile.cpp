#include "player/engine/AviExportFile.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "core/MediaWords.h"
#include "platform/rt/Codec.h"
#include "platform/rt/PrivateFiles.h"
#include "player/engine/VideoPictureSize.h"

namespace {

constexpr uint32_t kAviFiller = 0;
constexpr size_t kAviBufferBytes = 256 * 1024;
constexpr uint64_t kAviReserveBytes = 64 * 1024;
constexpr uint64_t kAviReserveAheadBytes = 1024 * 1024;

struct AviEntry {
    uint32_t id;
    uint32_t flags;
    uint32_t offset;
    uint32_t size;
};

struct AviStamp {
    uint32_t seconds = 0;
    uint32_t milliseconds = 0;
    bool operator<(const AviStamp& o) const {
        return seconds != o.seconds ? seconds < o.seconds : milliseconds < o.milliseconds;
    }
};

int64_t AviMsBetween(const AviStamp& from, const AviStamp& to) {
    return (static_cast<int64_t>(to.seconds) - from.seconds) * 1000 +
           (static_cast<int64_t>(to.milliseconds) - from.milliseconds);
}

// The audio stream of one file.
struct AviAudioState {
    AviAudioFormat format;  // formatTag 0: no audio stream
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bits = 0;
    uint8_t extra[2] = {};  // AAC: the first two bytes of the configuration
};

struct AviMd5Free {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// One file of the output, from its creation to its close.
struct AviFileState {
    int fd = -1;
    uint64_t written = AVI_FIRST_CHUNK_OFFSET;  // the file offset the buffer goes to
    uint64_t reservedTo = 0;                    // room reserved up to here
    std::string path;
    uint16_t codec = 0;
    int width = 0;
    int height = 0;
    bool haveKey = false;
    AviStamp first;
    AviStamp last;
    uint8_t firstStamp[AVI_STAMP_BYTES] = {};
    uint8_t lastStamp[AVI_STAMP_BYTES] = {};
    uint32_t videoChunks = 0;
    uint64_t videoBytes = 0;  // payloads, pad bytes and stamps
    uint32_t audioChunks = 0;
    uint64_t audioBytes = 0;  // payloads and pad bytes
    uint32_t largestAudio = 0;
    AviAudioState audio;
    bool gsmHeld = false;
    uint8_t gsmFirst[AVI_GSM_FRAME_BYTES] = {};
    std::vector<AviEntry> index;
    std::unique_ptr<EVP_MD_CTX, AviMd5Free> md5;  // with the digest on
    bool failed = false;                          // a write failed: the file was cut back and is closed next

    uint64_t Size() const {
        return AVI_FIRST_CHUNK_OFFSET + 24ull * (videoChunks + audioChunks) + audioBytes + videoBytes;
    }
    // The chunk's offset from the "movi" code.
    uint32_t NextOffset() const {
        return static_cast<uint32_t>(4 + 8ull * (videoChunks + audioChunks) + audioBytes + videoBytes);
    }
};

}  // namespace

struct AviExportFile::Impl {
    AviExportOptions options;
    mutable std::mutex lock;
    std::atomic<bool> stopFill{false};
    bool open = false;
    int number = 0;  // of the open file: 0 first, then 1, 2, ...
    std::vector<std::string> files;
    AviFileState cur;
    // Whole chunks of the open file not yet written: the first `fill` bytes
    // of `buffer`, which lives as long as the output and only grows.
    std::unique_ptr<uint8_t[]> buffer;
    size_t room = 0;
    size_t fill = 0;

    void Wait(std::chrono::milliseconds d) {
        if (options.retryWait)
            options.retryWait(d);
        else
            std::this_thread::sleep_for(d);
    }

    // Creates file number `number` with three attempts 500 ms apart.
    int OpenFile() {
        cur = AviFileState{};
        cur.path = AviExportFileName(options.folder, options.name, number);
        for (int attempt = 0; attempt < 3 && cur.fd < 0; ++attempt) {
            if (attempt) Wait(std::chrono::milliseconds(500));
            cur.fd =
                ::open(cur.path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, rt::NewFileMode(cur.path));
        }
        if (cur.fd < 0) {
            open = false;
            return AVI_CANNOT_OPEN;
        }
        files.push_back(cur.path);
        if (options.expectedEntries)
            cur.index.reserve(std::min<size_t>(options.expectedEntries, AVI_MAX_INDEX_ENTRIES));
        fill = 0;
        if (options.digest) {
            cur.md5.reset(EVP_MD_CTX_new());
            EVP_DigestInit_ex(cur.md5.get(), EVP_md5(), nullptr);
        }
        open = true;
        return AVI_WRITTEN;
    }

    long WriteAt(const uint8_t* data, size_t n, uint64_t offset) {
        if (options.write) return options.write(cur.fd, data, n, offset);
        return ::pwrite(cur.fd, data, n, static_cast<off_t>(offset));
    }
    // All of `n` bytes at `offset`: false when fewer could be written
    // (`*done` tells how many).
    bool WriteAll(const uint8_t* data, size_t n, uint64_t offset, size_t* done = nullptr) {
        size_t at = 0;
        while (at < n) {
            const long w = WriteAt(data + at, n - at, offset + at);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            at += static_cast<size_t>(w);
        }
        if (done) *done = at;
        return at == n;
    }

    // Room for `n` more bytes and then the index and the header, so a file
    // can always be closed: false when the disk has no room for them.
    bool Reserve(size_t n) {
        const uint64_t need =
            cur.written + n + 8 + AVI_INDEX_ENTRY_BYTES * (cur.index.size() + 1) + kAviReserveBytes;
        if (need <= cur.reservedTo) return true;
        // Reserved well ahead, so that a file takes one call per megabyte
        // or so; a disk without that much room gives what is needed.
        for (const uint64_t ahead : {kAviReserveAheadBytes, kAviReserveBytes}) {
            const uint64_t to = need + ahead;
            const int r = ::fallocate(cur.fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(cur.written),
                                      static_cast<off_t>(to - cur.written));
            if (r == 0 || errno == EOPNOTSUPP || errno == ENOSYS) {
                cur.reservedTo = to;
                return true;
            }
        }
        return false;
    }

    // Writes the buffered chunks. A write that fails cuts the file back to
    // its last whole chunk.
    void Flush() {
        if (cur.failed || fill == 0) return;
        size_t done = 0;
        if (!Reserve(fill) || !WriteAll(buffer.get(), fill, cur.written, &done)) {
            const int saved = errno;
            CutBackTo(cur.written + done);
            errno = saved;
            return;
        }
        if (cur.md5) EVP_DigestUpdate(cur.md5.get(), buffer.get(), fill);
        cur.written += fill;
        fill = 0;
    }

    void CutBackTo(uint64_t durable);
    bool WriteIndexAndHeader();

    // Every byte behind offset 370 passes here, so the digest sees them in
    // file order (it is fed as the buffer is written).
    void Put(const void* bytes, size_t n) {
        const auto* b = static_cast<const uint8_t*>(bytes);
        if (fill + n > room) {
            // Grown without clearing: only the `fill` bytes written are read.
            const size_t grown = std::max(fill + n, kAviBufferBytes);
            auto bigger = std::make_unique_for_overwrite<uint8_t[]>(grown);
            if (fill) std::memcpy(bigger.get(), buffer.get(), fill);
            buffer = std::move(bigger);
            room = grown;
        }
        std::memcpy(buffer.get() + fill, b, n);
        fill += n;
    }
    void Put32(uint32_t v) {
        uint8_t b[4];
        AviPut32(b, v);
        Put(b, 4);
    }

    void PutChunk(uint32_t id, uint32_t flags, const uint8_t* data, uint32_t length, const uint8_t* stamp) {
        const uint64_t bytes = length + (length & 1);
        const size_t chunk = 8 + bytes + (stamp ? AVI_STAMP_BYTES : 0);
        if (fill + chunk > kAviBufferBytes) Flush();
        if (cur.failed) return;
        cur.index.push_back({id, flags, cur.NextOffset(), length});
        Put32(id);
        Put32(length);
        if (length) Put(data, length);
        static const uint8_t zero = 0;
        if (length & 1) Put(&zero, 1);
        if (id == AviFourCc("01wb")) {
            ++cur.audioChunks;
            cur.audioBytes += bytes;
            cur.largestAudio = std::max(cur.largestAudio, length);
        } else {
            if (stamp) Put(stamp, AVI_STAMP_BYTES);
            ++cur.videoChunks;
            cur.videoBytes += bytes + (stamp ? AVI_STAMP_BYTES : 0);
        }
        // A chunk larger than the buffer goes out on its own.
        if (fill >= kAviBufferBytes) Flush();
    }

    // A failed write ends the output; the file is closed at its last whole
    // chunk, with index and header.
    int FailOutput() {
        FinishFile();
        open = false;
        return AVI_WRITE_FAILED;
    }

    void ComposeHeader(uint8_t* h, AviTagChunk tag) const;
    int FinishFile();
    int AviFile_Split();
    int EndOutput(int result) {
        const int finished = FinishFile();
        open = false;
        return finished == AVI_WRITTEN ? result : finished;
    }
};

void AviExportFile::Impl::ComposeHeader(uint8_t* h, AviTagChunk tag) const {
    std::memset(h, 0, AVI_FIRST_CHUNK_OFFSET);
    const AviFileState& f = cur;
    const bool withAudio = f.audio.format.formatTag != 0;
    const uint32_t e = withAudio ? f.audio.format.extraBytes : 0;
    const uint32_t rate = AVI_NOMINAL_FRAME_RATE;
    const uint32_t picture = static_cast<uint32_t>(f.width) * static_cast<uint32_t>(f.height) * 3;
    const uint32_t m = f.largestAudio;
    const uint32_t n = f.videoChunks + f.audioChunks;
    auto fourcc = [&](uint32_t at, const char(&s)[5]) { AviPut32(h + at, AviFourCc(s)); };

    fourcc(0, "RIFF");
    AviPut32(h + 4, static_cast<uint32_t>(AVI_FIRST_CHUNK_OFFSET + 24ull * n + f.audioBytes + f.videoBytes));
    fourcc(8, "AVI ");
    fourcc(12, "LIST");
    AviPut32(h + 16, withAudio ? 294 + e : 192);
    fourcc(20, "hdrl");
    fourcc(24, "avih");
    AviPut32(h + 28, 56);
    AviPut32(h + 32, 1000000 / rate);
    if (f.videoChunks) {
        const uint64_t b =
            withAudio && f.audio.bits ? uint64_t{f.audio.bits} * f.audio.sampleRate / 8 : 104000;
        AviPut32(h + 36,
                 static_cast<uint32_t>(f.videoBytes / f.videoChunks * 1000000 / (1000000 / rate) + b));
    }
    AviPut32(h + 44, 0x930);
    AviPut32(h + 48, f.videoChunks);
    AviPut32(h + 56, withAudio ? 2 : 1);
    AviPut32(h + 60, picture + (withAudio ? 4 * m : 0));
    AviPut32(h + 64, static_cast<uint32_t>(f.width));
    AviPut32(h + 68, static_cast<uint32_t>(f.height));

    fourcc(88, "LIST");
    AviPut32(h + 92, 116);
    fourcc(96, "strl");
    fourcc(100, "strh");
    AviPut32(h + 104, 56);
    fourcc(108, "vids");
    AviPut32(h + 112, AviVideoFourCc(f.codec));
    AviPut32(h + 128, 1);
    AviPut32(h + 132, rate);
    AviPut32(h + 140, f.videoChunks);
    AviPut32(h + 144, picture);
    AviPut16(h + 160, static_cast<uint16_t>(f.width));
    AviPut16(h + 162, static_cast<uint16_t>(f.height));
    fourcc(164, "strf");
    AviPut32(h + 168, 40);
    AviPut32(h + 172, 40);
    AviPut32(h + 176, static_cast<uint32_t>(f.width));
    AviPut32(h + 180, static_cast<uint32_t>(f.height));
    AviPut16(h + 184, 1);
    AviPut16(h + 186, 24);
    AviPut32(h + 188, AviVideoFourCc(f.codec));
    AviPut32(h + 192, picture);

    uint32_t junk = AVI_AUDIO_LIST_OFFSET;
    if (withAudio) {
        const AviAudioState& a = f.audio;
        const uint32_t ch = a.channels;
        const uint32_t byteRate = static_cast<uint32_t>(uint64_t{ch} * a.bits * a.sampleRate / 8);
        uint32_t scale = 1, streamRate = byteRate, suggested = m, sampleSize = 1, avg = byteRate;
        uint32_t blockAlign = ch * a.bits / 8;
        uint8_t extra[2] = {};
        switch (a.format.formatTag) {
            case 0x45: {
                const uint32_t k = a.bits == 3 ? 3 : a.bits == 5 ? 5 : 1;
                scale = sampleSize = blockAlign = k * ch;
                suggested = a.bits == 2 ? 8 * m : a.bits == 3 ? 16 * m / 3 : a.bits == 4 ? 4 * m : 16 * m / 5;
                break;
            }
            case 0x11:
                scale = blockAlign = m;
                suggested = 4 * m;
                sampleSize = 4 * ch;
                AviPut16(extra, static_cast<uint16_t>(m >= 8 ? (8 * m - 64) / 4 + 2 : 2));
                break;
            case 1:
                streamRate = a.sampleRate;
                break;
            case 0x50:
                scale = blockAlign = m;
                suggested = 8 * m;
                sampleSize = 8 * ch;
                break;
            case 0xFF:
                scale = 1024;
                streamRate = a.sampleRate;
                blockAlign = m;
                std::memcpy(extra, a.extra, 2);
                break;
            case 2:
                scale = blockAlign = 256;
                break;
            case 0x31:
                scale = sampleSize = blockAlign = 65;
                streamRate = avg = 1625;
                suggested = 320;
                AviPut16(extra, 320);
                break;
            default:
                break;
        }
        fourcc(212, "LIST");
        AviPut32(h + 216, 94 + e);
        fourcc(220, "strl");
        fourcc(224, "strh");
        AviPut32(h + 228, 56);
        fourcc(232, "auds");
        AviPut32(h + 248, 1);
        AviPut32(h + 252, scale);
        AviPut32(h + 256, streamRate);
        AviPut32(h + 264, f.audioChunks);
        AviPut32(h + 268, suggested);
        AviPut32(h + 272, 0xFFFFFFFF);
        AviPut32(h + 276, sampleSize);
        fourcc(288, "strf");
        AviPut32(h + 292, 18 + e);
        AviPut16(h + 296, a.format.formatTag);
        AviPut16(h + 298, a.channels);
        AviPut32(h + 300, a.sampleRate);
        AviPut32(h + 304, avg);
        AviPut16(h + 308, static_cast<uint16_t>(blockAlign));
        AviPut16(h + 310, a.bits);
        AviPut16(h + 312, static_cast<uint16_t>(e));
        std::memcpy(h + 314, extra, e);
        junk = 314 + e;
    }
    fourcc(junk, "JUNK");
    AviPut32(h + junk + 4, AVI_MOVI_LIST_OFFSET - junk - 8);
    fourcc(junk + 8, "BRNT");
    AviPut16(h + junk + 12, tag.timeZone);
    AviPut16(h + junk + 14, tag.summerTime);
    AviPut16(h + junk + 16, tag.digestFlag);
    if (tag.digestFlag) std::memcpy(h + junk + AVI_TAG_DIGEST_FIELD, tag.digest, AVI_TAG_DIGEST_CHARS);
    fourcc(AVI_MOVI_LIST_OFFSET, "LIST");
    AviPut32(h + AVI_MOVI_LIST_OFFSET + 4, static_cast<uint32_t>(8ull * n + f.audioBytes + f.videoBytes + 4));
    fourcc(AVI_MOVI_CODE_OFFSET, "movi");
}

// Keeps the chunks that lie wholly before `durable`, cuts the file there
// and recounts what it holds; the digest is computed again from the file.
void AviExportFile::Impl::CutBackTo(uint64_t durable) {
    cur.failed = true;
    fill = 0;
    while (!cur.index.empty()) {
        const AviEntry& e = cur.index.back();
        const bool video = e.id != AviFourCc("01wb");
        const uint64_t end = AVI_MOVI_CODE_OFFSET + e.offset + 8 + e.size + (e.size & 1) +
                             (video && e.size ? AVI_STAMP_BYTES : 0);
        if (end <= durable) break;
        cur.index.pop_back();
    }
    // Fillers stand before a frame: without their frame they go too, so the
    // last video entry names a frame with its stamp.
    while (!cur.index.empty() && cur.index.back().id != AviFourCc("01wb") && cur.index.back().size == 0)
        cur.index.pop_back();
    cur.videoChunks = cur.audioChunks = 0;
    cur.videoBytes = cur.audioBytes = 0;
    cur.largestAudio = 0;
    uint64_t end = AVI_FIRST_CHUNK_OFFSET;
    for (const AviEntry& e : cur.index) {
        const uint64_t bytes = e.size + (e.size & 1);
        if (e.id == AviFourCc("01wb")) {
            ++cur.audioChunks;
            cur.audioBytes += bytes;
            cur.largestAudio = std::max(cur.largestAudio, e.size);
        } else {
            ++cur.videoChunks;
            cur.videoBytes += bytes + (e.size ? AVI_STAMP_BYTES : 0);
            if (e.size) {
                const uint64_t stampAt = AVI_MOVI_CODE_OFFSET + e.offset + 8 + bytes;
                if (::pread(cur.fd, cur.lastStamp, AVI_STAMP_BYTES, static_cast<off_t>(stampAt)) !=
                    static_cast<ssize_t>(AVI_STAMP_BYTES))
                    std::memset(cur.lastStamp, 0, AVI_STAMP_BYTES);
            }
        }
        end = AVI_MOVI_CODE_OFFSET + e.offset + 8 + bytes +
              (e.id != AviFourCc("01wb") && e.size ? AVI_STAMP_BYTES : 0);
    }
    // Should the cut fail, the bytes behind `end` stay; the index names only
    // whole chunks all the same.
    [[maybe_unused]] const int cut = ::ftruncate(cur.fd, static_cast<off_t>(end));
    cur.written = end;
    if (cur.md5) {
        EVP_DigestInit_ex(cur.md5.get(), EVP_md5(), nullptr);
        std::vector<uint8_t> block(1 << 16);
        for (uint64_t at = AVI_FIRST_CHUNK_OFFSET; at < end;) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), end - at));
            if (::pread(cur.fd, block.data(), n, static_cast<off_t>(at)) != static_cast<ssize_t>(n)) break;
            EVP_DigestUpdate(cur.md5.get(), block.data(), n);
            at += n;
        }
    }
}

// Appends "idx1" and writes the header (with the digest) at offset 0.
bool AviExportFile::Impl::WriteIndexAndHeader() {
    std::vector<uint8_t> idx(8 + cur.index.size() * AVI_INDEX_ENTRY_BYTES);
    AviPut32(idx.data(), AviFourCc("idx1"));
    AviPut32(idx.data() + 4, static_cast<uint32_t>(cur.index.size() * AVI_INDEX_ENTRY_BYTES));
    for (size_t i = 0; i < cur.index.size(); ++i) {
        uint8_t* e = idx.data() + 8 + i * AVI_INDEX_ENTRY_BYTES;
        AviPut32(e, cur.index[i].id);
        AviPut32(e + 4, cur.index[i].flags);
        AviPut32(e + 8, cur.index[i].offset);
        AviPut32(e + 12, cur.index[i].size);
    }
    if (!WriteAll(idx.data(), idx.size(), cur.written)) return false;

    AviTagChunk tag{options.timeZone, options.summerTime, static_cast<uint16_t>(options.digest ? 1 : 0), {}};
    uint8_t header[AVI_FIRST_CHUNK_OFFSET];
    ComposeHeader(header, tag);
    if (cur.md5) {
        // The digest context is copied: a retry after a failed write starts
        // from the chunks again.
        std::unique_ptr<EVP_MD_CTX, AviMd5Free> md5(EVP_MD_CTX_new());
        EVP_MD_CTX_copy_ex(md5.get(), cur.md5.get());
        const uint32_t field =
            static_cast<uint32_t>(AviFindTopChunk(header, sizeof header, AviFourCc("JUNK"))) +
            AVI_TAG_DIGEST_FIELD;
        EVP_DigestUpdate(md5.get(), idx.data(), idx.size());
        EVP_DigestUpdate(md5.get(), header, field);
        EVP_DigestUpdate(md5.get(), header + AVI_MOVI_LIST_OFFSET, 12);
        EVP_DigestUpdate(md5.get(), cur.firstStamp, AVI_STAMP_BYTES);
        EVP_DigestUpdate(md5.get(), cur.lastStamp, AVI_STAMP_BYTES);
        uint8_t digest[EVP_MAX_MD_SIZE];
        unsigned len = 0;
        EVP_DigestFinal_ex(md5.get(), digest, &len);
        const std::string text = rt::Base64Encode({reinterpret_cast<const char*>(digest), len});
        std::memcpy(tag.digest, text.data(), AVI_TAG_DIGEST_CHARS);
        ComposeHeader(header, tag);
    }
    return WriteAll(header, sizeof header, 0);
}

// Writes what is buffered, appends the index, writes the header (with the
// digest) and closes the file. A file that never received a frame is
// removed: it holds nothing. When the disk cannot take the index, chunks
// are given back from the end until it can.
int AviExportFile::Impl::FinishFile() {
    if (cur.fd < 0) return AVI_REFUSED;
    if (cur.videoChunks == 0 && !cur.failed) {
        ::close(cur.fd);
        cur.fd = -1;
        std::error_code ec;
        std::filesystem::remove(cur.path, ec);
        std::erase(files, cur.path);
        return AVI_WRITTEN;
    }
    Flush();
    // Chunks are given back while that can make room for the index (a size
    // limit); a disk that refuses every write keeps its chunks, which a
    // reader walks.
    bool closed = WriteIndexAndHeader();
    const uint64_t end = cur.written;
    while (!closed && !cur.index.empty() &&
           end - cur.written <= 8 + AVI_INDEX_ENTRY_BYTES * cur.index.size() + kAviReserveBytes) {
        CutBackTo(AVI_MOVI_CODE_OFFSET + cur.index.back().offset);
        closed = WriteIndexAndHeader();
    }
    // Reserved room past the end is given back.
    const uint64_t size = cur.written + 8 + cur.index.size() * AVI_INDEX_ENTRY_BYTES;
    if (closed && ::ftruncate(cur.fd, static_cast<off_t>(size)) != 0) closed = false;
    const bool ok = ::close(cur.fd) == 0 && closed && !cur.failed;
    cur.fd = -1;
    if (!ok) {
        open = false;
        return AVI_WRITE_FAILED;
    }
    return AVI_WRITTEN;
}

int AviExportFile::Impl::AviFile_Split() {
    const int finished = FinishFile();
    if (finished != AVI_WRITTEN) return finished;
    ++number;
    return OpenFile();
}

AviExportFile::AviExportFile(AviExportOptions options) : m(std::make_unique<Impl>()) {
    if (options.sizeLimit == 0 || options.sizeLimit > AVI_MAX_FILE_SIZE)
        options.sizeLimit = AVI_MAX_FILE_SIZE;
    m->options = std::move(options);
}

AviExportFile::~AviExportFile() {
    Close();
}

int AviExportFile::Create() {
    std::lock_guard lk(m->lock);
    if (m->open || !m->files.empty()) return AVI_REFUSED;
    return m->OpenFile();
}

int AviExportFile::WriteVideo(const uint8_t* data, uint32_t length, bool key, uint16_t codec,
                              uint32_t seconds, uint32_t milliseconds) {
    if (!data || length == 0 || AviVideoFourCc(codec) == 0) return AVI_REFUSED;
    std::lock_guard lk(m->lock);
    Impl& s = *m;
    if (!s.open) return AVI_REFUSED;
    int width = 0, height = 0;
    if (key) {
        Video_GetPictureSize(data, length, codec, &width, &height);
        if (width <= 0 || height <= 0) return AVI_DROPPED;
    }
    const AviStamp stamp{seconds, milliseconds};
    if (s.cur.haveKey) {
        // A seek backwards or a gap in a followed stream starts a new file.
        const bool jump = s.options.splitOnTimeJump &&
                          (stamp < s.cur.last || AviMsBetween(s.cur.last, stamp) > AVI_MAX_GAP_MS);
        if (stamp < s.cur.first && !jump) return AVI_REFUSED;
        const int64_t d = AviMsBetween(s.cur.first, stamp);
        auto splitFor = [&](unsigned cause, int ending) {
            if (s.options.endOn & cause) return s.EndOutput(ending);
            return s.AviFile_Split();
        };
        int r = AVI_WRITTEN;
        if (codec != s.cur.codec || (key && (width != s.cur.width || height != s.cur.height)))
            r = splitFor(AVI_END_ON_FORMAT, AVI_FORMAT_CHANGED);
        else if (jump)
            r = s.AviFile_Split();
        else if (key && (s.cur.Size() >= s.options.sizeLimit || s.cur.index.size() >= AVI_MAX_INDEX_ENTRIES))
            r = splitFor(AVI_END_ON_SIZE, AVI_SIZE_REACHED);
        else if (s.options.durationLimit && d > int64_t{s.options.durationLimit} * 1000)
            r = splitFor(AVI_END_ON_DURATION, AVI_DURATION_REACHED);
        if (r != AVI_WRITTEN) return r;
    }
    if (!s.cur.haveKey) {
        if (!key) return AVI_DROPPED;
        s.cur.haveKey = true;
        s.cur.codec = codec;
        s.cur.width = width;
        s.cur.height = height;
        s.cur.first = stamp;
    }
    uint8_t stampBytes[AVI_STAMP_BYTES];
    AviPut32(stampBytes, seconds);
    AviPut32(stampBytes + 4, milliseconds);
    if (s.cur.videoChunks == 0) {
        std::memcpy(s.cur.firstStamp, stampBytes, AVI_STAMP_BYTES);
    } else {
        // Fillers: one per frame period without a picture, at the nominal
        // rate. A filler never takes the file past its size limit, so a
        // leap of the stamps cannot grow a file without bound.
        const int64_t d = AviMsBetween(s.cur.first, stamp);
        while (!s.stopFill.load() && (int64_t{s.cur.videoChunks} + 1) * 1000 < d * AVI_NOMINAL_FRAME_RATE &&
               s.cur.Size() + 24 + 24 + length + 1 + AVI_STAMP_BYTES < s.options.sizeLimit && !s.cur.failed)
            s.PutChunk(AviFourCc("00dc"), 0, nullptr, kAviFiller, nullptr);
    }
    s.PutChunk(AviFourCc("00dc"), key ? AVI_KEY_FRAME_FLAG : 0, data, length, stampBytes);
    std::memcpy(s.cur.lastStamp, stampBytes, AVI_STAMP_BYTES);
    s.cur.last = stamp;
    if (s.cur.failed) return s.FailOutput();
    return AVI_WRITTEN;
}

int AviExportFile::WriteAudio(const uint8_t* data, uint32_t length, uint16_t codec, uint16_t channels,
                              uint32_t sampleRate, uint16_t bitsPerSample, const uint8_t* config,
                              uint32_t configLength) {
    if (!data || length == 0) return AVI_REFUSED;
    const AviAudioFormat format = AviAudioFormatOf(codec);
    if (format.formatTag == 0 || channels == 0 || sampleRate == 0) return AVI_REFUSED;
    if (format.formatTag == 0x45 && (bitsPerSample < 2 || bitsPerSample > 5)) return AVI_REFUSED;
    if (format.formatTag == 0x11 && bitsPerSample != 4) return AVI_REFUSED;
    if (format.packing == AviAudioPacking::GsmPairs && length % AVI_GSM_FRAME_BYTES != 0) return AVI_REFUSED;
    std::lock_guard lk(m->lock);
    Impl& s = *m;
    if (!s.open) return AVI_REFUSED;
    if (!s.cur.haveKey) return AVI_DROPPED;
    AviAudioState& a = s.cur.audio;
    if (a.format.formatTag != 0 && (a.format.formatTag != format.formatTag || a.channels != channels ||
                                    a.sampleRate != sampleRate || a.bits != bitsPerSample)) {
        const int r =
            (s.options.endOn & AVI_END_ON_FORMAT) ? s.EndOutput(AVI_FORMAT_CHANGED) : s.AviFile_Split();
        // The new file begins with its first key frame.
        return r == AVI_WRITTEN ? AVI_DROPPED : r;
    }
    if (a.format.formatTag == 0) {
        a.format = format;
        a.channels = channels;
        a.sampleRate = sampleRate;
        a.bits = bitsPerSample;
        if (config) std::memcpy(a.extra, config, std::min<uint32_t>(configLength, 2));
    }
    const uint32_t wb = AviFourCc("01wb");
    switch (format.packing) {
        case AviAudioPacking::AsReceived:
            s.PutChunk(wb, 0, data, length, nullptr);
            break;
        case AviAudioPacking::G726Repack: {
            std::vector<uint8_t> packed(data, data + length);
            AviRepackG726(packed.data(), packed.size(), bitsPerSample);
            s.PutChunk(wb, 0, packed.data(), length, nullptr);
            break;
        }
        case AviAudioPacking::DropAacHeader:
            if (length <= 9) return AVI_DROPPED;
            s.PutChunk(wb, 0, data + 9, length - 9, nullptr);
            break;
        case AviAudioPacking::GsmPairs:
            for (uint32_t at = 0; at < length; at += AVI_GSM_FRAME_BYTES) {
                if (!s.cur.gsmHeld) {
                    std::memcpy(s.cur.gsmFirst, data + at, AVI_GSM_FRAME_BYTES);
                    s.cur.gsmHeld = true;
                    continue;
                }
                uint8_t block[AVI_GSM_BLOCK_BYTES];
                AviGsmPackPair(s.cur.gsmFirst, data + at, block);
                s.cur.gsmHeld = false;
                s.PutChunk(wb, 0, block, AVI_GSM_BLOCK_BYTES, nullptr);
            }
            break;
    }
    if (s.cur.failed) return s.FailOutput();
    return AVI_WRITTEN;
}

int AviExportFile::Close() {
    std::lock_guard lk(m->lock);
    if (!m->open) return AVI_REFUSED;
    return m->EndOutput(AVI_WRITTEN);
}

void AviExportFile::Abort() {
    std::lock_guard lk(m->lock);
    if (m->cur.fd >= 0) ::close(m->cur.fd);
    m->cur.fd = -1;
    m->open = false;
    for (const std::string& path : m->files) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    m->files.clear();
}

void AviExportFile::StopFill() {
    m->stopFill.store(true);
}

bool AviExportFile::IsOpen() const {
    std::lock_guard lk(m->lock);
    return m->open;
}

std::vector<std::string> AviExportFile::Files() const {
    std::lock_guard lk(m->lock);
    return m->files;
}

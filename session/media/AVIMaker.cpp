#include "session/media/AVIMaker.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "core/MPM.h"
#include "platform/rt/Thread.h"
#include "player/engine/SYS.h"
#include "player/engine/VideoPictureSize.h"
#include "session/media/AudioFmt.h"
#include "session/media/MediaStream.h"

namespace {

constexpr uint16_t kAviMakerModuleType = 16;
constexpr int kAviMakerQuietMs = 50;
// Free space: the most written into a folder between two readings, and
// what a write adds to its bytes (chunk header, time stamp, index entry).
constexpr uint64_t kAviMakerMostUnread = 4ull << 20;
constexpr uint64_t kAviMakerWriteOverhead = 32;
constexpr int kAviMakerReadingLifeS = 1;

enum class AviMakerState : uint8_t {
    Idle = 0,
    FinishRequested = 1,
    OutputSet = 2,
    Writing = 3,
};

struct AviMakerSlot {
    bool inUse = false;
    bool hasData = false;
    // The last look at the sound found none: the cache's message for it is
    // armed, and until it comes a look would find none again (a lock round
    // of the cache per picture for nothing).
    bool audioWaits = false;
    // Only a reader the cache's writer may move on (writer priority) is
    // ever moved on: the others have no moves to tell.
    bool movable = false;
    int file = -1;
    uint16_t owner = 0;
    uint32_t user = 0;
    int cache = 0;
    int session = -1;
    uint64_t sizeLimit = AVI_MAX_FILE_SIZE;
    int width = 0;
    int height = 0;
    std::string folder;
    std::string name;
    uint32_t endSeconds = 0;
    uint32_t endMilliseconds = 0;
    uint32_t lastSeconds = 0;
    uint32_t lastMilliseconds = 0;
    AviMakerState state = AviMakerState::Idle;
    AviFileInformation information;
    // The format of the latest audio buffer, and the AAC configuration
    // last carried (buffers after the first may come without it).
    AudioFrameFormat audio;
    uint8_t audioConfig[sizeof(AudioFrameFormat::config)] = {};
    uint32_t audioConfigLength = 0;
    // Times the cache's writer moved this reader on (AVIMAKER_SKIPPED told).
    int skips = 0;
};

// The free space of an output folder as last read, shared by the slots
// writing there (the channels of one backup), and what they wrote since.
struct AviMakerFreeSpaceReading {
    std::string folder;
    bool ok = false;
    // What the outputs may still write into the folder before it is read
    // again.
    uint64_t allowance = 0;
    // When it was read, and the writes since the clock was last looked at.
    std::chrono::steady_clock::time_point at;
    uint32_t writesSince = 0;
};

struct AviMakerModule {
    std::mutex startLock;  // Init and Shutdown
    int users = 0;
    std::recursive_mutex lock;  // the slot table
    std::vector<AviMakerSlot> slots;
    // One past the last slot in use: the thread's walk ends there.
    size_t slotEnd = 0;
    std::vector<AviMakerFreeSpaceReading> readings;
    uint16_t module = 0;
    rt::Semaphore wake{0, 1};
    std::thread thread;
    std::vector<uint8_t> frame;  // the working buffer, only grows
    std::atomic<bool> quit{false};
    AviMakerFreeSpace freeSpace;
};

AviMakerModule& Maker() {
    static AviMakerModule m;
    return m;
}

AviMakerSlot* SlotOf(int slot) {
    AviMakerModule& m = Maker();
    if (slot < 0 || static_cast<size_t>(slot) >= m.slots.size() || !m.slots[static_cast<size_t>(slot)].inUse)
        return nullptr;
    return &m.slots[static_cast<size_t>(slot)];
}

uint16_t NoticeOf(int result) {
    switch (result) {
        case AVI_FORMAT_CHANGED:
            return AVIMAKER_FORMAT_CHANGED;
        case AVI_CANNOT_OPEN:
            return AVIMAKER_CANNOT_OPEN;
        case AVI_SIZE_REACHED:
            return AVIMAKER_SIZE_REACHED;
        case AVI_WRITE_FAILED:
            return AVIMAKER_WRITE_FAILED;
        case AVI_DURATION_REACHED:
            return AVIMAKER_DURATION_REACHED;
        default:
            return AVIMAKER_REFUSED;
    }
}

// Ends the slot's output: closes its file and sends the one notice
// (`notice`, or for a normal end: complete, close failed or no file).
void EndOutput(AviMakerSlot& s, uint16_t notice = 0) {
    if (s.file >= 0) {
        const int closed = AviFile_Close(s.file);
        if (notice == 0) notice = closed == AVI_WRITTEN ? AVIMAKER_ENDED : AVIMAKER_WRITE_FAILED;
    } else if (notice == 0) {
        notice = AVIMAKER_NO_FILE;
    }
    s.file = -1;
    s.state = AviMakerState::Idle;
    MCT_SendMessage(Maker().module, notice, 0, s.owner, 0, 0, &s.user, sizeof s.user);
}

// The free space of a folder is read before the first write into it, and
// again once the outputs writing there (the channels of one backup) have
// together written a quarter of what lay above the 10 MiB margin at the
// last reading, and at most 4 MiB: a nearly full disk is read every few
// frames, one with room to spare a few times an export (a file system query
// costs as much as writing several frames). Others may fill the disk too:
// a reading older than a second is read again (the clock is looked at every
// 32 writes), so a slow stream, a recording in real time, still reads about
// as often as one every 32 frames did. A write counts its chunk's header,
// time stamp and index entry beside its bytes. A reading that said the disk
// is full is not kept: every later write reads again.
bool FreeSpaceOk(AviMakerSlot& s, uint32_t bytes) {
    AviMakerModule& m = Maker();
    AviMakerFreeSpaceReading* r = nullptr;
    for (AviMakerFreeSpaceReading& k : m.readings)
        if (k.folder == s.folder) r = &k;
    if (!r) {
        r = &m.readings.emplace_back();
        r->folder = s.folder;
    }
    const uint64_t cost = uint64_t{bytes} + kAviMakerWriteOverhead;
    const bool stale = ++r->writesSince >= 32 && std::chrono::steady_clock::now() - r->at >=
                                                     std::chrono::seconds(kAviMakerReadingLifeS);
    if (r->writesSince >= 32) r->writesSince = 0;
    if (r->ok && r->allowance >= cost && !stale) {
        r->allowance -= cost;
        return true;
    }
    r->at = std::chrono::steady_clock::now();
    r->writesSince = 0;
    uint64_t free = 0, total = 0;
    r->ok = m.freeSpace ? m.freeSpace(s.folder, &free)
                        : SYS_GetDiskFreeSpace(s.folder.c_str(), &total, &free) == 0;
    r->ok = r->ok && free > AVIMAKER_MIN_FREE_BYTES;
    if (!r->ok) return false;
    const uint64_t quarter = std::min<uint64_t>((free - AVIMAKER_MIN_FREE_BYTES) / 4, kAviMakerMostUnread);
    r->allowance = quarter > cost ? quarter - cost : 0;
    return true;
}

bool LaterThan(uint32_t s, uint32_t ms, uint32_t endS, uint32_t endMs) {
    return s > endS || (s == endS && ms > endMs);
}

// The slot's next video frame: false when there is none or the output
// ended with it.
bool TakeVideo(AviMakerSlot& s) {
    AviMakerModule& m = Maker();
    VideoFrameRecord* f = nullptr;
    if (MPM_GetVideoFrame(s.session, &f) != 0 || !f) return false;
    // The frame goes back to the cache when this turn is done with it.
    struct Held {
        int session;
        VideoFrameRecord* frame;
        ~Held() { MPM_RetVideoFrame(session, frame); }
    } held{s.session, f};
    const uint32_t seconds = MediaFrameSeconds(f), milliseconds = MediaFrameMilliseconds(f);
    const bool endSet = s.endSeconds != 0;
    if (endSet && LaterThan(seconds, milliseconds, s.endSeconds, s.endMilliseconds)) {
        EndOutput(s);
        return false;
    }
    s.lastSeconds = seconds;
    s.lastMilliseconds = milliseconds;
    if (!f->firstBlock || f->totalBytes == 0) return true;
    // A frame in one block is written from the cache; one in several is
    // gathered into the working buffer first.
    const uint8_t* data = f->firstBlock->dataStart;
    uint32_t used = f->totalBytes;
    if (f->firstBlock->used < f->totalBytes) {
        if (m.frame.size() < f->totalBytes) m.frame.resize(f->totalBytes);
        used = 0;
        for (VideoBlock* b = f->firstBlock; b && used < f->totalBytes; b = b->next) {
            const uint32_t n = std::min(b->used, f->totalBytes - used);
            std::memcpy(m.frame.data() + used, b->dataStart, n);
            used += n;
        }
        data = m.frame.data();
    }
    const bool key = f->frameType == MPM_KEY_FRAME;
    const uint16_t codec = MediaFrameCodec(f);
    if (key) {
        int w = 0, h = 0;
        Video_GetPictureSize(data, used, codec, &w, &h);
        if (w > 0 && h > 0) {
            s.width = w;
            s.height = h;
        }
    }
    if (s.width == 0 || s.height == 0) return true;
    if (s.state == AviMakerState::OutputSet) {
        // A copy up to an end time takes an index entry for each period of
        // the nominal rate up to it (the writer fills the gaps), two seconds
        // more for the rounding; sound's entries beyond grow it as before.
        AviFileInformation information = s.information;
        if (endSet) {
            const int64_t ms =
                (int64_t{s.endSeconds} - seconds) * 1000 + (int64_t{s.endMilliseconds} - milliseconds);
            if (ms >= 0)
                information.expectedEntries = static_cast<uint32_t>(
                    std::min<int64_t>((ms / 1000 + 2) * AVI_NOMINAL_FRAME_RATE, AVI_MAX_INDEX_ENTRIES));
        }
        const int file = AviFile_Create(s.folder.c_str(), s.name.c_str(), codec, AVI_NOMINAL_FRAME_RATE,
                                        s.width, s.height, s.sizeLimit, 0, 0, &information);
        if (file < 0) return true;  // the next frame tries again
        s.file = file;
        s.state = AviMakerState::Writing;
    }
    if (!FreeSpaceOk(s, used)) {
        EndOutput(s, AVIMAKER_DISK_FULL);
        return false;
    }
    const int r =
        AviFile_WriteVideo(s.file, data, used, key ? 1 : 0, codec, s.width, s.height, seconds, milliseconds);
    if (r < 0) {
        EndOutput(s, NoticeOf(r));
        return false;
    }
    if (endSet && seconds == s.endSeconds && milliseconds == s.endMilliseconds) {
        EndOutput(s);
        return false;
    }
    return true;
}

// The slot's next audio buffer, written after the frame header it may
// carry: false when there is none or the output ended with it. Buffers
// without data, of a kind no format can be read from, or of a codec the
// file cannot store are let go.
bool TakeAudio(AviMakerSlot& s) {
    AudioBlock* b = nullptr;
    const int got = MPM_GetAudioBuffer(s.session, &b);
    if (got != 0 || !b) {
        s.audioWaits = got == 1;
        return false;
    }
    if (s.state != AviMakerState::Writing || !b->dataStart || b->used == 0) {
        MPM_RetAudioBuffer(s.session, b);
        return true;
    }
    AudioFrameFormat& a = s.audio;
    const AudioBuffer buffer{b->dataStart, b->used, static_cast<int>(b->mediaWord[MPM_BLOCK_WORD_CODEC])};
    // Sound the file cannot store (a codec without an AVI form) is left
    // out: ending the output for it would lose the pictures that follow.
    if (AudioFmt_FromFrame(&a, buffer) != 0 || a.headerLength >= b->used ||
        AviAudioFormatOf(static_cast<uint16_t>(a.codec)).formatTag == 0) {
        MPM_RetAudioBuffer(s.session, b);
        return true;
    }
    if ((a.codec == AUDIO_CODEC_AAC || a.codec == AUDIO_CODEC_AAC_B) && a.configLength > 0) {
        s.audioConfigLength = static_cast<uint32_t>(a.configLength);
        std::memcpy(s.audioConfig, a.config, s.audioConfigLength);
    }
    const uint32_t length = b->used - a.headerLength;
    if (!FreeSpaceOk(s, length)) {
        MPM_RetAudioBuffer(s.session, b);
        EndOutput(s, AVIMAKER_DISK_FULL);
        return false;
    }
    const bool aac = a.codec == AUDIO_CODEC_AAC || a.codec == AUDIO_CODEC_AAC_B;
    const int r = AviFile_WriteAudio(
        b->dataStart + a.headerLength, s.file, length, a.codec, a.channels, a.sampleRate, a.bits,
        aac && s.audioConfigLength ? s.audioConfig : nullptr, aac ? s.audioConfigLength : 0);
    MPM_RetAudioBuffer(s.session, b);
    if (r < 0) {
        EndOutput(s, NoticeOf(r));
        return false;
    }
    return true;
}

// A finish keeps the sound already received: it came with the pictures
// written (a stream sends its sound beside them). At most a cache's worth
// more is taken, so a stream that goes on cannot hold the finish.
void FinishOutput(AviMakerSlot& s) {
    if (s.file >= 0) {
        s.state = AviMakerState::Writing;
        for (int n = 0; n < 64 && s.state == AviMakerState::Writing && TakeAudio(s); ++n) {
        }
        if (s.state != AviMakerState::Writing) return;  // ended on its own (disk full, a failed write)
        s.state = AviMakerState::FinishRequested;
    }
    EndOutput(s);
}

// One video frame and then one audio buffer of the slot, so their chunks
// interleave as the reader delivers them; false when the slot has nothing
// more to do this turn. Audio goes on when video has paused (a stream
// sends more sound units than pictures), so none is left to be overwritten.
bool TakeOne(AviMakerSlot& s) {
    const bool video = TakeVideo(s);
    if (s.state != AviMakerState::OutputSet && s.state != AviMakerState::Writing) return false;
    // Until the first picture opens the file, sound waits in the cache: a
    // piece sent just after that picture is not let go because the picture
    // was looked for a moment before it came.
    const bool audio = s.state == AviMakerState::Writing && !s.audioWaits && TakeAudio(s);
    if (!video && !audio) s.hasData = false;
    return (video || audio) && (s.state == AviMakerState::OutputSet || s.state == AviMakerState::Writing);
}

// A writer that moved the reader on to its next key frame (the disk is
// slower than the stream) is told to the owner once per turn.
void ToldSkips(AviMakerSlot& s) {
    if (!s.movable) return;
    const int skips = MPM_GetVideoSkips(s.session);
    if (skips <= s.skips) return;
    const uint32_t payload[2] = {s.user, static_cast<uint32_t>(skips - s.skips)};
    s.skips = skips;
    MCT_SendMessage(Maker().module, AVIMAKER_SKIPPED, 0, s.owner, 0, 0, payload, sizeof payload);
}

void AVIMaker_MainThread() {
    // Named like the engine's other threads, so that a look at the
    // process's threads (and the backup benchmark) can tell the writer.
    pthread_setname_np(pthread_self(), "AVIMaker");
    AviMakerModule& m = Maker();
    std::vector<uint8_t> payload(2048);
    struct Named {
        uint32_t slot;
        bool audio;
    };
    std::vector<Named> named;  // slots the caches' messages named this turn
    bool lookAll = false;
    for (;;) {
        m.wake.Drain();
        // A cache's message names the slot whose reader may have data (the
        // slot number is the session's user data): only that slot looks
        // again, where every slot looking would cost each of them its
        // probes of both caches for one frame of one channel. A message of
        // another kind, or one too long to read, makes every slot look.
        bool messages = false;
        named.clear();
        for (;;) {
            uint16_t length = static_cast<uint16_t>(payload.size());
            const uint16_t id = MCT_ReceiveMessage(m.module, &length, nullptr, payload.data());
            if (id == 0) break;
            messages = true;
            if (length > payload.size()) {
                MCT_ReceiveMessage(m.module, nullptr, nullptr, nullptr);  // stays queued otherwise
                lookAll = true;
            } else if ((id == MPM_MSG_AUDIO_DATA || id == MPM_MSG_VIDEO_DATA) && length >= sizeof(uint32_t)) {
                uint32_t slot = 0;
                std::memcpy(&slot, payload.data(), sizeof slot);
                named.push_back({slot, id == MPM_MSG_AUDIO_DATA});
            } else {
                lookAll = true;
            }
        }
        const bool quit = m.quit.load();
        bool active = false;
        // An output whose cache's writer may move it on (a recording of a
        // live stream, fed at the stream's pace) gets its next frame soon
        // after the last: the wait spins first. One whose writer waits for
        // the maker (a backup, copied at transfer speed) is refilled only
        // once the receiver that waited for room was woken and read more,
        // and a spin for it mostly costs more than the sleep.
        bool paced = false;
        {
            std::lock_guard lk(m.lock);
            for (const Named& n : named) {
                if (n.slot >= m.slots.size()) continue;
                AviMakerSlot& s = m.slots[n.slot];
                s.hasData = true;
                if (n.audio) s.audioWaits = false;
            }
            for (size_t i = 0; i < m.slotEnd; ++i) {
                AviMakerSlot& s = m.slots[i];
                if (!s.inUse) continue;
                if (lookAll) {
                    s.hasData = true;
                    s.audioWaits = false;
                }
                const bool looked = s.hasData;
                while (s.hasData &&
                       (s.state == AviMakerState::OutputSet || s.state == AviMakerState::Writing) &&
                       TakeOne(s)) {
                }
                if (s.state == AviMakerState::Writing && looked) ToldSkips(s);
                if (s.state == AviMakerState::FinishRequested) FinishOutput(s);
                const bool writing = s.state == AviMakerState::OutputSet || s.state == AviMakerState::Writing;
                active = active || writing;
                paced = paced || (writing && s.movable);
            }
            lookAll = false;
        }
        if (quit) return;
        if (messages) continue;
        // A message that did not reach the queue (a full one) must not hold
        // a slot up: while outputs are written, every slot looks again
        // after a quiet spell.
        constexpr std::chrono::milliseconds kQuiet{kAviMakerQuietMs};
        if (!active)
            m.wake.Acquire();
        else if (!(paced ? m.wake.AcquireFor(kQuiet) : m.wake.SleepFor(kQuiet)))
            lookAll = true;
    }
}

}  // namespace

int AVIMaker_Init(int slots) {
    AviMakerModule& m = Maker();
    std::lock_guard start(m.startLock);
    if (m.users++ > 0) return 0;
    MCT_Create();
    AviFile_Init(slots);
    {
        std::lock_guard lk(m.lock);
        m.slots.assign(static_cast<size_t>(slots > 0 ? slots : 1), AviMakerSlot{});
        m.slotEnd = 0;
        m.readings.clear();
    }
    m.module = MCT_RegisterModule(kAviMakerModuleType, 0, 0);
    // Woken by a hook, which the sender runs once it let the module's queue
    // go, not by an attached event, which it releases while holding the
    // queue: the thread it woke went straight for the queue, found it still
    // held and slept a second time, for nearly every message the caches sent.
    MCT_SetModuleHook(
        m.module, [](void* wake) { static_cast<rt::Semaphore*>(wake)->Release(); }, &m.wake);
    m.wake.Drain();
    m.quit.store(false);
    m.thread = std::thread(AVIMaker_MainThread);
    return 0;
}

int AVIMaker_Shutdown() {
    AviMakerModule& m = Maker();
    std::lock_guard start(m.startLock);
    if (m.users == 0 || --m.users > 0) return 0;
    m.quit.store(true);
    m.wake.Release();
    if (m.thread.joinable()) m.thread.join();
    // Outputs asked to finish end as asked (their files kept); the others
    // are released, which deletes what they wrote.
    for (size_t i = 0; i < m.slots.size(); ++i) {
        if (!m.slots[i].inUse) continue;
        if (m.slots[i].state == AviMakerState::FinishRequested) EndOutput(m.slots[i]);
        AVIMaker_Release(static_cast<int>(i));
    }
    AviFile_Shutdown();
    MCT_SetModuleHook(m.module, nullptr, nullptr);
    MCT_UnregisterModule(m.module);
    m.module = 0;
    MCT_Destroy();
    return 0;
}

int AVIMaker_Open(int cacheId, uint16_t ownerModule, uint32_t user, int orientation) {
    AviMakerModule& m = Maker();
    std::lock_guard lk(m.lock);
    for (size_t i = 0; i < m.slots.size(); ++i) {
        AviMakerSlot& s = m.slots[i];
        if (s.inUse) continue;
        s = AviMakerSlot{};
        s.inUse = true;
        m.slotEnd = std::max(m.slotEnd, i + 1);
        s.owner = ownerModule;
        s.user = user;
        s.cache = cacheId;
        s.movable = orientation == 2;
        s.session = cacheId >= 1 && cacheId <= 1024 ? MPM_RegisterSessionEx(cacheId, m.module, orientation, 2,
                                                                            1, static_cast<uint32_t>(i))
                                                    : -1;
        return static_cast<int>(i);
    }
    return -1;
}

int AVIMaker_SetEndTime(int slot, uint32_t seconds, uint32_t milliseconds) {
    std::lock_guard lk(Maker().lock);
    AviMakerSlot* s = SlotOf(slot);
    if (!s) return -1;
    s->endSeconds = seconds;
    s->endMilliseconds = milliseconds;
    return 0;
}

int AVIMaker_SetInformation(int slot, const AviFileInformation& information) {
    std::lock_guard lk(Maker().lock);
    AviMakerSlot* s = SlotOf(slot);
    if (!s) return -1;
    s->information = information;
    return 0;
}

int AVIMaker_SetOutput(int slot, const char* folder, const char* name, uint64_t sizeLimit) {
    AviMakerModule& m = Maker();
    {
        std::lock_guard lk(m.lock);
        AviMakerSlot* s = SlotOf(slot);
        if (!s || !folder || !name) return -1;
        s->folder = folder;
        s->name = name;
        s->sizeLimit = sizeLimit == 0 || sizeLimit > AVI_MAX_FILE_SIZE ? AVI_MAX_FILE_SIZE : sizeLimit;
        s->hasData = true;
        s->audioWaits = false;
        s->state = AviMakerState::OutputSet;
    }
    m.wake.Release();
    return 0;
}

int AVIMaker_Finish(int slot) {
    AviMakerModule& m = Maker();
    {
        std::lock_guard lk(m.lock);
        AviMakerSlot* s = SlotOf(slot);
        if (!s) return -1;
        if (s->state > AviMakerState::FinishRequested) s->state = AviMakerState::FinishRequested;
        if (s->file >= 0) AviFile_StopFill(s->file);
    }
    m.wake.Release();
    return 0;
}

int AVIMaker_GetLastFrameTime(int slot, uint32_t* seconds, uint32_t* milliseconds) {
    std::lock_guard lk(Maker().lock);
    AviMakerSlot* s = SlotOf(slot);
    if (!s) return -1;
    if (seconds) *seconds = s->lastSeconds;
    if (milliseconds) *milliseconds = s->lastMilliseconds;
    return 0;
}

int AVIMaker_Release(int slot) {
    std::lock_guard lk(Maker().lock);
    AviMakerSlot* s = SlotOf(slot);
    if (!s) return -1;
    if (s->file >= 0) {
        AviFile_StopFill(s->file);
        if (s->state == AviMakerState::FinishRequested || s->state == AviMakerState::Writing)
            AviFile_Abort(s->file);
        else
            AviFile_Close(s->file);
    }
    if (s->session > 0) MPM_UnregisterSession(s->session);
    const std::string folder = std::move(s->folder);
    *s = AviMakerSlot{};
    AviMakerModule& m = Maker();
    while (m.slotEnd > 0 && !m.slots[m.slotEnd - 1].inUse) --m.slotEnd;
    // A folder's free space is read afresh by the next output into it.
    const bool written =
        std::any_of(m.slots.begin(), m.slots.begin() + static_cast<std::ptrdiff_t>(m.slotEnd),
                    [&](const AviMakerSlot& k) { return k.inUse && k.folder == folder; });
    if (!written)
        std::erase_if(m.readings, [&](const AviMakerFreeSpaceReading& r) { return r.folder == folder; });
    return 0;
}

void AVIMaker_SetFreeSpaceProbe(AviMakerFreeSpace probe) {
    std::lock_guard lk(Maker().lock);
    Maker().freeSpace = std::move(probe);
}

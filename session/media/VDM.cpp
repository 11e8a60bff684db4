#include "session/media/VDM.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/MCT.h"
#include "core/MPM.h"
#include "platform/rt/Clock.h"
#include "player/engine/COD.h"
#include "player/engine/VideoPictureSize.h"
#include "session/media/BFC.h"
#include "session/media/MediaStream.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kThrottleMs = 900;
constexpr int64_t kLiveLagMs = 500;
constexpr int kMaxSide = 32768;

struct VdmDecoder {
    int slot = 0;
    bool live = false;
    bool closeAfter = false;
    int session = -1;  // media-cache reader
    BfcSession writer;
    BfcCache* cache = nullptr;
    std::vector<uint8_t> frame;  // the coded frame
    uint32_t used = 0;
    bool keySeen = false;
    bool retry = false;
    uint16_t codec = 0;
    int width = 0, height = 0;  // from the size reader, or from the decoder
    uint32_t seconds = 0, milliseconds = 0;
    uint16_t channel = 0;
    uint64_t lastCommit = 0;
    rt::Semaphore* wake = nullptr;  // the worker's, while started
    bool consumeArmed = false;      // the cache's consumption wakes the worker
    // While frames keep waiting, pictures are committed untold and the
    // readers are told once the run ends: a reader woken for a run of
    // pictures instead of each one. `ahead` is the run's next frame, taken
    // at the end of the previous step.
    VideoFrameRecord* ahead = nullptr;
    bool untold = false;
    // the open decoder
    int16_t handle = -1;
    uint16_t decoderCodec = 0;
    std::atomic<uint64_t> pictures{0}, failures{0};
};

struct Manager {
    std::mutex lock;  // start and stop
    LdcScheduler* scheduler = nullptr;
    // One per worker: the media caches tell the worker of a slot when its
    // frames arrive (0: none could be registered; that worker's slots poll).
    std::vector<uint16_t> modules;
    // The modules whose notices are queued (0 for one whose sink takes them).
    std::vector<uint16_t> queued;
    std::vector<std::unique_ptr<VdmDecoder>> channels;  // index slot - 1
    std::vector<bool> active;
};

Manager& M() {
    static Manager m;
    return m;
}

uint64_t VdmNow() {
    return static_cast<uint64_t>(rt::GetClock().Monotonic().count());
}

uint16_t DecoderType(uint16_t codec) {
    switch (codec) {
        case MEDIA_CODEC_JPEG:
            return COD_VIDEO_JPEG;
        case MEDIA_CODEC_MPEG4:
            return COD_VIDEO_MPEG4;
        case MEDIA_CODEC_H264:
            return COD_VIDEO_H264;
        default:
            return 0;
    }
}

void DrainAudio(int session) {
    AudioBlock* b = nullptr;
    while (MPM_GetAudioBuffer(session, &b) == 0 && b) {
        MPM_RetAudioBuffer(session, b);
        b = nullptr;
    }
}

VideoFrameRecord* NextFrame(int session) {
    VideoFrameRecord* f = nullptr;
    return MPM_GetVideoFrame(session, &f) == 0 ? f : nullptr;
}

bool IsKey(const VideoFrameRecord* f) {
    return f->frameType == MPM_KEY_FRAME;
}

// Releases frames up to the next key frame, which it returns (or none).
VideoFrameRecord* SkipToKey(int session, VideoFrameRecord* f) {
    while (f && !IsKey(f)) {
        MPM_RetVideoFrame(session, f);
        f = NextFrame(session);
    }
    return f;
}

// The frame to decode now, after the key-frame wait and the live catch-up; none to end the step.
VideoFrameRecord* TakeFrame(VdmDecoder& d) {
    VideoFrameRecord* f = NextFrame(d.session);
    if (!f) return nullptr;
    if (!d.keySeen) {
        while (f && !IsKey(f)) {
            if (MPM_CheckVideoKeyFrame(d.session) != MPM_KEY_FRAME_WAITING) {
                MPM_RetVideoFrame(d.session, f);
                return nullptr;
            }
            f = SkipToKey(d.session, f);
        }
        if (!f) return nullptr;
        d.keySeen = true;
    }
    if (d.live) {
        const rt::TimeOfDay now = rt::GetClock().Now();
        const int64_t frameMs = int64_t(MediaFrameSeconds(f)) * 1000 + MediaFrameMilliseconds(f);
        const int64_t nowMs = now.sec * 1000 + now.msec;
        if (nowMs - frameMs >= kLiveLagMs) {
            // Behind the live stream: jump to the last key frame waiting.
            while (MPM_CheckVideoKeyFrame(d.session) == MPM_KEY_FRAME_WAITING) {
                MPM_RetVideoFrame(d.session, f);
                f = SkipToKey(d.session, NextFrame(d.session));
                if (!f) return nullptr;
            }
        }
    }
    return f;
}

// Copies the frame into the decoder's buffer and releases it. false ends the step.
bool CopyFrame(VdmDecoder& d, VideoFrameRecord* f) {
    if (!f->firstBlock || f->totalBytes == 0) {
        MPM_RetVideoFrame(d.session, f);
        return false;
    }
    d.seconds = MediaFrameSeconds(f);
    d.milliseconds = MediaFrameMilliseconds(f);
    d.channel = MediaFrameChannel(f);
    d.codec = MediaFrameCodec(f);
    if (d.frame.size() < f->totalBytes + 32) d.frame.resize(f->totalBytes + 32);
    uint32_t used = 0;
    for (VideoBlock* b = f->firstBlock; b && used < f->totalBytes; b = b->next) {
        const uint32_t n = std::min(b->used, f->totalBytes - used);
        std::memcpy(d.frame.data() + used, b->dataStart, n);
        used += n;
    }
    d.used = used;
    const bool key = IsKey(f);
    MPM_RetVideoFrame(d.session, f);
    if (key) {
        // A size no decoder gives (a damaged header) is not taken: the
        // decoder says the real one if the frame decodes at all.
        int w = 0, h = 0;
        Video_GetPictureSize(d.frame.data(), d.used, d.codec, &w, &h);
        if (w <= kMaxSide && h <= kMaxSide && COD_PictureSizeAllowed(w, h)) {
            d.width = w;
            d.height = h;
        }
    }
    return d.width > 0 && d.height > 0;
}

// The decoder of the frame's codec, opened when the slot holds another; its type (0 none).
uint16_t OpenDecoder(VdmDecoder& d) {
    const uint16_t type = DecoderType(d.codec);
    if (type && (d.handle < 0 || d.decoderCodec != d.codec)) {
        if (d.handle >= 0) COD_CloseVideoDecoder(d.handle);
        d.handle = COD_OpenVideoDecoder(type, d.live);
        d.decoderCodec = d.handle >= 0 ? d.codec : 0;
    }
    return type;
}

void CloseAfterPicture(VdmDecoder& d) {
    if (d.closeAfter && d.codec != MEDIA_CODEC_JPEG) {
        COD_CloseVideoDecoder(d.handle);
        d.handle = -1;
        d.decoderCodec = 0;
    }
}

BfcKeptPicture TapKeep(const void* context) {
    std::shared_ptr<const CodHeldPicture> held =
        COD_HoldPicture(static_cast<const VdmDecoder*>(context)->handle);
    if (!held) return {};
    return [held = std::move(held)](uint8_t* out) { return COD_HeldPictureToBgr(*held, out); };
}

// Hands the decoder's own picture to the cache's tap, if one is attached.
void TapPicture(const VdmDecoder& d) {
    const BfcPictureTap* tap = BFC_GetPictureTap(d.cache);
    if (!tap) return;
    BfcDecodedPicture p{nullptr, 0, d.width, d.height, d.seconds, d.milliseconds, TapKeep, &d};
    int w = 0, h = 0;
    if (COD_PictureLuma(d.handle, &p.luma, &p.lumaStride, &w, &h)) {
        p.width = w;
        p.height = h;
    }
    tap->fn(tap->argument, p);
}

// The picture was converted and tapped: nothing reads the decoder's own any
// more. Let go of, a JPEG decoder decodes the next picture into the memory
// of this one, still in the processor's caches (held, the next went to the
// other of two pictures: a D1 JPEG picture cost the decode worker 10 % more).
void DonePicture(const VdmDecoder& d) {
    COD_ReleasePicture(d.handle);
}

// Decodes the buffered frame for the tap alone: no block, no conversion.
void DecodeOnly(VdmDecoder& d) {
    int w = 0, h = 0;
    if (!OpenDecoder(d) || d.handle < 0 ||
        COD_DecodeVideoOnly(d.handle, d.frame.data(), static_cast<int>(d.used), d.closeAfter ? 1 : 0, &w,
                            &h) != COD_DECODED) {
        ++d.failures;
        return;
    }
    d.width = w;
    d.height = h;
    BFC_NoteSource(d.cache, static_cast<uint32_t>(w), static_cast<uint32_t>(h), d.used);
    TapPicture(d);
    DonePicture(d);
    CloseAfterPicture(d);
}

// Decodes the buffered frame into a block and commits it; false when no
// picture came of it. `now`: the step's clock reading, the commit's time.
bool DecodeIntoBlock(VdmDecoder& d, uint64_t now) {
    uint32_t wantW = 0, wantH = 0;
    BFC_GetWantedSize(d.cache, &wantW, &wantH);
    const bool scaled = wantW > 0 && wantH > 0;
    const uint32_t px = BFC_GetWantedPixelSize(d.cache) == 4 ? 4 : 3;
    // A size the decoders allow (COD_PictureSizeAllowed): four times its
    // area fits 32 unsigned bits.
    uint32_t size =
        scaled ? wantW * wantH * px : static_cast<uint32_t>(d.width) * static_cast<uint32_t>(d.height) * px;
    for (int attempt = 0; attempt < 2; ++attempt) {
        uint8_t* data = nullptr;
        uint32_t capacity = 0;
        if (BFC_GetBuffer(&d.writer, size, 0, &data, &capacity) != 0) {
            d.retry = true;
            return false;
        }
        d.retry = false;
        const uint16_t type = OpenDecoder(d);
        // An analysed picture (and the event picture kept of it) is the
        // source's own: no reduced decoding while a tap looks.
        if (type && d.handle >= 0) {
            COD_SetReducedDecoding(d.handle, BFC_GetPictureTap(d.cache) == nullptr);
            COD_SetPixelSize(d.handle, static_cast<int>(px));
        }
        // A block may be larger than an int counts (grown for an earlier picture).
        int outSize = static_cast<int>(std::min<uint32_t>(capacity, INT_MAX)), w = 0, h = 0, sw = 0, sh = 0;
        const int r = (type && d.handle >= 0)
                          ? COD_DecodeVideoScaled(d.handle, d.frame.data(), static_cast<int>(d.used), data,
                                                  &outSize, &w, &h, d.closeAfter ? 1 : 0,
                                                  static_cast<int>(wantW), static_cast<int>(wantH), &sw, &sh)
                          : COD_DECODE_FAILED;
        if (r == COD_OUTPUT_TOO_SMALL) {
            // The decoder's size wins over the size read from the headers:
            // a larger block, and the kept picture goes into it.
            BFC_ReleaseBuffer(&d.writer, 1);
            size = static_cast<uint32_t>(outSize);
            if (!scaled) {
                d.width = w;
                d.height = h;
            }
            continue;
        }
        if (r != COD_DECODED) {
            BFC_ReleaseBuffer(&d.writer, 1);
            ++d.failures;
            std::printf("\t[VDM] ch %d decode ID %d, fail\n", d.slot, d.handle);
            return false;
        }
        if (sw > 0 && sh > 0) {
            d.width = sw;
            d.height = sh;
        }
        TapPicture(d);
        DonePicture(d);
        CloseAfterPicture(d);
        BfcUserData* ud = d.writer.userData;
        ud->seconds = d.seconds;
        ud->milliseconds = d.milliseconds;
        ud->width = static_cast<uint32_t>(w);
        ud->height = static_cast<uint32_t>(h);
        ud->channel = d.channel;
        ud->pixelSize = static_cast<uint16_t>(px);
        BFC_NoteSource(d.cache, static_cast<uint32_t>(d.width), static_cast<uint32_t>(d.height), d.used);
        BFC_ReleaseBuffer(&d.writer, BFC_COMMIT_UNTOLD);
        d.untold = true;
        d.lastCommit = now;
        ++d.pictures;
        return true;
    }
    return false;
}

// Whether the reader's taking of a picture wakes the slot's worker.
void WakeOnConsume(VdmDecoder& d, bool on) {
    if (d.consumeArmed == on) return;
    BFC_SetConsumeSignal(d.cache, on ? d.wake : nullptr);
    d.consumeArmed = on;
}

// Free blocks, none consumed since the last commit.
bool ReaderBehind(VdmDecoder& d) {
    int state = 0;
    return BFC_GetWriterState(&d.writer, &state) == 0 && state == 0;
}

// Whether a frame waits: the one taken ahead, or one in the media cache,
// left there. A look that finds none arms the cache's notice of the next
// one, as a taking does.
bool FrameWaits(VdmDecoder& d) {
    if (d.ahead) return true;
    VideoFrameRecord* f = NextFrame(d.session);
    if (!f) return false;
    MPM_PutBackVideoFrame(d.session, f);
    return true;
}

int Step(VdmDecoder& d) {
    // One clock reading a step: the throttle's and the commit's.
    const uint64_t now = VdmNow();
    // No reader takes pictures: they are decoded for the tap alone.
    const bool wanted = BFC_PicturesWanted(d.cache);
    if (d.retry && wanted) {
        // Waiting for a free block: the reader's taking frees one.
        WakeOnConsume(d, true);
    } else if (d.retry) {
        WakeOnConsume(d, false);
    } else {
        if (wanted && d.lastCommit && (now - d.lastCommit) / 1000 < kThrottleMs && ReaderBehind(d)) {
            // The reader has not taken the last picture yet. With no frame
            // waiting there is nothing to hold back: the next frame's notice
            // wakes the worker, which looks again then. Woken by the reader's
            // taking as well, a live stream's worker would wake twice a frame.
            if (!FrameWaits(d)) {
                WakeOnConsume(d, false);
                return -1;
            }
            // A frame waits: the reader's taking wakes this worker; armed
            // before the second look, so a picture taken in between is not
            // missed.
            WakeOnConsume(d, true);
            if (ReaderBehind(d)) return LDC_STEP_BLOCKED;
        }
        // Not waiting for the reader: its takings need not wake the worker
        // (a live stream's next frame does).
        WakeOnConsume(d, false);
        DrainAudio(d.session);
        VideoFrameRecord* f = d.ahead ? std::exchange(d.ahead, nullptr) : TakeFrame(d);
        if (!f) return -1;  // nothing waits: the media cache's notice wakes the worker
        // A frame was taken: that is progress even when no picture comes of
        // it, and the worker looks again at once (more frames may wait, and
        // no notice comes for them).
        if (!CopyFrame(d, f)) return 0;
    }
    if (!wanted) {
        d.retry = false;
        DecodeOnly(d);
        if (!d.ahead) d.ahead = TakeFrame(d);
        return d.ahead ? 0 : LDC_STEP_DRAINED;
    }
    if (DecodeIntoBlock(d, now)) {
        // The media cache lets a reader hold one frame at a time. None
        // waiting: the look armed the notice of the next.
        if (!d.ahead) d.ahead = TakeFrame(d);
        return d.ahead ? 0 : LDC_STEP_DRAINED;
    }
    return d.retry ? LDC_STEP_BLOCKED : 0;
}

int DecodeStep(int, void* argument) {
    VdmDecoder& d = *static_cast<VdmDecoder*>(argument);
    const int r = Step(d);
    if (r == 0 && d.ahead) return r;
    // The run of pictures ends: no further frame waits, or the step waits
    // for its reader. A frame taken ahead goes back to the media cache (it
    // is taken again, with the live catch-up, when the step goes on).
    if (d.ahead) {
        MPM_PutBackVideoFrame(d.session, d.ahead);
        d.ahead = nullptr;
    }
    if (d.untold) {
        d.untold = false;
        BFC_TellReaders(d.cache);
    }
    return r;
}

// The media caches' notices are only wake-ups. A worker's module takes them
// into this sink, which wakes the worker on the sender's thread: queued,
// each cost its sender a payload block and its worker a lock round of the
// module to drop it again, on lines the two threads took from each other
// every frame.
bool WakeWorker(void* context, uint16_t, uint16_t, const void*, uint32_t) {
    static_cast<rt::Semaphore*>(context)->Release();
    return true;
}

// Notices queued (a module without its sink) are dropped all at once
// (receiving them one by one yields the processor after each).
void DrainNotices(void* argument, int worker) {
    const auto& modules = *static_cast<const std::vector<uint16_t>*>(argument);
    const uint16_t module = modules[static_cast<std::size_t>(worker)];
    if (module) MCT_DiscardMessages(module);
}

}  // namespace

int VDM_Init(uint16_t slotCount) {
    Manager& m = M();
    std::lock_guard lk(m.lock);
    if (m.scheduler || slotCount == 0) return -1;
    COD_Init(slotCount);
    m.channels.clear();
    for (uint16_t i = 0; i < slotCount; ++i) m.channels.push_back(std::make_unique<VdmDecoder>());
    m.active.assign(slotCount, false);
    m.scheduler = LDC_Create(8192, 0, slotCount, 1, DecodeStep);
    if (!m.scheduler) {
        m.channels.clear();
        COD_Shutdown();
        return -1;
    }
    MCT_Create();
    m.modules.assign(static_cast<std::size_t>(LDC_WorkerCount(m.scheduler)), 0);
    m.queued = m.modules;
    for (std::size_t w = 0; w < m.modules.size(); ++w) {
        const uint16_t module = MCT_RegisterModule(1, 0, 0);
        if (module == MCT_NO_MODULE) continue;
        rt::Semaphore* wake = LDC_WorkerSemaphore(m.scheduler, static_cast<int>(w));
        MCT_SetModuleEvent(module, wake);
        if (MCT_SetModuleSink(module, WakeWorker, wake) != MCT_OK) m.queued[w] = module;
        m.modules[w] = module;
    }
    LDC_SetIdleHook(m.scheduler, DrainNotices, &m.queued);
    // With every worker told of its frames, an idle worker need not look on
    // its own every 100 ms: once a second is the bound.
    if (std::find(m.modules.begin(), m.modules.end(), 0) == m.modules.end())
        LDC_SetIdleWait(m.scheduler, 1000ms);
    return 0;
}

int VDM_Release() {
    Manager& m = M();
    const std::size_t n = m.channels.size();
    for (std::size_t s = 1; s <= n; ++s) VDM_Stop(static_cast<int>(s));
    std::lock_guard lk(m.lock);
    // No sink wakes a worker once it is gone.
    for (uint16_t module : m.modules)
        if (module) MCT_SetModuleSink(module, nullptr, nullptr);
    LDC_Destroy(m.scheduler);
    m.scheduler = nullptr;
    for (uint16_t module : m.modules) {
        if (!module) continue;
        MCT_SetModuleEvent(module, nullptr);
        MCT_UnregisterModule(module);
    }
    m.modules.clear();
    m.queued.clear();
    MCT_Destroy();
    for (auto& d : m.channels)
        if (d->handle >= 0) COD_CloseVideoDecoder(d->handle);
    m.channels.clear();
    m.active.clear();
    if (n) COD_Shutdown();
    return 0;
}

int VDM_Start(int slot, int streamCacheId, BfcCache* cache, int live, int closeAfter) {
    Manager& m = M();
    std::lock_guard lk(m.lock);
    if (!m.scheduler || slot < 1 || slot > static_cast<int>(m.channels.size()) || m.active[slot - 1] ||
        !cache)
        return -1;
    VdmDecoder& d = *m.channels[slot - 1];
    d.slot = slot;
    d.closeAfter = closeAfter != 0;
    d.live = live != 0;
    // The slot's worker is chosen first: its notices and its reader's
    // consumption wake that worker only.
    const int worker = LDC_PickWorker(m.scheduler);
    const uint16_t module = m.modules[static_cast<std::size_t>(worker)];
    d.session = live ? MPM_RegisterSessionEx(streamCacheId, module, 2, 1, 1, 0)
                     : MPM_RegisterSessionEx(streamCacheId, module, 1, 2, 1, 0);
    if (d.session < 0) return -1;
    if (BFC_OpenSession(&d.writer, cache, BFC_WRITER, 1) != 0) {
        MPM_UnregisterSession(d.session);
        d.session = -1;
        return -1;
    }
    d.cache = cache;
    // A live picture waiting in a deep cache is a picture shown late: live
    // links keep to two blocks; recorded video may be decoded ahead.
    BFC_SetWriterBlocks(cache, live ? 2 : BFC_MAX_BLOCKS);
    d.wake = LDC_WorkerSemaphore(m.scheduler, worker);
    d.consumeArmed = false;
    d.keySeen = false;
    d.retry = false;
    d.lastCommit = 0;
    d.pictures = 0;
    d.failures = 0;
    LDC_AddObject(slot, m.scheduler, &d, worker);
    m.active[slot - 1] = true;
    return 0;
}

int VDM_Stop(int slot) {
    Manager& m = M();
    std::lock_guard lk(m.lock);
    if (slot < 1 || slot > static_cast<int>(m.channels.size())) return -1;
    if (!m.active[slot - 1]) return 0;
    VdmDecoder& d = *m.channels[slot - 1];
    LDC_RemoveObject(m.scheduler, slot);
    if (d.ahead) MPM_RetVideoFrame(d.session, d.ahead);
    d.ahead = nullptr;
    if (d.untold) BFC_TellReaders(d.cache);
    d.untold = false;
    MPM_UnregisterSession(d.session);
    d.session = -1;
    BFC_CloseSession(&d.writer);
    BFC_SetConsumeSignal(d.cache, nullptr);
    d.cache = nullptr;
    d.keySeen = false;
    d.retry = false;
    if (d.handle >= 0) COD_FlushDecoder(d.handle);
    m.active[slot - 1] = false;
    return 0;
}

uint64_t VDM_PictureCount(int slot) {
    Manager& m = M();
    std::lock_guard lk(m.lock);
    return slot >= 1 && slot <= static_cast<int>(m.channels.size()) ? m.channels[slot - 1]->pictures.load()
                                                                    : 0;
}

uint64_t VDM_FailureCount(int slot) {
    Manager& m = M();
    std::lock_guard lk(m.lock);
    return slot >= 1 && slot <= static_cast<int>(m.channels.size()) ? m.channels[slot - 1]->failures.load()
                                                                    : 0;
}

bool MotionGrid_Compute(int width, int height, int* columns, int* rows, int* columnShift, int* rowShift,
                        int* widthRemainder, int* heightRemainder) {
    if (width < 32 || height <= 24) return false;
    int cs = 0, rs = 0, w = width, h = height;
    while (w > 32) {
        w >>= 1;
        ++cs;
    }
    while (h > 24) {
        h >>= 1;
        ++rs;
    }
    if (columns) *columns = w;
    if (rows) *rows = h;
    if (columnShift) *columnShift = cs;
    if (rowShift) *rowShift = rs;
    if (widthRemainder) *widthRemainder = width & ((1 << cs) - 1);
    if (heightRemainder) *heightRemainder = height & ((1 << rs) - 1);
    return true;
}

// The monotonic clock counts microseconds.
double PerfElapsedMs(uint64_t start, uint64_t end) {
    return (static_cast<double>(end) - static_cast<double>(start)) / 1000.0;
}
double PerfElapsedUs(uint64_t start, uint64_t end) {
    return static_cast<double>(end) - static_cast<double>(start);
}
int64_t PerfElapsedMsInt(uint64_t start, uint64_t end) {
    return (static_cast<int64_t>(end) - static_cast<int64_t>(start)) / 1000;
}
int64_t PerfElapsedUsInt(uint64_t start, uint64_t end) {
    return static_cast<int64_t>(end) - static_cast<int64_t>(start);
}

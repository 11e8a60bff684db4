/*
 * Runs a table of talk-back slots, each with its own thread that turns microphone PCM into packets
 * in the slot's output cache. AudioPost_Start opens a capture, registers a writer, then gives the
 * slot either a reader on that capture or one on the output of a running slot of the same format.
 * The slot thread repeats an encode or copy pass, empties its message queue and sleeps on its
 * semaphore when neither had work. The module lock guards the table and is not taken by the slot
 * threads, so another thread may change a live slot's input only between PostPause and PostResume.
 * Stopping a slot hands its copiers over before its resources go.
 */
#include "session/media/AudioPost.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "core/MediaWords.h"
#include "platform/rt/Clock.h"
#include "platform/rt/Thread.h"
#include "player/engine/COD.h"
#include "player/engine/FrameTag.h"
#include "session/media/AudioIn.h"

namespace {

using namespace std::chrono_literals;

constexpr uint16_t kPostModuleType = 1;
constexpr uint32_t kPostGsmCodec = 150;
constexpr auto kPostStep = 50ms;

// 0 stands for a slot that is not started. A pause goes from 1 to 2 by the caller, from 2 to 3 by
// the slot's thread, and back to 1 by PostResume.
enum : uint8_t { kPostRunning = 1, kPostPauseAsked = 2, kPostPaused = 3 };

// While the thread runs it reads these fields without a lock: they are set before it starts or
// while it is paused. After a stop the format fields keep their old values, so check writer before
// trusting them.
struct TalkbackSlot {
    uint32_t codec = 0;
    std::atomic<uint8_t> state{0};
    uint8_t optionA = 0, optionB = 0;
    bool tagged = false;
    uint16_t packetBytes = 0;
    uint16_t channelMode = 0;
    uint16_t module = 0;
    uint32_t sampleRate = 0;
    int outputCache = -1;
    int captureCache = -1;
    int sourceCache = -1;  // -1: encodes from the capture
    int sourceSlot = -1;
    int writer = -1;  // -1: the slot is free
    int input = -1;   // MP reader on the capture, or audio reader on the source
    int frameBytes = 0;
    std::unique_ptr<rt::Thread> thread;
    std::unique_ptr<rt::Semaphore> wake;
    SampleEncoderState encoder;
    int16_t gsm = -1;
    // Emptied just before it is called, which makes it a one-time notice.
    AudioSlotCallback callback = nullptr;
    int userValue = 0;
};

struct AudioPostModule {
    std::mutex lock;  // start, stop and the slot table
    int users = 0;
    std::array<TalkbackSlot, kAudioPostSlots> slots;
    // Atomic because AudioPost_SetSlotCallback stores it without taking the lock.
    std::atomic<AudioSlotCallback> callback{nullptr};
};

AudioPostModule& PostP() {
    static AudioPostModule p;
    return p;
}

bool PostAccepted(uint32_t codec, uint16_t channelMode) {
    switch (codec) {
        case 129:
        case 130:
        case 133:
        case 134:
        case 135:
        case 136:
        case 139:
        case 140:
        case 141:
        case 142:
        case 144:
        case 145:
        case 150:
        case 155:
            return true;
        case 143:
            return channelMode == 2;
        default:
            return false;
    }
}

// Local time as seconds since 1970 counted in local time, and its milliseconds.
void PostLocalStamp(uint32_t* seconds, uint32_t* millis) {
    const rt::TimeOfDay t = rt::GetClock().Now();
    const std::time_t utc = static_cast<std::time_t>(t.sec);
    std::tm local{};
    // The reentrant form, since several slot threads may stamp packets at once. With local time
    // two hours ahead of UTC, tm_gmtoff is 7200 and is added to the UTC seconds.
    localtime_r(&utc, &local);
    *seconds = static_cast<uint32_t>(t.sec + local.tm_gmtoff);
    *millis = static_cast<uint32_t>(t.msec);
}

// Encodes one PCM frame into `out` (capacity `room`) → bytes written.
int PostEncodeFrame(TalkbackSlot& s, const uint8_t* pcm, uint8_t* out, int room) {
    // Offset of the encoded bytes in the output: 0 for a plain packet, the header's length for a
    // tagged one. The returned size counts both parts.
    int at = 0;
    int mode = s.channelMode;
    if (s.tagged) {
        FrameTagItems items;
        items.value = static_cast<int16_t>(s.codec);
        items.channels = static_cast<int16_t>(s.channelMode);
        items.sampleRate = static_cast<int32_t>(s.sampleRate);
        items.bitsPerSample = 16;
        items.paramA = s.optionA;
        items.paramB = s.optionB;
        if (ComposeFrameTagHeader(items, out, static_cast<size_t>(room)) != 0) return 0;
        at = items.headerLength;
        // The header has recorded the slot's own channel mode; the sample encoder is given 2 in
        // its place. The GSM branch does not use mode.
        mode = 2;
    }
    if (s.codec == kPostGsmCodec) {
        // Goes in as the room left behind the header and comes back as the bytes written.
        int n = room - at;
        if (!COD_EncodeAudio(pcm, s.frameBytes, s.gsm, out + at, &n)) return 0;
        return n > 0 ? at + n : 0;
    }
    const uint8_t* in = pcm;
    int left = s.frameBytes;
    const int n =
        Audio_EncodeSamples(&s.encoder, room - at, out + at, static_cast<int>(s.codec), &in, &left, mode);
    // An encoder that yields nothing makes the whole result 0, so a packet of only a header is not
    // sent.
    return n > 0 ? at + n : 0;
}

// Commits a filled output buffer; the first commit calls the start callback.
void PostCommit(TalkbackSlot& s, AudioBlock* b, uint32_t codecField) {
    // A refused commit returns the block as empty and leaves the start callback waiting for the
    // next packet.
    if (MPM_RetAudioBuffer(s.writer, b) != 0) {
        MPM_RetAudioEmptyBuffer(s.writer, b);
        return;
    }
    if (s.callback) {
        // Runs on the slot's thread without the module lock. The callback must not call functions
        // that take that lock: a stop holds it while joining this thread.
        AudioSlotCallback cb = s.callback;
        s.callback = nullptr;
        cb(codecField, s.userValue);
    }
}

// Null means no free buffer, and both passes then drop the packet. Blocks are reused, so the
// lengths, links and media fields of the previous packet are reset here.
AudioBlock* PostTakeOutput(TalkbackSlot& s) {
    AudioBlock* b = nullptr;
    if (MPM_GetAudioBuffer(s.writer, &b) != 0 || !b) return nullptr;
    b->dataStart = b->data;
    b->used = 0;
    b->next = b->prev = nullptr;
    std::fill(std::begin(b->mediaWord), std::end(b->mediaWord), 0u);
    std::fill(std::begin(b->mediaByte), std::end(b->mediaByte), uint8_t{0});
    return b;
}

// Encoding slot: turns what the capture has into packets → true when it did work.
bool PostEncodePass(TalkbackSlot& s, std::vector<uint8_t>& pending) {
    bool work = false;
    for (;;) {
        uint32_t length = 0;
        void* block = nullptr;
        if (MP_TryLockMemory(s.input, &length, &block) != MP_OK || !block) break;
        work = true;
        // Copied out so that the capture block can go back at once. Bytes short of a whole frame
        // stay in pending for the next block or pass.
        pending.insert(pending.end(), static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + length);
        while (static_cast<int>(pending.size()) >= s.frameBytes && s.state.load() == kPostRunning) {
            if (AudioBlock* b = PostTakeOutput(s)) {
                const int n = PostEncodeFrame(s, pending.data(), b->data, static_cast<int>(b->capacity));
                if (n > 0) {
                    b->used = static_cast<uint32_t>(n);
                    const uint32_t field = s.tagged ? FRAME_TAG_CODEC : s.codec;
                    b->mediaWord[MPM_BLOCK_WORD_CODEC] = field;
                    // The stamp is the time of encoding, taken after the frame was captured.
                    PostLocalStamp(&b->mediaWord[kAudioPostWordSeconds], &b->mediaWord[kAudioPostWordMillis]);
                    PostCommit(s, b, field);
                } else {
                    MPM_RetAudioEmptyBuffer(s.writer, b);
                }
            }
            // Dropped or sent, the frame is done with.
            pending.erase(pending.begin(), pending.begin() + s.frameBytes);
        }
        if (MP_UnLockMemory(s.input, block) != MP_OK) MP_ReleaseMemory(s.input, block);
    }
    return work;
}

// Copying slot: passes the source slot's packets on → true when it did work.
bool PostCopyPass(TalkbackSlot& s) {
    bool work = false;
    AudioBlock* in = nullptr;
    // The state is looked at before each packet, so a pause waits for at most the packet in hand.
    while (s.state.load() == kPostRunning && MPM_GetAudioBuffer(s.input, &in) == 0 && in) {
        work = true;
        if (AudioBlock* b = PostTakeOutput(s)) {
            const uint32_t n = std::min(in->used, b->capacity);
            std::memcpy(b->data, in->dataStart, n);
            b->used = n;
            // The copy keeps the source packet's codec field and time stamp instead of getting a
            // time of its own.
            std::copy(std::begin(in->mediaWord), std::end(in->mediaWord), b->mediaWord);
            PostCommit(s, b, b->mediaWord[MPM_BLOCK_WORD_CODEC]);
        }
        // Given back even when there was no output block, so a full output cache does not hold up
        // the source.
        MPM_RetAudioBuffer(s.input, in);
        in = nullptr;
    }
    return work;
}

void PostPostThread(TalkbackSlot* s) {
    std::vector<uint8_t> pending;
    pending.reserve(static_cast<std::size_t>(s->frameBytes) * 2);
    bool running = true;
    while (running) {
        // Old wakes are cleared before looking for work. One that arrives during the pass stays
        // counted and makes the Acquire below return at once; draining after the pass could lose
        // it.
        s->wake->Drain();
        bool work = false;
        if (s->state.load() != kPostRunning) {
            // The answer PostPause waits for. From here until the resume the thread touches
            // neither the input nor the source fields.
            s->state = kPostPaused;
        } else if (s->sourceCache < 0) {
            work = PostEncodePass(*s, pending);
        } else {
            work = PostCopyPass(*s);
        }
        uint16_t length = 0, sender = 0;
        // Only the quit message has a meaning of its own. The others are taken off the queue and
        // count as work, so the thread makes another pass before it sleeps.
        while (uint16_t id = MCT_ReceiveMessage(s->module, &length, &sender, nullptr)) {
            if (id == MCT_MSG_QUIT) running = false;
            work = true;
            length = 0;
        }
        if (running && !work) s->wake->Acquire();
    }
}

int PostEncoderInput(TalkbackSlot& s) {
    return MP_RegisterSession(s.captureCache, 1, 2, 1, s.module, 0);
}
int PostCopyInput(TalkbackSlot& s, int sourceCache) {
    return MPM_RegisterAudioSession(sourceCache, s.module, 2, 1, 1, 0);
}
// sourceCache decides which pool the reader id belongs to, so call this before changing
// sourceCache.
void PostDropInput(TalkbackSlot& s) {
    if (s.input <= 0) return;
    if (s.sourceCache < 0)
        MP_UnRegisterSession(s.input);
    else
        MPM_UnregisterAudioSession(s.input);
    s.input = -1;
}

// Returns once the slot's thread has stopped using its input. The thread must be alive and must
// not be the caller, or the wait does not end.
void PostPause(TalkbackSlot& s) {
    s.state = kPostPauseAsked;
    s.wake->Release();
    while (s.state.load() != kPostPaused) std::this_thread::sleep_for(1ms);
}

void PostResume(TalkbackSlot& s) {
    s.state = kPostRunning;
    s.wake->Release();
}

// Marks the slot free and destroys its semaphore; it closes no session, encoder or module. Call it
// only when no thread of the slot is running.
void PostClearSlot(TalkbackSlot& s) {
    s.writer = -1;
    s.input = -1;
    s.sourceCache = -1;
    s.sourceSlot = -1;
    s.captureCache = -1;
    s.gsm = -1;
    s.state = 0;
    s.module = 0;
    s.callback = nullptr;
    s.wake.reset();
}

// Under the module lock.
void PostStopLocked(AudioPostModule& p, int index) {
    TalkbackSlot& s = p.slots[index];
    // Repeated until the queue accepts it, because the join below would wait for good on a thread
    // that never got the quit message.
    while (MCT_SendMessage(s.module, MCT_MSG_QUIT, 0, s.module, 0, 0, nullptr, 0) != MCT_OK)
        std::this_thread::sleep_for(kPostStep);
    s.thread.reset();  // joins
    MPM_UnregisterAudioSession(s.writer);
    PostDropInput(s);
    // The slots that copied this one's packets: the first encodes from now
    // on, the others copy it.
    int heir = -1;
    // If slots 2 and 5 copy slot 0 and slot 0 stops, slot 2 starts encoding from its own capture
    // and slot 5 copies slot 2's output cache.
    for (int i = 0; i < kAudioPostSlots; ++i) {
        TalkbackSlot& c = p.slots[i];
        if (i == index || c.writer < 0 || c.sourceSlot != index) continue;
        PostPause(c);
        PostDropInput(c);
        if (heir < 0) {
            heir = i;
            c.sourceCache = -1;
            c.sourceSlot = -1;
            c.input = PostEncoderInput(c);
        } else {
            c.sourceCache = p.slots[heir].outputCache;
            c.sourceSlot = heir;
            c.input = PostCopyInput(c, c.sourceCache);
        }
    }
    // Resumed only after every copier has moved, so the readers on the heir's output are in place
    // before it encodes its first packet.
    for (int i = 0; i < kAudioPostSlots; ++i) {
        TalkbackSlot& c = p.slots[i];
        if (i != index && c.writer >= 0 && c.state.load() != kPostRunning) PostResume(c);
    }
    if (s.gsm >= 0) COD_CloseAudioEncoder(s.gsm);
    // Gives up this slot's use only. Copiers opened the capture for themselves at their start, so
    // the heir can read it.
    AudioIn_Close(s.captureCache);
    // Detached before PostClearSlot destroys the semaphore the event points to.
    MCT_SetModuleEvent(s.module, nullptr);
    MCT_UnregisterModule(s.module);
    PostClearSlot(s);
}

}  // namespace

// Without a size from the format, a fifth of a second of 16-bit mono is used: 8000 Hz gives 8000 *
// 2 / 5 = 3200 bytes.
int AudioPost_PcmFrameBytes(uint32_t codec, uint32_t sampleRate, uint16_t packetBytes) {
    const int n = AudioFmt_PcmBytes(packetBytes, static_cast<int>(codec));
    return n > 0 ? n : static_cast<int>(sampleRate * 2 / 5);
}

int AudioPost_Init() {
    AudioPostModule& p = PostP();
    std::lock_guard lk(p.lock);
    if (p.users++ > 0) return 0;
    MCT_Create();
    AudioIn_Init();
    COD_Init(0);
    for (TalkbackSlot& s : p.slots) PostClearSlot(s);
    return 0;
}

void AudioPost_Shutdown() {
    AudioPostModule& p = PostP();
    std::lock_guard lk(p.lock);
    if (p.users == 0 || --p.users > 0) return;
    // A copier may become an encoder when its source stops, and is then stopped in its own turn.
    for (int i = 0; i < kAudioPostSlots; ++i)
        if (p.slots[i].writer >= 0) PostStopLocked(p, i);
    COD_Shutdown();
    AudioIn_Shutdown();
    MCT_Destroy();
}

int AudioPost_UserCount() {
    AudioPostModule& p = PostP();
    std::lock_guard lk(p.lock);
    return p.users;
}

void AudioPost_SetSlotCallback(AudioSlotCallback callback) {
    PostP().callback = callback;
}

int AudioPost_Start(int outputCache, uint32_t codec, uint16_t channelMode, uint32_t sampleRate,
                    uint16_t packetBytes, uint8_t optionA, uint8_t optionB, bool tagged, int userValue) {
    AudioPostModule& p = PostP();
    std::lock_guard lk(p.lock);
    if (p.users == 0 || !PostAccepted(codec, channelMode) || sampleRate == 0 || outputCache <= 0) return -1;
    int index = -1;
    for (int i = 0; i < kAudioPostSlots && index < 0; ++i)
        if (p.slots[i].writer < 0) index = i;
    if (index < 0) return -1;
    TalkbackSlot& s = p.slots[index];
    const int frameBytes = AudioPost_PcmFrameBytes(codec, sampleRate, packetBytes);
    // The capture's buffer size is 16 bits wide, so larger frames are refused rather than
    // truncated: the fallback at 192000 Hz would be 76800 bytes.
    if (frameBytes <= 0 || frameBytes > 0xFFFF) return -1;
    // Opened even for a slot that will copy, so that it can take over the encoding later.
    const int capture = AudioIn_Open(static_cast<int>(sampleRate), static_cast<uint16_t>(frameBytes));
    if (capture < 0) return -2;
    s.encoder = SampleEncoderState{};
    s.wake = std::make_unique<rt::Semaphore>(0, 65535);
    s.module = MCT_RegisterModule(kPostModuleType, 0, 0);
    s.writer = s.module != MCT_NO_MODULE ? MPM_RegisterAudioSession(outputCache, s.module, 2, 2, 2, 0) : -1;
    if (codec == kPostGsmCodec)
        s.gsm = COD_OpenAudioEncoder(static_cast<int>(sampleRate), channelMode ? channelMode : 1);
    // A failed module registration also ends here, through writer -1. A free slot's gsm is -1, so
    // a value of 0 or more was opened by this call.
    if (s.writer <= 0 || (codec == kPostGsmCodec && s.gsm < 0)) {
        if (s.writer > 0) MPM_UnregisterAudioSession(s.writer);
        if (s.gsm >= 0) COD_CloseAudioEncoder(s.gsm);
        if (s.module && s.module != MCT_NO_MODULE) MCT_UnregisterModule(s.module);
        AudioIn_Close(capture);
        PostClearSlot(s);
        return -1;
    }
    MCT_SetModuleEvent(s.module, s.wake.get());
    s.packetBytes = packetBytes;
    s.optionA = optionA;
    s.optionB = optionB;
    s.outputCache = outputCache;
    s.codec = codec;
    s.channelMode = channelMode;
    s.sampleRate = sampleRate;
    s.tagged = tagged;
    s.captureCache = capture;
    s.frameBytes = frameBytes;
    int source = -1;
    // A match that is itself a copier yields its source: if slot 0 copies slot 3, a new slot
    // copies slot 3 as well. Copies are thus one level deep, which the hand-over in PostStopLocked
    // relies on.
    for (int i = 0; i < kAudioPostSlots && source < 0; ++i) {
        const TalkbackSlot& o = p.slots[i];
        if (i != index && o.writer >= 0 && o.state.load() == kPostRunning && o.codec == codec &&
            o.channelMode == channelMode && o.sampleRate == sampleRate && o.packetBytes == packetBytes &&
            o.tagged == tagged && o.optionA == optionA && o.optionB == optionB)
            source = o.sourceSlot >= 0 ? o.sourceSlot : i;
    }
    if (source >= 0) {
        s.sourceSlot = source;
        s.sourceCache = p.slots[source].outputCache;
        s.input = PostCopyInput(s, s.sourceCache);
    }
    if (s.input <= 0) {
        // A cache has room for only so many readers: past them a slot
        // encodes for itself.
        s.sourceSlot = -1;
        s.sourceCache = -1;
        s.input = PostEncoderInput(s);
    }
    // The thread has not started yet, so everything can be undone without a join.
    if (s.input <= 0) {
        s.input = -1;
        MPM_UnregisterAudioSession(s.writer);
        if (s.gsm >= 0) COD_CloseAudioEncoder(s.gsm);
        MCT_SetModuleEvent(s.module, nullptr);
        MCT_UnregisterModule(s.module);
        AudioIn_Close(capture);
        PostClearSlot(s);
        return -1;
    }
    s.callback = p.callback.load();
    s.userValue = userValue;
    // Set before the thread exists: with state 0 its first round would mark the slot paused and go
    // to sleep.
    s.state = kPostRunning;
    // The slot's address stays valid, as the table is a static array.
    s.thread = std::make_unique<rt::Thread>("Audio_Post_Main_Thread", [sp = &s] { PostPostThread(sp); });
    return index;
}

// Blocks until the slot's thread has ended and its copiers have moved to their new input.
int AudioPost_Stop(int slot) {
    AudioPostModule& p = PostP();
    std::lock_guard lk(p.lock);
    if (p.users == 0 || slot < 0 || slot >= kAudioPostSlots || p.slots[slot].writer < 0) return -1;
    PostStopLocked(p, slot);
    return 0;
}

int AudioPost_CaptureOf(int slot) {
    AudioPostModule& p = PostP();
    std::lock_guard lk(p.lock);
    if (slot < 0 || slot >= kAudioPostSlots || p.slots[slot].writer < 0) return -1;
    return p.slots[slot].captureCache;
}

int AudioPost_SourceOf(int slot) {
    AudioPostModule& p = PostP();
    std::lock_guard lk(p.lock);
    if (slot < 0 || slot >= kAudioPostSlots || p.slots[slot].writer < 0) return -1;
    return p.slots[slot].sourceSlot;
}

// A writing manager for the tests of the write sessions: a stepped clock, a
// recording's media cache the test fills, a client module that keeps every
// notice, and the store read back by a player's engine once closed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "core/MediaWords.h"
#include "platform/rt/Clock.h"
#include "player/engine/MDBM.h"
#include "player/engine/MDBM_Write.h"
#include "tests/player/engine/MdbTestSupport.h"

namespace mdbwrite {

using namespace std::chrono_literals;

// A whole second, so the constructor and ReadFromStart can divide it by 1000 and lose nothing:
// 1'700'000'000 s and 0 ms.
inline constexpr int64_t kStartMs = 1'700'000'000'000;

// One notice as it was received, `bytes` already cut to its real length. An id of 0 stands for no
// message, which is what Wait and Stop return when their time runs out.
struct Message {
    uint16_t id = 0;
    std::vector<uint8_t> bytes;
    // Reads the bytes as a Record by copying, so the vector's alignment does not matter. A shorter
    // message fills only the front of the record and an empty one leaves it as constructed; check
    // the id before trusting the fields.
    template <class Record>
    Record As() const {
        Record r;
        std::memcpy(static_cast<void*>(&r), bytes.data(), std::min(sizeof r, bytes.size()));
        return r;
    }
};

// A frame as Stored reads it from disk or TakeFrames takes it from a cache, its blocks joined into
// one run of bytes.
struct StoredFrame {
    int64_t ms = 0;
    uint8_t type = 0;
    std::vector<uint8_t> bytes;
};

struct Options {
    uint16_t sessions = 2;
    uint16_t bufferMiB = 0;
    uint16_t readSessions = 1;
};

// Owns the whole setup of a test: clock, pools, manager, client module and cache. Frames go in
// through Video, Audio or Paced, requests through Ask, Open and Stop, and Stored ends the
// recording and reads it back. The manager works beside the test, so every wait polls against real
// time while the installed clock moves only by SetMs.
class WriteRig {
public:
    // The order matters: the stepped clock is installed before the manager opens, so the manager
    // starts at kStartMs, and the pools exist before the cache and its session are made.
    explicit WriteRig(const mdbtest::Env& env, Options o = {}) : clock_({kStartMs / 1000, 0}) {
        rt::SetClock(&clock_);
        path = env.Path("w");
        std::filesystem::create_directories(path);
        MDB_PlayerInit();
        MPM_SetTableSizes(16, 64);
        MPM_InitMemPoolMedia(512, 4096, 512);
        MdbWriteConfig w;
        w.writeSessions = o.sessions;
        w.bufferMiB = o.bufferMiB;
        MdbEngineConfig e;
        e.maxChannels = 8;
        manager = MDB_Open(path.c_str(), 0, true, &w, &o.readSessions, &e);
        client = MCT_RegisterModule(2, 0, 1);
        cache = MPM_Create_Media_Cache(64, 64);
        // The test's end of the cache is the writer: it gets empty records and blocks, fills them,
        // and returning them puts them into the cache.
        producer = MPM_RegisterSession(cache, MP_READER_PRIORITY, MP_WRITER, 0, 0);
    }
    // Undone from the user down: the manager goes before the cache it reads, the pools after the
    // cache. The clock is uninstalled in the body because clock_ itself is destroyed right after
    // it.
    ~WriteRig() {
        Close();
        MPM_UnregisterSession(producer);
        mpm_DestroyCache(cache);
        MCT_UnregisterModule(client);
        MPM_ReleaseMemPoolMedia();
        MDB_PlayerRelease();
        rt::SetClock(nullptr);
    }
    WriteRig(const WriteRig&) = delete;
    WriteRig& operator=(const WriteRig&) = delete;

    // May be called repeatedly: the zeroed id keeps the destructor from closing again what Stored
    // has already closed.
    void Close() {
        if (manager) MDB_Close(manager);
        manager = 0;
    }

    // ------------------------------------------------------------ time
    int64_t NowMs() const {
        const rt::TimeOfDay t = clock_.Now();
        return t.sec * 1000 + t.msec;
    }
    // Moves forward only. With the clock at kStartMs + 80, SetMs(kStartMs + 40) does nothing, so
    // frames may be written with times behind the clock.
    void SetMs(int64_t ms) {
        if (ms > NowMs()) clock_.Advance(std::chrono::milliseconds(ms - NowMs()));
    }

    // ------------------------------------------------------------ messages
    // Takes what arrived; waits (real time) for one of `id` → it, or id 0.
    Message Wait(uint16_t id, std::chrono::milliseconds within = 3s) {
        const auto until = std::chrono::steady_clock::now() + within;
        for (;;) {
            // Looked at before the deadline is checked, so even a wait of 0 ms takes a message
            // that is already there.
            Pump();
            for (std::size_t i = 0; i < inbox_.size(); ++i)
                if (inbox_[i].id == id) {
                    // The oldest match is taken and the others stay in order for later calls, so
                    // waiting for one id loses no other notice.
                    Message m = inbox_[i];
                    inbox_.erase(inbox_.begin() + static_cast<long>(i));
                    seen.push_back(m.id);
                    return m;
                }
            if (std::chrono::steady_clock::now() >= until) return {};
            std::this_thread::sleep_for(1ms);
        }
    }
    // Whether a message of `id` is waiting (after a round trip).
    bool Has(uint16_t id) {
        // The round trips give the manager time to send what it has to send. The message is only
        // looked for, not taken; a later Wait still gets it.
        Sync();
        Pump();
        return std::any_of(inbox_.begin(), inbox_.end(), [id](const Message& m) { return m.id == id; });
    }
    template <class Record>
    Message Ask(uint16_t request, const Record& r, uint16_t reply = 0) {
        // Without `reply` the answer's id is the request's plus MDBM_REPLY. An older message of
        // that id still in the inbox would be returned first.
        MCT_SendMessage(client, request, 0, manager, 0, 0, &r, sizeof r);
        return Wait(reply ? reply : static_cast<uint16_t>(request + MDBM_REPLY));
    }
    // Two round trips: at least one whole pass of the manager ran between.
    void Sync() {
        // The first answer may come from a pass already under way; the second request is sent only
        // after it, so a later pass has to answer that one.
        for (int i = 0; i < 2; ++i) {
            MCT_SendMessage(client, MDB_Req_SetTimeOffset, 0, manager, 0, 0, &offset_, sizeof offset_);
            Wait(MDB_Ack_SetTimeOffset);
        }
    }
    // Until the manager has taken everything from the cache.
    void Settle() {
        const auto until = std::chrono::steady_clock::now() + 5s;
        for (;;) {
            Sync();
            if (whileSettling) whileSettling();
            MPM_PoolCounts c{};
            MPM_GetPoolCounts(&c);
            // The counts are those of the pools, not of one cache: all free means that neither the
            // cache, the manager nor a test's reader still holds a buffer. After 5 s the wait ends
            // without failing the test.
            if ((c.videoFree == c.videoTotal && c.audioFree == c.audioTotal &&
                 c.framesFree == c.framesTotal) ||
                std::chrono::steady_clock::now() >= until)
                break;
        }
        Sync();
    }

    MdbWriteRequest Open(uint16_t channel, uint8_t videoFormat = 4, uint8_t audioFormat = 0) {
        MdbWriteRequest q = Request(channel, videoFormat, audioFormat);
        return Ask(MDB_Req_OpenWrite, q).As<MdbWriteRequest>();
    }
    MdbWriteRequest Request(uint16_t channel, uint8_t videoFormat = 4, uint8_t audioFormat = 0) const {
        MdbWriteRequest q;
        q.cacheId = cache;
        q.channelId = channel;
        // The video format sits in the second byte, the audio format in the lowest of its own
        // field: format 4 becomes 0x400.
        q.videoFormat = uint32_t{videoFormat} << 8;
        q.audioFormat = audioFormat;
        q.userValue = 77;
        return q;
    }
    // 0x1012 → its answer (0x1062 or 0x1063).
    Message Stop(uint16_t channel, bool inEvent = false) {
        MdbWriteRequest q = Request(channel);
        q.stopInEvent = inEvent ? 1 : 0;
        MCT_SendMessage(client, MDB_Req_StopWrite, 0, manager, 0, 0, &q, sizeof q);
        const auto until = std::chrono::steady_clock::now() + 3s;
        while (std::chrono::steady_clock::now() < until) {
            Pump();
            // Either answer ends the wait, which Wait with its single id cannot do; the caller
            // tells them apart by the message's id.
            for (std::size_t i = 0; i < inbox_.size(); ++i)
                if (inbox_[i].id == MDB_Ack_StopWrite || inbox_[i].id == MDB_Ack_StopWritePending) {
                    Message m = inbox_[i];
                    inbox_.erase(inbox_.begin() + static_cast<long>(i));
                    return m;
                }
            std::this_thread::sleep_for(1ms);
        }
        return {};
    }

    // ------------------------------------------------------------ frames in
    // A video frame into the recording's cache (waits for room).
    void Video(int64_t ms, bool key, uint32_t codec, const std::vector<uint8_t>& bytes) {
        // One deadline for the whole frame, shared by the waits for the record, its blocks and the
        // return.
        const auto until = std::chrono::steady_clock::now() + 5s;
        VideoFrameRecord* rec = nullptr;
        while ((MPM_GetVideoFrame(producer, &rec) != 0 || !rec) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
        // A failed ASSERT returns from this function only, which is why it must be void; the
        // calling test runs on.
        ASSERT_TRUE(rec);
        rec->frameType = key ? MPM_KEY_FRAME : 0;
        rec->totalBytes = static_cast<uint32_t>(bytes.size());
        rec->blockCount = 0;
        rec->firstBlock = nullptr;
        // Records come from a pool, so words left by an earlier frame are cleared before the three
        // used here are set.
        std::fill(std::begin(rec->mediaWord), std::end(rec->mediaWord), 0u);
        rec->mediaWord[MPM_FRAME_WORD_SECONDS] = static_cast<uint32_t>(ms / 1000);
        rec->mediaWord[MPM_FRAME_WORD_MILLIS] = static_cast<uint32_t>(ms % 1000);
        rec->mediaWord[MPM_FRAME_WORD_CODEC] = codec;
        VideoBlock* prev = nullptr;
        // Splits the frame over linked blocks. With a capacity of 1000, 2500 bytes become blocks
        // of 1000, 1000 and 500; an empty frame gets no block and keeps a null firstBlock.
        for (std::size_t done = 0; done < bytes.size();) {
            VideoBlock* b = nullptr;
            while ((MPM_GetVideoBuffer(producer, &b) != 0 || !b) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(1ms);
            ASSERT_TRUE(b);
            b->dataStart = b->data;
            b->used = static_cast<uint32_t>(std::min<std::size_t>(b->capacity, bytes.size() - done));
            b->next = b->prev = nullptr;
            b->mediaWord[MPM_BLOCK_WORD_CODEC] = codec;
            std::memcpy(b->dataStart, bytes.data() + done, b->used);
            done += b->used;
            if (prev) {
                prev->next = b;
                b->prev = prev;
            } else {
                rec->firstBlock = b;
            }
            prev = b;
            ++rec->blockCount;
        }
        // Comes last because the return hands the record over: the chain and its counts must be
        // complete by then. It is repeated while the cache refuses it.
        while (MPM_RetVideoFrame(producer, rec) != 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
    }
    void Audio(int64_t ms, uint32_t codec, const std::vector<uint8_t>& bytes) {
        const auto until = std::chrono::steady_clock::now() + 5s;
        AudioBlock* b = nullptr;
        while ((MPM_GetAudioBuffer(producer, &b) != 0 || !b) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(b);
        b->dataStart = b->data;
        // One block a call, unlike Video: bytes beyond its capacity are left out, so keep test
        // blocks small.
        b->used = static_cast<uint32_t>(std::min<std::size_t>(b->capacity, bytes.size()));
        b->next = b->prev = nullptr;
        std::fill(std::begin(b->mediaWord), std::end(b->mediaWord), 0u);
        b->mediaWord[MPM_BLOCK_WORD_CODEC] = codec;
        b->mediaWord[MDBM_AUDIO_WORD_SECONDS] = static_cast<uint32_t>(ms / 1000);
        b->mediaWord[MDBM_AUDIO_WORD_MILLIS] = static_cast<uint32_t>(ms % 1000);
        std::memcpy(b->dataStart, bytes.data(), b->used);
        while (MPM_RetAudioBuffer(producer, b) != 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
    }
    // Frames of `bytes` each, `stepMs` apart from `fromMs`, a key frame
    // every `gop`, the clock on each.
    void Paced(int64_t fromMs, int64_t stepMs, int count, uint32_t codec, std::size_t bytes = 200,
               int gop = 1) {
        for (int i = 0; i < count; ++i) {
            const int64_t t = fromMs + stepMs * i;
            // The clock moves first, so no frame is ahead of the manager's time when it arrives.
            // With a gop of 25, frames 0, 25, 50 are keys; each frame is filled with its index
            // modulo 256, which tells it apart when read back.
            SetMs(t);
            Video(t, i % gop == 0, codec, std::vector<uint8_t>(bytes, static_cast<uint8_t>(i)));
        }
        Settle();
    }

    // ------------------------------------------------------------ what was stored
    // Closes the manager and reads a channel back with a player's engine.
    std::vector<StoredFrame> Stored(uint16_t channel, uint8_t media = MDB_MEDIA_VIDEO,
                                    uint8_t* format = nullptr) {
        // The store is read only after the writer has closed it. Nothing can be asked of the
        // manager after this call.
        Close();
        std::vector<StoredFrame> out;
        MDB* e = MDB_Create(0, 0, 1, false);
        if (MDB_AddStorePath(e, path.c_str()) == MDB_RET_OK) {
            const int s = MDB_OpenReadChannel(e, channel, media, true);
            if (s >= 0 && MDB_SeekReadChannel(e, s, 0, 0) == MDB_RET_OK) {
                // `format` is written only when the channel opened and the seek worked, so the
                // caller should preset it.
                if (format) MDB_GetChannelFormat(e, s, nullptr, nullptr, format);
                std::vector<uint8_t> buf(1 << 20);
                for (;;) {
                    // Set anew for each frame: the call takes the buffer's size in it and leaves
                    // the frame's length.
                    uint32_t len = static_cast<uint32_t>(buf.size());
                    MDB_FrameInfo info;
                    if (MDB_ReadFrame(e, s, buf.data(), &len, 1, &info) != MDB_RET_OK) break;
                    out.push_back({int64_t{info.time.sec} * 1000 + info.time.msec, info.frameType,
                                   std::vector<uint8_t>(buf.begin(), buf.begin() + len)});
                }
            }
        }
        MDB_Destroy(e);
        return out;
    }
    static std::vector<int64_t> Times(const std::vector<StoredFrame>& frames) {
        std::vector<int64_t> t;
        for (const auto& f : frames) t.push_back(f.ms);
        return t;
    }

    std::string path;
    uint16_t manager = 0, client = 0;
    int cache = -1, producer = -1;
    // The ids Wait has taken, in that order. Sync's own acknowledgements are among them; answers
    // taken by Stop are not.
    std::vector<uint16_t> seen;
    // Run while waiting for the cache to empty (a test's own readers take
    // their frames, so the pools count them free).
    std::function<void()> whileSettling;

private:
    void Pump() {
        for (;;) {
            // A new buffer for each message, since the last one was moved into the inbox. The call
            // does not wait: id 0 means the queue is empty.
            std::vector<uint8_t> buf(1024);
            uint16_t length = static_cast<uint16_t>(buf.size()), sender = 0;
            const uint16_t id = MCT_ReceiveMessage(client, &length, &sender, buf.data());
            if (id == 0) return;
            buf.resize(length);
            inbox_.push_back({id, std::move(buf)});
        }
    }
    rt::ManualClock clock_;
    std::vector<Message> inbox_;
    // Not changed here, so each Sync sends the same default record.
    MdbTimeOffsetRecord offset_;
};

// Takes what a reader's cache holds: video frames and audio buffers.
inline void TakeFrames(int reader, std::vector<StoredFrame>* video, std::vector<StoredFrame>* audio) {
    for (;;) {
        VideoFrameRecord* f = nullptr;
        if (MPM_GetVideoFrame(reader, &f) != 0 || !f) break;
        StoredFrame s;
        s.ms = int64_t{f->mediaWord[MPM_FRAME_WORD_SECONDS]} * 1000 + f->mediaWord[MPM_FRAME_WORD_MILLIS];
        s.type = f->frameType;
        for (VideoBlock* b = f->firstBlock; b; b = b->next)
            s.bytes.insert(s.bytes.end(), b->dataStart, b->dataStart + b->used);
        video->push_back(std::move(s));
        // Returned only after the bytes are copied, as the blocks go back with the frame.
        MPM_RetVideoFrame(reader, f);
    }
    // A null `audio` skips this part, and one call takes at most 64 buffers. Linked blocks are
    // joined into one StoredFrame, whose type stays 0.
    for (int n = 0; audio && n < 64; ++n) {
        AudioBlock* b = nullptr;
        if (MPM_GetAudioBuffer(reader, &b) != 0 || !b) break;
        StoredFrame s;
        s.ms = int64_t{b->mediaWord[MDBM_AUDIO_WORD_SECONDS]} * 1000 + b->mediaWord[MDBM_AUDIO_WORD_MILLIS];
        for (AudioBlock* p = b; p; p = p->next)
            s.bytes.insert(s.bytes.end(), p->dataStart, p->dataStart + p->used);
        audio->push_back(std::move(s));
        MPM_RetAudioBuffer(reader, b);
    }
}

// A read session of channel 1 from the first second of the tests into `cache`.
inline MdbReadRequest ReadFromStart(int cache) {
    MdbReadRequest q;
    q.channelId = 1;
    // Milliseconds come first, then seconds, the same order as in the engine's seek call.
    q.start = {0, static_cast<uint32_t>(kStartMs / 1000)};
    q.cacheId = cache;
    return q;
}

// The times expected of evenly spaced frames, to compare with Times: Every(kStartMs, 40, 3) gives
// kStartMs, + 40 and + 80.
inline std::vector<int64_t> Every(int64_t from, int64_t step, int count) {
    std::vector<int64_t> v;
    for (int i = 0; i < count; ++i) v.push_back(from + step * i);
    return v;
}

}  // namespace mdbwrite

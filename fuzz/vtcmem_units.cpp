// Memory-channel units as a receiving connection reads them from a peer:
// headers, video and audio records and their bytes scattered into cache
// blocks, data units into frame-cache nodes, acknowledgements and rejects.
// The input is the byte stream (after a first byte that picks the
// acknowledge mode and the size of the reads TCP hands over); a media
// channel (id 5) and a data channel (id 6) are open, and whatever arrives
// in their caches is read out as the session would.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "fuzz/FuzzInput.h"
#include "platform/rt/Clock.h"
#include "platform/rt/IoLoop.h"
#include "session/transport/VTCMEM.h"

using namespace vtc;
using namespace std::chrono_literals;

namespace {

rt::ManualClock g_clock;
std::unique_ptr<rt::IoLoop> g_loop;
uint16_t g_module = 0;

// The transport's side of the connection: receives and sends are kept
// pending and completed by the run below, never inside the call.
struct Io {
    MemOpKey* receiveKey = nullptr;
    // The rooms of the pending receive: one buffer, or the pieces the
    // module keeps until the receive completes.
    MemIoPiece single{};
    const MemIoPiece* rooms = nullptr;
    uint32_t roomCount = 0, want = 0;
    std::vector<MemOpKey*> sends;
    bool failed = false;

    MemIoFn Fn() {
        return [this](int op, void*, const MemIoArgs& a) -> rt::Status {
            switch (op) {
                case VTCMEM_IO_RECEIVE:
                    FUZZ_CHECK(receiveKey == nullptr);
                    receiveKey = a.key;
                    want = *a.length;
                    if (a.pieceCount == 0) {
                        single = {a.buffer, want};
                        rooms = &single;
                        roomCount = 1;
                    } else {
                        rooms = a.pieces;
                        roomCount = a.pieceCount;
                    }
                    return rt::kPending;
                case VTCMEM_IO_SEND:
                    sends.push_back(a.key);
                    return rt::kPending;
                case VTCMEM_IO_CANCEL:
                    if (a.key == receiveKey) receiveKey = nullptr;
                    sends.erase(std::remove(sends.begin(), sends.end(), a.key), sends.end());
                    return rt::kSuccess;
                case VTCMEM_IO_FAIL:
                    failed = true;
                    return rt::kSuccess;
                default:
                    return rt::kInvalidArgument;
            }
        };
    }
};

void DrainMessages() {
    for (;;) {
        uint32_t payload = 0;
        uint16_t length = sizeof payload, sender = 0;
        const uint16_t id = MCT_ReceiveMessage(g_module, &length, &sender, &payload);
        if (id == 0) return;
        VTCMEM_OnCacheMessage(&payload, length, id);
    }
}

void ReadCaches(int mediaReader, int dataReader) {
    VideoFrameRecord* f = nullptr;
    while (MPM_GetVideoFrame(mediaReader, &f) == 0 && f) {
        uint32_t bytes = 0;
        for (VideoBlock* b = f->firstBlock; b; b = b->next) bytes += b->used;
        FUZZ_CHECK(bytes == f->totalBytes);
        MPM_RetVideoFrame(mediaReader, f);
        f = nullptr;
    }
    AudioBlock* a = nullptr;
    while (MPM_GetAudioBuffer(mediaReader, &a) == 0 && a) {
        MPM_RetAudioBuffer(mediaReader, a);
        a = nullptr;
    }
    uint32_t length = 0;
    void* buffer = nullptr;
    while (MP_TryLockMemory(dataReader, &length, &buffer) == MP_OK && buffer) {
        MP_UnLockMemory(dataReader, buffer);
        buffer = nullptr;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rt::SetClock(&g_clock);
    g_loop = std::make_unique<rt::IoLoop>(&g_clock);
    MCT_Create();
    g_module = MCT_RegisterModule(1, 0, 0);
    MP_SetTableSizes(64, 64);
    MPM_SetTableSizes(16, 16);
    MP_InitMemPool();
    MPM_InitMemPoolMedia(64, 256, 128);
    VTCMEM_Init(g_loop.get(), 2, 2, g_module);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const uint8_t mode = in.Byte();
    const uint16_t ack = mode & 1;
    // Reads of 1..4 bytes split every field; larger ones (256..32512) carry
    // whole units, as a busy link does. (A tiny read re-posts the receive
    // into every block of the frame, so those inputs are the slow ones.)
    const std::size_t step = mode >> 1;
    const std::size_t readSize = step < 4 ? 1 + step : step * 256;

    MPM_PoolCounts before{};
    MPM_GetPoolCounts(&before);
    const int media = MPM_Create_Media_Cache(8, 8);
    const int dataCache = MP_CreateCache(700, 4);
    FUZZ_CHECK(media > 0 && dataCache > 0);
    const int mediaReader = MPM_RegisterSession(media, 1, MP_READER, 0, 0);
    const int dataReader = MP_RegisterSessionByKind(dataCache, MP_READER, MP_READER_PRIORITY);

    Io io;
    MemConnection* connection = nullptr;
    MemChannel *mediaChannel = nullptr, *dataChannel = nullptr;
    FUZZ_CHECK(VTCMEM_CreateConnection(VTCMEM_SIDE_RECEIVE, ack, io.Fn(), nullptr, &connection) ==
               rt::kSuccess);
    FUZZ_CHECK(VTCMEM_OpenChannel(connection, VTCMEM_CHANNEL_MEDIA, media, 1, 5, nullptr, 0, {},
                                  &mediaChannel) == rt::kSuccess);
    FUZZ_CHECK(VTCMEM_OpenChannel(connection, VTCMEM_CHANNEL_DATA, dataCache, 1, 6, nullptr, 0, {},
                                  &dataChannel) == rt::kSuccess);
    VTCMEM_StartChannel(mediaChannel);
    VTCMEM_StartChannel(dataChannel);

    const std::vector<uint8_t> bytes(in.Here(), in.Here() + in.Left());
    std::size_t at = 0;
    // Rounds without progress end the run: a channel waiting for room that
    // the reads above do not free is a stall, which the peer's keep-alive ends.
    for (int idle = 0; idle < 4 && !io.failed;) {
        bool progress = false;
        if (!io.sends.empty()) {
            MemOpKey* key = io.sends.front();
            io.sends.erase(io.sends.begin());
            VTCMEM_OnSent(key, rt::kSuccess);
            progress = true;
        }
        if (io.receiveKey && at < bytes.size()) {
            const std::size_t n = std::min<std::size_t>({readSize, io.want, bytes.size() - at});
            std::size_t copied = 0;
            for (uint32_t i = 0; i < io.roomCount; ++i) {
                const MemIoPiece& r = io.rooms[i];
                FUZZ_CHECK(r.data != nullptr);
                const std::size_t k = std::min<std::size_t>(r.length, n - copied);
                std::memcpy(r.data, bytes.data() + at + copied, k);
                copied += k;
                if (copied == n) break;
            }
            FUZZ_CHECK(copied == n);  // the rooms hold what the receive asked for
            at += n;
            MemOpKey* key = io.receiveKey;
            io.receiveKey = nullptr;
            VTCMEM_OnReceived(key, static_cast<long>(n));
            progress = true;
        }
        g_clock.Advance(10ms);
        g_loop->Poll(0us);
        DrainMessages();
        ReadCaches(mediaReader, dataReader);
        idle = progress ? 0 : idle + 1;
    }
    // The peer closes the link.
    if (io.receiveKey && !io.failed) {
        MemOpKey* key = io.receiveKey;
        io.receiveKey = nullptr;
        VTCMEM_OnReceived(key, 0);
    }
    VTCMEM_CloseChannel(mediaChannel);
    VTCMEM_CloseChannel(dataChannel);
    while (!io.sends.empty()) {
        MemOpKey* key = io.sends.front();
        io.sends.erase(io.sends.begin());
        VTCMEM_OnSent(key, rt::kSuccess);
    }
    VTCMEM_ReleaseConnection(connection);
    g_loop->Poll(0us);
    DrainMessages();
    ReadCaches(mediaReader, dataReader);
    MPM_UnregisterSession(mediaReader);
    MP_UnRegisterSession(dataReader);
    FUZZ_CHECK(mpm_DestroyCache(media) == 0);
    FUZZ_CHECK(MP_Destroy_Cache(dataCache) == 0);

    // Every block and frame record taken for the units is back in the pools.
    MPM_PoolCounts after{};
    MPM_GetPoolCounts(&after);
    FUZZ_CHECK(after.videoFree == before.videoFree && after.audioFree == before.audioFree &&
               after.framesFree == before.framesFree);
    return 0;
}

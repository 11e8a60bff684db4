// Reading a copied store through the media database manager as the player
// does: the store, damaged by the input as in media_database, is mounted
// read-only by a manager; its summary, a channel's range and a data check
// are asked for, then a read session streams frames into a media cache at
// a speed the input picks, while the notices of ends and read errors come
// back to the reader. Every reply must keep its record's bounds, and the
// manager must go on answering and close.
//
// Input: byte 0 picks the file (bit 7 cuts it instead), bytes 1-2 the
// offset (in units of 8), byte 3 the read speed, the rest the bytes
// written there.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "fuzz/FileDamage.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzInput.h"
#include "player/engine/MDB.h"
#include "player/engine/MDBM.h"
#include "tests/player/engine/MdbFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Baseline {
    Baseline() {
        MDB_PlayerInit();
        MPM_SetTableSizes(16, 64);
        MPM_InitMemPoolMedia(64, 256, 64);
        client = MCT_RegisterModule(2, 0, 1);
        cache = MPM_Create_Media_Cache(8, 8);
        reader = MPM_RegisterSession(cache, MP_READER_PRIORITY, MP_READER, 0, 0);
        const fs::path dir = fuzz::RunFolder("media_manager") / "store";
        mdbfix::Store st(dir, 3, 0, false);
        st.WriteTree(1, MDB_MEDIA_VIDEO, 4, st.WriteData(mdbfix::Paced(30, 1000, 100, 5, 40), 10),
                     {4, 3, 2, 2});
        st.WriteTree(1, MDB_MEDIA_AUDIO, 129, st.WriteData(mdbfix::Paced(10, 1000, 300, 1, 24)));
        st.SaveStart("IDXSTART", true);
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file()) files[e.path().string()] = mdbfix::ReadAll(e.path());
        path = dir.string() + "/";
    }
    template <class Record>
    bool Ask(uint16_t manager, uint16_t request, Record* r) {
        if (MCT_SendMessage(client, request, 0, manager, 0, 0, r, sizeof *r) != MCT_OK) return false;
        for (;;) {
            uint16_t sender = 0, length = sizeof *r;
            const uint16_t id = MCT_WaitMessage(client, &sender, r, &length, 3000);
            FUZZ_CHECK(id != 0);  // a manager that stops answering
            if (id == request + MDBM_REPLY) return true;
        }
    }
    uint16_t client = 0;
    int cache = -1, reader = -1;
    std::string path;
    std::map<std::string, std::vector<uint8_t>> files;
};

// Takes what the session put into the cache until it stays empty a while.
void Drain(const Baseline& base) {
    auto quiet = std::chrono::steady_clock::now() + 30ms;
    const auto until = std::chrono::steady_clock::now() + 300ms;
    while (std::chrono::steady_clock::now() < quiet && std::chrono::steady_clock::now() < until) {
        VideoFrameRecord* f = nullptr;
        AudioBlock* a = nullptr;
        bool got = false;
        if (MPM_GetVideoFrame(base.reader, &f) == 0 && f) {
            uint32_t bytes = 0;
            for (VideoBlock* b = f->firstBlock; b; b = b->next) bytes += b->used;
            FUZZ_CHECK(bytes == f->totalBytes);
            MPM_RetVideoFrame(base.reader, f);
            got = true;
        }
        if (MPM_GetAudioBuffer(base.reader, &a) == 0 && a) {
            MPM_RetAudioEmptyBuffer(base.reader, a);
            got = true;
        }
        if (got)
            quiet = std::chrono::steady_clock::now() + 30ms;
        else
            std::this_thread::sleep_for(1ms);
    }
    // The notices the session sent its reader.
    uint8_t notice[64];
    uint16_t sender = 0, length = sizeof notice;
    while (MCT_ReceiveMessage(base.client, &length, &sender, notice) != 0) length = sizeof notice;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static Baseline base;
    fuzz::Input in(data, size);
    const uint8_t pick = in.Byte();
    const uint32_t offset = (uint32_t{in.Byte()} | uint32_t{in.Byte()} << 8) * 8;
    const int16_t speed = static_cast<int8_t>(in.Byte());
    const std::string_view bytes = in.Take(4096);
    auto it = base.files.begin();
    std::advance(it, (pick & 0x7F) % base.files.size());
    mdbfix::WriteAll(it->first, fuzz::Damaged(it->second, pick & 0x80, offset, bytes));

    const uint16_t one = 1;
    const uint16_t manager = MDB_Open(base.path.c_str(), 0, false, nullptr, &one, nullptr);
    if (manager != 0) {
        uint16_t channels[8] = {};
        MdbGetInfoRecord info;
        info.channels = channels;
        info.capacity = 8;
        if (base.Ask(manager, MDB_Req_GetInfo, &info))
            FUZZ_CHECK(info.result != MDBM_RESULT_OK || info.found <= 8);
        MdbChannelTimeRecord range;
        range.channelId = 1;
        base.Ask(manager, MDB_Req_GetChannelTime, &range);
        uint8_t map[64] = {};
        MdbCheckDataRequest check;
        check.map = map;
        check.segments = sizeof map;
        check.channelId = 1;
        check.start = {0, 999};
        check.end = {0, 1010};
        base.Ask(manager, MDB_Req_CheckData, &check);
        MdbReadRequest read;
        read.channelId = 1;
        read.start = range.first.sec ? range.first : MDB_Time{0, 1000};
        read.speed = speed == 0 ? 1 : speed;
        read.cacheId = base.cache;
        read.audioWanted = 1;
        if (base.Ask(manager, MDB_Req_ReadData, &read) && read.result == MDBM_RESULT_OK) {
            Drain(base);
            base.Ask(manager, MDB_Req_StopRead, &read);
        }
        MDB_Close(manager);
    }
    Drain(base);
    MPM_FlushCache(base.cache);
    mdbfix::WriteAll(it->first, it->second);
    return 0;
}

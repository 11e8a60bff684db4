// What a copied store carries beside its recordings: the information file
// USERDATA (the recorder's and the channels' names) and the saved preview
// rings ("prfmodule" with the store's paths, "prev_ c_ m" with a ring's
// entries). Either is overwritten or cut by the input; the parser, the
// information reader and the preview store's loading, readers and frame
// reads must stay inside what the files hold.
//
// Input: byte 0 picks the file (0 USERDATA, 1 prfmodule, 2 the ring; bit 7
// cuts it instead), bytes 1-2 the offset (in units of 4), the rest the
// bytes written there.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FileDamage.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzInput.h"
#include "player/engine/MDB.h"
#include "player/engine/MDBINFO.h"
#include "player/engine/PRF.h"
#include "tests/player/engine/MdbFixture.h"

namespace {

namespace fs = std::filesystem;

constexpr uint16_t kChannel = 3;

// A writing engine over one store, as the manager keeps one.
struct Rig {
    MDB* engine = nullptr;
    PrfStore* store = nullptr;
    std::string path;

    explicit Rig(const std::string& folder) {
        engine = MDB_Create(4, 4, 2, true);
        MDB_AddStorePath(engine, folder.c_str());
        MDB_PreAlloc(engine, 0);
        store = prf_Create(
            4, this, 11000,
            [](void* m, char* p, std::size_t size) {
                std::snprintf(p, size, "%s", MDB_GetWritePath(static_cast<Rig*>(m)->engine));
            },
            [](void* m, uint32_t* n) { return MDB_GetFile(static_cast<Rig*>(m)->engine, n); },
            [](void* m, const char* p, uint32_t n) { MDB_ReturnFile(static_cast<Rig*>(m)->engine, p, n); });
        path = MDB_GetWritePath(engine);
    }
    ~Rig() {
        prf_Destroy(store, false);
        MDB_Destroy(engine);
    }
};

struct Baseline {
    Baseline() {
        MDB_Init(0);
        folder = (fuzz::RunFolder("store_userdata") / "store").string() + "/";
        fs::create_directories(folder);
        // The information file a recorder writes.
        MdbInfoChannel channels[2];
        std::snprintf(channels[0].name, sizeof channels[0].name, "Door");
        channels[0].id = 2;
        std::snprintf(channels[1].name, sizeof channels[1].name, "Yard");
        channels[1].id = 3;
        MdbInfoRecord info;
        std::snprintf(info.server, sizeof info.server, "Lobby");
        info.count = 2;
        info.channels = channels;
        char text[MDBINFO_TEXT_MAX];
        uint32_t length = sizeof text;
        MDB_WriteUserData(text, &length, &info);
        files.push_back({folder + "USERDATA", std::vector<uint8_t>(text, text + length)});
        // A kept ring of 40 frames, saved as a store switch saves it.
        Rig rig(folder);
        const int row = prf_CreateWriteChannel(rig.store, kChannel, 11000, MDB_MEDIA_VIDEO);
        std::vector<uint8_t> bytes(48, 7);
        const PrfPiece piece{bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr};
        for (uint32_t i = 0; i < 40; ++i)
            MDBM_PRF_SaveFrame(rig.store, row, &piece, 4, i % 10 ? 17 : 1, 48, (i % 5) * 200, 1000 + i / 5);
        prf_KeepRing(rig.store, row);
        prf_ReleaseWriteChannel(rig.store, row);
        MDBM_PRF_SwitchStorage(rig.store, rig.path.c_str(), true);
        write = rig.path;
        for (const char* name : {"prfmodule", "prev_ 3_ 1"}) {
            const std::string file = write + "/" + name;
            files.push_back({file, mdbfix::ReadAll(file)});
        }
    }
    struct File {
        std::string path;
        std::vector<uint8_t> bytes;
    };
    std::string folder, write;
    std::vector<File> files;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static Baseline base;
    fuzz::Input in(data, size);
    const uint8_t pick = in.Byte();
    const uint32_t offset = (uint32_t{in.Byte()} | uint32_t{in.Byte()} << 8) * 4;
    const std::string_view bytes = in.Take(4096);
    // Every file as saved, then the one picked damaged.
    for (std::size_t i = 0; i < base.files.size(); ++i) {
        const bool picked = i == (pick & 0x7F) % base.files.size();
        mdbfix::WriteAll(
            base.files[i].path,
            picked ? fuzz::Damaged(base.files[i].bytes, pick & 0x80, offset, bytes) : base.files[i].bytes);
    }

    const std::vector<uint8_t>& userdata = mdbfix::ReadAll(base.files[0].path);
    MdbInfoChannel channels[64];
    MdbInfoRecord parsed;
    parsed.count = 64;
    parsed.channels = channels;
    MDB_ParseUserData(reinterpret_cast<const char*>(userdata.data()), static_cast<uint32_t>(userdata.size()),
                      &parsed);
    FUZZ_CHECK(parsed.count >= 0 && parsed.count <= 64);
    MdbInfoRecord read;
    read.count = 64;
    read.channels = channels;
    MDB_ReadInfo(base.folder.c_str(), &read);
    FUZZ_CHECK(read.count >= 0 && read.count <= 64);

    // The next start: the paths, the ring, its readers and its frames.
    Rig rig(base.folder);
    prf_LoadStorage(rig.store, base.write.c_str());
    const int row = prf_CreateWriteChannel(rig.store, kChannel, 1000, MDB_MEDIA_VIDEO);
    if (row >= 0) {
        const int reader = prf_OpenReader(rig.store, kChannel, MDB_MEDIA_VIDEO, 0, 0);
        std::vector<uint8_t> frame(64);
        for (int i = 0; reader != PRF_NO_READER && i < 100; ++i) {
            uint32_t length = static_cast<uint32_t>(frame.size());
            prf_ReadFrameData(rig.store, reader, nullptr, nullptr, frame.data(), &length);
            if (prf_StepReader(rig.store, reader, i < 60 ? 1 : -1) != 0 && i < 60) i = 59;
        }
        MDB_Time oldest, newest;
        prf_GetChannelRange(rig.store, kChannel, MDB_MEDIA_VIDEO, &oldest, &newest);
        prf_ReleaseWriteChannel(rig.store, row);
    }
    return 0;
}

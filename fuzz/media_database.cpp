// A media database copied from a recorder's disk, damaged anywhere: one of
// the store's files (start index, index files, data files) is overwritten
// or cut by the input, then the player's engine mounts the store, seeks,
// steps and reads both ways. Every count and place read from the files must
// be bounded: no read outside a buffer, no endless walk.
//
// Input: byte 0 picks the file (and bit 7 cuts it instead), bytes 1-2 the
// offset (in units of 8), the rest the bytes written there.
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fuzz/FileDamage.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzInput.h"
#include "player/engine/MDB.h"
#include "tests/player/engine/MdbFixture.h"

namespace {

namespace fs = std::filesystem;

struct Baseline {
    Baseline() {
        MDB_Init(0);
        dir = fuzz::RunFolder("media_database") / "store";
        mdbfix::Store st(dir, 3, 0, false);
        std::vector<mdbfix::FrameSpec> frames = mdbfix::Paced(40, 1000, 100, 5, 48);
        st.WriteTree(1, MDB_MEDIA_VIDEO, 4, st.WriteData(frames, 10), {4, 3, 2, 2});
        st.WriteTree(2, MDB_MEDIA_AUDIO, 9, st.WriteData(mdbfix::Paced(6, 1000, 500, 1, 20)));
        st.SaveStart("IDXSTART", true);
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file()) files[e.path().string()] = mdbfix::ReadAll(e.path());
        path = dir.string() + "/";
    }
    fs::path dir;
    std::string path;
    std::map<std::string, std::vector<uint8_t>> files;
};

void Walk(MDB* e, uint8_t media) {
    const int s = MDB_OpenReadChannel(e, 1, media, true);
    if (s < 0) return;
    std::vector<uint8_t> buf(256);
    for (int dir : {+1, -1}) {
        for (int i = 0; i < 3000; ++i) {
            uint32_t len = static_cast<uint32_t>(buf.size());
            const uint8_t r = MDB_ReadFrame(e, s, buf.data(), &len, dir);
            if (r == MDB_RET_END_FORWARD || r == MDB_RET_END_BACKWARD || r == MDB_RET_FAIL) break;
        }
    }
    for (uint32_t sec : {0u, 1001u, 1002u, 1003u, 5000u}) {
        MDB_SeekReadChannel(e, s, 500, sec);
        MDB_StepReadChannel(e, s, 3, false);
        MDB_StepReadChannel(e, s, -2, true);
        MDB_FindFrameInRange(e, s, {0, sec}, {0, sec + 2});
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static Baseline base;
    fuzz::Input in(data, size);
    const uint8_t pick = in.Byte();
    const uint32_t offset = (uint32_t{in.Byte()} | uint32_t{in.Byte()} << 8) * 8;
    const std::string_view bytes = in.Take(4096);

    auto it = base.files.begin();
    std::advance(it, (pick & 0x7F) % base.files.size());
    mdbfix::WriteAll(it->first, fuzz::Damaged(it->second, pick & 0x80, offset, bytes));

    MDB* e = MDB_Create(0, 0, 1, false);
    if (MDB_AddStorePath(e, base.path.c_str()) == MDB_RET_OK) {
        Walk(e, MDB_MEDIA_VIDEO);
        Walk(e, MDB_MEDIA_AUDIO);
        MDB_Time first, last;
        MDB_GetChannelTimeRange(e, 0, MDB_MEDIA_VIDEO, &first, &last);
        MDB_PathInfo info;
        MDB_GetPathInfo(e, base.path.c_str(), &info);
        MDB_CheckPassword(e, "x");
    }
    MDB_Destroy(e);
    mdbfix::WriteAll(it->first, it->second);
    return 0;
}

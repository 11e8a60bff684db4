// A pipe, a link to /dev/zero or a folder where the player expects a file
// of outside origin (an event image, an export, a copied store's USERDATA,
// its start index and the copy beside it, an index file, a data file) is
// refused within a second, with a reason where the reader gives one; the
// rest of a store still mounts and reads.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "player/engine/AviExportReader.h"
#include "player/engine/EventImageFile.h"
#include "player/engine/MDBINFO.h"
#include "tests/player/engine/MdbFixture.h"
#include "tests/player/engine/MdbTestSupport.h"
#include "tests/support/NotAFile.h"

namespace {

using namespace mdbtest;
using testsupport::NotAFile;

// 30 frames, 10 per data file (0x10001-0x10003), leaves of 5 in level-0
// files of 2 leaves (0x10004-0x10006) under the top file 0x10007.
struct SmallStore {
    explicit SmallStore(Env& env) : st(env.Dir("s"), 3, 0, false) {
        st.WriteTree(1, MDB_MEDIA_VIDEO, 4, st.WriteData(mdbfix::Paced(30, 100, 100, 1, 64), 10),
                     {5, 2, 2, 2});
        st.SaveStart("IDXSTART", true);
        std::ofstream(st.Dir() / "USERDATA") << "<INFO><SERVER>Lobby</SERVER></INFO>";
    }
    mdbfix::Store st;
};

// Mounts the store and walks channel 1 forward: the frames read (-1: not mounted).
int MountAndWalk(const std::string& path) {
    MDB* e = Player();
    int ok = -1;
    if (MDB_AddStorePath(e, path.c_str()) == MDB_RET_OK) {
        ok = 0;
        const int s = MDB_OpenReadChannel(e, 1, MDB_MEDIA_VIDEO, true);
        std::vector<uint8_t> buf(128);
        for (int step = 0; s >= 0 && step < 200; ++step) {
            uint32_t len = static_cast<uint32_t>(buf.size());
            const uint8_t r = MDB_ReadFrame(e, s, buf.data(), &len, 1);
            if (r == MDB_RET_END_FORWARD || r == MDB_RET_FAIL) break;
            ok += r == MDB_RET_OK;
        }
    }
    MDB_Destroy(e);
    return ok;
}

TEST(OutsideFiles, AnEventImageOrAnExportThatIsNoFileIsRefusedAtOnceWithItsReason) {
    Env env;
    for (const NotAFile kind : testsupport::kNotFiles) {
        SCOPED_TRACE(testsupport::NameOf(kind));
        const fs::path image = env.Dir("event.h4i"), avi = env.Dir("export.avi");
        testsupport::MakeNotAFile(image, kind);
        testsupport::MakeNotAFile(avi, kind);
        EventImageFile file;
        AviExportReader reader;
        bool imageRead = true, aviOpened = true;
        std::string imageWhy, aviWhy;
        EXPECT_TRUE(testsupport::ReturnsWithin1s([&] {
            imageRead = file.Read(image.string(), MEDIA_CODEC_H264, &imageWhy);
            aviOpened = reader.Open(avi.string(), &aviWhy);
        }));
        EXPECT_FALSE(imageRead);
        EXPECT_FALSE(aviOpened);
        EXPECT_NE(imageWhy.find(", not a file"), std::string::npos) << imageWhy;
        EXPECT_NE(aviWhy.find(", not a file"), std::string::npos) << aviWhy;
    }
}

TEST(OutsideFiles, AStoreFileThatIsNoFileIsRefusedAtOnceAndTheRestReads) {
    struct Case {
        const char* what;
        std::function<std::vector<fs::path>(mdbfix::Store&)> files;
        int frames;  // read after the damage; -1: the store does not mount
    };
    const std::vector<Case> cases = {
        {"the start index (its copy serves)",
         [](mdbfix::Store& s) { return std::vector{s.Dir() / "IDXSTART"}; }, 30},
        {"the start index and its copy",
         [](mdbfix::Store& s) {
             return std::vector{s.Dir() / "IDXSTART", s.Dir() / "IDXSTART.bak"};
         },
         -1},
        {"the top index file", [](mdbfix::Store& s) { return std::vector{s.FileOf(0x10007)}; }, 0},
        {"a level-0 index file", [](mdbfix::Store& s) { return std::vector{s.FileOf(0x10005)}; }, 20},
        {"a data file", [](mdbfix::Store& s) { return std::vector{s.FileOf(0x10002)}; }, 20},
    };
    for (const Case& c : cases)
        for (const NotAFile kind : testsupport::kNotFiles) {
            SCOPED_TRACE(std::string(c.what) + " is " + testsupport::NameOf(kind));
            Env env;
            SmallStore store(env);
            for (const fs::path& f : c.files(store.st)) testsupport::MakeNotAFile(f, kind);
            int frames = -2;
            EXPECT_TRUE(testsupport::ReturnsWithin1s([&] { frames = MountAndWalk(store.st.Path()); }));
            EXPECT_EQ(frames, c.frames);
        }
}

TEST(OutsideFiles, AUserDataThatIsNoFileIsRefusedAtOnce) {
    for (const NotAFile kind : testsupport::kNotFiles) {
        SCOPED_TRACE(testsupport::NameOf(kind));
        Env env;
        SmallStore store(env);
        testsupport::MakeNotAFile(store.st.Dir() / "USERDATA", kind);
        uint8_t buffer[256];
        uint32_t length = sizeof buffer;
        uint8_t read = MDB_RET_OK, info = MDB_RET_OK;
        MdbInfoRecord record;
        EXPECT_TRUE(testsupport::ReturnsWithin1s([&] {
            read = MDB_ReadUserDataFile(store.st.Path().c_str(), buffer, &length);
            info = MDB_ReadInfo(store.st.Path().c_str(), &record);
        }));
        EXPECT_NE(read, MDB_RET_OK);
        EXPECT_NE(info, 0);
        EXPECT_EQ(MountAndWalk(store.st.Path()), 30) << "the recordings still play";
    }
}

}  // namespace

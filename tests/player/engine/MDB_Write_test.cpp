// Writing: the engine's files are byte for byte those a recorder writes
// (compared with stores built from the layouts alone), frame times, data
// files and their ring, storage paths.
#include <gtest/gtest.h>

#include "tests/player/engine/MdbFixture.h"
#include "tests/player/engine/MdbTestSupport.h"

namespace {

using namespace mdbtest;

// Gives the engine the same bytes that the fixture writes for a frame without bytes of its own;
// frame 1, for example, begins 7, 8, 9.
std::vector<uint8_t> PatternOf(uint32_t index, uint32_t length) {
    std::vector<uint8_t> b(length);
    for (uint32_t k = 0; k < length; ++k) b[k] = mdbfix::FrameByte(index, k);
    return b;
}

// Every file below both folders, compared by name and bytes.
void ExpectSameFiles(const fs::path& want, const fs::path& got) {
    // A snapshot also holds modification times. They are left out of the comparison because the
    // two folders are written at different moments.
    const mdbfix::Snapshot a = mdbfix::Take(want), b = mdbfix::Take(got);
    std::vector<std::string> namesA, namesB;
    for (const auto& [n, v] : a.files) namesA.push_back(n);
    for (const auto& [n, v] : b.files) namesB.push_back(n);
    // The names come from sorted maps, so equal sets give equal lists. A difference must end the
    // function here, or at() below would throw on a missing name.
    ASSERT_EQ(namesA, namesB);
    for (const auto& [n, v] : a.files) {
        const auto& other = b.files.at(n).first;
        // The sizes must match first: std::mismatch takes no end for the second range and would
        // read past a shorter file.
        ASSERT_EQ(v.first.size(), other.size()) << n;
        const auto diff = std::mismatch(v.first.begin(), v.first.end(), other.begin());
        EXPECT_TRUE(diff.first == v.first.end()) << n << " differs at " << (diff.first - v.first.begin());
    }
}

TEST(MdbWrite, TheEnginesFilesAreTheLayoutsBytes) {
    // The second case has one frame more than the 1279 records of a leaf, so leaf 2 begins with a
    // single record.
    const struct {
        const char* what;
        std::vector<mdbfix::FrameSpec> frames;
    } cases[] = {
        {"three frames",
         {{0, 1'700'000'000, 500, 1}, {40, 1'700'000'000, 501, 17}, {80, 1'700'000'000, 502, 17}}},
        {"1,280 frames: the last in leaf 2", mdbfix::Paced(1280, 1'700'000'000, 40, 25, 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Env env;
        mdbfix::Store fx(env.Dir("fixture"));
        // File names are compared too, so the engine has to hand out numbers in the fixture's
        // order: data 0x10001, level 0 0x10002, upper file 0x10003.
        fx.WriteTree(1, MDB_MEDIA_VIDEO, 4, fx.WriteData(c.frames));
        fx.SaveStart("IDXSTART", true);

        MDB* e = Writer();
        ASSERT_EQ(MDB_AddStorePath(e, env.Path("engine").c_str()), MDB_RET_OK);
        const int s = MDB_OpenWriteChannel(e, 1, MDB_MEDIA_VIDEO, 4);
        ASSERT_GE(s, 0);
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            const auto& f = c.frames[i];
            const auto bytes = PatternOf(static_cast<uint32_t>(i), f.length);
            ASSERT_EQ(MDB_WriteFrame(e, s, f.msec, f.sec, f.type, bytes.data(), f.length), MDB_RET_OK) << i;
        }
        // The session is closed and the engine destroyed before the comparison, so that nothing is
        // still waiting to be written.
        ASSERT_EQ(MDB_CloseWriteChannel(e, s), MDB_RET_OK);
        MDB_Destroy(e);
        ExpectSameFiles(env.Dir("fixture"), env.Dir("engine"));
    }
    // The three frames' start index, and the places of their bytes.
    Env env;
    mdbfix::Store fx(env.Dir("f"));
    const auto recs = fx.WriteData(cases[0].frames);
    fx.WriteTree(1, MDB_MEDIA_VIDEO, 4, recs);
    // An 8-byte header with minor version 3, then one entry: top file 0x10003, channel 1, video.
    EXPECT_EQ(fx.StartBytes(), (std::vector<uint8_t>{1, 0, 3, 0, 0, 0, 0, 0, 3, 0, 1, 0, 1, 0, 1, 0}));
    // Frames lie back to back: the first takes 500 bytes, the second 501, so the third starts at
    // 1001.
    EXPECT_EQ(recs[1].offset, 500u);
    EXPECT_EQ(recs[2].offset, 1001u);
    EXPECT_EQ(fs::file_size(fx.FileOf(recs[0].file)), mdbfix::kFull);
}

TEST(MdbWrite, AFileNumbersPlaceInTheTree) {
    Env env;
    mdbfix::Store fx(env.Dir("s"), 3, 0, false);
    // The counter is raised before each use, so the data file becomes 0x12345678. Its folders come
    // from masking that number: 0xFFC00000 leaves 12000000 and 0x003FF000 leaves 00345000.
    fx.SetCounter(0x12345677);
    fx.WriteTree(1, MDB_MEDIA_VIDEO, 4, fx.WriteData(mdbfix::Paced(2, 100, 40, 1, 16)));
    fx.SaveStart();
    ASSERT_TRUE(fs::exists(env.Dir("s") / "12000000/00345000/12345678"));
    MDB* e = Player();
    ASSERT_EQ(MDB_AddStorePath(e, fx.Path().c_str()), MDB_RET_OK);
    const int s = MDB_OpenReadChannel(e, 1, MDB_MEDIA_VIDEO, true);
    uint8_t buf[16];
    uint32_t len = 16;
    EXPECT_EQ(MDB_ReadFrame(e, s, buf, &len, 1), MDB_RET_OK);
    EXPECT_EQ(buf[5], mdbfix::FrameByte(0, 5));
}

TEST(MdbWrite, FrameTimesAlwaysRise) {
    Env env;
    MDB* e = Writer();
    ASSERT_EQ(MDB_AddStorePath(e, env.Path("s").c_str()), MDB_RET_OK);
    const int s = MDB_OpenWriteChannel(e, 3, MDB_MEDIA_AUDIO, 1);
    EXPECT_EQ(MDB_OpenWriteChannel(e, 3, MDB_MEDIA_AUDIO, 1), -1) << "a second session on the pair";
    EXPECT_GE(MDB_OpenWriteChannel(e, 3, MDB_MEDIA_VIDEO, 1), 0);
    EXPECT_EQ(MDB_OpenWriteChannel(e, 0, MDB_MEDIA_VIDEO, 1), -1);
    const std::vector<uint8_t> b(10, 1);
    EXPECT_EQ(WriteMs(e, s, 100'500, 17, b), MDB_RET_WAIT_KEY_FRAME) << "a dependent frame first";
    // A time not later than the last stored one becomes that one plus 1 ms. The third 100,998
    // therefore carries into the next second as 101,000, and the step back to 100,000 is stored as
    // 101,001.
    const int64_t written[] = {100'500, 100'500, 100'998, 100'998, 100'998, 100'000};
    const int64_t stored[] = {100'500, 100'501, 100'998, 100'999, 101'000, 101'001};
    for (int64_t ms : written) ASSERT_EQ(WriteMs(e, s, ms, 1, b), MDB_RET_OK);
    // The reader is opened while the write session is still open, so it sees frames that no close
    // has completed.
    const int r = MDB_OpenReadChannel(e, 3, MDB_MEDIA_AUDIO, true);
    for (int64_t ms : stored) {
        EXPECT_EQ(At(e, r), ms);
        MDB_StepReadChannel(e, r, 1, false);
    }
}

TEST(MdbWrite, DataFilesFillUpAndStartAnew) {
    Env env;
    MDB* e = Writer();
    ASSERT_EQ(MDB_AddStorePath(e, env.Path("s").c_str()), MDB_RET_OK);
    const int s = MDB_OpenWriteChannel(e, 1, MDB_MEDIA_VIDEO, 4);
    // Two frames of 6 MiB fill 12 MiB of a data file; a third would end at 18 MiB, past the 16 MiB
    // limit, and a frame is not split.
    const std::vector<uint8_t> six(6 << 20, 7);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(WriteMs(e, s, 1000 + i, 1, six), MDB_RET_OK);
    const int r = MDB_OpenReadChannel(e, 1, MDB_MEDIA_VIDEO, true);
    std::vector<uint8_t> buf(six.size());
    uint32_t len = static_cast<uint32_t>(buf.size());
    for (int i = 0; i < 3; ++i) {
        // The length goes in as the room in the buffer and is used afterwards as the frame's size,
        // so it is set anew for each read.
        len = static_cast<uint32_t>(buf.size());
        ASSERT_EQ(MDB_ReadFrame(e, r, buf.data(), &len, 1), MDB_RET_OK) << "read before any flush";
        EXPECT_EQ(buf[len - 1], 7);
    }
    // Frames 1 and 2 in data file 0x10001, frame 3 at 0 in the next one.
    const fs::path first = env.Dir("s") / "00000000/00010000/00010001";
    // In a store the engine creates itself, the data file has its full size although frames take
    // up 12 MiB of it.
    EXPECT_EQ(fs::file_size(first), mdbfix::kFull);
    const auto bytes = mdbfix::ReadAll(first);
    // The last byte of the second frame, and after it an unused zero byte where a split third
    // frame would have begun.
    EXPECT_EQ(bytes[(12 << 20) - 1], 7);
    EXPECT_EQ(bytes[12 << 20], 0);
}

TEST(MdbWrite, AnOlderStoreGrowsItsDataFilesAndFillsThemAtTheEnd) {
    Env env;
    mdbfix::Store old(env.Dir("s"), 2, 0, false);
    // A start index without entries is enough to make the engine mount a store of minor version 2
    // instead of creating a new one.
    old.SaveStart();
    MDB* e = Writer();
    ASSERT_EQ(MDB_AddStorePath(e, old.Path().c_str()), MDB_RET_OK);
    const int s = MDB_OpenWriteChannel(e, 1, MDB_MEDIA_VIDEO, 4);
    ASSERT_EQ(WriteMs(e, s, 5000, 1, std::vector<uint8_t>(300, 9)), MDB_RET_OK);
    const fs::path data = env.Dir("s") / "00000000/00010000/00010001";
    // Here the file grows with its frames: 300 bytes were written, and it stays below 4096 until
    // the session closes.
    EXPECT_LT(fs::file_size(data), 4096u);
    MDB_CloseWriteChannel(e, s);
    EXPECT_EQ(fs::file_size(data), mdbfix::kFull);
    EXPECT_EQ(mdbfix::ReadAll(env.Dir("s") / "IDXSTART")[2], 2) << "minor version kept";
}

TEST(MdbWrite, AnOldStartIndexIsUpgradedBakFirstOnlyByAWriter) {
    Env env;
    // Minor version 1 with the protected flag set: the two header bytes that a writer's mount
    // changes.
    mdbfix::Store st(env.Dir("s"), 1, 1, false);
    st.WriteTree(1, MDB_MEDIA_VIDEO, 4, st.WriteData(mdbfix::Paced(3, 100, 40, 1, 16)));
    st.SaveStart();
    MDB* player = Player();
    ASSERT_EQ(MDB_AddStorePath(player, st.Path().c_str()), MDB_RET_OK);
    EXPECT_EQ(MDB_IsProtected(player), 1);
    MDB_Destroy(player);
    // The player's mount reports the protection and leaves the file as it was.
    EXPECT_EQ(mdbfix::ReadAll(env.Dir("s") / "IDXSTART"), st.StartBytes());
    EXPECT_FALSE(fs::exists(env.Dir("s") / "IDXSTART.bak"));

    MDB* e = Writer();
    ASSERT_EQ(MDB_AddStorePath(e, st.Path().c_str()), MDB_RET_OK);
    // Only the header differs: byte 2 becomes minor version 2 and byte 3 clears the protected
    // flag. The channel entry must come through unchanged.
    auto want = st.StartBytes();
    want[2] = 2;
    want[3] = 0;
    EXPECT_EQ(mdbfix::ReadAll(env.Dir("s") / "IDXSTART.bak"), want);
    EXPECT_EQ(mdbfix::ReadAll(env.Dir("s") / "IDXSTART"), want);
}

TEST(MdbWrite, StoragePathsAreMountedOnceAndAtMostEight) {
    Env env;
    MDB* e = Writer();
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(MDB_AddStorePath(e, env.Path("p" + std::to_string(i)).c_str()), MDB_RET_OK);
    EXPECT_EQ(MDB_AddStorePath(e, env.Path("p8").c_str()), MDB_RET_FAIL) << "a ninth path";
    EXPECT_EQ(MDB_AddStorePath(e, env.Path("p3").c_str()), MDB_RET_FAIL) << "twice";
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(MDB_RemoveStorePath(e, env.Path("p" + std::to_string(i)).c_str(), 0), MDB_RET_OK);
    // The ninth path was refused above, so there is nothing to remove.
    EXPECT_EQ(MDB_RemoveStorePath(e, env.Path("p8").c_str(), 0), MDB_RET_FAIL);
}

TEST(MdbWrite, TheRingKeepsItsNumbersInOrder) {
    Env env;
    MDB* e = Writer();
    ASSERT_EQ(MDB_AddStorePath(e, env.Path("s").c_str()), MDB_RET_OK);
    const int s = MDB_OpenWriteChannel(e, 1, MDB_MEDIA_VIDEO, 4);
    uint32_t n5 = 0, n7 = 0, n9 = 0;
    // Puts the first number on the ring. The GetFile after it takes a new number, and the second
    // PreAlloc the one after that, so the three are consecutive.
    ASSERT_EQ(MDB_PreAlloc(e, 1), MDB_RET_OK);
    ASSERT_EQ(MDB_GetFile(e, &n7), MDB_RET_OK) << "not from the ring: a new file";
    ASSERT_EQ(MDB_PreAlloc(e, 1), MDB_RET_OK);
    EXPECT_EQ(MDB_GetPreAllocCount(e), 2);
    // The middle number comes back last but must take its place between the other two, not at the
    // end.
    MDB_ReturnFile(e, env.Path("s").c_str(), n7);
    EXPECT_EQ(MDB_GetPreAllocCount(e), 3);
    n5 = n7 - 1;
    n9 = n7 + 1;
    // The fixture store serves just to turn a number into a path; its constructor writes no files.
    // A file on the ring already has its full size.
    EXPECT_EQ(fs::file_size(mdbfix::Store(env.Dir("s")).FileOf(n9)), mdbfix::kFull);

    // The next data file takes the oldest, the preview store the newest.
    ASSERT_EQ(WriteMs(e, s, 9000, 1, {1, 2, 3}), MDB_RET_OK);
    // The write took one number, so two are left. A need of 2 asks for at least 4 and the ring is
    // passed over; a need of 1 asks for 2 and the newest number is given out.
    MDB_SetPreAllocUse(e, 2);
    uint32_t got = 0;
    EXPECT_EQ(MDB_GetFile(e, &got), MDB_RET_OK);
    EXPECT_NE(got, n9) << "the flag is off below twice the need";
    MDB_SetPreAllocUse(e, 1);
    EXPECT_EQ(MDB_GetFile(e, &got), MDB_RET_OK);
    EXPECT_EQ(got, n9);
    // Without a path the number does not go back, so the ring still holds just n7.
    MDB_ReturnFile(e, nullptr, got);
    EXPECT_EQ(MDB_GetPreAllocCount(e), 1) << "no path: nothing done";
    MDB_CloseWriteChannel(e, s);
    EXPECT_EQ(MDB_GetPreAllocCount(e), 0);
    EXPECT_FALSE(fs::exists(mdbfix::Store(env.Dir("s")).FileOf(n7))) << "freed with the last session";
    const auto data = mdbfix::ReadAll(mdbfix::Store(env.Dir("s")).FileOf(n5));
    EXPECT_EQ(data.size(), mdbfix::kFull);
    // The third byte of the frame {1, 2, 3}, found at the start of the file numbered n5.
    EXPECT_EQ(data[2], 3) << "the oldest number became the data file";
}

// 409 full leaves fill a level-0 file; the next frame starts a new one
// listed in the level-1 group. Slow: half a million frames.
TEST(MdbWrite, AFullLevel0FileIsFollowedByANewOne) {
    Env env;
    MDB* e = Writer();
    ASSERT_EQ(MDB_AddStorePath(e, env.Path("s").c_str()), MDB_RET_OK);
    const int s = MDB_OpenWriteChannel(e, 1, MDB_MEDIA_VIDEO, 4);
    // 409 leaves of 1279 records are 523,111 frames; one more needs the second level-0 file. At
    // one byte each they all fit in a single data file, so the following numbers go to index
    // files. Times run 1 ms apart from 1,000,000 ms.
    const uint32_t frames = 409 * 1279 + 1;
    const uint8_t byte = 1;
    for (uint32_t i = 0; i < frames; ++i)
        ASSERT_EQ(MDB_WriteFrame(e, s, i % 1000, 1000 + i / 1000, 1, &byte, 1), MDB_RET_OK) << i;
    MDB_CloseWriteChannel(e, s);
    // Data 0x10001, level 0 0x10002, level 1 0x10003, the second level 0 0x10004.
    mdbfix::Store layout(env.Dir("s"));
    const auto level1 = mdbfix::ReadAll(layout.FileOf(0x10003));
    const uint8_t* group = level1.data() + mdbfix::kBlock;
    EXPECT_EQ(group[0], 1);
    // The table has a 32-byte header and 24 bytes per entry, with the block size 16 bytes into an
    // entry. Two children make a group of 24 + 2 × 24 = 72 bytes.
    EXPECT_EQ(level1[32 + 24 + 16], 72) << "group 1 holds two children";
    // The second child starts after the 24-byte header and the first child; 16 bytes in is the low
    // byte of its file number, 0x10004.
    EXPECT_EQ(group[24 + 24 + 16], 0x04);
    const auto level0 = mdbfix::ReadAll(layout.FileOf(0x10002));
    // The leaf count takes two bytes, since 409 does not fit in one.
    EXPECT_EQ(level0[6] | level0[7] << 8, 409);

    const int r = MDB_OpenReadChannel(e, 1, MDB_MEDIA_VIDEO, true);
    // Seeks to the last frame of the first level-0 file, so that the next step has to cross into
    // the second.
    ASSERT_EQ(SeekMs(e, r, 1'000'000 + int64_t{frames - 2}), MDB_RET_OK);
    EXPECT_EQ(MDB_StepReadChannel(e, r, 1, false), MDB_RET_OK);
    EXPECT_EQ(At(e, r), 1'000'000 + int64_t{frames - 1});
    EXPECT_EQ(MDB_StepReadChannel(e, r, 1, false), MDB_RET_END_FORWARD);
}

}  // namespace

namespace {

// A recycling cut short leaves frames whose data files are gone at the
// beginning of a tree: a writer's mount cuts them off, and drops a channel
// with no data file left.
TEST(MdbWrite, AWritersMountCutsFramesWhoseDataFilesAreGone) {
    Env env;
    mdbfix::Store st(env.Dir("s"), 3, 0, false);
    // Takes data files 0x10001 to 0x10003, level-0 files 0x10004 to 0x10006 and upper file
    // 0x10007, which leaves 0x10008 for channel 2's data.
    st.WriteTree(1, MDB_MEDIA_VIDEO, 4, st.WriteData(mdbfix::Paced(30, 100, 100, 1, 16), 10), {5, 2, 2, 2});
    st.WriteTree(2, MDB_MEDIA_VIDEO, 4, st.WriteData(mdbfix::Paced(5, 100, 100, 1, 16)));
    st.SaveStart();
    fs::remove(st.FileOf(0x10001));  // channel 1's first ten frames
    fs::remove(st.FileOf(0x10008));  // all of channel 2
    int told = -1;
    MDB* e = Writer();
    // Set before the path is added, because the mount itself makes the call. The two values are
    // packed into one number: event 1 on row 0 gives 10.
    MDB_SetCallback(
        e, [](int what, int row, const char*, void* user) { *static_cast<int*>(user) = what * 10 + row; },
        &told);
    ASSERT_EQ(MDB_AddStorePath(e, st.Path().c_str()), MDB_RET_OK);
    EXPECT_EQ(told, 10) << "damaged channels of row 0 dropped";
    // Called without a buffer, it just returns the number of channels.
    EXPECT_EQ(MDB_GetChannelList(e, nullptr, 0), 1);
    MDB_Destroy(e);

    // The writer is gone by now, so the player shows that the cut was saved. Ten frames of 100 ms
    // are missing, and the channel begins at 101,000 ms.
    MDB* player = Player();
    ASSERT_EQ(MDB_AddStorePath(player, st.Path().c_str()), MDB_RET_OK);
    const int r = MDB_OpenReadChannel(player, 1, MDB_MEDIA_VIDEO, true);
    EXPECT_EQ(At(player, r), 101'000);
    EXPECT_EQ(MDB_OpenReadChannel(player, 2, MDB_MEDIA_VIDEO, true), -1);
}

}  // namespace

namespace {

TEST(MdbWrite, TheInformationFileKeepsItsFormerTextAsBak) {
    Env env;
    MDB* e = Writer();
    ASSERT_EQ(MDB_AddStorePath(e, env.Path("s").c_str()), MDB_RET_OK);
    const std::vector<uint8_t> one = {'o', 'n', 'e'}, two = {'t', 'w', 'o', '!'};
    EXPECT_EQ(MDB_WriteUserDataFile(e, one.data(), 3), MDB_RET_OK);
    EXPECT_FALSE(fs::exists(env.Dir("s") / "USERDATA")) << "a store without frames takes none";
    const int s = MDB_OpenWriteChannel(e, 1, MDB_MEDIA_VIDEO, 4);
    ASSERT_EQ(WriteMs(e, s, 1000, 1, {1}), MDB_RET_OK);
    EXPECT_EQ(MDB_WriteUserDataFile(e, one.data(), 3), MDB_RET_OK);
    EXPECT_EQ(MDB_WriteUserDataFile(e, two.data(), 4), MDB_RET_OK);
    EXPECT_EQ(mdbfix::ReadAll(env.Dir("s") / "USERDATA"), two);
    EXPECT_EQ(mdbfix::ReadAll(env.Dir("s") / "USERDATA.bak"), one);

    uint8_t buf[8];
    // Three bytes are too few for the four of the current text: the call fails but leaves the
    // needed size in `len`.
    uint32_t len = 3;
    EXPECT_EQ(MDB_ReadUserDataFile(env.Path("s").c_str(), buf, &len), MDB_RET_FAIL);
    EXPECT_EQ(len, 4u) << "the size it needs";
    // With the current file gone, reading falls back to the .bak and its former text; once that is
    // removed too, the read fails.
    fs::remove(env.Dir("s") / "USERDATA");
    // The failed call changed `len`, so it has to be set to the buffer's size again.
    len = sizeof buf;
    EXPECT_EQ(MDB_ReadUserDataFile(env.Path("s").c_str(), buf, &len), MDB_RET_OK);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + len), one);
    fs::remove(env.Dir("s") / "USERDATA.bak");
    EXPECT_EQ(MDB_ReadUserDataFile(env.Path("s").c_str(), buf, &len), MDB_RET_FAIL);
}

}  // namespace

namespace {

TEST(MdbWrite, RemovingTheWriteStoreMovesTheSessions) {
    Env env;
    MDB* e = Writer();
    ASSERT_EQ(MDB_AddStorePath(e, env.Path("a").c_str()), MDB_RET_OK);
    ASSERT_EQ(MDB_AddStorePath(e, env.Path("b").c_str()), MDB_RET_OK);
    const int s = MDB_OpenWriteChannel(e, 1, MDB_MEDIA_VIDEO, 4);
    ASSERT_EQ(WriteMs(e, s, 1000, 1, {1}), MDB_RET_OK);
    EXPECT_EQ(std::string(MDB_GetWritePath(e)), env.Path("a"));

    // The session number stays valid across the switch: the writes below use it on the second
    // store without opening it again.
    EXPECT_EQ(MDB_RemoveStorePath(e, env.Path("a").c_str(), 1), MDB_RET_STORE_SWITCHED);
    EXPECT_EQ(std::string(MDB_GetWritePath(e)), env.Path("b"));
    EXPECT_EQ(WriteMs(e, s, 2000, 17, {2}), MDB_RET_WAIT_KEY_FRAME)
        << "a moved session waits for a key frame";
    ASSERT_EQ(WriteMs(e, s, 3000, 1, {3}), MDB_RET_OK);
    const int r = MDB_OpenReadChannel(e, 1, MDB_MEDIA_VIDEO, true);
    // The frame at 1000 ms went with the removed store and the one at 2000 ms was refused, so the
    // channel begins at 3000 ms.
    EXPECT_EQ(At(e, r), 3000);

    EXPECT_EQ(MDB_RemoveStorePath(e, env.Path("b").c_str(), 1), MDB_RET_NO_WRITE_STORE);
    EXPECT_EQ(WriteMs(e, s, 4000, 1, {4}), MDB_RET_NO_WRITE_STORE);
    // The reader was opened before the last store was removed; it remains usable but finds no
    // frame.
    EXPECT_EQ(At(e, r), -1) << "nothing left to read";
    MDB_Destroy(e);

    // What was written on each path stays there.
    EXPECT_EQ(fs::file_size(env.Dir("a") / "IDXSTART"), 16u);
    EXPECT_EQ(fs::file_size(env.Dir("b") / "IDXSTART"), 16u);
}

}  // namespace

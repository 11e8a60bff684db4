// The frame preview store over a writing engine's file pool: ring sizes,
// frames in and out of data files, files given back once passed, saved rings
// and their damage, and the ring readers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "player/engine/PRF.h"
#include "tests/player/engine/MdbFixture.h"
#include "tests/player/engine/MdbTestSupport.h"

namespace {

using namespace mdbtest;

// A store whose files come from an engine writing into folder "s".
struct PrfRig {
    // The order matters: the engine needs its store path before MDB_PreAlloc can choose a write
    // store, and the frame store comes last because its callbacks ask that engine for the write
    // path and for files.
    explicit PrfRig(const Env& env, int rows = 4) : folder(env.Path("s")) {
        engine = Writer();
        MDB_AddStorePath(engine, folder.c_str());
        MDB_PreAlloc(engine, 0);  // chooses the write store
        store = Make(rows);
    }
    // The frame store goes first, because its callbacks reach into the engine through the rig and
    // must not outlive it.
    ~PrfRig() {
        prf_Destroy(store, false);
        MDB_Destroy(engine);
    }
    PrfStore* Make(int rows) {
        // The rig itself is the context pointer of the three callbacks, which is why the lambdas
        // capture nothing. They supply the write path, hand out the next file and take a file
        // back. The 11000 is the shortest duration in milliseconds that a new row may ask for when
        // no saved ring exists.
        return prf_Create(
            rows, this, 11000,
            [](void* m, char* path, std::size_t size) {
                std::snprintf(path, size, "%s", MDB_GetWritePath(static_cast<PrfRig*>(m)->engine));
            },
            [](void* m, uint32_t* n) { return MDB_GetFile(static_cast<PrfRig*>(m)->engine, n); },
            [](void* m, const char* path, uint32_t n) {
                auto* rig = static_cast<PrfRig*>(m);
                // The number is noted before the file goes back to the engine, so a test can
                // compare exactly which files were given up and in which order.
                rig->released.push_back(n);
                MDB_ReturnFile(rig->engine, path, n);
            });
    }
    // Saves one frame as a chain of a single piece, so the piece length and the frame length are
    // the same number. The store takes milliseconds before seconds, the reverse of this helper's
    // own parameters.
    uint8_t Save(int row, uint32_t sec, uint32_t msec, uint32_t length, uint8_t type = 1, uint8_t fill = 0) {
        std::vector<uint8_t> bytes(length, fill);
        const PrfPiece piece{bytes.data(), length, nullptr};
        return MDBM_PRF_SaveFrame(store, row, &piece, 4, type, length, msec, sec);
    }
    MDB* engine = nullptr;
    std::string folder;
    PrfStore* store = nullptr;
    std::vector<uint32_t> released;
};

int64_t PrfMs(MDB_Time t) {
    // Widening the seconds first keeps the product in 64 bits; 11 s and 250 ms give 11250.
    return int64_t{t.sec} * 1000 + t.msec;
}

// Times (ms) of a row, oldest to newest.
std::vector<int64_t> PrfTimes(const PrfStore* s, int row) {
    std::vector<int64_t> out;
    const PrfRow& r = s->rows[static_cast<std::size_t>(row)];
    // A negative oldest index means there is nothing to walk. The newest entry is pushed before
    // the break, so a ring with one entry still yields one time. With 420 entries, oldest 400 and
    // newest 19, the walk runs 400 to 419, wraps to 0 and ends at 19, which is 40 times.
    for (int32_t i = r.oldest; i >= 0;) {
        out.push_back(PrfMs(r.ring[static_cast<std::size_t>(i)].Time()));
        if (i == r.newest) break;
        i = (i + 1) % static_cast<int32_t>(r.Capacity());
    }
    return out;
}

TEST(PrfStore, RingSizesFollowTheDurationAndTheMinimum) {
    Env env;
    PrfRig rig(env);
    const int row = prf_CreateWriteChannel(rig.store, 3, 20000, MDB_MEDIA_VIDEO);
    ASSERT_GE(row, 0);
    // The sizes expected in these tests fit 35 entries per second with one second added: 20 s
    // gives 21 * 35 = 735, 11 s gives 12 * 35 = 420 and 1 s gives 2 * 35 = 70.
    EXPECT_EQ(rig.store->rows[static_cast<std::size_t>(row)].Capacity(), 735u);
    EXPECT_EQ(prf_CreateWriteChannel(rig.store, 3, 20000, MDB_MEDIA_VIDEO), -1)
        << "one row per channel and type";
    // 5000 ms is under the 11000 ms minimum handed to prf_Create, and channel 4 has no saved ring
    // that could lift that limit.
    EXPECT_EQ(prf_CreateWriteChannel(rig.store, 4, 5000, MDB_MEDIA_VIDEO), -1)
        << "below the minimum, nothing saved";
    // Neither refusal may leave a half-made row behind, so the count still shows just the first
    // channel.
    EXPECT_EQ(prf_GetChannelCount(rig.store), 1);

    // Shrinking waits until the live entries fit; growing is at once.
    for (uint32_t i = 0; i < 100; ++i) ASSERT_EQ(rig.Save(row, 1000 + i, 0, 10), 0);
    prf_SetDuration(rig.store, row, 1000);  // 70 entries
    // 100 live entries do not fit into 70, so the new size stays pending and the ring is left as
    // it was.
    EXPECT_NE(prf_ApplyPendingCapacity(rig.store, row), 0);
    for (int i = 0; i < 40; ++i) prf_DropOldest(rig.store, row, nullptr, nullptr);
    // 40 drops leave 60 live entries, which fit into 70, so the pending size is now taken. The
    // entries must survive the move: the oldest is then the one saved at 1000 + 40 s.
    EXPECT_EQ(prf_ApplyPendingCapacity(rig.store, row), 0);
    EXPECT_EQ(rig.store->rows[static_cast<std::size_t>(row)].Capacity(), 70u);
    EXPECT_EQ(PrfTimes(rig.store, row).front(), 1'040'000);
    EXPECT_EQ(PrfTimes(rig.store, row).size(), 60u);
}

TEST(PrfStore, FramesGoToDataFilesAndComeBackByteForByte) {
    Env env;
    PrfRig rig(env);
    const int row = prf_CreateWriteChannel(rig.store, 1, 20000, MDB_MEDIA_VIDEO);
    // 14 MiB, then 3 MiB: the second frame starts a new data file.
    ASSERT_EQ(rig.Save(row, 100, 0, 14 << 20, 1, 0x11), 0);
    ASSERT_EQ(rig.Save(row, 101, 0, 3 << 20, 17, 0x22), 0);
    ASSERT_EQ(rig.Save(row, 102, 0, 1000, 17, 0x33), 0);
    const PrfRow& r = rig.store->rows[static_cast<std::size_t>(row)];
    // Entries 0, 1 and 2 are the three saves in order. 14 MiB and 3 MiB do not share a file, while
    // the 1000 bytes go right behind the second frame, so their offset equals that frame's length.
    EXPECT_NE(r.ring[0].file, r.ring[1].file);
    EXPECT_EQ(r.ring[1].file, r.ring[2].file);
    EXPECT_EQ(r.ring[2].offset, 3u << 20);

    // Read through a reader (the frame still unflushed) and from the oldest end.
    const int reader = prf_OpenReader(rig.store, 1, MDB_MEDIA_VIDEO, 0, 102);
    ASSERT_GE(reader, 0);
    std::vector<uint8_t> buf(2000);
    // The length works both ways: it goes in as the room in the buffer, 2000, and comes back as
    // the size of the frame, 1000.
    uint32_t length = static_cast<uint32_t>(buf.size());
    ASSERT_EQ(prf_ReadFrameData(rig.store, reader, nullptr, nullptr, buf.data(), &length), 0);
    EXPECT_EQ(length, 1000u);
    EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + 1000), std::vector<uint8_t>(1000, 0x33));

    struct Pieces {
        std::vector<std::vector<uint8_t>> got;
    } pieces;
    // Hands out at most 1600 bytes per call and writes the granted size back, so the 14 MiB frame
    // has to arrive in at least 9176 pieces. Growing the outer vector moves the inner ones without
    // moving their bytes, so pointers handed out earlier stay valid.
    auto provide = [](void* user, uint32_t* len, MDB_Time) -> uint8_t* {
        auto* p = static_cast<Pieces*>(user);
        p->got.emplace_back(std::min<uint32_t>(*len, 1600));
        *len = static_cast<uint32_t>(p->got.back().size());
        return p->got.back().data();
    };
    ASSERT_EQ(prf_ReadOldestFrame(rig.store, row, provide, &pieces), 0);
    std::size_t total = 0;
    for (const auto& p : pieces.got) {
        total += p.size();
        EXPECT_EQ(p, std::vector<uint8_t>(p.size(), 0x11));
    }
    // The fill byte shows that the pieces come from the first frame, and the sum shows that none
    // of it was lost or read twice.
    EXPECT_EQ(total, std::size_t{14} << 20);
}

TEST(PrfStore, ADataFileGoesBackOnlyWhenEveryRingPassedIt) {
    Env env;
    PrfRig rig(env);
    const int video = prf_CreateWriteChannel(rig.store, 1, 20000, MDB_MEDIA_VIDEO);
    const int audio = prf_CreateWriteChannel(rig.store, 1, 20000, MDB_MEDIA_AUDIO);
    // File A: video 100, audio 101; file B (a 16 MiB frame forces it): video 102.
    ASSERT_EQ(rig.Save(video, 100, 0, 1000), 0);
    ASSERT_EQ(rig.Save(audio, 101, 0, 1000), 0);
    ASSERT_EQ(rig.Save(video, 102, 0, 16 << 20), 0);
    // Noted while entry 0 is still live, so the later comparison does not depend on what a drop
    // leaves in the slot.
    const uint32_t fileA = rig.store->rows[static_cast<std::size_t>(video)].ring[0].file;
    prf_DropOldest(rig.store, video, nullptr, nullptr);
    // The video ring now begins in file B, but the oldest audio entry, 101 s, lies in file A. The
    // return value is the number of files given back, here none.
    EXPECT_EQ(prf_RecycleFiles(rig.store), 0) << "the audio ring still stands in file A";
    prf_DropOldest(rig.store, audio, nullptr, nullptr);
    EXPECT_EQ(prf_RecycleFiles(rig.store), 1);
    // The release callback ran once, for file A; file B still holds the video frame at 102 s and
    // stays.
    EXPECT_EQ(rig.released, std::vector<uint32_t>{fileA});
    EXPECT_EQ(MDB_GetPreAllocCount(rig.engine), 1) << "back in the engine's ring";
}

TEST(PrfStore, The513thDataFileWaitsForTheOldestToGo) {
    Env env;
    PrfRig rig(env);
    const int row = prf_CreateWriteChannel(rig.store, 1, 20000, MDB_MEDIA_VIDEO);
    // One data file per frame.
    std::vector<uint8_t> byte(1, 7);
    const PrfPiece head{byte.data(), 1, nullptr};
    auto save = [&](uint32_t sec) {
        // Only the length matters for the file choice; a short chain writes less.
        rig.store->fileBytes = rig.store->file ? PRF_FILE_BYTES : 0;
        return MDBM_PRF_SaveFrame(rig.store, row, &head, 4, 1, 1, 0, sec);
    };
    // The ring has room for 735 entries, so the file records are meant to run out before the ring
    // does. The save after the loop needs one more record and is turned away with PRF_RET_FULL.
    for (uint32_t i = 0; i < PRF_FILE_RECORDS; ++i) ASSERT_EQ(save(1000 + i), 0) << i;
    EXPECT_EQ(save(2000), PRF_RET_FULL);
    // The drop takes the ring off its oldest file and the recycling then frees that file's record,
    // after which the same save succeeds.
    prf_DropOldest(rig.store, row, nullptr, nullptr);
    EXPECT_EQ(prf_RecycleFiles(rig.store), 1);
    EXPECT_EQ(save(2000), 0);
}

TEST(PrfStore, KeptRingsAndPathsAreSavedAndLoadedBack) {
    Env env;
    PrfRig rig(env);
    // A ring of 420 (11 s) holding entries 400 .. 419 and 0 .. 19, oldest first.
    const int row = prf_CreateWriteChannel(rig.store, 3, 11000, MDB_MEDIA_VIDEO);
    ASSERT_EQ(rig.store->rows[static_cast<std::size_t>(row)].Capacity(), 420u);
    // The 420 saves fill indexes 0 to 419. One drop before the last save and 399 after the loop
    // move the oldest index to 400, and the next 20 saves wrap around to 0 to 19.
    for (uint32_t i = 0; i < 420; ++i) {
        if (i == 419) prf_DropOldest(rig.store, row, nullptr, nullptr);
        ASSERT_EQ(rig.Save(row, 1000 + i, 0, 16), 0);
    }
    for (int i = 0; i < 399; ++i) prf_DropOldest(rig.store, row, nullptr, nullptr);
    for (uint32_t i = 0; i < 20; ++i) ASSERT_EQ(rig.Save(row, 2000 + i, 0, 16), 0);
    PrfRow& r = rig.store->rows[static_cast<std::size_t>(row)];
    ASSERT_EQ(r.oldest, 400);
    ASSERT_EQ(r.newest, 19);
    const std::vector<int64_t> before = PrfTimes(rig.store, row);
    // Copied before the row is released, as the reference for the bytes on disk and for the times
    // after loading.
    const std::vector<PrfEntry> entries = r.ring;
    // The ring must be marked as kept before the release; the release then answers PRF_RET_KEPT,
    // and the entries are still there for the storage switch to write out.
    prf_KeepRing(rig.store, row);
    EXPECT_EQ(prf_ReleaseWriteChannel(rig.store, row), PRF_RET_KEPT);

    const std::string path = MDB_GetWritePath(rig.engine);
    ASSERT_EQ(MDBM_PRF_SwitchStorage(rig.store, path.c_str(), true), 0);
    // The file name carries the channel and then the type, each padded with a blank to two places.
    const fs::path prev = fs::path(path) / "prev_ 3_ 1";
    const auto prevBytes = mdbfix::ReadAll(prev);
    // Three records of 12 bytes (tag, length, one 4-byte value), then an 8-byte head and 420
    // entries of 32 bytes: 36 + 8 + 13440 = 13484.
    ASSERT_EQ(prevBytes.size(), 3u * 12 + 8 + 420 * 32);
    EXPECT_EQ(std::memcmp(prevBytes.data(), "SIZE", 4), 0);
    EXPECT_EQ(std::memcmp(prevBytes.data() + 12, "CROS", 4), 0);
    EXPECT_EQ(std::memcmp(prevBytes.data() + 24, "HDOS", 4), 0);
    // The entries begin at 36 + 8 = 44 and lie in index order exactly as in memory, not from
    // oldest to newest. That is why the newest and oldest indexes have to be saved with them.
    EXPECT_EQ(std::memcmp(prevBytes.data() + 44, entries.data(), 420 * 32), 0);
    const auto module = mdbfix::ReadAll(fs::path(path) / "prfmodule");
    ASSERT_EQ(module.size(), 8u + 2080);
    EXPECT_EQ(std::memcmp(module.data(), "STOR", 4), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(module.data() + 8)), path);

    // A new store (the next start) loads the paths, then the ring.
    PrfStore* next = rig.Make(4);
    // The paths must be loaded before the channel is created, because creating the channel is what
    // picks up the saved ring. Loading also removes the prfmodule file.
    prf_LoadStorage(next, path.c_str());
    EXPECT_FALSE(fs::exists(fs::path(path) / "prfmodule"));
    const int again = prf_CreateWriteChannel(next, 3, 1000, MDB_MEDIA_VIDEO);
    ASSERT_GE(again, 0) << "below the minimum, but a saved ring exists";
    // The saved 420 entries are added to the 70 that one second asks for, giving 490.
    EXPECT_EQ(next->rows[static_cast<std::size_t>(again)].Capacity(), 420u + 70);
    // Loading unrolls the wrapped ring: the 40 live entries that stood at 400 to 419 and 0 to 19
    // now fill 0 to 39 with their order unchanged.
    EXPECT_EQ(next->rows[static_cast<std::size_t>(again)].oldest, 0);
    EXPECT_EQ(next->rows[static_cast<std::size_t>(again)].newest, 39);
    EXPECT_EQ(PrfTimes(next, again), before);
    EXPECT_FALSE(fs::exists(prev));
    // Its bytes are still readable from the files it names.
    const int reader = prf_OpenReader(next, 3, MDB_MEDIA_VIDEO, 0, 0);
    uint32_t length = 16;
    uint8_t buf[16];
    EXPECT_EQ(prf_ReadFrameData(next, reader, nullptr, nullptr, buf, &length), 0);
    // This store also calls back into the rig, so it has to be destroyed before the rig takes its
    // engine down.
    prf_Destroy(next, false);
}

TEST(PrfStore, DamagedPrevFilesAreRefused) {
    // Appends a tag, a little-endian length and n bytes of value. The length and n are separate so
    // that a record can claim more than it carries. A length of 320 is written as the bytes 0x40,
    // 0x01, 0, 0.
    auto record = [](std::vector<uint8_t>& out, const char* tag, uint32_t length, const void* value,
                     uint32_t n) {
        out.insert(out.end(), tag, tag + 4);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(length >> (8 * i)));
        const auto* v = static_cast<const uint8_t*>(value);
        out.insert(out.end(), v, v + n);
    };
    // Builds a ring file in the saved order: capacity, newest index, oldest index, entries. With a
    // claimed FRAM length of 10 * 32 = 320 and 160 bytes given, the file stops halfway through the
    // ring.
    auto file = [&](uint32_t size, int32_t newest, int32_t oldest, uint32_t framLength, uint32_t framBytes) {
        std::vector<uint8_t> out;
        record(out, "SIZE", 4, &size, 4);
        record(out, "CROS", 4, &newest, 4);
        record(out, "HDOS", 4, &oldest, 4);
        std::vector<uint8_t> fram(framBytes);
        record(out, "FRAM", framLength, fram.data(), framBytes);
        return out;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"capacity beyond a day", file(PRF_MAX_CAPACITY + 1, 0, 0, 32, 32)},
        {"FRAM shorter than the ring", file(10, 0, 0, 9 * 32, 9 * 32)},
        {"the file ends inside FRAM", file(10, 0, 0, 10 * 32, 5 * 32)},
        {"newest outside the ring", file(10, 10, 0, 10 * 32, 10 * 32)},
        {"a long record before FRAM",
         [] {
             // A record with a foreign tag whose length of 17 is truthful: 17 zero bytes follow,
             // so it is not cut short.
             std::vector<uint8_t> out = {'X', 'X', 'X', 'X', 17, 0, 0, 0};
             out.resize(out.size() + 17);
             return out;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Env env;
        PrfRig rig(env);
        const std::string path = MDB_GetWritePath(rig.engine);
        // The file has to be in place before the channel is created, since that is when it is
        // read. 1000 ms is below the minimum, so a loaded ring is the one thing that could make
        // the call succeed, and -1 proves the refusal. The refused file is deleted as well.
        mdbfix::WriteAll(fs::path(path) / "prev_ 5_ 1", c.bytes);
        EXPECT_EQ(prf_CreateWriteChannel(rig.store, 5, 1000, MDB_MEDIA_VIDEO), -1);
        EXPECT_FALSE(fs::exists(fs::path(path) / "prev_ 5_ 1"));
    }
}

TEST(PrfStore, RemovingAPathDropsItsFramesAndKeepsTheirMarker) {
    Env env;
    PrfRig rig(env);
    const int row = prf_CreateWriteChannel(rig.store, 1, 20000, MDB_MEDIA_VIDEO);
    ASSERT_EQ(rig.Save(row, 100, 0, 10), 0);
    // Set between the two saves, so the marker must outlive frames that are dropped together with
    // their path.
    prf_SetMarker(rig.store, row, -100);
    ASSERT_EQ(rig.Save(row, 101, 0, 10), 0);
    const std::string path = MDB_GetWritePath(rig.engine);
    prf_RemoveStorePath(rig.store, path.c_str());
    const PrfRow& r = rig.store->rows[static_cast<std::size_t>(row)];
    EXPECT_TRUE(r.Empty());
    // With the ring empty, the marker waits in the row itself until a new frame can take it over.
    EXPECT_EQ(r.heldMarker, -100);
    EXPECT_EQ(rig.store->currentKey, -1);
    // The next frame takes the path afresh and carries the marker.
    ASSERT_EQ(rig.Save(row, 102, 0, 10), 0);
    // The ring was emptied, so the frame at 102 s is now the oldest and the marker read here is
    // its own.
    PrfOldest o;
    ASSERT_EQ(prf_GetOldest(rig.store, row, &o), 0);
    EXPECT_EQ(o.marker, -100);
}

// ---------------------------------------------------------------- readers

// A ring of `capacity` entries whose entries stand at the given indexes.
struct PrfRingRig {
    // Needs no engine or files: the callbacks are null and the minimum is 0. The ring made by the
    // channel is replaced by one of exactly `capacity` blank entries, since the duration formula
    // would give another size. Entries need their times from Set before a reader seeks among them.
    PrfRingRig(uint32_t capacity, int32_t oldest, int32_t newest) {
        store = prf_Create(1, nullptr, 0, nullptr, nullptr, nullptr);
        row = prf_CreateWriteChannel(store, 1, capacity * 1000 / 35, MDB_MEDIA_VIDEO);
        PrfRow& r = store->rows[static_cast<std::size_t>(row)];
        r.ring.assign(capacity, PrfEntry{});
        r.oldest = oldest;
        r.newest = newest;
    }
    ~PrfRingRig() { prf_Destroy(store, false); }
    // Writes the entry without moving oldest or newest, so a test that adds a frame has to advance
    // newest itself.
    void Set(int32_t index, uint32_t sec, uint32_t msec, uint8_t type = 1) {
        PrfEntry& e = store->rows[static_cast<std::size_t>(row)].ring[static_cast<std::size_t>(index)];
        e.sec = sec;
        e.msec = msec;
        e.frameType = type;
    }
    // The ring index the reader stands on, or -1 after a seek that found nothing.
    int32_t Position(int reader) const { return store->readers[static_cast<std::size_t>(reader)].position; }
    PrfStore* store = nullptr;
    int row = -1;
};

TEST(PrfReader, SeeksFindTheFirstEntryAtOrAfterTheTime) {
    PrfRingRig plain(3, 0, 2);
    plain.Set(0, 10, 0);
    plain.Set(1, 11, 0);
    plain.Set(2, 12, 0);
    const int r = prf_OpenReader(plain.store, 1, MDB_MEDIA_VIDEO, 0, 0);
    ASSERT_GE(r, 0);
    // 10.5 s lies between two entries and goes on to 11 s at index 1. 13 s is past the newest, so
    // the seek fails and leaves no position. 9 s is before the oldest and lands on index 0, and 12
    // s is an exact hit.
    const struct {
        uint32_t sec, msec;
        uint8_t result;
        int32_t position;
    } cases[] = {{10, 500, 0, 1}, {13, 0, 0xFF, -1}, {9, 0, 0, 0}, {12, 0, 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sec * 1000 + c.msec);
        EXPECT_EQ(prf_SeekReader(plain.store, r, c.msec, c.sec, false), c.result);
        EXPECT_EQ(plain.Position(r), c.position);
    }
    // The times are written milliseconds first, so {500, 10} is 10.5 s and the first entry from
    // there is 11 s. From 11.5 s the next entry is the excluded 12 s itself, and a time of 0
    // stands for no match.
    EXPECT_EQ(PrfMs(prf_FindInRange(plain.store, r, {500, 10}, {0, 12})), 11'000);
    EXPECT_EQ(PrfMs(prf_FindInRange(plain.store, r, {500, 11}, {0, 12})), 0) << "the end is not included";

    // Wrapped: oldest at 6 of 8, newest at 2; a time stored at index 1.
    PrfRingRig wrapped(8, 6, 2);
    const uint32_t secs[] = {21, 22, 23, 0, 0, 0, 19, 20};
    // In ring order, indexes 6, 7, 0, 1, 2 hold 19 to 23 s. The dead slots 3 to 5 hold time 0, so
    // a search by plain index would meet times out of order. Seeking 21.001 s must pass index 0
    // and stop at index 1.
    for (int32_t i = 0; i < 8; ++i) wrapped.Set(i, secs[i], 0);
    const int w = prf_OpenReader(wrapped.store, 1, MDB_MEDIA_VIDEO, 0, 0);
    EXPECT_EQ(wrapped.Position(w), 6);
    EXPECT_EQ(prf_SeekReader(wrapped.store, w, 1, 21, false), 0);
    EXPECT_EQ(wrapped.Position(w), 1);
    EXPECT_EQ(prf_SeekReader(wrapped.store, w, 0, 20, false), 0);
    EXPECT_EQ(wrapped.Position(w), 7);
}

TEST(PrfReader, StepsStopAtTheEndsAndGoOnWhenFramesArrive) {
    PrfRingRig rig(4, 0, 1);
    rig.Set(0, 10, 0);
    rig.Set(1, 11, 0);
    const int r = prf_OpenReader(rig.store, 1, MDB_MEDIA_VIDEO, 0, 11);
    // The reader opened on the newest entry. The first step beyond it reports the end once, and a
    // repeated step gets the plain failure.
    EXPECT_EQ(prf_StepReader(rig.store, r, 1), PRF_RET_AT_NEWEST);
    EXPECT_EQ(prf_StepReader(rig.store, r, 1), 0xFF) << "still at the end";
    // A frame arrives: the entry is filled before newest moves to it, and the reader, which had
    // kept its place at index 1, can go on.
    rig.Set(2, 12, 0);
    rig.store->rows[0].newest = 2;
    EXPECT_EQ(prf_StepReader(rig.store, r, 1), 0);
    EXPECT_EQ(rig.Position(r), 2);
    // Backward to the oldest; a forward step clears the backward end.
    EXPECT_EQ(prf_StepReader(rig.store, r, -1), 0);
    EXPECT_EQ(prf_StepReader(rig.store, r, -1), 0);
    EXPECT_EQ(prf_StepReader(rig.store, r, -1), PRF_RET_AT_OLDEST);
    EXPECT_EQ(prf_StepReader(rig.store, r, -1), 0xFF);
    // Had the backward end stayed set, the backward step after this one would fail with 0xFF
    // instead of returning to index 0.
    EXPECT_EQ(prf_StepReader(rig.store, r, 1), 0);
    EXPECT_EQ(prf_StepReader(rig.store, r, -1), 0);
    EXPECT_EQ(rig.Position(r), 0);

    // Sought past the newest: the first frame written since is next.
    EXPECT_EQ(prf_SeekReader(rig.store, r, 0, 20, false), 0xFF);
    EXPECT_EQ(prf_StepReader(rig.store, r, 1), PRF_RET_AT_NEWEST);
    rig.Set(3, 21, 0);
    rig.store->rows[0].newest = 3;
    EXPECT_EQ(prf_StepReader(rig.store, r, 1), 0);
    EXPECT_EQ(rig.Position(r), 3);
}

TEST(PrfReader, ADropUnderAReaderMovesItAndTellsTheTime) {
    PrfRingRig rig(4, 0, 2);
    rig.Set(0, 10, 0);
    rig.Set(1, 11, 250);
    rig.Set(2, 12, 0);
    const int on = prf_OpenReader(rig.store, 1, MDB_MEDIA_VIDEO, 0, 0);
    const int ahead = prf_OpenReader(rig.store, 1, MDB_MEDIA_VIDEO, 0, 12);
    struct Told {
        std::vector<std::pair<int, int64_t>> calls;
    } told;
    // One reader stands on the entry being dropped and one two entries ahead. Just the first is
    // moved and reported, with the time of the entry it lands on, 11.250 s.
    prf_DropOldest(
        rig.store, rig.row,
        [](void* a, int reader, MDB_Time to) {
            static_cast<Told*>(a)->calls.push_back({reader, PrfMs(to)});
        },
        &told);
    ASSERT_EQ(told.calls.size(), 1u);
    EXPECT_EQ(told.calls[0], (std::pair<int, int64_t>{on, 11'250}));
    EXPECT_EQ(rig.Position(on), 1);
    EXPECT_EQ(rig.Position(ahead), 2);
}

TEST(PrfReader, MovesByTimeLandOnKeyFrames) {
    // 10 frames 100 ms apart from 10 s, key frames at 0 and 5.
    PrfRingRig rig(10, 0, 9);
    for (int32_t i = 0; i < 10; ++i) rig.Set(i, 10, static_cast<uint32_t>(i * 100), i % 5 == 0 ? 1 : 17);
    const int r = prf_OpenReader(rig.store, 1, MDB_MEDIA_VIDEO, 0, 0);
    // Read in milliseconds, 128 on from frame 0 is 10.128 s; the first frame from there is 10.2 s,
    // and the next key frame is 5. 256 back from frame 9 is 10.644 s, which gives frame 7 and then
    // key frame 5.
    const struct {
        int n;
        bool key;
        int32_t from, to;
    } cases[] = {
        {1, false, 0, 1},   // one step, any frame
        {1, true, 1, 5},    // one step, then on to a key frame
        {4, false, 0, 5},   // 128 units on: frame 2, then the key frame 5
        {-1, false, 7, 5},  // back, then back to a key frame
        {-8, false, 9, 5},  // 256 units back: frame 7, then key frame 5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        // The place and both end flags are set by hand, so no case inherits an end reached in the
        // one before.
        rig.store->readers[static_cast<std::size_t>(r)].position = c.from;
        rig.store->readers[static_cast<std::size_t>(r)].forwardEnd = false;
        rig.store->readers[static_cast<std::size_t>(r)].backwardEnd = false;
        EXPECT_EQ(prf_MoveReader(rig.store, r, c.n, c.key), 0);
        EXPECT_EQ(rig.Position(r), c.to);
    }
}

}  // namespace

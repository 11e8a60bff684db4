// The manager's storage check and recycling on a writing instance over a
// store built from the file layouts, on a clock the test steps: the
// notices of a full disk, the full warning, recycling asked for by time or
// amount, and automatic recycling with its report to the owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "platform/rt/Clock.h"
#include "player/engine/MDBM.h"
#include "tests/player/engine/MdbFixture.h"
#include "tests/player/engine/MdbTestSupport.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kHugeMiB = 0x7FFFFFFF;

// 40 key frames of channel 1 from 100 s, 100 ms apart, 10 to a data file
// (0x10001 to 0x10004: 100.x, 101.x, 102.x, 103.x), and a writing manager
// on it whose owner is the client.
struct StorageRig {
    explicit StorageRig(const mdbtest::Env& env) : store(env.Dir("a"), 3, 0, false) {
        store.WriteTree(1, MDB_MEDIA_VIDEO, 4, store.WriteData(mdbfix::Paced(40, 100, 100, 1, 32), 10),
                        mdbfix::Shape{5, 2, 2, 2});
        store.SaveStart("IDXSTART", true);
        rt::SetClock(&clock);
        MDB_PlayerInit();
        const MdbWriteConfig write{1, 0, 0, 0};
        const MdbEngineConfig engine{2, 0};
        manager = MDB_Open(store.Path().c_str(), 0, true, &write, nullptr, &engine);
        client = MCT_RegisterModule(2, 0, 1);
        Send(MDB_Req_SetOwner, nullptr, 0);
        EXPECT_EQ(Next(), MDB_Ack_SetOwner);
    }
    ~StorageRig() {
        MDB_Close(manager);
        MCT_UnregisterModule(client);
        MDB_PlayerRelease();
        rt::SetClock(nullptr);
    }
    void Send(uint16_t id, const void* record, uint16_t length) {
        ASSERT_EQ(MCT_SendMessage(client, id, 0, manager, 0, 0, record, length), MCT_OK);
    }
    // A message to the client, without waiting (the framework's waits run
    // on the test's clock); 0 when none.
    uint16_t Poll(void* record, uint16_t size) {
        uint8_t spare[1024];
        uint16_t sender = 0, length = record ? size : sizeof spare;
        return MCT_ReceiveMessage(client, &length, &sender, record ? record : spare);
    }
    // The next message to the client, the clock stepped 10 ms every 2 ms
    // while it waits (3 s at most); 0 when none.
    uint16_t Next(void* record = nullptr, uint16_t size = 0) {
        for (int i = 0; i < 1500; ++i) {
            if (const uint16_t id = Poll(record, size)) return id;
            std::this_thread::sleep_for(2ms);
            clock.Advance(10ms);
        }
        return 0;
    }
    // Every message within `window` of the clock stepped by `step`.
    std::vector<uint16_t> During(std::chrono::milliseconds window, std::chrono::milliseconds step = 10ms) {
        std::vector<uint16_t> ids;
        for (auto t = 0ms; t < window; t += step) {
            std::this_thread::sleep_for(2ms);
            while (const uint16_t id = Poll(nullptr, 0)) ids.push_back(id);
            clock.Advance(step);
        }
        return ids;
    }
    void SetStorage(uint32_t recycle, uint32_t needed, uint32_t full) {
        MdbStorageRecord r{recycle, needed, full};
        Send(MDB_Req_SetStorage, &r, sizeof r);
    }
    mdbfix::Store store;
    rt::ManualClock clock;
    uint16_t manager = 0, client = 0;
};

TEST(MdbStorage, AFullDiskIsToldOnceUntilACheckFindsRoom) {
    mdbtest::Env env;
    StorageRig rig(env);
    ASSERT_NE(rig.manager, 0);
    const std::vector<uint16_t> told = {MDB_Ack_SetStorage, MDB_Notify_WritePath, MDB_Notify_StorageFull};
    const std::vector<uint16_t> quiet = {MDB_Ack_SetStorage};
    struct Step {
        const char* what;
        bool set;  // else the next check, a minute later
        uint32_t needed, full;
        std::vector<uint16_t> ids;
    };
    const Step steps[] = {
        {"no store has the room needed", true, kHugeMiB, 0, told},
        {"still none a minute later: not told again", false, 0, 0, {}},
        {"still none when set again", true, kHugeMiB, 0, quiet},
        {"room again", true, 0, 0, quiet},
        {"full once more: told again", true, kHugeMiB, 0, told},
        {"the full warning, then a check with room",
         true,
         0,
         kHugeMiB,
         {MDB_Ack_SetStorage, MDB_Notify_FullWarning}},
        {"below the warning a minute later: disarmed", false, 0, 0, {}},
    };
    for (const Step& s : steps) {
        if (s.set) rig.SetStorage(0, s.needed, s.full);
        EXPECT_EQ(s.set ? rig.During(300ms) : rig.During(62s, 1s), s.ids) << s.what;
    }
}

TEST(MdbStorage, UnmountingTheWriteStoreTellsTheWritePath) {
    mdbtest::Env env;
    StorageRig rig(env);
    rig.Send(MDB_Req_StartCheck, nullptr, 0);  // the check takes a write store
    ASSERT_EQ(rig.During(300ms), std::vector<uint16_t>{MDB_Ack_StartCheck});
    MdbPathRecord path;
    std::strcpy(path.path, rig.store.Path().c_str());
    rig.Send(MDB_Req_RemovePath, &path, sizeof path);
    char told[256] = {'x'};
    ASSERT_EQ(rig.Next(told, sizeof told), MDB_Notify_WritePath);
    EXPECT_STREQ(told, "") << "none left";
    ASSERT_EQ(rig.Next(&path, sizeof path), MDB_Ack_RemovePath);
    EXPECT_EQ(path.result, MDB_RET_STORE_SWITCHED);
}

TEST(MdbStorage, RecyclingAskedForByAmountOrTime) {
    struct Case {
        const char* what;
        MdbRecycleRequest ask;
        uint32_t freed;
        uint32_t firstAfter;  // seconds
        std::vector<uint32_t> gone;
    };
    const Case cases[] = {
        {"16 MiB: the oldest data file", {16, 7, {}}, 16, 101, {0x10001}},
        {"everything before 102.0", {0, 8, {0, 102}}, 32, 102, {0x10001, 0x10002}},
        {"a time before the first frame", {0, 9, {0, 50}}, 0, 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mdbtest::Env env;
        StorageRig rig(env);
        rig.Send(MDB_Req_Recycle, &c.ask, sizeof c.ask);
        MdbRecycleRequest done;
        ASSERT_EQ(rig.Next(&done, sizeof done), MDB_Notify_RecycleDone);
        EXPECT_EQ(done.mib, c.freed);
        EXPECT_EQ(done.user, c.ask.user);
        EXPECT_EQ(done.before.sec, c.firstAfter);
        for (uint32_t n = 0x10001; n <= 0x10004; ++n) {
            const bool gone = std::find(c.gone.begin(), c.gone.end(), n) != c.gone.end();
            EXPECT_EQ(std::filesystem::exists(rig.store.FileOf(n)), !gone) << std::hex << n;
        }
    }
}

TEST(MdbStorage, ARecyclingIsStillReportedWhenTheManagerEnds) {
    mdbtest::Env env;
    StorageRig rig(env);
    const MdbRecycleRequest ask{16, 3, {}};
    rig.Send(MDB_Req_Recycle, &ask, sizeof ask);
    ASSERT_EQ(MDB_Close(rig.manager), 0);  // at once, the clock standing still
    MdbRecycleRequest done;
    ASSERT_EQ(rig.Poll(&done, sizeof done), MDB_Notify_RecycleDone);
    EXPECT_TRUE(done.mib == 0 || done.mib == 16) << done.mib << ": begun before the end or not";
    EXPECT_EQ(done.user, 3u);
}

TEST(MdbStorage, NothingAskedIsNotAnswered) {
    mdbtest::Env env;
    StorageRig rig(env);
    const MdbRecycleRequest nothing;
    rig.Send(MDB_Req_Recycle, &nothing, sizeof nothing);
    EXPECT_EQ(rig.During(2s), std::vector<uint16_t>{});
}

TEST(MdbStorage, AutomaticRecyclingTellsTheOwnerItsStoreAndWhatItFreed) {
    mdbtest::Env env;
    StorageRig rig(env);
    MdbRecycleRecord amount;
    amount.on = 1;
    amount.amountMiB = 16;
    rig.Send(MDB_Req_SetRecycle, &amount, sizeof amount);
    ASSERT_EQ(rig.Next(), MDB_Ack_SetRecycle);
    rig.SetStorage(kHugeMiB, 0, 0);  // any free space is at the threshold
    ASSERT_EQ(rig.Next(), MDB_Ack_SetStorage);
    char path[256] = {};
    ASSERT_EQ(rig.Next(path, sizeof path), MDB_Notify_RecycleStart);
    EXPECT_EQ(std::string(path), rig.store.Path());
    MdbRecycleRequest done;
    ASSERT_EQ(rig.Next(&done, sizeof done), MDB_Notify_RecycleDone);
    EXPECT_EQ(done.mib, 16u);
    EXPECT_EQ(done.user, 0u);
    EXPECT_EQ(done.before.sec, 101u);
}

}  // namespace

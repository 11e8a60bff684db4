// The media database manager on stores built from the file layouts: the
// player's direct calls, and requests answered by the manager's thread
// through the message framework.
#include "player/engine/MDBM.h"

#include <gtest/gtest.h>

#include "core/MCT.h"
#include "player/engine/MDBINFO.h"
#include "tests/player/engine/MdbFixture.h"
#include "tests/player/engine/MdbTestSupport.h"

namespace {

// Asks the manager as a module of the framework would, and waits (3 s at
// most) for the answer.
struct ManagerClient {
    // The module id is held for the life of the object. Answers are addressed to it, so a client
    // serves one question at a time and gives the id back in the destructor.
    ManagerClient() : id(MCT_RegisterModule(2, 0, 1)) {}
    ~ManagerClient() { MCT_UnregisterModule(id); }
    // Question and answer share one record: the reply is received into the same bytes that were
    // sent. Callers therefore read results from the record they passed in, and any pointer inside
    // it must stay valid until Ask returns.
    template <class Record>
    bool Ask(uint16_t manager, uint16_t request, Record* r, uint16_t waitUnits = 3000) {
        // A message the framework does not accept ends here, without waiting for an answer that
        // cannot come.
        if (MCT_SendMessage(id, request, 0, manager, 0, 0, r, sizeof *r) != MCT_OK) return false;
        // The length goes in as the room available in the record, hence its full size.
        uint16_t sender = 0, length = sizeof *r;
        // An answer carries the request's number plus MDBM_REPLY. A timeout, another message
        // number or another sender all give false.
        return MCT_WaitMessage(id, &sender, r, &length, waitUnits) == request + MDBM_REPLY &&
               sender == manager;
    }
    uint16_t id;
};

// Channel 1 video (and audio) from 1000 s in `a`; audio alone in `b`.
struct ManagerStores {
    // The third argument is the protection flag: `a` asks for a password, `b` does not. The second
    // is the minor version, so both are 1.3 stores.
    explicit ManagerStores(const mdbtest::Env& env)
        : a(env.Dir("a"), 3, 1, false), b(env.Dir("b"), 3, 0, false) {
        // Paced takes count, first second, spacing in ms, key frame interval and bytes per frame.
        // Twenty frames 100 ms apart end at 1001.9 s, while the ten audio frames below, 200 ms
        // apart, end at 1001.8 s. The different ends let a test tell which medium was asked for.
        a.WriteTree(1, MDB_MEDIA_VIDEO, 4, a.WriteData(mdbfix::Paced(20, 1000, 100, 10, 30)));
        a.WriteTree(1, MDB_MEDIA_AUDIO, 129, a.WriteData(mdbfix::Paced(10, 1000, 200, 1, 30)));
        a.WriteTree(2, MDB_MEDIA_VIDEO, 4, a.WriteData(mdbfix::Paced(5, 1500, 100, 1, 30)));
        a.SaveStart();
        // These 16 bytes go into DIGEST, the file the password check relies on. The flag in the
        // start index alone would leave nothing to match.
        const std::vector<uint8_t> secret = {0xf9, 0xe6, 0x8c, 0x07, 0xe3, 0x82, 0xcb, 0x6b,
                                             0x03, 0x6e, 0x45, 0x58, 0x63, 0x0e, 0xf5, 0xf6};
        mdbfix::WriteAll(env.Dir("a") / "DIGEST", secret);
        b.WriteTree(3, MDB_MEDIA_AUDIO, 129, b.WriteData(mdbfix::Paced(10, 3000, 200, 1, 30)));
        b.SaveStart();
    }
    mdbfix::Store a, b;
};

TEST(MdbManager, ThePlayersDirectCalls) {
    mdbtest::Env env;
    ManagerStores stores(env);
    const uint16_t one = 1;
    // Zero is the failure value of MDB_Open, so valid ids start above it.
    EXPECT_EQ(MDB_Open(env.Path("a").c_str(), 0, false, nullptr, &one, nullptr), 0)
        << "before the layer starts";
    // Starts are counted: two here need two releases below before the instances go.
    MDB_PlayerInit();
    MDB_PlayerInit();
    EXPECT_EQ(MDB_Open(env.Path("a").c_str(), 0, false, nullptr, nullptr, nullptr), 0) << "no configuration";
    const uint16_t id = MDB_Open(env.Path("a").c_str(), 0, false, nullptr, &one, nullptr);
    ASSERT_NE(id, 0);
    // An id that no open instance holds, to see how each call answers for a stranger.
    const uint16_t other = static_cast<uint16_t>(id + 100);
    EXPECT_EQ(MDB_IsProtected(id), 1);
    EXPECT_EQ(MDB_CheckPassword(id, "Secret"), 0);
    // The comparison respects case, and 255 is the refusal.
    EXPECT_EQ(MDB_CheckPassword(id, "secret"), 255);
    EXPECT_EQ(MDB_CheckPassword(other, "Secret"), 255);
    // An unknown id reads as unprotected, the same answer an open store gives, so this call cannot
    // tell whether an id is valid.
    EXPECT_EQ(MDB_IsProtected(other), 0);

    MDB_PlayerRelease();
    EXPECT_EQ(MDB_CheckPassword(id, "Secret"), 0) << "one release of two keeps the layer";
    MDB_PlayerRelease();
    EXPECT_EQ(MDB_IsProtected(id), 0) << "the last release destroyed the instance";
    // After the last release the layer is back in its state before the first start, and opening
    // fails again.
    EXPECT_EQ(MDB_Open(env.Path("a").c_str(), 0, false, nullptr, &one, nullptr), 0);
}

TEST(MdbManager, RequestsAreAnsweredByTheManagersThread) {
    mdbtest::Env env;
    ManagerStores stores(env);
    MDB_PlayerInit();
    const uint16_t one = 1;
    const uint16_t id = MDB_Open(env.Path("a").c_str(), 0, false, nullptr, &one, nullptr);
    ASSERT_NE(id, 0);
    {
        ManagerClient client;
        // Room for one id while the store has two video channels, so `found` and the filled part
        // of the list must differ.
        uint16_t ids[1] = {};
        MdbGetInfoRecord info;
        info.channels = ids;
        info.capacity = 1;
        ASSERT_TRUE(client.Ask(id, MDB_Req_GetInfo, &info));
        EXPECT_EQ(info.result, 0);
        EXPECT_EQ(info.found, 2) << "counted beyond the capacity";
        EXPECT_EQ(ids[0], 1);
        EXPECT_EQ(info.first.sec, 1000u);
        // The range covers all video channels: it starts with channel 1 at 1000 s and ends with
        // channel 2, whose last frame is at 1500.4 s.
        EXPECT_EQ(info.last.sec, 1500u);

        MdbChannelTimeRecord ch;
        ch.channelId = 1;
        ch.mediaType = MDB_MEDIA_AUDIO;
        ASSERT_TRUE(client.Ask(id, MDB_Req_GetChannelTime, &ch));
        EXPECT_EQ(ch.first.sec, 1000u);
        // Ten audio frames 200 ms apart: 1000 s + 9 x 200 ms = 1001.8 s. The video of the same
        // channel would give 1001.9 s.
        EXPECT_EQ(ch.last.sec * 1000 + ch.last.msec, 1'001'800u);
        // The record still holds the times of channel 1, so zeros prove that the manager overwrote
        // them. A channel it does not know is answered with zeros, not with silence.
        ch.channelId = 9;
        ASSERT_TRUE(client.Ask(id, MDB_Req_GetChannelTime, &ch));
        EXPECT_EQ(ch.first.sec + ch.last.sec, 0u);

        MDB_Time firsts[2], lasts[2];
        // Asked in descending order on purpose: results are placed by position in this list, not
        // by channel number. Index 0 is channel 2 (1500 s), index 1 is channel 1 (1001.9 s, the
        // end of its video).
        const uint16_t both[2] = {2, 1};
        MdbChannelTimesRecord list;
        list.firsts = firsts;
        list.lasts = lasts;
        list.channelIds = both;
        list.count = 2;
        ASSERT_TRUE(client.Ask(id, MDB_Req_GetChannelTimes, &list));
        EXPECT_EQ(firsts[0].sec, 1500u);
        EXPECT_EQ(lasts[1].sec * 1000 + lasts[1].msec, 1'001'900u);

        MdbPathInfoRecord path;
        // This store is not mounted in the manager yet; the information is fetched for the path
        // itself.
        std::strcpy(path.path, env.Path("b").c_str());
        ASSERT_TRUE(client.Ask(id, MDB_Req_GetPathInfo, &path));
        EXPECT_EQ(path.info.first1.sec, 0u) << "no video on it";
        EXPECT_GT(path.info.totalMiB, 0u);

        MdbPathRecord add;
        std::strcpy(add.path, env.Path("b").c_str());
        ASSERT_TRUE(client.Ask(id, MDB_Req_AddPath, &add));
        EXPECT_EQ(add.result, 0);
        // The same record is sent again, so `result` has to change from 0 to 255 for the second
        // answer to count.
        ASSERT_TRUE(client.Ask(id, MDB_Req_AddPath, &add));
        EXPECT_EQ(add.result, 255) << "mounted already";
        // With no list to fill, the request must still be answered although the capacity left in
        // the record is 1.
        info.channels = nullptr;
        ASSERT_TRUE(client.Ask(id, MDB_Req_GetInfo, &info));
        ASSERT_TRUE(client.Ask(id, MDB_Req_RemovePath, &add));
        EXPECT_EQ(add.result, 0);
        ASSERT_TRUE(client.Ask(id, MDB_Req_RemovePath, &add));
        EXPECT_EQ(add.result, 255);

        // The manager writes the amount it adopted back into the record: 30000 is cut to 20480,
        // and 500 passes unchanged.
        for (const auto& [asked, kept] :
             std::vector<std::pair<uint16_t, uint16_t>>{{30000, 20480}, {500, 500}}) {
            MdbRecycleRecord recycle;
            recycle.on = 1;
            recycle.amountMiB = asked;
            ASSERT_TRUE(client.Ask(id, MDB_Req_SetRecycle, &recycle));
            EXPECT_EQ(recycle.amountMiB, kept);
            EXPECT_EQ(recycle.result, 0);
        }

        MdbTimeOffsetRecord offset{3600};
        EXPECT_TRUE(client.Ask(id, MDB_Req_SetTimeOffset, &offset));
        MdbTimeOffsetRecord unknown;
        // The wait is shortened to 200 ms because a passing test spends all of it.
        EXPECT_FALSE(client.Ask(id, 0x1099, &unknown, 200)) << "an unknown request is not answered";
    }
    const uint16_t audioOnly = MDB_Open(env.Path("b").c_str(), 0, false, nullptr, &one, nullptr);
    // A path without a store still yields an id. The lack shows later, when GetInfo returns 255 as
    // it does for a store holding audio alone.
    const uint16_t missing = MDB_Open(env.Path("none").c_str(), 0, false, nullptr, &one, nullptr);
    ASSERT_NE(missing, 0) << "an instance without the store";
    {
        ManagerClient client;
        for (uint16_t m : {audioOnly, missing}) {
            MdbGetInfoRecord info;
            ASSERT_TRUE(client.Ask(m, MDB_Req_GetInfo, &info));
            EXPECT_EQ(info.result, 255) << "no video";
        }
    }
    EXPECT_EQ(MDB_Close(missing), 0);
    // Closing takes the id out of use, so a second close finds nothing and returns -1.
    EXPECT_EQ(MDB_Close(missing), -1);
    MDB_PlayerRelease();
    EXPECT_FALSE(std::filesystem::exists(env.Dir("none")));
}

}  // namespace

namespace {

TEST(MdbManager, TheInformationTextGoesToTheStoresAndComesBack) {
    mdbtest::Env env;
    ManagerStores stores(env);
    MDB_PlayerInit();
    // Opened for writing, the manager gets a write configuration, and the pointer that the
    // player's opens fill with `one` stays null.
    const MdbWriteConfig write{1, 0, 0, 0};
    const MdbEngineConfig engine{2, 0};
    const uint16_t id = MDB_Open(env.Path("a").c_str(), 0, true, &write, nullptr, &engine);
    ASSERT_NE(id, 0);
    ManagerClient client;
    MdbInfoChannel channels[2];
    std::strcpy(channels[0].name, "01 Door");
    channels[0].id = 1;
    MdbInfoRecord info;
    std::strcpy(info.server, "Depot & Yard");
    // The array has two places but one is filled; `count` says how many entries to write.
    info.count = 1;
    info.channels = channels;
    ASSERT_TRUE(client.Ask(id, MDB_Req_WriteInfo, &info));
    EXPECT_TRUE(std::filesystem::exists(env.Dir("a") / "USERDATA"));

    MdbInfoChannel back[2];
    MdbInfoRecord read;
    // On the way in `count` is the room in `back`; on the way out it is the number of channels
    // read, here 1.
    read.count = 2;
    read.channels = back;
    ASSERT_TRUE(client.Ask(id, MDB_Req_ReadInfo, &read)) << "no write store chosen yet: unchanged";
    // The request was answered, but `count` still shows the room given, so nothing was read. The
    // direct call below names the store by its path and gets the text.
    EXPECT_EQ(read.count, 2);
    EXPECT_EQ(MDB_ReadInfo(env.Path("a").c_str(), &read), 0);
    EXPECT_STREQ(read.server, "Depot & Yard");
    ASSERT_EQ(read.count, 1);
    EXPECT_STREQ(back[0].name, "01 Door");
    MDB_PlayerRelease();
}

}  // namespace

// Read sessions of the client side against a module standing in for the
// media database manager: the states, the data-check answers and the
// retries of refused requests on a stepped clock.
#include "player/engine/CacheCtrl.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/MCT.h"
#include "platform/rt/Clock.h"

namespace {

struct CacheRig {
    CacheRig() {
        MCT_Create();
        own = MCT_RegisterModule(2, 0, 1);
        manager = MCT_RegisterModule(1, 0, 1);
        s = CacheCtrl_Create(own);
        CacheCtrlParams p;
        p.flags = CACHE_PARAM_CACHE | CACHE_PARAM_CHANNEL | CACHE_PARAM_MANAGER;
        p.cacheId = 5;
        p.channelId = 3;
        p.managerModule = manager;
        EXPECT_EQ(CacheCtrl_SetParams(s, &p), 0);
    }
    ~CacheRig() {
        CacheCtrl_Destroy(s);
        MCT_UnregisterModule(own);
        MCT_UnregisterModule(manager);
        MCT_Destroy();
    }
    // The next request the manager got (0 when none).
    uint16_t Received(MdbReadRequest* read = nullptr) {
        uint8_t buf[128];
        uint16_t length = sizeof buf, sender = 0;
        const uint16_t id = MCT_ReceiveMessage(manager, &length, &sender, buf);
        if (id && read && length == sizeof *read) std::memcpy(read, buf, sizeof *read);
        return id;
    }
    uint16_t own = 0, manager = 0;
    CacheReadSession* s = nullptr;
};

TEST(CacheCtrl, StatesFollowRequestsAndReplies) {
    CacheRig rig;
    const MDB_Time t{250, 1000};
    enum Step { Start, Stop, Check, Started, Refused, Stopped, Checked };
    struct Case {
        Step step;
        int result;
        uint8_t state;
        uint16_t sent;  // the request the manager gets, 0 none
    };
    const Case cases[] = {
        {Stop, -3, CACHE_STATE_IDLE, 0},
        {Stopped, -5, CACHE_STATE_IDLE, 0},  // a late stop reply changes nothing
        {Start, 0, CACHE_STATE_START_SENT, MDB_Req_ReadData},
        {Start, -4, CACHE_STATE_START_SENT, 0},
        {Check, -4, CACHE_STATE_START_SENT, 0},
        {Stopped, -5, CACHE_STATE_START_SENT, 0},
        {Started, 0, CACHE_STATE_READING, 0},
        {Start, -2, CACHE_STATE_READING, 0},
        {Check, 0, CACHE_STATE_CHECK_SENT, MDB_Req_CheckData},
        {Checked, 0, CACHE_STATE_READING, 0},
        {Stop, 0, CACHE_STATE_STOP_SENT, MDB_Req_StopRead},
        {Started, -5, CACHE_STATE_STOP_SENT, 0},
        {Stopped, 0, CACHE_STATE_IDLE, 0},
        {Start, 0, CACHE_STATE_START_SENT, MDB_Req_ReadData},
        {Refused, 0, CACHE_STATE_IDLE, 0},
    };
    int row = 0;
    for (const Case& c : cases) {
        int r = 0;
        switch (c.step) {
            case Start:
                r = CacheCtrl_Request(rig.s, CACHE_REQ_START, t, -4, CACHE_READ_VIDEO | CACHE_READ_AUDIO);
                break;
            case Stop:
                r = CacheCtrl_Request(rig.s, CACHE_REQ_STOP, t, 0, 0);
                break;
            case Check:
                r = CacheCtrl_Request(rig.s, CACHE_REQ_CHECK, t, 1, MDB_MEDIA_VIDEO);
                break;
            case Started:
                r = CacheCtrl_OnReply(rig.s, CACHE_REPLY_STARTED, 2, MDB_Time{0, 1001}, 0x400);
                break;
            case Refused:
                r = CacheCtrl_OnReply(rig.s, CACHE_REPLY_REFUSED, 0, {}, 0);
                break;
            case Stopped:
                r = CacheCtrl_OnReply(rig.s, CACHE_REPLY_STOPPED, 0, {}, 0);
                break;
            case Checked:
                r = CacheCtrl_OnReply(rig.s, CACHE_REPLY_CHECKED, 0, t, 0);
                break;
        }
        EXPECT_EQ(r, c.result) << "row " << row;
        EXPECT_EQ(CacheCtrl_GetState(rig.s), c.state) << "row " << row;
        MdbReadRequest sent;
        EXPECT_EQ(rig.Received(&sent), c.sent) << "row " << row;
        if (c.sent == MDB_Req_ReadData) {
            EXPECT_EQ(sent.channelId, 3);
            EXPECT_EQ(sent.cacheId, 5);
            EXPECT_EQ(sent.speed, -4);
            EXPECT_EQ(sent.start.sec, 1000u);
            EXPECT_TRUE(sent.videoWanted && sent.audioWanted && !sent.update);
        }
        if (c.step == Started && c.result == 0) {
            EXPECT_EQ(CacheCtrl_MatchSession(rig.s, 3, 2), 0);
            EXPECT_EQ(CacheCtrl_MatchSession(rig.s, 3, 1), -1);
            MDB_Time first;
            EXPECT_EQ(CacheCtrl_GetFirstTime(rig.s, &first), 0);
            EXPECT_EQ(first.sec, 1001u);
        }
        ++row;
    }
    EXPECT_EQ(CacheCtrl_MatchSession(rig.s, 3, -1), 0) << "a refused read has no manager session";
}

TEST(CacheCtrl, ADataCheckAnswersWhetherDataLiesAhead) {
    CacheRig rig;
    const MDB_Time at{0, 43205};  // 12:00:05.000
    struct Case {
        int16_t speed;
        MDB_Time found;
        uint32_t hasData;
    };
    const Case cases[] = {
        {1, {0, 43205}, 1},    {1, {999, 43204}, 0},
        {-1, {500, 0}, 0},  // nothing found backward, whatever the milliseconds
        {-1, {999, 43204}, 1}, {-1, {1, 43205}, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(CacheCtrl_CheckData(rig.s, at, c.speed, MDB_MEDIA_VIDEO), 0);
        ASSERT_EQ(CacheCtrl_OnReply(rig.s, CACHE_REPLY_CHECKED, 0, c.found, 0), 0);
        EXPECT_EQ(CacheCtrl_HasData(rig.s), c.hasData)
            << c.speed << " " << c.found.sec << "." << c.found.msec;
        uint8_t buf[128];
        uint16_t length = sizeof buf, sender = 0;
        ASSERT_EQ(MCT_ReceiveMessage(rig.manager, &length, &sender, buf), MDB_Req_CheckData);
        MdbCheckDataRequest sent;
        std::memcpy(&sent, buf, sizeof sent);
        EXPECT_EQ(sent.segments, 1);
        EXPECT_EQ(c.speed < 0 ? sent.end.sec : sent.start.sec, 43205u);
        EXPECT_EQ(c.speed < 0 ? sent.start.sec : sent.end.sec, c.speed < 0 ? 0u : 0xFFFFFFFFu);
    }
}

TEST(CacheCtrl, ARefusedStartIsSentAgainOnLaterPassesThenGivenUp) {
    rt::ManualClock clock;
    rt::SetClock(&clock);
    CacheRig rig;
    const uint16_t live = rig.manager;
    rig.s->managerModule = 250;  // no such module: every send is refused
    EXPECT_EQ(CacheCtrl_StartRead(rig.s, {0, 1000}, 1, CACHE_READ_VIDEO), 0);
    EXPECT_EQ(CacheCtrl_OnReply(rig.s, CACHE_REPLY_STARTED, 0, {}, 0), -5) << "not sent yet";
    rig.s->managerModule = live;
    CacheCtrl_Retry(rig.s);
    EXPECT_EQ(rig.Received(), 0) << "not before 100 ms";
    clock.Advance(std::chrono::milliseconds(100));
    CacheCtrl_Retry(rig.s);
    EXPECT_EQ(rig.Received(), MDB_Req_ReadData);
    EXPECT_EQ(CacheCtrl_OnReply(rig.s, CACHE_REPLY_STARTED, 0, {}, 0), 0);

    rig.s->managerModule = 250;
    EXPECT_EQ(CacheCtrl_StopRead(rig.s), 0);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(CacheCtrl_GetState(rig.s), CACHE_STATE_STOP_SENT) << i;
        clock.Advance(std::chrono::milliseconds(100));
        CacheCtrl_Retry(rig.s);
    }
    EXPECT_EQ(CacheCtrl_GetState(rig.s), CACHE_STATE_IDLE) << "given up after ten more tries";
    rt::SetClock(nullptr);
}

}  // namespace

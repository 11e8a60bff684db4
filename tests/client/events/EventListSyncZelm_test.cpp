// The plain-family event-list synchronisation on stand-in requests, the
// real event log and a stepped clock: the three request forms and the
// manual preparation, the choice of the recorder and its pace, what a
// silent or failed request leads to, and the replies.
#include <gtest/gtest.h>

#include "client/events/EventListSyncZelm.h"
#include "client/events/SyncText.h"
#include "tests/client/events/EventsTestSupport.h"

namespace {

using SyncText::TimeText;

class ZelmSyncTest : public eventstest::EventsTest {
protected:
    std::array<int32_t, 16> newest{};
    EventListSyncZelm sync{requests, newest, log.Fn()};
};

TEST_F(ZelmSyncTest, TheThreeFormsAskFromWhatTheEventLogHolds) {
    Recorder(0, "Zelm").bZelm_CEventSupport = -1;                 // event search
    Recorder(1, "Zelm", 6, {1, 2, 5}).bZelm_N_EventSupport = -1;  // per type
    Recorder(2, "Zelm", 6, {1, 2, 5});                            // channel list
    Recorder(3, "Zelm300");
    g_ZelmAlive.fill(-1);
    const int32_t t = 1'699'990'000;
    Add({.mode = "MD",
         .zelm = 1,
         .ch = 2,
         .time = t,
         .source = 1});  // live: the event search goes on from it
    Add({.mode = "MD", .zelm = 2, .ch = 5, .time = t + 10, .source = 0});
    Add({.mode = "DI", .zelm = 2, .ch = 5, .time = t + 20, .source = 0});
    Add({.mode = "MD", .zelm = 3, .ch = 1, .time = t + 30, .source = 0});

    // Each form asks from its first ticks, without the operator's manual
    // preparation: from the newest synchronised event of the log.
    for (int tick = 0; tick < 6; ++tick) sync.SyncEventListForZelm();
    EXPECT_EQ(requests.Take(),
              (std::vector<std::string>{
                  "cgi 0 /event/searchevent.cgi?time=" + std::to_string(t) + " getevent,0-0 getevent 10",
                  "cgi 1 /system/searcheventpb.cgi?camera=1&searchtime=1970:01:01:00:00:00&numberofresults=30"
                  "&eventtype=8193 getevent,1-0 getevent 10",
                  "cgi 2 /system/searcheventpb.cgi?camera=1,2,5&searchtime=" + TimeText(t + 31) +
                      "&numberofresults=30&ret=ok getevent,2-0 getevent 10"}));
    EXPECT_EQ(g_EventSync[3].bInitial, 0) << "never taken up";
    EXPECT_EQ(sync.m_sSyncCHList[1], "1,2,5");
    EXPECT_TRUE(sync.m_sSyncCHList[3].empty());
    // The per-type scan at position 2 names camera 5 and its own times.
    sync.m_tTypeSync[1].iCHPos = 2;
    EXPECT_EQ(sync.RequestPath(1), "/system/searcheventpb.cgi?camera=5&searchtime=" + TimeText(t + 11) +
                                       "&numberofresults=30&eventtype=8193");
    sync.m_tTypeSync[1].bTypeDone[0] = -1;
    EXPECT_EQ(sync.RequestPath(1), "/system/searcheventpb.cgi?camera=5&searchtime=" + TimeText(t + 21) +
                                       "&numberofresults=30&eventtype=1");
}

TEST_F(ZelmSyncTest, TheManualPreparationRunsOncePerRunAndNotWhileEventsWait) {
    Recorder(0, "Zelm", 2);
    g_ZelmAlive[0] = -1;
    SyncEventArray::Append("1:1:MD:5");
    sync.GetEventsFromZelm();
    EXPECT_EQ(sync.m_bManualEventSyncDone, 0);
    EXPECT_TRUE(sync.m_sSyncCHList[0].empty());
    SyncEventArray::TakeFirst();
    sync.GetEventsFromZelm();
    EXPECT_EQ(sync.m_sSyncCHList[0], "1,2");
    g_ZelmInfo[0].sSub_CH_IP[1].clear();
    sync.GetEventsFromZelm();
    EXPECT_EQ(sync.m_sSyncCHList[0], "1,2") << "a second time does nothing";
}

TEST_F(ZelmSyncTest, TheOldestReplyGoesFirstAndTiesToTheLowerIndex) {
    for (int r : {0, 1, 2}) Recorder(r, "Zelm").bZelm_CEventSupport = -1;
    g_ZelmAlive.fill(-1);
    const auto at = [&](int32_t reply) { return EventSyncItem{-1, 0, reply - 1, reply}; };
    g_EventSync[0] = at(now_ - 5);
    g_EventSync[1] = at(now_ - 20);
    g_EventSync[2] = at(now_ - 20);
    EXPECT_EQ(sync.GetOldestEventSyncZelm("Zelm"), 1);
    g_EventSync[1] = g_EventSync[2] = at(now_);
    g_EventSync[0] = at(now_);
    EXPECT_EQ(sync.GetOldestEventSyncZelm("Zelm"), -1) << "a reply of this second is not older than now";
    EXPECT_EQ(sync.GetOldestEventSyncZelm("Zelm300"), -1);
}

// After a reply that took 4 s the next request waits 10 s from the reply;
// after one of 15 s, more than 15 s.
TEST_F(ZelmSyncTest, ThePaceFollowsHowLongTheLastReplyTook) {
    Recorder(0, "Zelm").bZelm_CEventSupport = -1;
    g_ZelmAlive[0] = -1;
    sync.SyncEventListForZelm();  // initialised and due at once
    ASSERT_EQ(requests.Take().size(), 1u);
    for (int took : {4, 15}) {
        Step(took);
        sync.GetEvents(0, 0, "OK\n");
        const int wait = std::max(took, 9);
        Step(wait);
        sync.SyncEventListForZelm();
        EXPECT_TRUE(requests.Take().empty()) << took;
        Step(1);
        sync.SyncEventListForZelm();
        EXPECT_EQ(requests.Take().size(), 1u) << took;
    }
}

// Unanswered, a request counts as answered 30 s after it went out; a failed
// one when the failure is known. Either way the recorder is asked again.
TEST_F(ZelmSyncTest, ASilentOrFailedRequestIsAskedAgain) {
    Recorder(0, "Zelm").bZelm_CEventSupport = -1;
    g_ZelmAlive[0] = -1;
    sync.SyncEventListForZelm();
    ASSERT_EQ(requests.Take().size(), 1u);
    Step(30);
    sync.SyncEventListForZelm();
    EXPECT_EQ(g_EventSync[0].lReturnTime, -1);
    Step(1);
    sync.SyncEventListForZelm();
    EXPECT_EQ(g_EventSync[0].lReturnTime, g_EventSync[0].lSendTime + 30);
    Step(31);
    sync.SyncEventListForZelm();
    ASSERT_EQ(requests.Take().size(), 1u) << "30 s after the counted answer";
    Step(10);
    sync.RequestFailed(0);
    EXPECT_EQ(g_EventSync[0].lReturnTime, now_);
    Step(11);
    sync.SyncEventListForZelm();
    EXPECT_EQ(requests.Take().size(), 1u);
    // A request the control refuses stays out and is logged.
    sync.GetEvents(0, 0, "OK\n");
    requests.refuse = true;
    Step(10);
    sync.SyncEventListForZelm();
    EXPECT_EQ(log.Count("Form_Service - SendCGIToGetEventList"), 1u);
    EXPECT_EQ(g_EventSync[0].lReturnTime, -1);
}

class ZelmReplyTest : public ZelmSyncTest {
protected:
    void SetUp() override {
        ZelmSyncTest::SetUp();
        Recorder(0, "Zelm").bZelm_CEventSupport = -1;
        Recorder(1, "Zelm", 6, {1, 4, 6}).bZelm_N_EventSupport = -1;
        Recorder(2, "Zelm", 4);
        g_ZelmAlive.fill(-1);
        sync.GetEventsFromZelm();
        g_EventSync[0].lNewestEventTime = 1'700'000'100;
    }
    std::vector<std::string> Taken() {
        std::vector<std::string> out;
        while (!SyncEventArray::Empty()) out.push_back(SyncEventArray::TakeFirst());
        return out;
    }
    // n per-type items of channel c, one second apart, from `from`.
    static std::string Items(int n, int c, int64_t from, bool trailingComma) {
        std::string list;
        for (int k = 0; k < n; ++k) {
            const std::string time = TimeText(from + k);
            list += (k ? "," : "") + std::to_string(c) + ":MD:" + time;
        }
        return list + (trailingComma ? "," : "");
    }
};

TEST_F(ZelmReplyTest, EventSearchRepliesWithAndWithoutTheContinuationLines) {
    struct Case {
        const char* reply;
        std::vector<std::string> entries;
        int32_t newest;
    };
    const Case cases[] = {
        {"OK\r\ncontinue=1\r\ntime=1700000500\r\n2:1:0:1700000400:7,\r\n",
         {"1:2:1:0:1700000400:7"},
         1'700'000'400},
        {"OK\n2:1:0:1700000400:7,", {"1:2:1:0:1700000400:7"}, 1'700'000'400},
        {"OK\n2:8193:0:1700000050:0", {"1:2:8193:0:1700000050:0"}, 1'700'000'100},  // not newer: kept
        {"OK\nx:1:0:5:0,2:1:0:abc:0,9:1:0:5:0,2:1,3:1:0:1700000200:0",              // four skipped
         {"1:3:1:0:1700000200:0"},
         1'700'000'200},
        {"FAIL\n2:1:0:1700000400:7", {}, 1'700'000'100},
    };
    for (const Case& c : cases) {
        g_EventSync[0].lNewestEventTime = 1'700'000'100;
        g_EventSync[0].lReturnTime = -1;
        sync.GetEvents(0, 0, c.reply);
        EXPECT_EQ(g_EventSync[0].lReturnTime, now_) << c.reply;
        EXPECT_EQ(Taken(), c.entries) << c.reply;
        EXPECT_EQ(g_EventSync[0].lNewestEventTime, c.newest) << c.reply;
    }
    EXPECT_EQ(log.Count("4 unreadable events skipped"), 1u);
}

TEST_F(ZelmReplyTest, PerTypePagesMoveTheTimeTheChannelOrTheType) {
    EventTypeSyncItem& s = sync.m_tTypeSync[1];
    const int64_t day = 1'700'000'000 - 1'700'000'000 % 86400;  // 2023-11-14 00:00:00
    // A full page whose 30th event is channel 4 at 14:07:09: that channel's
    // motion time moves to 14:07:10; channel and type stay.
    s.iCHPos = 1;
    sync.GetEvents(1, 0, "OK\n" + Items(30, 4, day + 14 * 3600 + 7 * 60 + 9 - 29, true));
    EXPECT_EQ(s.sSearchTime[0][3], TimeText(day + 14 * 3600 + 7 * 60 + 10));
    EXPECT_EQ(Taken().size(), 30u);
    EXPECT_EQ(s.iCHPos, 1);
    // 30 without the trailing "," is as full; 23:59:59 on the last day of a
    // month rolls over to the first of the next.
    const int64_t monthEnd = 1'701'388'799;  // 2023-11-30 23:59:59
    sync.GetEvents(1, 0, "OK\n" + Items(30, 4, monthEnd - 29, false));
    EXPECT_EQ(s.sSearchTime[0][3], "2023:12:01:00:00:00");
    EXPECT_EQ(s.iCHPos, 1);
    // A shorter page: the next channel; on the last channel, the next type.
    sync.GetEvents(1, 0, "OK\n" + Items(12, 4, day, true));
    EXPECT_EQ(s.iCHPos, 2);
    EXPECT_EQ(s.sSearchTime[0][3], "2023:12:01:00:00:00");
    sync.GetEvents(1, 0, "OK\n");
    EXPECT_EQ(s.iCHPos, 0);
    EXPECT_EQ(s.bTypeDone, (std::array<int16_t, 4>{-1, 0, 0, 0}));
    EXPECT_EQ(Taken().front(), "2:4:MD:" + std::to_string(monthEnd - 29));
    // Once every type is done the scan begins again from the event log, so
    // events logged since are asked for too.
    s.bTypeDone.fill(-1);
    g_EventSync[1].bInitial = -1;
    sync.SyncEventListForZelm();
    EXPECT_EQ(s.bTypeDone, (std::array<int16_t, 4>{}));
    EXPECT_EQ(s.iCHPos, 0);
}

TEST_F(ZelmReplyTest, AChannelListReplyTakesOnePageAndAsksOnFromIt) {
    const int64_t from = 1'700'000'000;
    std::string list;
    for (int k = 0; k < 45; ++k)
        list += std::to_string(k % 4 + 1) + ":MANUAL_RECORD:" + TimeText(from + k) + ",";
    sync.GetEvents(2, 0, "OK\r\n" + list + "\r\n");
    const std::vector<std::string> entries = Taken();
    ASSERT_EQ(entries.size(), 30u);
    EXPECT_EQ(entries[29], "3:2:MANUAL_RECORD:" + std::to_string(from + 29));
    EXPECT_EQ(sync.m_sSyncSearchTime[2], TimeText(from + 30));
}

}  // namespace

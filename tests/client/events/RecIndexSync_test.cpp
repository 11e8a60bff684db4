// The recording-index synchronisation against recorders that answer in
// process from their tables of recordings, through the command layer's real
// completion and routing, on the real database, under a stepped clock.
#include "client/events/RecIndexSync.h"

#include <gtest/gtest.h>

#include "common/config/Module_DB_Access_RecIndex.h"
#include "common/runtime/DeviceArray.h"
#include "common/runtime/Module_PublicFunction_DeviceArray.h"
#include "tests/client/events/RecIndexTestSupport.h"

namespace {

using recindextest::Asked;

constexpr int64_t kHour = 3600;

class RecIndexSyncTest : public eventstest::EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        Reset();
    }
    void TearDown() override {
        Reset();
        EventsTest::TearDown();
    }
    static void Reset() {
        g_ZelmRecSyncArray.clear();
        g_VornRecSyncArray.clear();
        g_DeviceArray.clear();
        g_ZelmInfo = {};
        g_ZelmAlive.fill(0);
    }
    // Recorder index r, reachable, every channel recorded from `first` on
    // (as far as the first-recording-time query told), the recorder list
    // built anew.
    ZelmInfo& Reachable(int r, const std::string& type, int16_t channels, int32_t first) {
        ZelmInfo& z = Recorder(r, type, channels);
        for (int c = 0; c < channels; ++c) z.lFirstRecTime[static_cast<std::size_t>(c)] = first;
        g_ZelmAlive[static_cast<std::size_t>(r)] = -1;
        DeviceArray::GetDeviceArrayInfo(g_ZelmInfo);
        return z;
    }
    static DeviceArrayItem& Device(int r) {
        return g_DeviceArray[static_cast<std::size_t>(
            Module_PublicFunction::GetMyDeveiceArrayIndex(int16_t(r)))];
    }
    // The timed actions just ran: only the every-visit refinement is due.
    void Quiet(int r) {
        DeviceArrayItem& d = Device(r);
        d.lUnfinishedTime = d.lNewestTime = d.lNewChannelTime = static_cast<int32_t>(now_);
    }
    void Tick() { ASSERT_TRUE(sync.Timer_SynRec()); }
    void Put(int r, bool finished, int ch, int64_t begin, int64_t end, const std::string& map,
             int64_t returnTime = 0) {
        Insert(Module_DB_Access::RecIndexTable(r + 1, finished),
               {{"CH", int16_t(ch)},
                {"lBeginTime", static_cast<int32_t>(begin)},
                {"lEndTime", static_cast<int32_t>(end)},
                {"REC", map},
                {"lReturnTime", static_cast<int32_t>(returnTime)}});
    }
    int64_t HourOf(int64_t t) const { return t / kHour * kHour; }
    static std::vector<std::string> Lists(const std::vector<Asked>& asked) {
        std::vector<std::string> out;
        for (const Asked& a : asked) out.push_back(a.channels);
        return out;
    }

    recindextest::FakeRecorders recorders;
    RecIndexSync sync{recorders};
};

// The first pass covers the earliest recording to now in whole hours: up to
// four channels of a plain recorder, every channel of a Vorn one, a single
// channel without the list wrapper for "CaddowVorn"; nothing more leaves
// while it is outstanding.
TEST_F(RecIndexSyncTest, TheFirstPassAsksEachKindItsChannels) {
    struct Case {
        const char* type;
        int16_t channels;
        const char* asked;
        bool vorn, wrapped;
    };
    const Case cases[] = {
        {"Zelm", 16, "1,2,3,4", false, false},
        {"Zelm300", 6, "1,2,3,4", false, false},
        {"Zelm740", 6, "1,2,3,4,5,6", true, true},
        {"CaddowVorn", 6, "1", true, false},
    };
    const int64_t first = now_ - 9000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Reset();
        Reachable(0, c.type, c.channels, static_cast<int32_t>(first));
        Tick();
        const std::vector<Asked> asked = recorders.Take();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].channels, c.asked);
        EXPECT_EQ(asked[0].vorn, c.vorn);
        EXPECT_EQ(asked[0].wrapped, c.wrapped);
        EXPECT_EQ(asked[0].begin, HourOf(first));
        EXPECT_EQ(asked[0].end, HourOf(now_) + kHour);  // the end of the hour of now, UTC
        EXPECT_EQ(asked[0].count, 4);
        Step(1);
        Tick();
        EXPECT_TRUE(recorders.Take().empty());
        recorders.Answer(-161);
    }
}

// No first recording time, or no answer to the alive check: never asked.
// Once one channel has a first recording time the next visit asks.
TEST_F(RecIndexSyncTest, ARecorderIsAskedOnlyOnceItIsReachableAndHasRecordings) {
    ZelmInfo& z = Reachable(0, "Zelm", 4, -1);
    z.lFirstRecTime[1] = 0;
    Tick();
    g_ZelmAlive[0] = 0;
    z.lFirstRecTime[2] = static_cast<int32_t>(now_ - 100);
    Step(1);
    Tick();
    EXPECT_TRUE(recorders.Take().empty());
    g_ZelmAlive[0] = -1;
    Step(1);
    Tick();
    EXPECT_EQ(Lists(recorders.Take()), std::vector<std::string>{"1,2,3,4"});
}

// A one-hour window after the newest finished hour of seven channels is
// asked in 360 slots: five channels at a time for "Zelm", all seven for
// "Zelm300".
TEST_F(RecIndexSyncTest, SevenChannelsOfAnHourAreCutToTheSegmentLimit) {
    for (const auto& [type, expected] :
         {std::pair{"Zelm", "1,2,3,4,5"}, std::pair{"Zelm300", "1,2,3,4,5,6,7"}}) {
        SCOPED_TRACE(type);
        Reset();
        Exec("DELETE FROM " + Module_DB_Access::RecIndexTable(1, true));
        Reachable(0, type, 7, static_cast<int32_t>(now_ - 5 * kHour)).bRecIndexFound = -1;
        const int64_t newest = HourOf(now_) - kHour;  // an hour and a bit behind now
        // Confirmed as long ago, so the seven are asked together.
        for (int ch = 1; ch <= 7; ++ch)
            Put(0, true, ch, newest - kHour, newest, std::string(360, '1'), now_ - 4000);
        Quiet(0);
        Device(0).lNewestTime = 0;
        Tick();
        const std::vector<Asked> asked = recorders.Take();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].channels, expected);
        EXPECT_EQ(asked[0].begin, newest);
        EXPECT_EQ(asked[0].end, newest + kHour);
        EXPECT_EQ(asked[0].count, 360);
        recorders.Answer(-161);
    }
}

// After a failed reply the next three requests of the recorder carry one
// channel each, and a failure during the back-off starts it again.
TEST_F(RecIndexSyncTest, AFailedReplyLeadsToThreeSingleChannelRequests) {
    struct Case {
        const char* type;
        std::vector<int32_t> statuses;
        std::vector<std::string> lists;
    };
    const Case cases[] = {
        {"Zelm", {-161, 1, 1, 1, 1}, {"1,2,3,4", "1", "1", "1", "1,2,3,4"}},
        {"Zelm", {-161, 1, -163, 1, 1, 1, 1}, {"1,2,3,4", "1", "1", "1", "1", "1", "1,2,3,4"}},
        {"Zelm740", {-161, 1, 1, 1, 1}, {"1,2,3,4", "1", "1", "1", "1,2,3,4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Reset();
        Reachable(0, c.type, 4, static_cast<int32_t>(now_ - kHour));
        std::vector<std::string> lists;
        for (const int32_t status : c.statuses) {
            Step(1);
            const auto tick = static_cast<int32_t>(now_);
            std::string("Zelm740") == c.type ? sync.SendVornRecSync(0, tick, "1,2,3,4")
                                             : sync.SendZelmRecSync(0, tick, "1,2,3,4");
            for (const Asked& a : recorders.Take()) lists.push_back(a.channels);
            EXPECT_NE(Device(0).bSyncBusy, 0);
            recorders.Answer(status);
            EXPECT_EQ(Device(0).bSyncBusy, 0);
        }
        EXPECT_EQ(lists, c.lists);
        EXPECT_EQ(Device(0).lSyncBackoff, 0);
    }
}

// The timed actions run when more than 61, 101 and 3601 seconds have passed
// since they last ran, and not while a request is outstanding.
TEST_F(RecIndexSyncTest, TheTimedActionsKeepTheirPeriods) {
    ZelmInfo& z = Reachable(0, "Zelm", 2, static_cast<int32_t>(now_ - kHour));
    z.bRecIndexFound = -1;
    for (int ch = 1; ch <= 2; ++ch)
        Put(0, true, ch, HourOf(now_) - kHour, HourOf(now_), std::string(360, '0'));
    const int64_t t0 = now_;
    Tick();
    DeviceArrayItem& d = Device(0);
    ASSERT_EQ(d.lUnfinishedTime, t0);
    ASSERT_EQ(d.lNewestTime, t0);
    ASSERT_EQ(d.lNewChannelTime, t0);
    struct Case {
        int64_t period;
        int32_t DeviceArrayItem::*field;
    };
    for (const Case c :
         {Case{61, &DeviceArrayItem::lUnfinishedTime}, Case{101, &DeviceArrayItem::lNewestTime},
          Case{3601, &DeviceArrayItem::lNewChannelTime}}) {
        SCOPED_TRACE(c.period);
        now_ = t0 + c.period;
        Tick();
        EXPECT_EQ(d.*c.field, t0);
        now_ = t0 + c.period + 1;
        d.bSyncBusy = 1;
        Tick();
        EXPECT_EQ(d.*c.field, t0);
        d.bSyncBusy = 0;
        Step(1);  // one visit a second
        Tick();
        EXPECT_EQ(d.*c.field, t0 + c.period + 2);
        d.*c.field = static_cast<int32_t>(t0);
    }
}

// While the database settles stretches without video, no request leaves in
// that tick, for any recorder; the next tick goes on.
TEST_F(RecIndexSyncTest, SettlingUnrecordedStretchesTakesTheWholeTick) {
    Reachable(0, "Zelm", 4, static_cast<int32_t>(now_ - kHour));
    Reachable(1, "Zelm740", 2, static_cast<int32_t>(now_ - kHour));
    Put(1, false, 1, HourOf(now_) - 3 * kHour, HourOf(now_) - kHour, "0");
    Tick();
    EXPECT_TRUE(recorders.Take().empty());
    Step(1);
    Tick();
    // The settled rows are the Vorn recorder's index: it goes straight on.
    EXPECT_EQ(Lists(recorders.Take()), std::vector<std::string>{"1,2,3,4"});
    EXPECT_EQ(g_ZelmInfo[1].bRecIndexFound, -1);
}

// A refused request leaves no slot taken and the recorder idle; the same
// request goes out on a later visit. With the program closing the timer
// stops.
TEST_F(RecIndexSyncTest, RefusedRequestsTakeNothingAndClosingStopsTheTimer) {
    Reachable(0, "Zelm", 4, static_cast<int32_t>(now_ - kHour));
    Reachable(1, "CaddowVorn", 4, static_cast<int32_t>(now_ - kHour));
    recorders.refuseAll = true;
    Tick();
    for (const auto* table : {&g_ZelmRecSyncArray, &g_VornRecSyncArray})
        for (const RecSyncItem& e : *table) EXPECT_TRUE(e.lHandleID < 0 && !e.bInUse);
    EXPECT_EQ(Device(0).bSyncBusy, 0);
    EXPECT_EQ(Device(1).bSyncBusy, 0);
    recorders.refuseAll = false;
    Step(1);
    Tick();
    EXPECT_EQ(recorders.Take().size(), 2u);
    g_bClosing = -1;
    Step(1);
    recorders.Answer();
    EXPECT_FALSE(sync.Timer_SynRec());
    EXPECT_TRUE(recorders.Take().empty());
    g_bClosing = 0;
}

// Two hours of recording with a gap, on a plain recorder whose channels
// have ids of their own (101..104) and on a Vorn recorder: a few minutes of
// ticks later every ended hour of every channel is a finished row whose
// map equals the recorder's, slot by slot, under the channel's id.
TEST_F(RecIndexSyncTest, TheIndexFollowsTheRecordersTablesSlotBySlot) {
    const int64_t h0 = HourOf(now_) - 2 * kHour;  // two ended hours before the current one
    ZelmInfo& plain = Reachable(0, "Zelm", 4, static_cast<int32_t>(h0 + 300));
    for (int slot = 0; slot < 4; ++slot)
        plain.iSub_ChannelID[static_cast<std::size_t>(slot)] = int16_t(101 + slot);
    Reachable(1, "Zelm740", 3, static_cast<int32_t>(h0 + 300));
    for (int r = 0; r < 2; ++r)
        for (int slot = 0; slot < g_ZelmInfo[static_cast<std::size_t>(r)].iZelm_Maxchannel; ++slot) {
            const int id = Module_DB_Access::RecorderChannelId(g_ZelmInfo[static_cast<std::size_t>(r)], slot);
            // From 00:05 to 00:50 and, after a gap, from 01:10 to 01:55 (+ a minute a channel).
            recorders.recordings[r][id] = {{h0 + 300 + 60 * slot, h0 + 3000},
                                           {h0 + kHour + 600, h0 + kHour + 3300 + 60 * slot}};
        }
    for (int k = 0; k < 120; ++k) {
        Tick();
        recorders.Answer();
        Step(1);
    }
    for (int r = 0; r < 2; ++r) {
        const ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(r)];
        db::Recordset rs;
        rs.OpenQuery(Module_DB_Access::SharedConnection(),
                     "SELECT CH, lBeginTime, lEndTime, REC FROM " +
                         Module_DB_Access::RecIndexTable(r + 1, true) +
                         " WHERE lEndTime <= ? ORDER BY CH, lBeginTime",
                     {db::Value(static_cast<int32_t>(HourOf(now_)))});
        std::vector<std::string> stored, expected;
        for (int32_t i = 0; i < rs.RecordCount(); ++i) {
            rs.MoveTo(i);
            stored.push_back(std::to_string(rs.Field("CH").ToInt32()) + "@" +
                             std::to_string(rs.Field("lBeginTime").ToInt32()) + ":" +
                             rs.Field("REC").ToText());
        }
        for (int slot = 0; slot < z.iZelm_Maxchannel; ++slot) {
            const int id = Module_DB_Access::RecorderChannelId(z, slot);
            for (int64_t h = h0; h < HourOf(now_); h += kHour)
                expected.push_back(std::to_string(id) + "@" + std::to_string(h) + ":" +
                                   recorders.Map(r, id, h, h + kHour, 360));
        }
        EXPECT_EQ(stored, expected) << "recorder " << r;
    }
}

}  // namespace

// The service window's housekeeping: the retention pass on the real
// database, the discovery notice with a real host-name look-up, and the
// recorder user id through the command layer's real group routing.
#include "client/events/ServiceHousekeeping.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "client/events/RecorderRequests.h"
#include "common/config/Module_DB_Access_RecIndex.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/client/events/RecIndexTestSupport.h"

namespace {

constexpr int64_t kOneHour = 3600;

class HousekeepingTest : public eventstest::EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        g_ZelmRecSyncArray.clear();
    }
    void TearDown() override {
        g_ZelmRecSyncArray.clear();
        EventsTest::TearDown();
    }
};

// One old finished row and one old event per channel of each recorder
// given; → the recorders (numbers) that lost them in one tick, 0 for none.
class RetentionTest : public HousekeepingTest {
protected:
    int Tick(const std::vector<int>& recorders) {
        const int32_t old = static_cast<int32_t>(now_ / kOneHour * kOneHour - 5 * kOneHour);
        for (int number : recorders) {
            Exec("DELETE FROM " + Module_DB_Access::RecIndexTable(number, true));
            Insert(Module_DB_Access::RecIndexTable(number, true), {{"CH", int16_t{1}},
                                                                   {"lBeginTime", old},
                                                                   {"lEndTime", old + 3600},
                                                                   {"REC", std::string(360, '0')}});
        }
        pass.Timer_DeleteData_Timer();
        int pruned = 0;
        for (int number : recorders) {
            db::Recordset rs;
            rs.OpenQuery(Module_DB_Access::SharedConnection(),
                         "SELECT count(*) AS n FROM " + Module_DB_Access::RecIndexTable(number, true));
            if (rs.Field("n").ToInt32() == 0) pruned = number;
        }
        return pruned;
    }
    int16_t bStartTimeQuery = -1;
    RetentionPass pass{bStartTimeQuery};
};

// Slots 2 and 5 hold recorders whose first recording time is known, slot 9
// one whose recorder reports none (0): a pass takes sixteen ticks, a
// recorder after empty slots is handled once for each of them, the one
// without a first recording time loses nothing; nothing happens while the
// first-recording-time query runs or after the pass until the next cycle.
TEST_F(RetentionTest, APassVisitsEverySlotOnceATick) {
    for (int slot : {2, 5, 9}) {
        ZelmInfo& z = Recorder(slot, "Zelm", 1);
        z.lFirstRecTime[0] = slot == 9 ? 0 : static_cast<int32_t>(now_ - kOneHour);
    }
    const std::vector<int> numbers{3, 6, 10};
    EXPECT_EQ(Tick(numbers), 0);  // the query runs
    bStartTimeQuery = 0;
    pass.StartPass();
    std::vector<int> pruned;
    for (int k = 0; k < 16; ++k) pruned.push_back(Tick(numbers));
    EXPECT_EQ(pruned, (std::vector<int>{3, 3, 3, 6, 6, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(pass.bDeleteDataDone, -1);
    EXPECT_EQ(Tick(numbers), 0);  // the pass is over
    pass.StartPass();
    EXPECT_EQ(Tick(numbers), 3);
}

// The balloon names the devices found that are no configured recorder; a
// recorder configured by its host name is known by the address the name
// resolves to. Outside system mode or with the notice unchecked the list is
// still made, and no balloon shows.
TEST_F(HousekeepingTest, TheDiscoveryNoticeNamesTheUnknownDevices) {
    g_Language = Module_PublicFunction::kLangEnglish;
    Recorder(0, "Zelm");                               // 10.0.0.1
    Recorder(1, "CaddowVorn").sZelm_IP = "localhost";  // 127.0.0.1
    struct Case {
        std::vector<std::string> found;
        bool notify, systemMode;
        std::vector<std::string> listed;
        std::string balloon;
    };
    const Case cases[] = {
        {{"10.0.0.1", "127.0.0.1"}, true, true, {}, ""},
        {{"10.0.0.9", "10.0.0.1", "10.0.0.8"},
         true,
         true,
         {"10.0.0.9", "10.0.0.8"},
         "Devcie is Found!\r\n10.0.0.9\r\n10.0.0.8|Auto-Search Notice"},
        {{"10.0.0.9"}, false, true, {"10.0.0.9"}, ""},
        {{"10.0.0.9"}, true, false, {"10.0.0.9"}, ""},
    };
    HostNames names;
    for (const Case& c : cases) {
        std::vector<std::string> balloons;
        DiscoveryNotice notice(names, {[&](int32_t n) { return c.found.at(static_cast<std::size_t>(n)); },
                                       [&] { return c.notify; }, [&] { return c.systemMode; },
                                       [&](const std::string& message, const std::string& title) {
                                           balloons.push_back(message + "|" + title);
                                       }});
        notice.List_ZelmSearch = {"stale"};
        notice.VeskorCtrl1_ReceiveDevice(static_cast<long>(c.found.size()));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (names.Busy("localhost") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        notice.Tick();
        EXPECT_EQ(notice.List_ZelmSearch, c.listed);
        EXPECT_EQ(balloons,
                  c.balloon.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.balloon});
    }
}

// The user id of a "Zelm" recorder: a number is kept, a reply that is no
// number or a failed request keeps the id before it; the handle is released
// every time. Other device types are never asked.
TEST_F(HousekeepingTest, TheUserIdIsKeptOnlyWhenTheRecorderGivesANumber) {
    for (auto [r, type] : {std::pair{0, "Zelm"}, {1, "Zelm300"}, {2, "CaddowVorn"}, {3, "Zelm740"}})
        Recorder(r, type);
    recindextest::FakeRecorders recorders;
    RecorderUserIds ids(recorders);
    struct Replies : Module_Parameter_Main::PlainReplyTargets {
        RecorderUserIds* ids = nullptr;
        void GetRecStartTime(int16_t, int16_t, const std::string&) override {}
        void GetEvents(int16_t, int16_t, const std::string&) override {}
        void GetTriggerReturn(int16_t, int16_t, const std::string&) override {}
        void GetChannelStatusReturn(int16_t, int16_t, const std::string&) override {}
        void GetNVRStatus(int16_t, int16_t, const std::string&) override {}
        void GetUserIDReturn(int16_t rec, int32_t status, const std::string& uid) override {
            ids->GetUserIDReturn(rec, status, uid);
        }
    } replies;
    replies.ids = &ids;
    const auto ask = [&](const std::string& uid, int32_t status) {
        recorders.userId = uid;
        recorders.releases.clear();
        for (int16_t r = 0; r < 4; ++r) ids.GetUserIDFromZelm(r);
        int16_t again = 0;
        ids.GetUserIDFromZelm(again);  // awaiting its answer: not asked twice
        recorders.Answer(status, &replies);
        EXPECT_EQ(recorders.releases.size(), 1u);
        return g_ZelmUserID;
    };
    EXPECT_EQ(ask("7", 1), (std::array<int16_t, 16>{7}));
    EXPECT_EQ(ask("x", 1), (std::array<int16_t, 16>{7}));
    EXPECT_EQ(ask("9", -163), (std::array<int16_t, 16>{7}));
    EXPECT_EQ(ask("9", 1), (std::array<int16_t, 16>{9}));
}

}  // namespace

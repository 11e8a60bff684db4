// End to end on the real components: a plain recorder on 127.0.0.2 and a
// Vorn-family recorder on 127.0.0.3 recorded two hours with a gap; the
// service window starts, learns their first recording times and keeps
// their recording index, until every ended hour of each channel is a
// finished row equal to the recorder's own map, slot by slot. The plain
// recorder's user id comes through the same components.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>

#include "client/service/Form_Service.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access_RecIndex.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "common/runtime/DeviceArray.h"
#include "devicecmd/CgiEngine.h"
#include "streaming/Dravik.h"
#include "tests/client/events/EventsTestSupport.h"
#include "tests/client/events/ServiceOnComponents.h"
#include "tools/simrec/SimEvents.h"
#include "tools/simrec/SimRecorder.h"

using namespace std::chrono_literals;

namespace {

constexpr int64_t kHourLength = 3600;
constexpr uint16_t kChannels = 2;

class RecIndexEndToEnd : public eventstest::EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        clock_.Set({});  // the components run on the time of day
        tamblet::CGI_SetDiagnostics(false);
        g_ZelmRecSyncArray.clear();
        g_VornRecSyncArray.clear();
        // The two hours before the current one: recording from :05 to :50,
        // a gap, and from :10 to :55 of the next hour (a minute later on
        // the second channel).
        h0 = rt::GetClock().Now().sec / kHourLength * kHourLength - 2 * kHourLength;
        plain = Start("127.0.0.2");
        vorn = Start("127.0.0.3");
        ASSERT_TRUE(plain && vorn);
        Configure(0, "Zelm", *plain);
        Configure(1, "CaddowVorn", *vorn);
        DeviceArray::GetDeviceArrayInfo(g_ZelmInfo);  // as the start-up does
        Form_COM::Install(RealComponents::Factory(&service), &service);
    }
    void TearDown() override {
        Form_COM::Unload();
        plain.reset();
        vorn.reset();
        g_DeviceArray.clear();
        g_ZelmRecSyncArray.clear();
        g_VornRecSyncArray.clear();
        tamblet::CGI_SetDiagnostics(true);
        EventsTest::TearDown();
    }
    std::vector<simrec::Recording> Recordings(uint16_t channel) const {
        const int64_t late = 60 * (channel - 1);
        return {{h0 + 300, h0 + 3000}, {h0 + kHourLength + 600 + late, h0 + kHourLength + 3300 + late}};
    }
    std::unique_ptr<simrec::SimRecorder> Start(const std::string& address) {
        simrec::RecorderSetup setup;
        setup.name = address;
        setup.address = address;
        setup.accounts = {{"admin", "test-secret"}};
        setup.userId = "7";
        for (uint16_t c = 1; c <= kChannels; ++c)
            setup.channels.push_back({c, "", true, Recordings(c), false});
        auto recorder = std::make_unique<simrec::SimRecorder>(setup);
        std::string why;
        if (recorder->Start(&why) != rt::kSuccess) {
            ADD_FAILURE() << why;
            return nullptr;
        }
        return recorder;
    }
    static void Configure(int r, const std::string& type, const simrec::SimRecorder& at) {
        ZelmInfo& z = Recorder(r, type, kChannels);
        z.sZelm_IP = at.Address();
        z.iZelm_HttpPort = at.HttpPort();
        z.iZelm_VideoPort = at.VtcPort();
        z.sZelm_Password = "test-secret";
    }
    // The finished rows of the two hours as "CH@begin:map", and what the
    // recorder's own table gives for them.
    std::vector<std::string> Stored(int r) const {
        db::Recordset rs;
        rs.OpenQuery(
            Module_DB_Access::SharedConnection(),
            "SELECT CH, lBeginTime, REC FROM " + Module_DB_Access::RecIndexTable(r + 1, true) +
                " WHERE lBeginTime >= ? AND lBeginTime < ? ORDER BY CH, lBeginTime",
            {db::Value(static_cast<int32_t>(h0)), db::Value(static_cast<int32_t>(h0 + 2 * kHourLength))});
        std::vector<std::string> rows;
        for (int32_t i = 0; i < rs.RecordCount(); ++i) {
            rs.MoveTo(i);
            rows.push_back(std::to_string(rs.Field("CH").ToInt32()) + "@" +
                           std::to_string(rs.Field("lBeginTime").ToInt32()) + ":" + rs.Field("REC").ToText());
        }
        return rows;
    }
    std::vector<std::string> Expected() const {
        std::vector<std::string> rows;
        for (uint16_t c = 1; c <= kChannels; ++c)
            for (int64_t h = h0; h < h0 + 2 * kHourLength; h += kHourLength)
                rows.push_back(std::to_string(c) + "@" + std::to_string(h) + ":" +
                               simrec::RecordingMap(Recordings(c), h, h + kHourLength, 360));
        return rows;
    }
    bool Load() { return eventstest::LoadServiceOnComponents(service); }
    template <class Done>
    bool RunUntil(Done done, std::chrono::seconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return done();
    }

    int64_t h0 = 0;
    Form_Service service;
    std::unique_ptr<simrec::SimRecorder> plain, vorn;
};

TEST_F(RecIndexEndToEnd, BothRecordersIndexesEqualTheirOwnTablesSlotBySlot) {
    ASSERT_TRUE(Load());
    const auto done = [&] { return Stored(0) == Expected() && Stored(1) == Expected(); };
    EXPECT_TRUE(RunUntil(done, 60s));
    EXPECT_EQ(Stored(0), Expected());
    EXPECT_EQ(Stored(1), Expected());
    // The Vorn-family recorder was asked one channel at a time, without the
    // list wrapper.
    for (const simrec::LoggedRequest& r : vorn->Requests()) {
        if (r.kind == simrec::LoggedRequest::Command && r.id == 28675) {
            EXPECT_EQ(r.text.find("CHList"), std::string::npos) << r.text;
        }
    }
}

// "uid=7" is kept; "uid=x" keeps the id before it.
TEST_F(RecIndexEndToEnd, ThePlainRecordersUserIdComesWithoutWaiting) {
    ASSERT_TRUE(Load());
    const auto answered = [] {
        for (const RecSyncItem& e : g_ZelmRecSyncArray)
            if (e.lGroupID == Module_Parameter_Main::kGroupUserId && e.lHandleID >= 0) return false;
        return true;
    };
    int16_t rec = 0;
    service.GetUserIDFromZelm(rec);
    EXPECT_FALSE(answered());
    EXPECT_TRUE(RunUntil([] { return g_ZelmUserID[0] == 7; }, 10s));
    plain->AddHttpRoute({"GET", "/system/getuid.cgi", 200, {}, "uid=x\n"});
    service.GetUserIDFromZelm(rec);
    EXPECT_FALSE(answered());
    EXPECT_TRUE(RunUntil(answered, 10s));
    EXPECT_EQ(g_ZelmUserID[0], 7);
}

}  // namespace

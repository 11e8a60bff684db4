// The service window's start on the real components against the simulated
// recorder on loopback: the time zone the recorder reports is applied, and
// sixteen silent recorders neither hold up the start nor go past their
// bound (on the injected clock) before they keep their stored values.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <thread>

#include "client/service/Form_Service.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "devicecmd/CgiEngine.h"
#include "streaming/Dravik.h"
#include "tests/client/service/ServiceTestSupport.h"
#include "tools/simrec/SimRecorder.h"

using namespace std::chrono_literals;

namespace {

using servicetest::kOffsets;

class ServiceRecorderTest : public servicetest::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        tamblet::CGI_SetDiagnostics(false);
        simrec::RecorderSetup setup;
        setup.accounts = {{"admin", "test-secret"}};
        setup.timeZone = "20";
        setup.summerTime = "1";
        recorder = std::make_unique<simrec::SimRecorder>(setup);
        std::string why;
        ASSERT_EQ(recorder->Start(&why), rt::kSuccess) << why;
        Form_COM::Install(RealComponents::Factory(&service), &service);
    }
    void TearDown() override {
        Form_COM::Unload();
        recorder.reset();
        tamblet::CGI_SetDiagnostics(true);
        ServiceTest::TearDown();
    }
    // A "Zelm" recorder in slot r on the simulated recorder, stored zone 5.
    void OnSimulated(int r) {
        ZelmInfo& z = Recorder(r, "Zelm");
        z.sZelm_IP = recorder->Address();
        z.iZelm_HttpPort = recorder->HttpPort();
        z.sZelm_UserName = "admin";
        z.sZelm_Password = "test-secret";
        z.iZelm_TimeZoneNum = 5;
    }
    bool Load() {
        Form_COM& com = Form_COM::Instance();
        return service.Form_Load({&com.Host(), &com.Real()->Dravik(), kOffsets, {}});
    }
    // One round of the host's tick and the Qt events.
    void Round() {
        Form_COM::Instance().Timer100_Timer();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(2ms);
    }
    int FallbackLines() const {
        const std::string all = LogText();
        int n = 0;
        for (std::size_t at = all.find(RecorderTimeZones::kFallbackLine); at != std::string::npos;
             at = all.find(RecorderTimeZones::kFallbackLine, at + 1))
            ++n;
        return n;
    }

    Form_Service service;
    std::unique_ptr<simrec::SimRecorder> recorder;
};

TEST_F(ServiceRecorderTest, TheZoneTheRecorderReportsIsApplied) {
    rt::SetClock(nullptr);  // the components' ticks run on the time of day here
    OnSimulated(4);
    ASSERT_TRUE(Load());
    EXPECT_EQ(g_ZelmTimeOffset[4], -10 * 3600);  // stored values until the answer
    const auto until = std::chrono::steady_clock::now() + 15s;
    while (service.Logic().TimeZonesPending() && std::chrono::steady_clock::now() < until) Round();
    EXPECT_EQ(g_ZelmTimeOffset[4], 3600);
    EXPECT_EQ(g_ZelmSummerTime[4], 1);
    EXPECT_EQ(g_ZelmInfo[4].iZelm_TimeZoneNum, 20);
    EXPECT_EQ(FallbackLines(), 0);
    std::vector<std::string> asked;
    for (const auto& r : recorder->Requests())
        if (r.kind == simrec::LoggedRequest::Http) asked.push_back(r.text);
    // The identification first, then the time-zone group once. (The alive
    // check's probe and the synchronisation ask the recorder too.)
    const auto param = std::find(asked.begin(), asked.end(), "GET /param.cgi?action=get&group=zelm.time");
    ASSERT_NE(param, asked.end());
    EXPECT_EQ(std::count(asked.begin(), asked.end(), *param), 1);
    EXPECT_NE(std::find(asked.begin(), param, "GET /getgid.cgi"), param);
}

TEST_F(ServiceRecorderTest, SixteenSilentRecordersKeepTheirStoredZonesAtTheBound) {
    recorder->SetSilent(true);
    for (int r = 0; r < 16; ++r) OnSimulated(r);
    // With the clock standing still, a start that waited for any answer
    // would never come back.
    ASSERT_TRUE(Load());
    EXPECT_EQ(std::count_if(g_VornRecSyncArray.begin(), g_VornRecSyncArray.end(),
                            [](const RecSyncItem& e) { return e.lHandleID >= 0; }),
              16);
    EXPECT_TRUE(service.TimeZoneTimer().isActive());
    const auto step = [&] {
        clock.Advance(100ms);
        Round();
        service.Logic().TimeZoneTick();
    };
    for (int i = 0; i < 19; ++i) step();
    EXPECT_EQ(FallbackLines(), 0);
    EXPECT_TRUE(service.Logic().TimeZonesPending());
    step();  // 2 s after the start
    EXPECT_EQ(FallbackLines(), 16);
    EXPECT_FALSE(service.Logic().TimeZonesPending());
    for (int r = 0; r < 16; ++r) EXPECT_EQ(g_ZelmTimeOffset[static_cast<std::size_t>(r)], -10 * 3600) << r;
}

}  // namespace

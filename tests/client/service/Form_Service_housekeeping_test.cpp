// The service window's housekeeping wiring on stand-in components: the
// recording-index and retention timers run from the start, a completed
// first-recording-time cycle starts a retention pass, and the end of a LAN
// search reads the found addresses from the host's discovery control.
#include <gtest/gtest.h>

#include <QAction>

#include "client/service/Form_Service.h"
#include "streaming/FakeDravik.h"
#include "tests/client/service/ServiceTestSupport.h"

namespace {

class FormServiceHousekeepingTest : public servicetest::ServiceTest {
protected:
    struct Parts : servicetest::Components {
        using Components::Components;
        std::string GetIPAdd(int32_t n) override { return n == 0 ? "10.0.0.1" : "10.0.0.77"; }
    };
    void SetUp() override {
        ServiceTest::SetUp();
        FormCom::Host::Install([this] { return std::make_unique<Parts>(log); }, &service);
        host = &FormCom::Host::Instance();
    }
    void TearDown() override {
        FormCom::Host::Unload();
        ServiceTest::TearDown();
    }

    std::vector<std::string> log;
    dravik::FakeDravik dravik;
    Form_Service service;
    FormCom::Host* host = nullptr;
    std::array<int16_t, 1> wallFlags{};
};

TEST_F(FormServiceHousekeepingTest, TimersRetentionHookAndDiscoveryAreWired) {
    Recorder(0, "Zelm");
    ASSERT_TRUE(service.Form_Load({host, &dravik, servicetest::kOffsets, wallFlags}));
    EXPECT_TRUE(service.Timer(ServiceTimer::Timer_SynRec).isActive());
    EXPECT_TRUE(service.Timer(ServiceTimer::Timer_DeleteData).isActive());

    // No recorder answered the alive check: the query's cycle ends at its
    // first tick, and a retention pass starts.
    service.Retention().bDeleteDataDone = -1;
    service.Sync().Timer_GetStartTime();
    EXPECT_EQ(service.Logic().bStartTimePending, 0);
    EXPECT_EQ(service.Retention().bDeleteDataDone, 0);

    service.VeskorCtrl1_ReceiveDevice(2);
    EXPECT_EQ(service.Discovery().List_ZelmSearch, std::vector<std::string>{"10.0.0.77"});
}

}  // namespace

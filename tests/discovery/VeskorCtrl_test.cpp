#include "discovery/VeskorCtrl.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/discovery/DatagramBuilder.h"
#include "tests/discovery/LoopbackLan.h"

namespace veskor {
namespace {

using namespace std::chrono_literals;
using test::Datagram;

TEST(VeskorCtrlModes, ModeTableAndMacText) {
    const uint32_t masks[] = {1, 7, 4, 5, 2, 8, 16, 24, 28, 32};
    for (int mode = 0; mode < 10; ++mode) EXPECT_EQ(SearchModeMask(mode), masks[mode]) << mode;
    EXPECT_EQ(SearchModeMask(10), 0u);
    EXPECT_EQ(SearchModeMask(-1), 0u);
    const uint8_t mac[6] = {0x00, 0x0f, 0x7c, 0x01, 0xab, 0xcd};
    EXPECT_EQ(MacText(mac), "00-0f-7c-01-ab-cd");
}

struct Events : IVeskorCtrlEvents {
    std::vector<int32_t> received;
    void ReceiveDevice(int32_t n) override { received.push_back(n); }
};

class VeskorCtrlSearch : public test::LoopbackLan {
protected:
    // Three cameras: ACTI, HUNT and SONY.
    void AddCameras() {
        AddDevice(0, {Datagram(176)
                          .At(12, "ACTi  ")
                          .At(36, "ACD-21")
                          .At(44, "192.0.2.10")
                          .At(92, "00:0f:7c:01:ab:cd")
                          .At(160, {0x50, 0x00})});
        AddDevice(4, {Datagram(71).At(0, "IPCam").At(10, {192, 0, 2, 12}).At(50, "8088").At(70, {7})});
        Datagram sony;
        sony.Append({0x02})
            .Append("MAC:00:11:22:33:44:55")
            .Append({0xFF})
            .Append("IPADR:192.0.2.17")
            .Append({0xFF, 0x03});
        AddDevice(7, {sony});
        StartLan();
    }
    static bool Heard(int n) {
        return WaitUntil([n] { return SEARCH_DatagramsReceived() >= n; });
    }
    // Ticks every second from `from` to `to` (inclusive) on the clock.
    void TickSeconds(VeskorCtrl& ctrl, int from, int to) {
        for (int s = from; s <= to; ++s) {
            Step(1s);
            ctrl.Tick();
        }
    }
};

TEST_F(VeskorCtrlSearch, ServiceSearchFiresReceiveDeviceOnTheThirteenthSecond) {
    AddCameras();
    VeskorCtrl ctrl;
    Events events;
    ctrl.SetEventSink(&events);
    ctrl.SearchDeviceMode(0);
    ASSERT_EQ(ctrl.StartSearchService(), 1);
    EXPECT_EQ(ctrl.StartSearchService(), kServiceBusy);
    VeskorCtrl setup;
    EXPECT_EQ(setup.StartSearch(0), -1);  // at once, without waiting
    ASSERT_TRUE(Heard(3));
    TickSeconds(ctrl, 1, 12);  // the search ends at 12 s
    EXPECT_TRUE(events.received.empty());
    TickSeconds(ctrl, 13, 13);
    ASSERT_EQ(events.received, std::vector<int32_t>{3});
    TickSeconds(ctrl, 14, 15);
    EXPECT_EQ(events.received.size(), 1u);  // once per search

    std::map<std::string, int> byAddress;
    for (int i = 0; i < 3; ++i) byAddress[ctrl.GetIPAdd(i)] = i;
    ASSERT_EQ(byAddress.size(), 3u);
    int acti = byAddress.at("192.0.2.10");
    EXPECT_EQ(ctrl.GetManufactory(acti), "ACTi");  // trailing blanks stripped
    EXPECT_EQ(ctrl.GetModel(acti), "ACD-21");
    EXPECT_EQ(ctrl.GetHttpPort(acti), 80);
    EXPECT_EQ(ctrl.GetDeviceType(acti), kDeviceCamera);
    EXPECT_EQ(ctrl.GetMAC(acti), "00-0f-7c-01-ab-cd");
    EXPECT_EQ(ctrl.GetModel(byAddress.at("192.0.2.12")), "7");
    // Past the count, and the blocking getters, read nothing.
    EXPECT_EQ(ctrl.GetIPAdd(3), "");
    EXPECT_EQ(ctrl.GetManufactory(255), "");
    EXPECT_EQ(ctrl.GetHttpPort(-1), 0);
    EXPECT_EQ(ctrl.GetManufactoryEx(0), "");
}

TEST_F(VeskorCtrlSearch, BlockingSearchReturnsTheCountWithProgress) {
    AddCameras();
    VeskorCtrl ctrl;
    std::vector<int> steps;
    ctrl.SetProgressCallback([&](int step) {
        steps.push_back(step);
        // The clock moves on once the fake devices were heard.
        if (SEARCH_DatagramsReceived() >= 3) Step(1s);
    });
    ctrl.SearchDeviceMode(1);
    ASSERT_EQ(ctrl.StartSearch(0), 3);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), 0);
    EXPECT_LE(steps.back(), 6);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));

    std::map<std::string, int> byAddress;
    for (int i = 0; i < 3; ++i) byAddress[ctrl.GetIPAdd(i)] = i;
    ASSERT_EQ(byAddress.size(), 3u);
    int acti = byAddress.at("192.0.2.10");
    EXPECT_EQ(ctrl.GetManufactoryEx(acti), "ACTi");
    EXPECT_EQ(ctrl.GetModelEx(acti), "ACD-21");
    EXPECT_EQ(ctrl.GetHttpPortEx(acti), 80);
    EXPECT_EQ(ctrl.GetDeviceTypeEx(acti), kDeviceCamera);
    EXPECT_EQ(ctrl.GetBrandCode(acti), 9);
    EXPECT_EQ(ctrl.GetPortType(acti), 0);
    EXPECT_EQ(ctrl.GetMAC(acti), "00-0f-7c-01-ab-cd");
    EXPECT_EQ(ctrl.GetBrandCode(byAddress.at("192.0.2.17")), 6);
    EXPECT_EQ(ctrl.GetIPAdd(3), "");

    // The engine was released: the next search may start.
    EXPECT_EQ(ctrl.StartSearchService(), 1);
}

TEST_F(VeskorCtrlSearch, ModesWithoutTheCameraBitFindNoCameras) {
    AddCameras();
    VeskorCtrl ctrl;
    Events events;
    ctrl.SetEventSink(&events);
    for (int32_t mode : {2, 10, -1}) {
        SCOPED_TRACE(mode);
        ctrl.SearchDeviceMode(mode);
        ASSERT_EQ(ctrl.StartSearchService(), 1);
        ASSERT_TRUE(Heard(3));
        TickSeconds(ctrl, 1, 13);
        ASSERT_FALSE(events.received.empty());
        EXPECT_EQ(events.received.back(), 0);
        events.received.clear();
    }
}

TEST_F(VeskorCtrlSearch, DestroyTwiceAndStartAgain) {
    AddCameras();
    VeskorCtrl ctrl;
    EXPECT_TRUE(SEARCH_IsRunning());
    EXPECT_EQ(ctrl.SearchDestroy(), 1);
    EXPECT_FALSE(SEARCH_IsRunning());
    EXPECT_EQ(ctrl.SearchDestroy(), 1);
    Events events;
    ctrl.SetEventSink(&events);
    ASSERT_EQ(ctrl.StartSearchService(), 1);  // takes the engine again
    EXPECT_TRUE(SEARCH_IsRunning());
    ASSERT_TRUE(Heard(3));
    TickSeconds(ctrl, 1, 13);
    EXPECT_EQ(events.received, std::vector<int32_t>{3});
}

TEST_F(VeskorCtrlSearch, TwoControlsShareTheEngine) {
    AddCameras();
    VeskorCtrl first;
    {
        VeskorCtrl second;
        ASSERT_EQ(second.StartSearchService(), 1);
        EXPECT_EQ(first.StartSearchService(), kServiceBusy);
        ASSERT_TRUE(Heard(3));
        Events events;
        second.SetEventSink(&events);
        TickSeconds(second, 1, 13);
        EXPECT_EQ(events.received, std::vector<int32_t>{3});
        EXPECT_EQ(first.ServiceDeviceCount(), 3);  // the table is process-wide
    }
    EXPECT_TRUE(SEARCH_IsRunning());  // the first still holds it
}

}  // namespace
}  // namespace veskor

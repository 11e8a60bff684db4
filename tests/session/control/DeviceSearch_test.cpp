// The control's device search over the real discovery engine, with fake
// devices on loopback and the engine's timers on a manual clock.
#include "session/control/DeviceSearch.h"

#include <gtest/gtest.h>

#include "tests/discovery/DatagramBuilder.h"
#include "tests/discovery/LoopbackLan.h"
#include "tests/session/control/FakeMemberPort.h"

namespace {

using namespace std::chrono_literals;
using veskor::SearchDeviceRecord;

SearchDeviceRecord Device(const char* address, uint16_t port, const char* maker, const char* model,
                          int32_t type, uint16_t portType, const char* name) {
    SearchDeviceRecord r{};
    veskor::SetField(r.address, address);
    veskor::SetField(r.manufacturer, maker);
    veskor::SetField(r.model, model);
    veskor::SetField(r.deviceName, name);
    r.httpPort = port;
    r.deviceType = type;
    r.portType = portType;
    return r;
}

TEST(DeviceListXml, ListsEveryDeviceButOwnRecordersWithoutTheirPort) {
    const std::vector<SearchDeviceRecord> found = {
        Device("192.0.2.1", 80, "A&B", "M<1>", 1, 0, "Door \"east\""),
        Device("192.0.2.2", 8080, "Vorn", "NR16", 8, 0, "skipped"),
        Device("192.0.2.3", 65535, "Vorn", "NR32", 8, 1, "Hall"),
        Device("192.0.2.4", 81, "", "", 16, 5, ""),
    };
    EXPECT_EQ(
        DeviceListXml(found),
        "<DeviceList>"
        "<Device><IP>192.0.2.1</IP><Port>80</Port><Manufacturer>A&amp;B</Manufacturer>"
        "<Model>M&lt;1&gt;</Model><DeviceType>1</DeviceType><DeviceName>Door \"east\"</DeviceName></Device>"
        "<Device><IP>192.0.2.3</IP><Port>65535</Port><Manufacturer>Vorn</Manufacturer>"
        "<Model>NR32</Model><DeviceType>8</DeviceType><DeviceName>Hall</DeviceName></Device>"
        "<Device><IP>192.0.2.4</IP><Port>81</Port><Manufacturer></Manufacturer><Model></Model>"
        "<DeviceType>16</DeviceType><DeviceName></DeviceName></Device>"
        "</DeviceList>\n");
    EXPECT_EQ(DeviceListXml({}), "<DeviceList></DeviceList>\n");
    // A list that does not fit is reported empty, never cut.
    std::vector<SearchDeviceRecord> many(
        1200, Device("192.0.2.9", 80, "x", "y", 1, 0, std::string(126, 'n').c_str()));
    EXPECT_EQ(DeviceListXml(many), "");
}

class DeviceSearchTest : public veskor::test::LoopbackLan {
protected:
    static std::string HuntReply(uint8_t last) {
        return veskor::test::Datagram(71).At(0, "IPCam").At(10, {192, 0, 2, last}).At(50, "80").At(70, {1});
    }
    std::vector<std::string> Results(FakeMemberPort& port) {
        std::vector<std::string> texts;
        for (auto& r : port.Posts())
            if (r.type == kRecSearchDeviceResult) texts.push_back(r.text);
        return texts;
    }
};

TEST_F(DeviceSearchTest, ASearchReportsTheDevicesFoundOnce) {
    AddDevice(4, {HuntReply(1), HuntReply(2)}, "PCEdit");
    StartLan();
    FakeMemberPort port, otherPort;
    DeviceSearch search(port), other(otherPort);
    EXPECT_EQ(search.SearchDevice(2, 3), -1);   // none of the bits 4, 8, 16
    EXPECT_EQ(search.SearchDevice(5, -1), -1);  // a negative time-out
    ASSERT_EQ(search.SearchDevice(5, 3), 1);    // cameras and own recorders of group 0
    EXPECT_EQ(search.SearchDevice(5, 3), -30);
    EXPECT_EQ(other.SearchDevice(5, 3), -5);  // the engine runs one search at a time
    ASSERT_TRUE(WaitUntil([] { return veskor::SEARCH_DatagramsReceived() >= 2; }));
    Step(2s);
    EXPECT_TRUE(Results(port).empty());
    Step(1s);
    ASSERT_TRUE(WaitUntil([&] { return !Results(port).empty(); }));
    const std::string text = Results(port)[0];
    EXPECT_EQ(text.substr(0, 12), "<DeviceList>");
    EXPECT_NE(text.find("<Device><IP>192.0.2.1</IP><Port>80</Port>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Device><IP>192.0.2.2</IP><Port>80</Port>"), std::string::npos) << text;
    EXPECT_NE(text.find("<DeviceType>1</DeviceType>"), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n');
    EXPECT_TRUE(Results(otherPort).empty());

    // The search was released: both controls may search again.
    ASSERT_EQ(other.SearchDevice(16, 1), 1);
    ASSERT_TRUE(veskor::SEARCH_Settle());  // the search has begun
    Step(1s);
    ASSERT_TRUE(WaitUntil([&] { return !Results(otherPort).empty(); }));
    EXPECT_EQ(Results(otherPort)[0], "<DeviceList></DeviceList>\n");  // no device of type 16
    EXPECT_EQ(Results(port).size(), 1u);
}

// The control searches with the session's table: FUHO devices answer on
// the row's own port, SMAX devices to the sender.
TEST_F(DeviceSearchTest, TheSessionsSearchListsFuhoAndSmaxDevices) {
    AddDevice(27, {veskor::test::FuhoReply("00:1a:2b:3c:4d:5e", "192.0.2.61", "Gate")}, "IMAGIAQUERY,0",
              To::PortB);
    AddDevice(28, {veskor::test::SmaxReply("SV-3000")}, "SMTC");
    StartLan();
    FakeMemberPort port;
    DeviceSearch search(port);
    ASSERT_EQ(search.SearchDevice(5, 2), 1);
    ASSERT_TRUE(WaitUntil([] { return veskor::SEARCH_DatagramsReceived() >= 2; }));
    Step(2s);
    ASSERT_TRUE(WaitUntil([&] { return !Results(port).empty(); }));
    const std::string text = Results(port)[0];
    EXPECT_NE(
        text.find("<Device><IP>192.0.2.61</IP><Port>80</Port><Manufacturer>Fuho Tech</Manufacturer>"
                  "<Model>FH-100</Model><DeviceType>1</DeviceType><DeviceName>Gate</DeviceName></Device>"),
        std::string::npos)
        << text;
    EXPECT_NE(
        text.find("<Device><IP>192.0.2.60</IP><Port>8080</Port><Manufacturer>SmaxVision</Manufacturer>"
                  "<Model>SV-3000</Model><DeviceType>1</DeviceType><DeviceName>Lobby</DeviceName></Device>"),
        std::string::npos)
        << text;
}

TEST_F(DeviceSearchTest, TheEndOfASearchWhoseControlWentIsNotReported) {
    AddDevice(4, {HuntReply(1)}, "PCEdit");
    StartLan();
    ASSERT_EQ(veskor::SEARCH_Create(), 0);  // the engine outlives the control that goes
    FakeMemberPort keeperPort, gonePort;
    DeviceSearch keeper(keeperPort);
    {
        DeviceSearch gone(gonePort);
        ASSERT_EQ(gone.SearchDevice(5, 2), 1);
    }
    ASSERT_TRUE(veskor::SEARCH_Settle());
    Step(2s);
    ASSERT_TRUE(WaitUntil([&] { return keeper.SearchDevice(5, 1) == 1; }));  // the search was released
    EXPECT_TRUE(gonePort.Posts().empty());
    ASSERT_TRUE(veskor::SEARCH_Settle());
    Step(1s);
    ASSERT_TRUE(WaitUntil([&] { return !Results(keeperPort).empty(); }));
    veskor::SEARCH_Destroy();
}

}  // namespace

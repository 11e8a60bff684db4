#include "common/runtime/Module_PublicFunction_DeviceArray.h"

#include "common/runtime/DeviceArray.h"

#include <gtest/gtest.h>

#include <array>

using namespace Module_PublicFunction;

namespace {

DeviceArrayItem Entry(int16_t index, const char* type, const char* ip = "10.0.0.1", int32_t port = 80) {
    DeviceArrayItem d;
    d.iZelmIndex = index;
    d.sDeviceType = type;
    d.sIP = ip;
    d.lHttpPort = port;
    return d;
}

struct SyncChannel {
    int16_t iChannel;
    std::string sSegData;
};
struct VornEntry {
    int16_t iZelmIndex;
    std::vector<SyncChannel> SyncChannelList;
};

// A recorder of 8 channels, all configured except channel 2 (index 1).
const auto kEightButTwo = [](int16_t index) { return index != 1 && index < 8; };

}  // namespace

TEST(RecorderLookUps, SessionAndChannelScansTakeTheFirstMatch) {
    const std::vector<VornEntry> sessions = {{-1, {}}, {3, {{-1, ""}, {5, "a"}, {5, "b"}}}, {3, {}}, {7, {}}};
    EXPECT_EQ(GetVornConnectionHandle(sessions, 3), 1);
    EXPECT_EQ(GetVornConnectionHandle(sessions, 7), 3);
    EXPECT_EQ(GetVornConnectionHandle(sessions, 4), -1);
    EXPECT_EQ(GetVornConnectionHandle(std::vector<VornEntry>{}, 3), -1);
    const auto& list = sessions[1].SyncChannelList;
    EXPECT_EQ(SearchSyncStructtureIndex(list, 5, &SyncChannel::iChannel), 1);
    EXPECT_EQ(SearchSyncStructtureIndex(list, -1, &SyncChannel::iChannel), 0);
    EXPECT_EQ(SearchSyncStructtureIndex(list, 9, &SyncChannel::iChannel), -1);
}

TEST(RecorderLookUps, RecorderListSearches) {
    g_DeviceArray = {Entry(0, "Zelm", "10.0.0.1", 80), Entry(2, "Zelm", "10.0.0.2", 80),
                     Entry(2, "CaddowVorn")};
    EXPECT_TRUE(ExistNVRInNVRArray("10.0.0.2", 80, "Zelm"));
    EXPECT_FALSE(ExistNVRInNVRArray("10.0.0.2", 80, "Zelm740"));  // other type
    EXPECT_FALSE(ExistNVRInNVRArray("10.0.0.2", 81, "Zelm"));     // other port
    EXPECT_FALSE(ExistNVRInNVRArray("10.0.0.2", 80, "zelm"));     // letter case counts
    EXPECT_EQ(GetMyDeveiceArrayIndex(2), 1);
    EXPECT_EQ(GetMyDeveiceArrayIndex(0), 0);
    EXPECT_EQ(GetMyDeveiceArrayIndex(5), -1) << "not the first recorder's entry";
}

TEST(RecorderLookUps, CountsPerFamily) {
    g_DeviceArray = {DeviceArrayItem{}};
    EXPECT_EQ(GetZelmCount(0), 0);
    EXPECT_EQ(GetZelmCount(1), 1);  // the free entry counts with the rest
    g_DeviceArray = {Entry(0, "Zelm"),    Entry(1, "Zelm300"), Entry(2, "CaddowVorn"),
                     Entry(3, "Zelm740"), Entry(4, "Other"),   Entry(5, "ZELM")};
    EXPECT_EQ(GetZelmCount(0), 2);
    EXPECT_EQ(GetZelmCount(1), 4);
    EXPECT_EQ(GetZelmCount(-3), 4);
}

TEST(RecorderLookUps, NextPlainRecorderToSynchronise) {
    std::array<int16_t, 16> alive{};
    g_DeviceArray = {DeviceArrayItem{}};
    EXPECT_EQ(GetSmallBeginTimeForZelm(1000, alive), -1);  // no recorder configured

    g_DeviceArray = {Entry(0, "CaddowVorn"), Entry(1, "Zelm740")};
    alive.fill(-1);
    EXPECT_EQ(GetSmallBeginTimeForZelm(1000, alive), -1);  // Vorn family only

    g_DeviceArray = {Entry(0, "Zelm"), Entry(1, "Zelm300"), Entry(2, "CaddowVorn"), Entry(3, "Zelm")};
    alive.fill(0);
    EXPECT_EQ(GetSmallBeginTimeForZelm(1000, alive), -1);  // all unreachable

    alive.fill(-1);
    // Entry 0 picked at 100 and answered at 500; entry 1 picked at 400 (below
    // 500): taken, its return time 300 becomes the bound; entry 3 picked at
    // 350 is not below 300.
    g_DeviceArray[0].lSyncPickTime = 100;
    g_DeviceArray[0].lReturnTime = 500;
    g_DeviceArray[1].lSyncPickTime = 400;
    g_DeviceArray[1].lReturnTime = 300;
    g_DeviceArray[3].lSyncPickTime = 350;
    EXPECT_EQ(GetSmallBeginTimeForZelm(1000, alive), 1);
    alive[1] = 0;
    EXPECT_EQ(GetSmallBeginTimeForZelm(1000, alive), 3);  // 3 was picked at 350 < 500
    EXPECT_EQ(GetSmallBeginTimeForZelm(50, alive), -1);   // nothing picked before 50
    // A shorter flag table counts the recorders past its end as unreachable.
    EXPECT_EQ(GetSmallBeginTimeForZelm(1000, std::span<const int16_t>(alive.data(), 1)), 0);
}

TEST(RecorderLookUps, ReturnTimeGoesToTheFirstEntryOfTheFamily) {
    g_DeviceArray = {Entry(0, "Zelm"), Entry(1, "CaddowVorn"), Entry(1, "Zelm740"), Entry(1, "Zelm300")};
    SetDeviceArrayReturnTime(0, 1, 777);
    EXPECT_EQ(g_DeviceArray[1].lReturnTime, 0);
    EXPECT_EQ(g_DeviceArray[3].lReturnTime, 777);
    SetDeviceArrayReturnTime(1, 1, 888);
    EXPECT_EQ(g_DeviceArray[1].lReturnTime, 888);
    EXPECT_EQ(g_DeviceArray[2].lReturnTime, 0);
    SetDeviceArrayReturnTime(1, 0, 999);  // recorder 0 is plain: nothing changes
    SetDeviceArrayReturnTime(0, 5, 999);  // no such recorder
    for (const auto& d : g_DeviceArray) EXPECT_NE(d.lReturnTime, 999);
}

TEST(RecorderLookUps, ChannelListForANewCommand) {
    struct Case {
        const char* pending;
        int16_t n;
        const char* result;
        const char* pendingAfter;
    };
    const Case cases[] = {
        {"", 4, "1,3,4,5", ""},
        {"", 1, "1", ""},
        {"", 0, "", ""},
        {"7,3,2,", 4, "7,3", "7,3,2"},
        {"7,3,2", 1, "7", "7,3,2"},
        {"8,8", 4, "8,8", "8,8"},
        {"9,12", 4, "", "9,12"},  // channels past the recorder's 8 have no address
        // A part that is no channel number ends the list; what was collected
        // comes back as it stands.
        {"3,x,4", 4, "3,", "3,x,4"},
        {"3,0,4", 4, "3,", "3,0,4"},
        {"3,65", 4, "3,", "3,65"},
        {"3,,4", 4, "3,", "3,,4"},
        {"3,4,99", 1, "3,", "3,4,99"},
        {"5,,", 4, "5,", "5,"},
    };
    for (const Case& c : cases) {
        std::string pending = c.pending;
        EXPECT_EQ(GetIn4CHList(8, kEightButTwo, pending, c.n), c.result) << c.pending << " N=" << c.n;
        EXPECT_EQ(pending, c.pendingAfter) << c.pending;
    }
    std::string all;
    EXPECT_EQ(GetIn4CHList(
                  70, [](int16_t) { return true; }, all, 100)
                  .size(),
              std::string("1,2,3,4,5,6,7,8,9,").size() + 55 * 3);  // stops after channel 64, comma kept
}

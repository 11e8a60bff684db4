/*
 * Fills the global g_DeviceArray from sixteen recorder records and checks which of them get an
 * entry. The array outlives each test, so the first test sees the starting state only if nothing
 * in the process has filled it before.
 */
#include "common/runtime/DeviceArray.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// A recorder record with the recorder table's field names and widths.
struct ZelmRecord {
    std::string sZelm_IP;
    int32_t iZelm_HttpPort = 0;
    std::string sZelm_DeviceType;
    int16_t iZelm_Maxchannel = 0;
};

}  // namespace

TEST(DeviceArray, StartsAsOneFreeEntryAndStaysSoWithoutRecorders) {
    ASSERT_EQ(g_DeviceArray.size(), 1u);
    EXPECT_EQ(g_DeviceArray[0].iZelmIndex, -1);
    // Records without an address yield no entry, so the single free one with index -1 remains.
    DeviceArray::GetDeviceArrayInfo(std::array<ZelmRecord, 16>{});
    ASSERT_EQ(g_DeviceArray.size(), 1u);
    EXPECT_EQ(g_DeviceArray[0].iZelmIndex, -1);
    EXPECT_TRUE(g_DeviceArray[0].sIP.empty());
    EXPECT_TRUE(g_DeviceArray[0].sDeviceType.empty());
    EXPECT_EQ(g_DeviceArray[0].lHttpPort, 0);
}

TEST(DeviceArray, OneEntryPerDistinctRecorderInRecorderOrder) {
    // The position in this array is what comes back as iZelmIndex. Of the equal records 1 and 3
    // the first wins, so the entry has index 1 and 16 channels, not 8.
    std::array<ZelmRecord, 16> zelm{};
    zelm[1] = {"10.0.0.1", 80, "Zelm", 16};
    zelm[3] = {"10.0.0.1", 80, "Zelm", 8};         // same address, port and type: left out
    zelm[4] = {"10.0.0.1", 8080, "Zelm", 4};       // other port
    zelm[6] = {"10.0.0.1", 80, "CaddowVorn", 32};  // other type
    zelm[8] = {"", 80, "Zelm", 4};                 // no address
    zelm[15] = {"10.0.0.9", 81, "Zelm740", 64};
    DeviceArray::GetDeviceArrayInfo(zelm);

    struct Want {
        int16_t index;
        const char* ip;
        int32_t port;
        const char* type;
        int16_t channels;
    };
    const Want want[] = {{1, "10.0.0.1", 80, "Zelm", 16},
                         {4, "10.0.0.1", 8080, "Zelm", 4},
                         {6, "10.0.0.1", 80, "CaddowVorn", 32},
                         {15, "10.0.0.9", 81, "Zelm740", 64}};
    // Asserted rather than expected, since the loop below indexes g_DeviceArray by the wanted
    // count.
    ASSERT_EQ(g_DeviceArray.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        const DeviceArrayItem& d = g_DeviceArray[i];
        EXPECT_EQ(d.iZelmIndex, want[i].index);
        EXPECT_EQ(d.sIP, want[i].ip);
        EXPECT_EQ(d.lHttpPort, want[i].port);
        EXPECT_EQ(d.sDeviceType, want[i].type);
        EXPECT_EQ(d.iMaxChannel, want[i].channels);
        EXPECT_EQ(d.lSyncPickTime, 0);
        EXPECT_EQ(d.lReturnTime, 0);
    }
}

/*
 * Checks name lookup to dotted IPv4 text, where failure gives an empty string, and the helpers
 * that pick single bytes from a number.
 */
#include "common/runtime/Module_GetIpbyName.h"

#include <gtest/gtest.h>

TEST(GetIPByHostName, ResolvesNamesAndKeepsDottedAddresses) {
    EXPECT_EQ(Module_GetIpbyName::GetIPByHostName("localhost"), "127.0.0.1");
    EXPECT_EQ(Module_GetIpbyName::GetIPByHostName("10.1.2.3"), "10.1.2.3");
    // The top-level name "invalid" is reserved and never resolves.
    EXPECT_EQ(Module_GetIpbyName::GetIPByHostName("no-such-recorder.invalid"), "");
    EXPECT_EQ(Module_GetIpbyName::GetIPByHostName(""), "");
}

TEST(GetIPByHostName, ByteHelpers) {
    EXPECT_EQ(Module_GetIpbyName::LowByte(0x0201), 1);
    EXPECT_EQ(Module_GetIpbyName::HighByte(0x0201), 2);
    // Higher bits are ignored.
    EXPECT_EQ(Module_GetIpbyName::LowByte(0xFFFF0101u), 1);
    EXPECT_TRUE(Module_GetIpbyName::WinsockStartup());
}

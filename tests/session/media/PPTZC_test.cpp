// The PTZ controller hands command texts to its owner's module queue and
// counts those not yet answered; no joystick is found on this platform.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/MCT.h"
#include "session/media/PPTZC.h"

TEST(PPTZC, CommandsReachTheOwnerAndAreCountedUntilAnswered) {
    MCT_Create();
    const uint16_t owner = MCT_RegisterModule(90, 0, 0);
    PtzController* c = nullptr;
    ASSERT_EQ(PPTZC_Create(&c, owner), 0);
    EXPECT_EQ(PPTZC_PostCommand(c, "<CMD ID=\"1\"/>"), -1);  // before the notify ids
    PPTZC_SetNotifyIds(c);
    EXPECT_EQ(PPTZC_PostCommand(c, std::string(256, 'x')), -1);  // longer than the record holds
    ASSERT_EQ(PPTZC_PostCommand(c, "<CMD ID=\"7\"/>"), 0);
    EXPECT_EQ(PPTZC_Pending(c), 1);

    unsigned char buf[512] = {};
    uint16_t len = sizeof buf, sender = 0;
    ASSERT_EQ(MCT_ReceiveMessage(owner, &len, &sender, buf), kPtzMsgCommand);
    ASSERT_EQ(len, kPtzCommandText + 4);
    uint32_t n = 0;
    std::memcpy(&n, buf + kPtzCommandText, 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), n), "<CMD ID=\"7\"/>");

    PPTZC_CommandAnswered(c);
    PPTZC_CommandAnswered(c);  // a stray answer never goes below 0
    EXPECT_EQ(PPTZC_Pending(c), 0);
    EXPECT_EQ(PPTZC_CheckJoystick(c), -1);
    EXPECT_EQ(PPTZC_StartJoystick(c), -1);
    EXPECT_EQ(PPTZC_SetTarget(c, 3), 0);

    const int before = PPTZC_Count();
    PPTZC_Release(c);
    EXPECT_EQ(PPTZC_Count(), before - 1);
    MCT_UnregisterModule(owner);
    MCT_Destroy();
}

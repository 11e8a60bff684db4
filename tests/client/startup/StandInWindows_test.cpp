// The main client's start-up loads the real notification sender.
#include <gtest/gtest.h>

#include "client/startup/StandInWindows.h"
#include "common/notify/SendingCount.h"
#include "common/ui/Form_SendEvent.h"

namespace {

// LoadSender must leave a single sender, which the windows object and Form_SendEvent::Existing()
// both return, with its timer already ticking every 500 ms and g_bSenderIdle at -1.
TEST(StandInWindows, TheStartUpLoadsTheRealSenderWithItsTimerRunning) {
    StandInWindows windows;
    ASSERT_TRUE(windows.LoadSender());
    ASSERT_NE(windows.sender(), nullptr);
    EXPECT_EQ(Form_SendEvent::Existing(), windows.sender());
    EXPECT_TRUE(windows.sender()->Timer1().isActive());
    EXPECT_EQ(windows.sender()->Timer1().interval(), 500);
    EXPECT_EQ(g_bSenderIdle, -1);
}

}  // namespace

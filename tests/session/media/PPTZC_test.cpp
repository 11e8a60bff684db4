// The PTZ controller hands command texts to its owner's module queue and
// counts those not yet answered; with a supported joystick (a virtual one
// here) it sends the stick's moves every 100 ms while they are answered.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "session/media/PPTZC.h"
#include "tests/support/VirtualJoystick.h"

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
    ASSERT_EQ(len, kPtzCommandText + 8);
    uint32_t n = 0;
    std::memcpy(&n, buf + kPtzCommandText, 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), n), "<CMD ID=\"7\"/>");

    PPTZC_CommandAnswered(c);
    PPTZC_CommandAnswered(c);  // a stray answer never goes below 0
    EXPECT_EQ(PPTZC_Pending(c), 0);
    EXPECT_EQ(PPTZC_CheckJoystick(c), -1);  // none attached
    EXPECT_EQ(PPTZC_SetTarget(c, 3), 0);

    const int before = PPTZC_Count();
    PPTZC_Release(c);
    EXPECT_EQ(PPTZC_Count(), before - 1);
    MCT_UnregisterModule(owner);
    MCT_Destroy();
}

namespace {

// The command texts the owner received within `span` of real time,
// answering each one when `answer` says so.
std::vector<std::string> Receive(uint16_t owner, PtzController* c, std::chrono::milliseconds span,
                                 bool answer) {
    std::vector<std::string> texts;
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        unsigned char buf[512] = {};
        uint16_t len = sizeof buf, sender = 0;
        if (MCT_ReceiveMessage(owner, &len, &sender, buf) != kPtzMsgCommand) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        uint32_t n = 0;
        std::memcpy(&n, buf + kPtzCommandText, 4);
        texts.emplace_back(reinterpret_cast<char*>(buf), n);
        if (answer) PPTZC_CommandAnswered(c);
    }
    return texts;
}

}  // namespace

TEST(PPTZC, AHeldStickMovesWhileAnsweredStopsAtFiveWaitingAndSendsNoStop) {
    testsupport::JoystickLayer layer;
    testsupport::VirtualJoystick stick("CH OEM 3 AXIS 2 BUTTON JOYSTICK");
    ASSERT_TRUE(stick.ok());
    MCT_Create();
    const uint16_t owner = MCT_RegisterModule(90, 0, 0);
    PtzController* c = nullptr;
    ASSERT_EQ(PPTZC_Create(&c, owner), 0);
    PPTZC_SetNotifyIds(c);
    ASSERT_EQ(PPTZC_CheckJoystick(c), 0);
    PPTZC_SetTarget(c, 3);
    ASSERT_EQ(PPTZC_StartJoystick(c), 0);
    EXPECT_EQ(PPTZC_StartJoystick(c), -1);  // already started

    stick.Axis(0, -1000);  // full left
    const auto answered = Receive(owner, c, std::chrono::milliseconds(1000), true);
    ASSERT_GE(answered.size(), 3u);  // one a pass, every 100 ms
    for (const auto& t : answered)
        EXPECT_EQ(
            t, "<CMD ID=\"12289\"><Param><CH>3</CH><Direction>1</Direction><Speed>10</Speed></Param></CMD>");

    // Nobody answers: five, then nothing until an answer comes.
    const auto unanswered = Receive(owner, c, std::chrono::milliseconds(900), false);
    EXPECT_EQ(unanswered.size(), static_cast<size_t>(kPtzCommandsInFlight));
    EXPECT_EQ(PPTZC_Pending(c), kPtzCommandsInFlight);
    PPTZC_CommandAnswered(c);
    EXPECT_EQ(Receive(owner, c, std::chrono::milliseconds(400), false).size(), 1u);

    // Released: no stop command, the commands just cease.
    for (int i = 0; i < kPtzCommandsInFlight; ++i) PPTZC_CommandAnswered(c);
    stick.Axis(0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    Receive(owner, c, std::chrono::milliseconds(50), true);  // what the stick sent before it was read at rest
    EXPECT_TRUE(Receive(owner, c, std::chrono::milliseconds(400), true).empty());

    EXPECT_EQ(PPTZC_StopJoystick(c), 0);
    EXPECT_EQ(PPTZC_StopJoystick(c), -1);
    PPTZC_Release(c);
    MCT_UnregisterModule(owner);
    MCT_Destroy();
}

TEST(PPTZC, AJoystickPluggedInAfterTheStartIsReportedToTheOwner) {
    testsupport::JoystickLayer layer;
    MCT_Create();
    const uint16_t owner = MCT_RegisterModule(90, 0, 0);
    PtzController* c = nullptr;
    ASSERT_EQ(PPTZC_Create(&c, owner), 0);
    PPTZC_SetNotifyIds(c);
    ASSERT_EQ(PPTZC_CheckJoystick(c), -1);
    PPTZC_SetTarget(c, 1);
    ASSERT_EQ(PPTZC_StartJoystick(c), 0);  // started without one

    testsupport::VirtualJoystick stick("CH PRODUCTS IP DESKTOP CONTROLLER");
    ASSERT_TRUE(stick.ok());
    // The device check runs every 3 s; the owner hears of it and opens it.
    int32_t value = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (value != 16 && std::chrono::steady_clock::now() < end) {
        unsigned char buf[512] = {};
        uint16_t len = sizeof buf, sender = 0;
        if (MCT_ReceiveMessage(owner, &len, &sender, buf) == kPtzMsgJoystick)
            std::memcpy(&value, buf, 4);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(value, 16);
    EXPECT_EQ(PPTZC_CheckJoystick(c), 0);
    PPTZC_Release(c);
    MCT_UnregisterModule(owner);
    MCT_Destroy();
}

// With nothing to report the controller's thread, and without a joystick the
// reader's, sleep until told (the reader until its 3 s device check): a stop
// and the release must still end them at once.
TEST(PPTZC, SleepingThreadsStopAtOnce) {
    testsupport::JoystickLayer layer;
    MCT_Create();
    const uint16_t owner = MCT_RegisterModule(90, 0, 0);
    for (const bool started : {false, true}) {
        SCOPED_TRACE(started);
        PtzController* c = nullptr;
        ASSERT_EQ(PPTZC_Create(&c, owner), 0);
        if (started) {
            PPTZC_SetTarget(c, 1);
            ASSERT_EQ(PPTZC_StartJoystick(c), 0);  // no joystick: the reader waits for its check
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto start = std::chrono::steady_clock::now();
        if (started) {
            EXPECT_EQ(PPTZC_StopJoystick(c), 0);
        }
        PPTZC_Release(c);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
    MCT_UnregisterModule(owner);
    MCT_Destroy();
}

// The joystick reader on virtual joysticks of the joystick layer, driven
// pass by pass on a stepped clock: which device opens, stick and twist to
// directions and speeds, buttons, and a device that goes away.
#include "session/media/JCTL.h"

#include "platform/rt/Clock.h"
#include "tests/support/TempAppPath.h"
#include "tests/support/VirtualJoystick.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

using namespace std::chrono_literals;
using testsupport::VirtualJoystick;

constexpr const char* kDesk = "CH PRODUCTS IP DESKTOP CONTROLLER";
constexpr const char* kAxisStick = "AXIS 295 VIDEO SURVEILLANCE JOYSTICK";

class JoystickReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::SetClock(&clock_);
        ASSERT_TRUE(layer_.ok());
    }
    void TearDown() override {
        JCTL_Release(reader_);
        rt::SetClock(nullptr);
    }
    // A reader as its controller uses it, without its thread: the test runs
    // the thread's passes. Called as ASSERT_NO_FATAL_FAILURE(Create()): a
    // test goes no further without its reader.
    void Create() {
        ASSERT_EQ(JCTL_Create(&reader_), 0);
        reader_->directionMode = 8;
    }
    // One poll of the stick.
    JoystickState Poll() {
        clock_.Advance(34ms);
        JCTL_MainThreadStep(reader_);
        JoystickState s;
        EXPECT_EQ(JCTL_GetState(reader_, &s), 0);
        return s;
    }
    std::string Opened() {
        for (const auto& e : reader_->device.list)
            if (e.instance == reader_->device.openedInstance) return e.name;
        return "";
    }

    rt::ManualClock clock_;
    testsupport::JoystickLayer layer_;
    JoystickReader* reader_ = nullptr;
};

TEST_F(JoystickReaderTest, OnlyASupportedNameOpensAndTheFirstOfTwoIsUsed) {
    VirtualJoystick wrongCase("ch products ip desktop controller");
    VirtualJoystick other("GAME PAD");
    ASSERT_NO_FATAL_FAILURE(Create());
    EXPECT_EQ(JCTL_OpenSupportedDevice(&reader_->device), -1);
    EXPECT_FALSE(JCTL_HasDevice(&reader_->device));

    VirtualJoystick first(kAxisStick), second(kDesk);
    clock_.Advance(3001ms);
    JCTL_MainThreadStep(reader_);  // the device check finds them
    ASSERT_EQ(JCTL_OpenSupportedDevice(&reader_->device), 0);
    EXPECT_EQ(Opened(), kAxisStick);
}

TEST_F(JoystickReaderTest, StickAndTwistBecomeDirectionsAndSpeeds) {
    VirtualJoystick stick(kDesk);
    ASSERT_TRUE(stick.ok());
    ASSERT_NO_FATAL_FAILURE(Create());
    ASSERT_EQ(JCTL_OpenSupportedDevice(&reader_->device), 0);

    stick.Axis(0, 700);
    stick.Axis(1, -700);  // up and to the right
    JoystickState s = Poll();
    EXPECT_EQ(s.panDirection, 6);
    EXPECT_EQ(s.panSpeed, 9);
    // Every report carries the current movement while the stick is held.
    s = Poll();
    EXPECT_EQ(s.panDirection, 6);
    EXPECT_FALSE(s.panStop);

    // Near the centre: speed 0, the movement ends once.
    stick.Axis(0, 60);
    stick.Axis(1, -60);
    s = Poll();
    EXPECT_EQ(s.panDirection, -1);
    EXPECT_TRUE(s.panStop);
    s = Poll();
    EXPECT_FALSE(s.panStop);

    stick.Axis(2, 99);  // a twist under 100 units: no zoom
    s = Poll();
    EXPECT_EQ(s.zoomDirection, -1);
    EXPECT_FALSE(s.zoomStop);
    stick.Axis(2, -1000);  // full twist out
    s = Poll();
    EXPECT_EQ(s.zoomDirection, 1);
    EXPECT_EQ(s.zoomSpeed, 10);
    stick.Axis(2, 0);
    s = Poll();
    EXPECT_TRUE(s.zoomStop);
    EXPECT_EQ(s.zoomSpeed, -1);
}

TEST_F(JoystickReaderTest, AButtonCountsOnceWhenItGoesDown) {
    VirtualJoystick stick(kDesk);
    ASSERT_NO_FATAL_FAILURE(Create());
    ASSERT_EQ(JCTL_OpenSupportedDevice(&reader_->device), 0);

    // Pressed and released between two reports: one press.
    stick.Button(1, true);
    clock_.Advance(34ms);
    JCTL_MainThreadStep(reader_);
    stick.Button(1, false);
    clock_.Advance(34ms);
    JCTL_MainThreadStep(reader_);
    JoystickState s;
    JCTL_GetState(reader_, &s);
    EXPECT_EQ(s.buttons[1], 1);
    // Held across reports: only in the first.
    stick.Button(2, true);
    EXPECT_EQ(Poll().buttons[2], 1);
    EXPECT_EQ(Poll().buttons[2], 0);
    EXPECT_EQ(Poll().buttons[1], 0);
}

TEST_F(JoystickReaderTest, ADetachedJoystickIsReportedWithinThreeSeconds) {
    auto stick = std::make_unique<VirtualJoystick>(kDesk);
    ASSERT_NO_FATAL_FAILURE(Create());
    ASSERT_EQ(JCTL_OpenSupportedDevice(&reader_->device), 0);
    stick->Axis(0, 1000);
    EXPECT_EQ(Poll().panDirection, 2);

    stick.reset();
    bool changed = false;
    for (auto t = 0ms; t <= 3100ms && !changed; t += 100ms) {
        clock_.Advance(100ms);
        JCTL_MainThreadStep(reader_);
        JoystickState s;
        JCTL_GetState(reader_, &s);
        changed = s.deviceChange;
    }
    EXPECT_TRUE(changed);
    // Reads fail until a supported joystick is opened again.
    JoystickPoll p;
    EXPECT_EQ(JCTL_Poll(&reader_->device, &p), -1);
    EXPECT_EQ(JCTL_OpenSupportedDevice(&reader_->device), -1);
}

TEST(JoystickDirections, EightSectorsAtTheirBounds) {
    // a = atan2(-y, x): the sector bounds are at odd multiples of 22.5°;
    // each row is just inside and just outside a bound.
    const struct {
        double degrees;
        int direction;
    } cases[] = {
        {0, 2},      {22.4, 2},   {22.6, 6},  {45, 6},    {67.4, 6},  {67.6, 3},   {90, 3},
        {112.4, 3},  {112.6, 5},  {157.4, 5}, {157.6, 1}, {180, 1},   {-157.4, 7}, {-157.6, 1},
        {-112.6, 7}, {-112.4, 4}, {-90, 4},   {-67.6, 4}, {-67.4, 8}, {-22.6, 8},  {-22.4, 2},
    };
    for (const auto& c : cases) {
        const double a = c.degrees * 3.14159265358979 / 180;
        const int x = static_cast<int>(std::lround(1000 * std::cos(a)));
        const int y = static_cast<int>(std::lround(-1000 * std::sin(a)));
        EXPECT_EQ(JCTL_PanDirection(8, x, y), c.direction) << c.degrees;
    }
    EXPECT_EQ(JCTL_PanDirection(8, 0, 0), -1);
    EXPECT_EQ(JCTL_PanDirection(4, 0, -500), 3);
    EXPECT_EQ(JCTL_PanDirection(2, -500, 10), 1);
    EXPECT_EQ(JCTL_PanDirection(0, 500, 0), -1);
}

// The look at the input devices that decides whether the joystick layer
// starts: only a device that could be a joystick starts it.
TEST(JoystickPresence, OnlyAJoystickNodeOrAnEventDeviceWithAbsoluteAxesCounts) {
    const struct {
        const char* name;
        const char* device;  // an input device's folder name
        const char* abs;     // its absolute axes' bits; nullptr: no such file
        bool may;
    } cases[] = {
        {"no input device", nullptr, nullptr, false},
        {"a joystick node", "js0", nullptr, true},
        {"keys only", "event2", "0", false},
        {"a stick's X and Y", "event5", "3", true},
        {"a high word set", "event7", "10000 0", true},
        {"a mouse node", "mouse0", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        if (c.device) {
            const auto capabilities = dir.path() / c.device / "device" / "capabilities";
            std::filesystem::create_directories(capabilities);
            if (c.abs) std::ofstream(capabilities / "abs") << c.abs << "\n";
        }
        EXPECT_EQ(JCTL_MayHaveJoystick(dir.path().string()), c.may);
    }
    EXPECT_FALSE(JCTL_MayHaveJoystick("/nonexistent/input"));
}

}  // namespace

// The event pop-ups' slots with recording stand-in windows: refresh instead
// of a second window, the 16-slot limit, lowest free slot first, placement
// by column and row, retirement 10 s after the last event, rights, the
// close box; and one real window offscreen on the stand-in streaming
// control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <map>

#include "client/popup/Form_Popup.h"
#include "client/popup/PopupLogic.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "display/PellionCtrl.h"
#include "streaming/FakeDravik.h"
#include "tests/support/TestClock.h"

namespace {

struct FakePopupWindow : PopupWindow {
    std::vector<std::string>& calls;
    int16_t slot;
    FakePopupWindow(std::vector<std::string>& c, int16_t s) : calls(c), slot(s) {}
    void Note(const std::string& what) { calls.push_back(std::to_string(slot) + " " + what); }
    void SetCaption(const std::string& caption) override { Note("caption " + caption); }
    void Move(int32_t left, int32_t top) override {
        Note("move " + std::to_string(left) + "," + std::to_string(top));
    }
    void ArmConnect() override { Note("arm"); }
    void ShowTopmost() override { Note("show"); }
    void Hide() override { Note("hide"); }
    void DisconnectVideo(bool clean) override { Note(clean ? "disconnect+clean" : "disconnect"); }
    void ConnectVideo(int32_t key, const std::string& address, int32_t, int32_t, const std::string&,
                      const std::string&, int32_t channelId) override {
        Note("connect " + std::to_string(key) + " " + address + " " + std::to_string(channelId));
    }
};

struct FakePopupWindows : PopupWindows {
    std::vector<std::string> calls;
    std::map<int16_t, std::unique_ptr<FakePopupWindow>> windows;
    PopupWindow& Window(int16_t slot) override {
        auto& w = windows[slot];
        if (!w) w = std::make_unique<FakePopupWindow>(calls, slot);
        return *w;
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
};

class PopupLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_ZelmInfo = {};
        g_PopupInUse.fill(0);
        g_UserGroup = {UserGroupItem{}};
        g_UserGroup[0].iPower = 2;
        g_LoginUserGroup = 0;
        for (int r = 0; r < 2; ++r) {
            ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(r)];
            z.iZelm_Num = static_cast<int16_t>(r + 1);
            z.sZelm_IP = "10.0.0." + std::to_string(r + 1);
            for (int c = 0; c < 64; ++c) {
                z.iSub_Channel[static_cast<std::size_t>(c)] = static_cast<int16_t>(c + 1);
                z.iSub_ChannelID[static_cast<std::size_t>(c)] = static_cast<int16_t>(c + 101);
                z.sSub_CH_Name[static_cast<std::size_t>(c)] = "cam" + std::to_string(c + 1);
                z.iPower[static_cast<std::size_t>(c)] = 5;
            }
        }
        logic.SetPlacement({kWidth, kTop, 4});
    }
    void TearDown() override {
        g_ZelmInfo = {};
        g_UserGroup.clear();
        g_PopupInUse.fill(0);
    }
    // Opens a pop-up of channel gc and connects it (its connect tick).
    void OpenShown(int32_t gc) {
        logic.PopuOpen(gc, 0);
        for (int16_t i = 0; i < PopupLogic::kSlots; ++i)
            if (g_PopupInUse[static_cast<std::size_t>(i)] != 0 && logic.SlotAt(i).lCurrentChannel == gc &&
                logic.SlotAt(i).lKeepTime == 0)
                logic.Timer_ConnectVideo_Timer(i);
    }
    void RetireTicks() {
        for (int16_t i = 0; i < PopupLogic::kSlots; ++i) logic.Timer_unload_Timer(i);
    }
    int InUse() const { return static_cast<int>(std::count(g_PopupInUse.begin(), g_PopupInUse.end(), -1)); }

    static constexpr int32_t kWidth = 19200 * 2, kTop = 15000;
    int64_t nowMs_ = 1'000'000;
    testsupport::TestClock clock_{[this] { return nowMs_ / 1000; }};
    FakePopupWindows windows;
    std::vector<std::string> lines;
    PopupLogic logic{windows, [this](const std::string&, const std::string& m) { lines.push_back(m); }};
};

TEST_F(PopupLogicTest, AnEventOpensPlacesCaptionsAndConnectsTheLowestFreeSlot) {
    logic.PopuOpen(64 + 4, 0);  // recorder 2, channel 5
    EXPECT_EQ(windows.Take(), (std::vector<std::string>{"0 move " + std::to_string(kWidth - 2565) + "," +
                                                            std::to_string(kTop - 2295),
                                                        "0 caption Zelm2 CH5 cam5", "0 arm"}));
    logic.Timer_ConnectVideo_Timer(0);
    EXPECT_EQ(windows.Take(),
              (std::vector<std::string>{"0 show", "0 disconnect+clean", "0 connect 2177 10.0.0.2 105"}));
    // A second event on the channel only extends its life: no window, no
    // reconnect, no caption.
    nowMs_ += 5000;
    logic.PopuOpen(64 + 4, 0);
    EXPECT_TRUE(windows.Take().empty());
    EXPECT_EQ(logic.SlotAt(0).lKeepTime, nowMs_ / 1000 * 1000);
}

TEST_F(PopupLogicTest, SlotFiveOfFourRowsSitsInColumnOneRowOne) {
    for (int32_t gc = 0; gc < 6; ++gc) logic.PopuOpen(gc, 0);
    const auto calls = windows.Take();
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        "5 move " + std::to_string(kWidth - 5130) + "," + std::to_string(kTop - 4590)),
              calls.end());
}

TEST_F(PopupLogicTest, SixteenChannelsFillTheSlotsAndAFreedSlotIsReusedFirst) {
    for (int32_t gc = 0; gc < 16; ++gc) OpenShown(gc);
    EXPECT_EQ(InUse(), 16);
    windows.Take();
    logic.PopuOpen(20, 0);  // a 17th channel: none
    EXPECT_TRUE(windows.Take().empty());
    // Slot 0 closes with its box; slot 3 retires: the next channel takes 0.
    logic.Form_Unload(0);
    EXPECT_EQ(windows.Take(), std::vector<std::string>{"0 disconnect"});
    logic.PopuOpen(20, 0);
    EXPECT_EQ(windows.Take().front(),
              "0 move " + std::to_string(kWidth - 2565) + "," + std::to_string(kTop - 2295));
    EXPECT_EQ(logic.SlotAt(0).lCurrentChannel, 20);
}

TEST_F(PopupLogicTest, RetiresTenSecondsAfterTheLastEventNotBefore) {
    OpenShown(3);
    nowMs_ += 4000;
    logic.PopuOpen(3, 0);  // refreshed
    nowMs_ += 9800;
    RetireTicks();
    EXPECT_EQ(InUse(), 1);
    nowMs_ += 200;
    windows.Take();
    RetireTicks();
    EXPECT_EQ(InUse(), 0);
    EXPECT_EQ(windows.Take(), (std::vector<std::string>{"0 disconnect", "0 hide"}));
    // A starting window (not yet connected) is never retired.
    logic.PopuOpen(4, 0);
    nowMs_ += 60000;
    RetireTicks();
    EXPECT_EQ(InUse(), 1);
}

TEST_F(PopupLogicTest, RightsRowsAndScreenEdgesDecideWhetherAWindowOpens) {
    g_ZelmInfo[0].iPower[7] = 1;  // below the group's level
    logic.PopuOpen(7, 0);
    EXPECT_EQ(InUse(), 0);
    // No rows measured: one row a column; a column past the screen's left
    // edge opens nothing and says so once.
    logic.SetPlacement({2565 * 2, kTop, 0});
    for (int32_t gc = 0; gc < 3; ++gc) logic.PopuOpen(gc, 0);
    EXPECT_EQ(InUse(), 2);
    EXPECT_EQ(lines.size(), 1u);
    const auto calls = windows.Take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "1 move 0," + std::to_string(kTop - 2295)), calls.end());
}

TEST_F(PopupLogicTest, TheWindowIsATopmostToolWindowThatConnectsItsTileOnItsTimer) {
    int argc = 0;
    if (!QApplication::instance()) new QApplication(argc, nullptr);
    dravik::FakeDravik dravik;
    PopupForms forms;
    forms.SetDravik(&dravik);
    forms.Logic().SetPlacement({kWidth, kTop, 4});
    forms.Logic().PopuOpen(5, 0);
    Form_Popup* form = forms.Loaded(0);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->windowFlags() & Qt::Tool);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(form->windowTitle().toStdString(), "Zelm1 CH6 cam6");
    EXPECT_FALSE(form->isVisible());
    QElapsedTimer waited;
    waited.start();
    while (!form->isVisible() && waited.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(form->isVisible());
    EXPECT_NE(forms.Logic().SlotAt(0).lKeepTime, 0);
    // The close box frees the slot at once.
    form->close();
    EXPECT_EQ(g_PopupInUse[0], 0);
}

}  // namespace

#include "common/startup/EventQueueTable.h"

#include "common/runtime/AppGlobals.h"

#include <gtest/gtest.h>

namespace {

class NullTimer : public ITimerControl {
public:
    void Start(int, std::function<void()>) override { enabled = true; }
    void Stop() override { enabled = false; }
    bool Enabled() const override { return enabled; }
    bool enabled = false;
};

TimerFactory NullTimers() {
    return [](const std::string&) { return std::make_unique<NullTimer>(); };
}

}  // namespace

TEST(EventQueueTable, ANameGetsOneQueueInTheFirstFreeSlot) {
    EventReceiverList receivers;
    EventQueueTable table(NullTimers(), receivers);
    table.Reg_Form("Form_MainViewer");
    table.Reg_Form("Form_EventMonitor");
    table.Reg_Form("Form_MainViewer");
    EXPECT_EQ(table.QueueCount(), 2);
    EXPECT_EQ(table.RegisteredForms(), (std::vector<std::string>{"Form_MainViewer", "Form_EventMonitor"}));
    EXPECT_EQ(table.Queue("Form_EventMonitor")->Slot(), 1);

    table.UnReg_Form("Form_MainViewer");
    EXPECT_EQ(table.Queue("Form_MainViewer"), nullptr);
    EXPECT_EQ(table.QueueCount(), 1);
    table.UnReg_Form("Form_Console");  // never registered: nothing changes
    EXPECT_EQ(table.QueueCount(), 1);

    table.Reg_Form("Form_Console");  // reuses slot 0
    EXPECT_EQ(table.Queue("Form_Console")->Slot(), 0);
    table.Reg_Form("Form_EMapMonitor");
    EXPECT_EQ(table.Queue("Form_EMapMonitor")->Slot(), 2);
    EXPECT_EQ(table.QueueCount(), 3);
}

TEST(EventQueueTable, OneCentralEventPerSecondReachesEveryQueue) {
    g_bClosing = 0;
    EventReceiverList receivers;
    EventQueueTable table(NullTimers(), receivers);
    table.Reg_Form("Form_MainViewer");
    table.Reg_Form("Form_EventMonitor");
    std::deque<std::string> central{"e1", "e2"};
    EXPECT_TRUE(table.Timer_Event_Timer(central));
    EXPECT_EQ(central, std::deque<std::string>{"e2"});
    EXPECT_EQ(table.Queue("Form_MainViewer")->PendingCount(), 1u);
    EXPECT_EQ(table.Queue("Form_EventMonitor")->PendingCount(), 1u);
    EXPECT_TRUE(table.Timer_Event_Timer(central));
    EXPECT_TRUE(table.Timer_Event_Timer(central));  // empty list: nothing to do
    EXPECT_EQ(table.Queue("Form_MainViewer")->PendingCount(), 2u);

    central.push_back("e3");
    g_bClosing = -1;
    EXPECT_FALSE(table.Timer_Event_Timer(central));
    EXPECT_EQ(central.size(), 1u);
    g_bClosing = 0;
}

/*
 * Checks the queue that passes event texts to a window by way of a timer. Quere_Process_create
 * gets a timer from a factory, Listadditem stores events and wakes the timer, and each tick looks
 * up the receiver by form name and hands it the waiting events. The tests fire the timer by hand,
 * so nothing depends on real time. The global g_bClosing is shared with the queue and ends
 * delivery once it is set.
 */
#include "common/runtime/clsEventCtrl.h"

#include "common/runtime/AppGlobals.h"
#include "tests/support/ManualTimer.h"

#include <gtest/gtest.h>

namespace {

using testsupport::ManualTimer;

// Stands in for a form. The text is recorded before the hook runs, so an event whose hook throws
// still counts as received.
class Window : public IEventReceiver {
public:
    void EventReceive(const std::string& triggerstr) override {
        received.push_back(triggerstr);
        if (onEvent) onEvent(triggerstr);
    }
    std::vector<std::string> received;
    std::function<void(const std::string&)> onEvent;
};

class EventQueue : public ::testing::Test {
protected:
    EventQueue() {
        // The flag is global; a value left by another test would stop delivery here.
        g_bClosing = 0;
        queue = std::make_unique<clsEventCtrl>(
            [this](const std::string& name) -> std::unique_ptr<ITimerControl> {
                timerNames.push_back(name);
                auto t = std::make_unique<ManualTimer>();
                // The queue owns the timer and the fixture keeps only a plain pointer, which is
                // valid no longer than the queue is.
                timer = t.get();
                return t;
            },
            receivers, [this](const std::string& source, const std::string&) { logged.push_back(source); });
    }
    ~EventQueue() override { g_bClosing = 0; }

    EventReceiverList receivers;
    std::vector<std::string> timerNames;
    std::vector<std::string> logged;
    ManualTimer* timer = nullptr;
    // Declared last and so destroyed first, while the receiver list and the log that it refers to
    // still exist.
    std::unique_ptr<clsEventCtrl> queue;
};

}  // namespace

// The timer's name is built from the slot number, so slot 3 gives CMyTimer3. An event added before
// the create call is lost, which is why nothing is pending afterwards.
TEST_F(EventQueue, CreateMakesARunningOneMillisecondTimer) {
    queue->Listadditem("before create");  // no list yet: ignored
    queue->Quere_Process_create(3, "Form_EventMonitor");
    EXPECT_EQ(queue->GetFormName(), "Form_EventMonitor");
    EXPECT_EQ(queue->Slot(), 3);
    EXPECT_EQ(timerNames, std::vector<std::string>{"CMyTimer3"});
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval, 1);
    EXPECT_TRUE(queue->TimerEnabled());
    EXPECT_EQ(queue->PendingCount(), 0u);
}

// Only the window registered under the queue's form name gets the events. The second tick shows
// that delivered events have left the list.
TEST_F(EventQueue, OneTickDeliversEverythingInOrderOnce) {
    Window mainViewer, other;
    receivers.Add("Form_MainViewer", &mainViewer);
    receivers.Add("Form_EventMonitor", &other);
    queue->Quere_Process_create(0, "Form_MainViewer");
    for (const char* e : {"e1", "e2", "e3"}) queue->Listadditem(e);
    timer->Fire();
    EXPECT_EQ(mainViewer.received, (std::vector<std::string>{"e1", "e2", "e3"}));
    EXPECT_TRUE(other.received.empty());
    EXPECT_EQ(queue->PendingCount(), 0u);
    timer->Fire();
    EXPECT_EQ(mainViewer.received.size(), 3u);
    EXPECT_TRUE(logged.empty());
}

// Two states are kept apart: running tells whether the timer control ticks, while TimerEnabled
// stays true when the control is parked. Listadditem starts a parked control again.
TEST_F(EventQueue, AnEmptyListParksTheTimerUntilTheNextEvent) {
    Window window;
    receivers.Add("Form_MainViewer", &window);
    queue->Quere_Process_create(0, "Form_MainViewer");
    timer->Fire();  // nothing queued: the control stops, the queue's timer stays enabled
    EXPECT_FALSE(timer->running);
    EXPECT_TRUE(queue->TimerEnabled());
    queue->Listadditem("e1");
    EXPECT_TRUE(timer->running);
    EXPECT_EQ(timer->interval, 1);
    EXPECT_TRUE(window.received.empty());  // delivered at the tick, not when queued
    timer->Fire();
    EXPECT_EQ(window.received, std::vector<std::string>{"e1"});
    EXPECT_FALSE(timer->running);
    // An event queued by the window during a delivery goes out in the same tick.
    window.onEvent = [&](const std::string& e) {
        // The tick looks at the list again after each delivery, so e3 arrives without a second
        // Fire.
        if (e == "e2") queue->Listadditem("e3");
    };
    queue->Listadditem("e2");
    timer->Fire();
    EXPECT_EQ(window.received, (std::vector<std::string>{"e1", "e2", "e3"}));
    EXPECT_FALSE(timer->running);
}

// Registrations under one name do not replace each other in a shared delivery: the latest alone
// receives, and the earlier window gets nothing.
TEST_F(EventQueue, TheLastOpenedWindowOfTheNameReceives) {
    Window first, second;
    receivers.Add("Form_Console", &first);
    receivers.Add("Form_Console", &second);
    queue->Quere_Process_create(0, "Form_Console");
    queue->Listadditem("e");
    timer->Fire();
    EXPECT_TRUE(first.received.empty());
    EXPECT_EQ(second.received.size(), 1u);
}

// The events are not kept for a window that might open later; two events give two log entries and
// an empty list.
TEST_F(EventQueue, WithoutAReceiverEachEventIsLoggedOnceAndDropped) {
    queue->Quere_Process_create(0, "Form_EMapMonitor");
    for (const char* e : {"e1", "e2"}) queue->Listadditem(e);
    timer->Fire();
    EXPECT_EQ(logged, (std::vector<std::string>{"clsEventCtrl - TimerArray_Timer",
                                                "clsEventCtrl - TimerArray_Timer"}));
    EXPECT_EQ(queue->PendingCount(), 0u);
    EXPECT_TRUE(queue->TimerEnabled());
}

// Each delivery is guarded on its own, so the exception for "bad" does not keep "c" back. The
// failed event is not tried again.
TEST_F(EventQueue, AFailingDeliveryIsLoggedAndTheRestStillArrive) {
    Window window;
    window.onEvent = [](const std::string& e) {
        if (e == "bad") throw std::runtime_error("cannot show");
    };
    receivers.Add("Form_MainViewer", &window);
    queue->Quere_Process_create(0, "Form_MainViewer");
    for (const char* e : {"a", "bad", "c"}) queue->Listadditem(e);
    timer->Fire();
    EXPECT_EQ(window.received, (std::vector<std::string>{"a", "bad", "c"}));
    EXPECT_EQ(logged, std::vector<std::string>{"clsEventCtrl - TimerArray_Timer"});
    EXPECT_EQ(queue->PendingCount(), 0u);
}

TEST_F(EventQueue, ClosingStopsTheTimerAndDeliversNothingMore) {
    Window window;
    receivers.Add("Form_MainViewer", &window);
    queue->Quere_Process_create(0, "Form_MainViewer");
    timer->Fire();  // nothing queued: the timer keeps running even when closing
    g_bClosing = -1;
    timer->Fire();
    EXPECT_TRUE(queue->TimerEnabled());
    queue->Listadditem("late");
    // The handler is called directly, so the result does not depend on whether adding an event
    // while closing restarts the timer.
    queue->TimerArray_Timer();
    EXPECT_FALSE(queue->TimerEnabled());
    EXPECT_TRUE(window.received.empty());
    // The undelivered event stays in the list; closing neither delivers nor removes it.
    EXPECT_EQ(queue->PendingCount(), 1u);
}

// The closing flag is checked between events, not just at the start of a tick, so "b" is held back
// once "a" has set it.
TEST_F(EventQueue, ClosingDuringADeliveryStopsTheRest) {
    Window window;
    window.onEvent = [](const std::string&) { g_bClosing = -1; };
    receivers.Add("Form_MainViewer", &window);
    queue->Quere_Process_create(0, "Form_MainViewer");
    for (const char* e : {"a", "b"}) queue->Listadditem(e);
    timer->Fire();
    EXPECT_EQ(window.received, std::vector<std::string>{"a"});
    EXPECT_FALSE(queue->TimerEnabled());
}

// An event must count as taken before its receiver runs. If the inner tick found "a" still
// waiting, it would deliver it again and the hook would call itself without end.
TEST_F(EventQueue, ATickInsideADeliveryDoesNotDeliverTwice) {
    Window window;
    window.onEvent = [&](const std::string&) { timer->Fire(); };  // a modal box runs the event loop
    receivers.Add("Form_MainViewer", &window);
    queue->Quere_Process_create(0, "Form_MainViewer");
    for (const char* e : {"a", "b"}) queue->Listadditem(e);
    timer->Fire();
    EXPECT_EQ(window.received, (std::vector<std::string>{"a", "b"}));
}

TEST_F(EventQueue, AReceiverThatEndsItsOwnQueueStopsTheTick) {
    Window window;
    // This destroys the queue and the timer it owns while their tick is still running. After the
    // delivery returns, the tick may touch no member of the queue, and the fixture's timer pointer
    // must not be used again.
    window.onEvent = [&](const std::string&) { queue.reset(); };
    receivers.Add("Form_MainViewer", &window);
    queue->Quere_Process_create(0, "Form_MainViewer");
    for (const char* e : {"a", "b"}) queue->Listadditem(e);
    timer->Fire();
    EXPECT_EQ(window.received, std::vector<std::string>{"a"});
}

// The factory returns null here. The missing timer is logged once, by the create call, but the
// list exists, so the event is held as pending instead of being ignored.
TEST_F(EventQueue, WithoutATimerNothingIsDeliveredAndTheGapIsLogged) {
    clsEventCtrl noTimer([](const std::string&) { return nullptr; }, receivers,
                         [this](const std::string& source, const std::string&) { logged.push_back(source); });
    noTimer.Quere_Process_create(1, "Form_MainViewer");
    noTimer.Listadditem("e");
    EXPECT_FALSE(noTimer.TimerEnabled());
    EXPECT_EQ(noTimer.PendingCount(), 1u);
    EXPECT_EQ(logged, std::vector<std::string>{"clsEventCtrl - Quere_Process_create"});
}

// The registration lasts as long as the scoped object, so the list never keeps a pointer to a
// window beyond that block.
TEST(EventReceiverList, ScopedRegistrationEndsWithTheWindow) {
    EventReceiverList list;
    struct : IEventReceiver {
        void EventReceive(const std::string&) override {}
    } window;
    {
        ScopedEventReceiver registration("Form_MainViewer", &window, list);
        EXPECT_EQ(list.Find("Form_MainViewer"), &window);
        EXPECT_EQ(list.Find("Form_Console"), nullptr);
    }
    EXPECT_EQ(list.Find("Form_MainViewer"), nullptr);
}

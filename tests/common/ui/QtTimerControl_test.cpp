/*
 * Runs the event queue on a real Qt timer and checks that two queued events reach the receiver
 * registered under the queue's name, in the order they were added.
 */
#include "common/ui/QtTimerControl.h"

#include "common/runtime/AppGlobals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

TEST(QtTimerControl, RunsAnEventQueueOnTheEventLoop) {
    g_bClosing = 0;
    EventReceiverList receivers;
    struct : IEventReceiver {
        void EventReceive(const std::string& e) override { received.push_back(e); }
        std::vector<std::string> received;
    } window;
    receivers.Add("Form_MainViewer", &window);
    clsEventCtrl queue(QtTimerFactory(), receivers);
    queue.Quere_Process_create(0, "Form_MainViewer");
    EXPECT_TRUE(queue.TimerEnabled());
    queue.Listadditem("e1");
    queue.Listadditem("e2");
    // Bounds the wait, so a queue that delivers nothing fails the check below instead of hanging.
    const QDeadlineTimer deadline(5000);
    while (window.received.size() < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(window.received, (std::vector<std::string>{"e1", "e2"}));
}

// The service window's table of per-window event queues: windows register
// by name when they load and unregister when they unload, and once a second
// the oldest event of the central event list goes to every queue.
#pragma once

#include "common/runtime/clsEventCtrl.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class EventQueueTable {
public:
    explicit EventQueueTable(TimerFactory timers,
                             EventReceiverList& receivers = EventReceiverList::Instance(),
                             clsEventCtrl::ErrorReporter report = {});

    // Reg_Form: a name not yet registered gets a queue in the first empty
    // slot (or a new slot at the end); a registered name gets nothing more.
    void Reg_Form(const std::string& formName);
    // UnReg_Form: forgets the name and empties its queue's slot, which ends
    // the queue; its undelivered events are lost.
    void UnReg_Form(const std::string& formName);

    // Timer_Event_Timer's work: unless the program is closing, the first
    // event of the central list goes to every queue in slot order and then
    // leaves the central list. False once closing has begun (the timer
    // stops).
    bool Timer_Event_Timer(std::deque<std::string>& listEvent);

    // The exit's release: every queue but the one in the highest slot ends
    // (its undelivered events are lost); that one goes on delivering until
    // its window unregisters. The names stay registered.
    void ReleaseQueuesButHighest();

    // The number of queues, and the queue of a window name (null when none).
    int16_t QueueCount() const;
    clsEventCtrl* Queue(const std::string& formName) const;
    const std::vector<std::string>& RegisteredForms() const { return List_Form; }

private:
    TimerFactory timers_;
    EventReceiverList& receivers_;
    clsEventCtrl::ErrorReporter report_;
    std::vector<std::string> List_Form;
    std::vector<std::unique_ptr<clsEventCtrl>> m_EventCtrl;
};

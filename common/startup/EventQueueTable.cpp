/*
 * Keeps event queues for registered windows in a slot table and hands the central list's events to
 * all of them, one event per timer call. A queue is told its slot index when it is created, so
 * emptied slots stay in the table as null instead of being erased. Names are listed apart from the
 * queues, and the exit's release can leave a name without one.
 */
#include "common/startup/EventQueueTable.h"

#include "common/runtime/AppGlobals.h"

#include <algorithm>
#include <iterator>

EventQueueTable::EventQueueTable(TimerFactory timers, EventReceiverList& receivers,
                                 clsEventCtrl::ErrorReporter report)
    : timers_(std::move(timers)), receivers_(receivers), report_(std::move(report)) {}

void EventQueueTable::Reg_Form(const std::string& formName) {
    if (std::find(List_Form.begin(), List_Form.end(), formName) != List_Form.end()) return;
    List_Form.push_back(formName);
    // After A, B and C take slots 0 to 2 and B leaves, D gets slot 1.
    auto freeSlot = std::find(m_EventCtrl.begin(), m_EventCtrl.end(), nullptr);
    if (freeSlot == m_EventCtrl.end()) freeSlot = m_EventCtrl.insert(m_EventCtrl.end(), nullptr);
    *freeSlot = std::make_unique<clsEventCtrl>(timers_, receivers_, report_);
    (*freeSlot)->Quere_Process_create(static_cast<int16_t>(freeSlot - m_EventCtrl.begin()), formName);
}

void EventQueueTable::UnReg_Form(const std::string& formName) {
    std::erase(List_Form, formName);
    for (auto& slot : m_EventCtrl) {
        if (slot && slot->GetFormName() == formName) {
            slot.reset();
            break;
        }
    }
}

void EventQueueTable::ReleaseQueuesButHighest() {
    // Searched from the end: with slots A, null, C, null it stops at C, and the loop below resets
    // A.
    const auto highest =
        std::find_if(m_EventCtrl.rbegin(), m_EventCtrl.rend(), [](const auto& s) { return s != nullptr; });
    if (highest == m_EventCtrl.rend()) return;
    for (auto slot = std::next(highest); slot != m_EventCtrl.rend(); ++slot) slot->reset();
}

int16_t EventQueueTable::QueueCount() const {
    return static_cast<int16_t>(
        std::count_if(m_EventCtrl.begin(), m_EventCtrl.end(), [](const auto& s) { return s != nullptr; }));
}

// The table keeps ownership; the pointer dies when UnReg_Form or ReleaseQueuesButHighest empties
// the slot.
clsEventCtrl* EventQueueTable::Queue(const std::string& formName) const {
    for (const auto& slot : m_EventCtrl) {
        if (slot && slot->GetFormName() == formName) return slot.get();
    }
    return nullptr;
}

bool EventQueueTable::Timer_Event_Timer(std::deque<std::string>& listEvent) {
    if (g_bClosing != 0) return false;
    if (listEvent.empty()) return true;
    const std::string event = listEvent.front();
    for (const auto& slot : m_EventCtrl) {
        if (slot) slot->Listadditem(event);
    }
    listEvent.pop_front();
    return true;
}

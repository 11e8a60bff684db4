#include "common/startup/EventQueueTable.h"

#include "common/runtime/AppGlobals.h"

#include <algorithm>
#include <iterator>

EventQueueTable::EventQueueTable(TimerFactory timers, EventReceiverList& receivers,
                                 clsEventCtrl::ErrorReporter report)
    : timers_(std::move(timers)), receivers_(receivers), report_(std::move(report)) {}

void EventQueueTable::Reg_Form(const std::string& formName) {
    if (std::find(listForm_.begin(), listForm_.end(), formName) != listForm_.end()) return;
    listForm_.push_back(formName);
    auto freeSlot = std::find(slots_.begin(), slots_.end(), nullptr);
    if (freeSlot == slots_.end()) freeSlot = slots_.insert(slots_.end(), nullptr);
    *freeSlot = std::make_unique<clsEventCtrl>(timers_, receivers_, report_);
    (*freeSlot)->Quere_Process_create(static_cast<int16_t>(freeSlot - slots_.begin()), formName);
}

void EventQueueTable::UnReg_Form(const std::string& formName) {
    std::erase(listForm_, formName);
    for (auto& slot : slots_) {
        if (slot && slot->GetFormName() == formName) {
            slot.reset();
            break;
        }
    }
}

void EventQueueTable::ReleaseQueuesButHighest() {
    const auto highest =
        std::find_if(slots_.rbegin(), slots_.rend(), [](const auto& s) { return s != nullptr; });
    if (highest == slots_.rend()) return;
    for (auto slot = std::next(highest); slot != slots_.rend(); ++slot) slot->reset();
}

int16_t EventQueueTable::QueueCount() const {
    return static_cast<int16_t>(
        std::count_if(slots_.begin(), slots_.end(), [](const auto& s) { return s != nullptr; }));
}

clsEventCtrl* EventQueueTable::Queue(const std::string& formName) const {
    for (const auto& slot : slots_) {
        if (slot && slot->GetFormName() == formName) return slot.get();
    }
    return nullptr;
}

bool EventQueueTable::Timer_Event_Timer(std::deque<std::string>& listEvent) {
    if (g_bClosing != 0) return false;
    if (listEvent.empty()) return true;
    const std::string event = listEvent.front();
    for (const auto& slot : slots_) {
        if (slot) slot->Listadditem(event);
    }
    listEvent.pop_front();
    return true;
}

#include "common/runtime/clsEventCtrl.h"

#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"

#include <algorithm>
#include <exception>

void EventReceiverList::Add(const std::string& windowName, IEventReceiver* receiver) {
    receivers_.emplace_back(windowName, receiver);
}

void EventReceiverList::Remove(IEventReceiver* receiver) {
    std::erase_if(receivers_, [&](const auto& entry) { return entry.second == receiver; });
}

IEventReceiver* EventReceiverList::Find(const std::string& windowName) const {
    for (auto it = receivers_.rbegin(); it != receivers_.rend(); ++it) {
        if (it->first == windowName) return it->second;
    }
    return nullptr;
}

EventReceiverList& EventReceiverList::Instance() {
    static EventReceiverList list;
    return list;
}

ScopedEventReceiver::ScopedEventReceiver(const std::string& windowName, IEventReceiver* receiver,
                                         EventReceiverList& list)
    : list_(list), receiver_(receiver) {
    list_.Add(windowName, receiver_);
}

ScopedEventReceiver::~ScopedEventReceiver() {
    list_.Remove(receiver_);
}

clsEventCtrl::clsEventCtrl(TimerFactory timers, EventReceiverList& receivers, ErrorReporter report)
    : timers_(std::move(timers)), receivers_(receivers), report_(std::move(report)) {}

clsEventCtrl::~clsEventCtrl() {
    *alive_ = false;
    if (formName_.empty()) return;
    try {
        if (TimerArray) TimerArray->Stop();
        TimerArray.reset();
        list_.reset();
    } catch (const std::exception& e) {
        Report("Class_Terminate", e.what());
    }
}

void clsEventCtrl::Report(const std::string& procedure, const std::string& description) const {
    const std::string source = "clsEventCtrl - " + procedure;
    if (report_)
        report_(source, description);
    else
        Module_Log::LogError(source, description);
}

void clsEventCtrl::Quere_Process_create(int16_t iSlot, const std::string& sFormName) {
    // A control that cannot be made is left out: without the list events
    // are ignored, without the timer nothing is delivered.
    try {
        list_ = std::make_unique<std::deque<std::string>>();
    } catch (const std::exception& e) {
        Report("Quere_Process_create", e.what());
    }
    try {
        if (timers_) TimerArray = timers_("CMyTimer" + std::to_string(iSlot));
        if (!TimerArray)
            Report("Quere_Process_create", "the timer CMyTimer" + std::to_string(iSlot) + " was not made");
    } catch (const std::exception& e) {
        Report("Quere_Process_create", e.what());
    }
    slot_ = iSlot;
    formName_ = sFormName;
    if (TimerArray) {
        TimerArray->Start(1, [this] { TimerArray_Timer(); });
        timerOn_ = true;
    }
}

void clsEventCtrl::Listadditem(const std::string& item) {
    if (!list_) return;
    list_->push_back(item);
    // A parked timer runs again for the event: it is delivered at the next
    // tick, as if the timer had gone on ticking.
    if (timerOn_ && TimerArray && !TimerArray->Enabled()) {
        TimerArray->Start(1, [this] { TimerArray_Timer(); });
    }
}

void clsEventCtrl::TimerArray_Timer() {
    // A receiver that runs the event loop (a message box) lets the timer fire
    // again inside its own delivery; that tick must not hand out the same
    // event a second time.
    if (delivering_) return;
    const std::shared_ptr<bool> alive = alive_;
    delivering_ = true;
    while (list_ && !list_->empty()) {
        if (g_bClosing != 0) {
            if (TimerArray) TimerArray->Stop();
            timerOn_ = false;
            break;
        }
        const std::string item = list_->front();
        try {
            // The receiving window is looked up for every event: windows open
            // and close between (and during) deliveries.
            IEventReceiver* receiver = receivers_.Find(formName_);
            if (receiver == nullptr) {
                Report("TimerArray_Timer",
                       "no open window " + formName_ + " takes events; event dropped: " + item);
            } else {
                receiver->EventReceive(item);
            }
        } catch (const std::exception& e) {
            Report("TimerArray_Timer", e.what());
        } catch (...) {
            Report("TimerArray_Timer", "the window " + formName_ + " failed on an event");
        }
        if (!*alive) return;
        // The delivered event leaves the list whether it was taken or not.
        if (list_ && !list_->empty()) list_->pop_front();
    }
    delivering_ = false;
    // Nothing left to deliver: the timer is parked until the next event is
    // queued. A tick of an empty list does nothing, and a 1 ms timer ticking
    // for nothing woke the user-interface thread a thousand times a second.
    if (timerOn_ && TimerArray && (!list_ || list_->empty())) {
        TimerArray->Stop();
    }
}

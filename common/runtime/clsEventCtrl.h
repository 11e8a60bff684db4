// Per-window event queues of the main client. Live recorder events reach
// each window that wants them through its own queue: the service window hands
// every queue the oldest central event once a second, and each queue delivers
// all it holds to its window on its own fast timer, so a slow window delays
// neither the central list nor the other windows. Everything runs on the
// user-interface thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A window that takes live events (its EventReceive method).
class IEventReceiver {
public:
    virtual ~IEventReceiver() = default;
    // One event trigger string, passed on unchanged.
    virtual void EventReceive(const std::string& triggerstr) = 0;
};

// The program's open windows that take events, by window name, in the order
// they opened. Where several bear one name the last one opened receives.
class EventReceiverList {
public:
    void Add(const std::string& windowName, IEventReceiver* receiver);
    void Remove(IEventReceiver* receiver);
    IEventReceiver* Find(const std::string& windowName) const;

    // The program's own list.
    static EventReceiverList& Instance();

private:
    std::vector<std::pair<std::string, IEventReceiver*>> receivers_;
};

// Keeps a window in an EventReceiverList while it exists.
class ScopedEventReceiver {
public:
    ScopedEventReceiver(const std::string& windowName, IEventReceiver* receiver,
                        EventReceiverList& list = EventReceiverList::Instance());
    ~ScopedEventReceiver();
    ScopedEventReceiver(const ScopedEventReceiver&) = delete;
    ScopedEventReceiver& operator=(const ScopedEventReceiver&) = delete;

private:
    EventReceiverList& list_;
    IEventReceiver* receiver_;
};

// A repeating timer; the windowing side runs it on the event loop, tests step
// it by hand.
class ITimerControl {
public:
    virtual ~ITimerControl() = default;
    virtual void Start(int intervalMs, std::function<void()> onTick) = 0;
    virtual void Stop() = 0;
    virtual bool Enabled() const = 0;
};

// Makes the named timer of a queue; null when it cannot be made.
using TimerFactory = std::function<std::unique_ptr<ITimerControl>(const std::string& name)>;

class clsEventCtrl {
public:
    using ErrorReporter = std::function<void(const std::string& source, const std::string& description)>;

    // report: where errors go (the system log unless a test listens).
    explicit clsEventCtrl(TimerFactory timers, EventReceiverList& receivers = EventReceiverList::Instance(),
                          ErrorReporter report = {});
    // Class_Terminate: stops and drops the list and the timer; queued events
    // are lost.
    ~clsEventCtrl();
    clsEventCtrl(const clsEventCtrl&) = delete;
    clsEventCtrl& operator=(const clsEventCtrl&) = delete;

    // Creates the list "CMyList<slot>" and the timer "CMyTimer<slot>"
    // (interval 1 ms, started) and stores slot and window name. While the
    // list is empty the started timer is parked (its control stopped, the
    // queue's timer still enabled): a tick would deliver nothing, and the
    // next event queued sets it ticking again.
    void Quere_Process_create(int16_t iSlot, const std::string& sFormName);
    // Appends one event; ignored while the list does not exist.
    void Listadditem(const std::string& item);
    const std::string& GetFormName() const { return formName_; }
    // The timer's tick: delivers the whole list, oldest first, unless the
    // program is closing (then the timer stops and nothing is delivered).
    void TimerArray_Timer();

    int16_t Slot() const { return slot_; }
    std::size_t PendingCount() const { return list_ ? list_->size() : 0; }
    // Enabled from the creation until a tick stops it for the exit, parked
    // or not.
    bool TimerEnabled() const { return TimerArray && timerOn_; }

private:
    void Report(const std::string& procedure, const std::string& description) const;

    TimerFactory timers_;
    EventReceiverList& receivers_;
    ErrorReporter report_;
    std::string formName_;
    int16_t slot_ = 0;
    std::unique_ptr<std::deque<std::string>> list_;
    std::unique_ptr<ITimerControl> TimerArray;
    bool delivering_ = false;
    // Enabled: started and not stopped for the exit (its control stopped while
    // the list is empty: parked).
    bool timerOn_ = false;
    // Cleared when the queue is destroyed, so a tick whose receiver closes
    // its own window (and with it this queue) stops at once.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

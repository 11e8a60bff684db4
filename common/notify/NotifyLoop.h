// The thread the mail and upload clients talk to their servers on.
//
// A client hands its transfer to the loop and returns at once; the loop's
// thread runs the dialogue and keeps the transfer's bounds, measured on the
// injected clock (rt::GetClock() unless one is given), so a test steps the
// clock instead of waiting out a time-out. The end of a background transfer
// is not reported on the loop's thread: it waits until the owner calls
// RunFinished() on its own thread (the sender's tick does).
//
// Destroying the loop stops its thread: running transfers end without their
// ends being run, and ends not yet run are dropped.
#pragma once

#include <cstddef>
#include <memory>

namespace rt {
class Clock;
}

namespace notify {

class NotifyLoop {
public:
    explicit NotifyLoop(rt::Clock* clock = nullptr);
    ~NotifyLoop();
    NotifyLoop(const NotifyLoop&) = delete;
    NotifyLoop& operator=(const NotifyLoop&) = delete;

    // Owner's thread: runs the ends waiting, in the order the transfers
    // ended; → how many ran.
    int RunFinished();
    // Any thread: every running transfer ends now as failed.
    void CancelAll();
    // Transfers handed in and not yet ended.
    std::size_t Running() const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace notify

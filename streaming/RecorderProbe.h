// Whether a recorder answers again, asked cheaply: a TCP connect to its
// video port, closed at once, no login. A failed stream waits for its
// recorder's answer before it logs in again, so a recorder that is away
// costs a connect every few seconds rather than logins, and one that is
// back is found within one probe's spacing.
//
// Non-blocking: Start opens the connect, Step looks at it (the control's
// tick, on the UI thread) and gives it up after `limit` on the clock the
// caller passes. Only numeric addresses are probed (a name would need a
// look-up that can block); Start refuses the others.
#pragma once

#include <cstdint>
#include <string>

namespace dravik {

class RecorderProbe {
public:
    enum class Result : uint8_t { Idle, Pending, Answered, NoAnswer };

    RecorderProbe() = default;
    ~RecorderProbe();
    RecorderProbe(const RecorderProbe&) = delete;
    RecorderProbe& operator=(const RecorderProbe&) = delete;

    // Starts a connect to host:port at `nowUs`; false (and Idle) when the
    // address is not numeric or no socket could be made.
    bool Start(const std::string& host, uint16_t port, int64_t nowUs);
    // Pending while the connect is under way and younger than `limitUs`;
    // Answered once it connected, NoAnswer when it failed or took too long
    // (the socket is closed either way and the probe is Idle again after).
    Result Step(int64_t nowUs, int64_t limitUs);
    bool Running() const { return m_fd >= 0 || m_refused; }

private:
    void Close();

    int m_fd = -1;
    int64_t m_started = 0;
    bool m_refused = false;  // refused at once: answered at the next step
};

}  // namespace dravik

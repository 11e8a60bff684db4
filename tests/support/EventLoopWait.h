// A bounded wait for tests of windows: the event loop runs (timers,
// sockets, queued calls) until a condition holds or the limit passed.
#pragma once

#include <QTest>

#include <chrono>

namespace testsupport {

// Lets the event loop run until `done` holds or `limit` passed; false when
// the limit passed first.
template <class Done>
bool WaitFor(Done done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QTest::qWait(20);
    }
    return true;
}

}  // namespace testsupport

// Recorder addresses for the device command control: a dotted address at
// once, a host name from a worker thread, never a wait on the UI thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "client/events/RecorderRequests.h"

using namespace std::chrono_literals;

TEST(HostNames, ADottedAddressAtOnceANameOnceItsLookUpAnswered) {
    HostNames names;
    EXPECT_EQ(names.Address("10.1.2.3"), "10.1.2.3");
    EXPECT_EQ(names.Address(""), "");
    // The first ask only starts the look-up.
    EXPECT_EQ(names.Address("localhost"), "");
    std::string address;
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (address.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(5ms);
        address = names.Address("localhost");
    }
    EXPECT_EQ(address, "127.0.0.1");
}

// A module of the message framework served by the test thread, for tests
// that talk to the transport through its messages.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "core/MCT.h"

namespace vtctest {

using namespace std::chrono_literals;

// A module served by the test thread.
struct Module {
    Module() {
        MCT_Create();
        id = MCT_RegisterModule(9, 0, 0);
    }
    ~Module() {
        MCT_UnregisterModule(id);
        MCT_Destroy();
    }
    // Waits (bounded, real time) for a message with `want`; others are dropped.
    bool Wait(uint16_t want, std::vector<uint8_t>* payload = nullptr,
              std::chrono::milliseconds limit = 3000ms) {
        const auto end = std::chrono::steady_clock::now() + limit;
        std::vector<uint8_t> buf(2048);
        while (std::chrono::steady_clock::now() < end) {
            uint16_t len = static_cast<uint16_t>(buf.size());
            const uint16_t got = MCT_ReceiveMessage(id, &len, nullptr, buf.data());
            if (got == want) {
                if (payload) payload->assign(buf.begin(), buf.begin() + len);
                return true;
            }
            if (!got) std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    template <class T>
    void Post(uint16_t to, uint16_t msg, const T& payload) {
        ASSERT_EQ(MCT_SendMessage(id, msg, 0, to, 0, 0, &payload, sizeof payload), MCT_OK);
    }
    uint16_t id = 0;
};

template <class T>
T As(const std::vector<uint8_t>& b) {
    T t{};
    std::memcpy(&t, b.data(), std::min(sizeof t, b.size()));
    return t;
}

}  // namespace vtctest

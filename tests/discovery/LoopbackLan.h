// A fake LAN on loopback for the search tests: fake devices answer the rows'
// probes, the engine's network plan sends each probe to its device, and the
// engine's timers run on a manual clock the test steps.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "discovery/SearchEngine.h"
#include "platform/rt/Clock.h"
#include "tools/fakelan/FakeLan.h"

namespace veskor::test {

// What a search's result callback reported.
struct SearchDone {
    std::mutex m;
    int calls = 0;
    uint16_t total = 0;
    uint16_t unreachable = 0;
    uint16_t error = 0;
    SearchKey key = nullptr;
    SearchDoneCallback Callback() {
        return [this](SearchKey k, uint16_t t, uint16_t u, uint16_t e) {
            std::lock_guard lock(m);
            ++calls;
            total = t;
            unreachable = u;
            error = e;
            key = k;
        };
    }
    int Calls() {
        std::lock_guard lock(m);
        return calls;
    }
};

class LoopbackLan : public ::testing::Test {
protected:
    LoopbackLan() {
        rt::SetClock(&clock);
        plan = DefaultNetworkPlan();
        for (auto& route : plan.rows) route.enabled = false;
        plan.ssdp.enabled = false;
    }
    ~LoopbackLan() override {
        lan->Stop();
        SEARCH_SetNetworkPlan(DefaultNetworkPlan());
        rt::SetClock(nullptr);
    }

    enum class To { Sender, PortB };
    // A fake device answering row `row`'s probe (a datagram beginning with
    // `match`) with `replies`, sent to the prober's socket or to the row's
    // socket B, from the device's own socket or from `replyFrom`; returns
    // its index in the LAN.
    std::size_t AddDevice(std::size_t row, std::vector<std::string> replies, std::string match = {},
                          To to = To::Sender, std::string replyFrom = {}) {
        auto& route = plan.rows[row];
        route.enabled = true;
        route.destination = "127.0.0.1";
        route.group = kBroadcastGroup;
        route.portA = 0;
        route.portC = fakelan::FreeUdpPort();
        route.portB = route.portB != 0 ? fakelan::FreeUdpPort() : 0;
        fakelan::Responder r;
        r.port = route.portC;
        r.match = std::move(match);
        r.replies = std::move(replies);
        r.replyFrom = std::move(replyFrom);
        if (to == To::PortB) r.replyPort = route.portB;
        return lan->Add(std::move(r));
    }
    void StartLan() {
        ASSERT_TRUE(lan->Start());
        SEARCH_SetNetworkPlan(plan);
    }
    // Steps the clock and lets the engine run what fell due.
    void Step(std::chrono::seconds d) {
        clock.Advance(d);
        ASSERT_TRUE(SEARCH_Settle());
    }
    // Waits (real time, bounded) until `done` holds.
    static bool WaitUntil(const std::function<bool()>& done,
                          std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // A LAN with no devices, every row off the plan.
    void ResetLan() {
        lan = std::make_unique<fakelan::FakeLan>();
        plan = DefaultNetworkPlan();
        for (auto& route : plan.rows) route.enabled = false;
        plan.ssdp.enabled = false;
    }

    rt::ManualClock clock;
    std::unique_ptr<fakelan::FakeLan> lan = std::make_unique<fakelan::FakeLan>();
    NetworkPlan plan;
};

}  // namespace veskor::test

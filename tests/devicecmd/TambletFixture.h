// A running control against a fake device on loopback, on a manual clock.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "devicecmd/CTamblet2Ctrl.h"
#include "devicecmd/CgiEngine.h"
#include "platform/rt/Clock.h"
#include "tools/fakehttp/FakeHttpDevice.h"

namespace tamblet::testing_support {

inline constexpr const char* kUser = "admin";
inline constexpr const char* kPassword = "s3cret!";

// A profile that has camera initialisation messages and nothing else.
inline BrandCgiProfile InitProfile(int32_t brandId, std::string name, std::vector<std::string> messages) {
    BrandCgiProfile p;
    p.brandId = brandId;
    p.brandName = std::move(name);
    p.cameraInitMessages = std::move(messages);
    return p;
}

// One callback as the control made it. `group` tells which of the two it was; a transmit event has
// no group id and carries -1.
struct Event {
    bool group;
    int32_t handle, groupId, status;
};

// Keeps events in order of arrival and then calls onEvent, so a test can act from inside the
// callback. No lock guards the list, so the callbacks have to come on the thread that reads it.
class RecordingSink : public ITamblet2Events {
public:
    void GroupCommandReceive(int32_t h, int32_t g, int32_t s) override {
        events.push_back({true, h, g, s});
        if (onEvent) onEvent(events.back());
    }
    void TransmitCommandReceive(int32_t h, int32_t s) override {
        events.push_back({false, h, -1, s});
        if (onEvent) onEvent(events.back());
    }
    std::vector<Event> events;
    std::function<void(const Event&)> onEvent;
};

class TambletTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::SetClock(&m_clock);
        CGI_SetDiagnostics(false);
        ASSERT_TRUE(m_device.Start());
        m_device.SetCredentials(kUser, kPassword);
        // The sink is in place before the engine starts, so no event can come without a receiver.
        m_ctrl.SetEventSink(&m_sink);
        ASSERT_EQ(m_ctrl.InitCGI(), kTbSuccess);
    }
    void TearDown() override {
        // Goes first, while the device, the sink and the manual clock are still there for requests
        // under way.
        m_ctrl.DestroyCGI();
        m_device.Stop();
        CGI_SetDiagnostics(false);
        rt::SetClock(nullptr);
    }

    // The host's timer: ticks until `done` holds (bounded real time).
    bool TickUntil(const std::function<bool()>& done) {
        // Real time on purpose: the manual clock stands still unless a test moves it, so it could
        // not end this loop. A condition that already holds returns without a tick.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            m_ctrl.Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    bool TickUntilEvents(std::size_t count) {
        return TickUntil([&] { return m_sink.events.size() >= count; });
    }

    // Steps the clock by `by` once the device has seen `requests` requests,
    // from another thread (the test thread may be blocked in a call).
    std::thread AdvanceAfterRequests(std::size_t requests, std::chrono::seconds by) {
        // The thread uses the fixture, so the caller must join it before the test ends; destroying
        // it unjoined would terminate the process. If the requests do not come within ten seconds,
        // the clock stays where it is.
        return std::thread([this, requests, by] {
            if (m_device.WaitForRequests(requests, std::chrono::seconds(10))) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                m_clock.Advance(by);
            }
        });
    }

    int32_t General(const std::string& cgi, int32_t blocking, const std::string& ip = "127.0.0.1",
                    const std::string& userData = "tag,1-2") {
        return m_ctrl.GeneralCGI(ip, m_device.Port(), kUser, kPassword, 1, cgi, "", userData, blocking, 0);
    }

    rt::ManualClock m_clock;
    fakehttp::FakeHttpDevice m_device;
    RecordingSink m_sink;
    // Declared last and so destroyed first, before the sink, device and clock it works with.
    CTamblet2Ctrl m_ctrl;
};

}  // namespace tamblet::testing_support

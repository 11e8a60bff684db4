// The test requester of the event set-up engine's end-to-end tests: a
// module of the message framework that hands the engine its jobs with the
// CGI worker's requester records (so the results come back through the
// worker's reply thread) and forwards each result to itself.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "core/MCT.h"
#include "platform/rt/Clock.h"
#include "session/camera/CAMCTRL.h"
#include "session/camera/CGIW.h"
#include "session/camera/IOSetting.h"
#include "tests/session/camera/EventRequester.h"
#include "tests/session/control/CameraProfile.h"

namespace setupe2e {

using namespace std::chrono_literals;

constexpr uint16_t kForwarded = 0x7166;

// What the requester's callback hands its module: one result.
struct Forward {
    int32_t message;
    int32_t status;
    uint32_t tag;
    int32_t words[5];
};

class SetupRequester {
public:
    uint16_t Module() const { return m_inbox.Module(); }

    void Job(uint16_t port, uint32_t brand, int type, int queryKind, const IoSetupParams& params,
             uint32_t tag, const std::string& user = "admin", const std::string& password = "secret") {
        const uint32_t token = CGIW_TakeRequester(CgiwList::SetupJobs, Hand, Module(), tag);
        ASSERT_NE(token, 0u);
        IoJobRequest q{};
        std::memcpy(q.host, "127.0.0.1", 10);
        q.port = port;
        q.brand = brand;
        std::memcpy(q.user, user.data(), std::min(user.size(), sizeof q.user - 1));
        std::memcpy(q.password, password.data(), std::min(password.size(), sizeof q.password - 1));
        q.requestType = type;
        q.queryKind = queryKind;
        q.requesterRecord = token;
        q.params = params;
        // Sent as the worker's reply module, so the results reach its records.
        m_inbox.Send(IO_ModuleId(), IO_Req_Job, q, CGIW_EventReplyModule());
    }
    Forward Next(uint16_t message, std::chrono::milliseconds limit = 5s) {
        const camevtest::Message m = m_inbox.Expect(kForwarded, limit);
        Forward f{};
        if (m.payload.size() == sizeof f) std::memcpy(&f, m.payload.data(), sizeof f);
        EXPECT_EQ(f.message, message) << std::hex << "got 0x" << f.message;
        return f;
    }
    bool Quiet(std::chrono::milliseconds limit = 200ms) { return m_inbox.Quiet(limit); }

private:
    static void Hand(int status, const void* payload, uintptr_t module, uintptr_t tag, int message) {
        Forward f{};
        f.message = message;
        f.status = status;
        f.tag = static_cast<uint32_t>(tag);
        // Every result payload is at least two words; a query's is five.
        std::memcpy(f.words, payload,
                    message == IO_Rsp_Query                                     ? 20
                    : message == IO_Rsp_SetInput || message == IO_Rsp_SetMotion ? 12
                                                                                : 8);
        MCT_SendMessage(static_cast<uint16_t>(module), kForwarded, 0, static_cast<uint16_t>(module), 0, 0, &f,
                        sizeof f);
    }
    camevtest::Requester m_inbox;
};

constexpr int kStationBrand = 16;

// Camera control started with a brand of the set-up engine on the manual
// clock, the CGI engine of the tests installed, and a requester.
class SetupStation : public testing::Test {
protected:
    void SetUp() override {
        rt::SetClock(&m_clock);
        cameratest::InstallEngine();
        CamCtrlConfig config;
        config.brand = kStationBrand;
        ASSERT_EQ(CAMCTRL_Init(config), 0);
        ASSERT_TRUE(CGIW_EventModulesStarted());
        ASSERT_NE(IO_ModuleId(), MCT_NO_MODULE);
        m_requester = std::make_unique<SetupRequester>();
    }
    void TearDown() override {
        m_requester.reset();
        CAMCTRL_Shutdown();
        EXPECT_EQ(IO_ModuleId(), MCT_NO_MODULE);
        cameratest::RemoveEngine();
        rt::SetClock(nullptr);
    }
    rt::ManualClock m_clock;
    std::unique_ptr<SetupRequester> m_requester;
};

}  // namespace setupe2e

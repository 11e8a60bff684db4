// The requester of the camera event set-up engine's end-to-end tests: a
// module of the message framework that hands the engine its jobs with the
// CGI worker's requester records and reads each result the worker's
// callback forwards, and the fixture that starts camera control for it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/MCT.h"
#include "platform/rt/Clock.h"
#include "session/camera/CAMCTRL.h"
#include "session/camera/CGIW.h"
#include "session/camera/IOSetting.h"
#include "tests/session/camera/EventRequester.h"
#include "tests/session/camera/IoRowsSupport.h"
#include "tests/session/control/CameraProfile.h"
#include "tools/fakehttp/EventSetupPersona.h"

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

// A query against a fake camera of the family: the result words after the
// record and the camera's request log.
struct QueryCase {
    fakehttp::EventSetupPersona::Family family;
    uint32_t brand;
    int kind;
    std::vector<int32_t> result;  // QueryKind, Supported | InputCount << 16, TriggerModes, Extra
    std::vector<std::string> log;
};

constexpr int kStationBrand = 16;

// Camera control started with a brand of the set-up engine, a requester,
// and the runtime on a stepped clock.
class EngineTest : public testing::Test {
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
    // Each query against a camera of its own, every request authorised.
    void ExpectQueries(const std::vector<QueryCase>& cases) {
        uint32_t tag = 0;
        for (const QueryCase& c : cases) {
            fakehttp::EventSetupPersona cam(c.family);
            ASSERT_TRUE(cam.Start());
            m_requester->Job(cam.Port(), c.brand, kIoQuery, c.kind, iorows::None(), ++tag);
            const Forward f = m_requester->Next(IO_Rsp_Query);
            EXPECT_EQ(f.tag, tag);
            EXPECT_EQ(f.status, 0);
            EXPECT_EQ(std::vector<int32_t>(f.words + 1, f.words + 5), c.result) << c.brand;
            EXPECT_EQ(cam.Log(), c.log) << c.brand;
            for (const auto& r : cam.Requests()) EXPECT_TRUE(r.authorised) << r.target;
        }
        EXPECT_EQ(CGIW_RequestersInUse(CgiwList::SetupJobs), 0);
    }
    rt::ManualClock m_clock;
    std::unique_ptr<SetupRequester> m_requester;
};

}  // namespace setupe2e

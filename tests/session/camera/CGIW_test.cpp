// The CGI worker's part in camera events: which brand lists start the
// event receiver, how the reply thread finishes each answer of the event
// modules through its requester records, and the camera initialisation
// posted to the engine (mode 3), against a stand-in engine module.
#include "session/camera/CGIW.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "session/camera/EventTCPClient.h"
#include "tests/session/camera/EventRequester.h"

namespace cgiwtest {

using namespace std::chrono_literals;

// The engine as the worker sees it: a module that takes the requests.
class StandInEngine {
public:
    StandInEngine() {
        CamCgiEngine e;
        e.init = [](const int*, int) { return 0; };
        e.deinit = [] {};
        e.moduleId = [this] { return m_inbox.Module(); };
        e.cancel = [](uint16_t, uint16_t) {};
        CAMCTRL_SetCgiEngine(e);
    }
    ~StandInEngine() { CAMCTRL_SetCgiEngine({}); }
    camevtest::Requester& Inbox() { return m_inbox; }

private:
    camevtest::Requester m_inbox;
};

struct Call {
    int status;
    int message;
    uintptr_t user1, user2;
    int32_t firstWord;
    bool operator==(const Call&) const = default;
};
std::mutex g_callsLock;
std::vector<Call> g_calls;

void Record(int status, const void* payload, uintptr_t u1, uintptr_t u2, int message) {
    int32_t first = 0;
    std::memcpy(&first, payload, sizeof first);
    std::lock_guard lk(g_callsLock);
    g_calls.push_back({status, message, u1, u2, first});
}
std::vector<Call> Calls() {
    std::lock_guard lk(g_callsLock);
    return g_calls;
}
bool WaitForCalls(std::size_t n) {
    return camevtest::WaitUntil([n] { return Calls().size() >= n; });
}

class CgiWorkerTest : public testing::Test {
protected:
    void SetUp() override {
        std::lock_guard lk(g_callsLock);
        g_calls.clear();
    }
    void TearDown() override {
        while (CGIW_Running()) CGIW_DeInit();
    }
    StandInEngine m_engine;
};

TEST(CgiWorkerStatus, EventResultsMapToWorkerStatuses) {
    const std::pair<int, int> map[] = {{0, 0},   {-7, -3}, {-6, -6}, {-5, -5},  {-2, -5}, {-4, -4},
                                       {-3, -4}, {-1, -2}, {-8, -2}, {-10, -2}, {7, -2}};
    for (auto [result, status] : map) EXPECT_EQ(CGIW_MapEventStatus(result), status) << result;
}

TEST_F(CgiWorkerTest, OnlyAListNamingAnotherBrandStartsTheReceiver) {
    const int own[] = {1};
    ASSERT_EQ(CGIW_Init(own, 1), 0);
    EXPECT_FALSE(CGIW_EventModulesStarted());
    EXPECT_EQ(EventTCPClient_ModuleId(), MCT_NO_MODULE);
    CGIW_DeInit();

    const int sony[] = {6};
    ASSERT_EQ(CGIW_Init(sony, 1), 0);
    ASSERT_TRUE(CGIW_EventModulesStarted());
    EXPECT_NE(CGIW_EventReceiverModule(), MCT_NO_MODULE);
    EXPECT_EQ(CGIW_EventReceiverModule(), EventTCPClient_ModuleId());
    ASSERT_EQ(CGIW_Init(sony, 1), 0);  // counted only
    CGIW_DeInit();
    EXPECT_NE(EventTCPClient_ModuleId(), MCT_NO_MODULE);
    CGIW_DeInit();
    EXPECT_EQ(EventTCPClient_ModuleId(), MCT_NO_MODULE);
    EXPECT_EQ(CGIW_TakeRequester(CgiwList::Probes, Record, 1, 2), 0u);  // not running
}

// Answers posted to the reply module as the event modules send them: each
// reaches its record's callback once, and a record goes back when its job
// is over.
TEST_F(CgiWorkerTest, EachEventAnswerReachesItsRecordOnce) {
    const int sony[] = {6};
    ASSERT_EQ(CGIW_Init(sony, 1), 0);
    camevtest::Requester module;
    const uint16_t b = CGIW_EventReplyModule();
    auto post = [&](uint16_t id, const auto& payload) { module.Send(b, id, payload); };

    // The set-up engine's results: the token is the first field.
    const uint16_t setupResults[] = {0x1833, 0x1834, 0x1835, 0x1836, 0x1837, 0x1838, 0x1839, 0x183C};
    std::vector<Call> expected;
    for (uint16_t id : setupResults) {
        const uint32_t token = CGIW_TakeRequester(CgiwList::SetupJobs, Record, id, 7);
        ASSERT_NE(token, 0u);
        const uint32_t payload[3] = {token, 0xFFFFFFFF, 5};
        post(id, payload);
        expected.push_back({0, id, id, 7, static_cast<int32_t>(token)});
    }
    ASSERT_TRUE(WaitForCalls(expected.size()));
    EXPECT_EQ(Calls(), expected);
    EXPECT_EQ(CGIW_RequestersInUse(CgiwList::SetupJobs), 0);

    // A probe: an accepted acknowledgement calls nothing; its result ends it.
    const uint32_t probe = CGIW_TakeRequester(CgiwList::Probes, Record, 1, 2);
    post(EventTCP_Rsp_Probe, EventTcpReply{0, 0, probe});
    EventTcpProbeResult result{};
    result.status = -6;
    result.user_value = probe;
    post(EventTCP_Rsp_ProbeResult, result);
    post(EventTCP_Rsp_ProbeResult, result);  // the record is back: a second result finds no one
    const uint32_t refused = CGIW_TakeRequester(CgiwList::Probes, Record, 3, 4);
    post(EventTCP_Rsp_Probe, EventTcpReply{0, -4, refused});
    // A watch lives until its end: connected, then lost.
    const uint32_t watch = CGIW_TakeRequester(CgiwList::Watches, Record, 5, 6);
    post(EventTCP_Rsp_Watch, EventTcpReply{8, 0, watch});
    post(EventTCP_Ntf_Status, EventTcpReply{8, 0, watch});
    post(EventTCP_Ntf_Lost, EventTcpReply{8, -8, watch});
    // Another: a refused stop keeps it, an accepted one ends it.
    const uint32_t stopped = CGIW_TakeRequester(CgiwList::Watches, Record, 9, 10);
    post(EventTCP_Rsp_Stop, EventTcpReply{9, -1, stopped});
    post(EventTCP_Rsp_Stop, EventTcpReply{9, 0, stopped});
    post(EventTCP_Ntf_Status, EventTcpReply{9, 0, stopped});
    // A watch refused, and one whose set-up failed.
    const uint32_t full = CGIW_TakeRequester(CgiwList::Watches, Record, 11, 12);
    post(EventTCP_Rsp_Watch, EventTcpReply{10, -9, full});
    const uint32_t failed = CGIW_TakeRequester(CgiwList::Watches, Record, 13, 14);
    post(EventTCP_Ntf_Status, EventTcpReply{11, -6, failed});

    const std::vector<Call> more = {
        {-6, EventTCP_Rsp_ProbeResult, 1, 2, 0}, {-4, EventTCP_Rsp_Probe, 3, 4, 0},
        {0, EventTCP_Ntf_Status, 5, 6, 8},       {-2, EventTCP_Ntf_Lost, 5, 6, 8},
        {-2, EventTCP_Rsp_Stop, 9, 10, 9},       {0, EventTCP_Rsp_Stop, 9, 10, 9},
        {-2, EventTCP_Rsp_Watch, 11, 12, 10},    {-6, EventTCP_Ntf_Status, 13, 14, 11},
    };
    expected.insert(expected.end(), more.begin(), more.end());
    ASSERT_TRUE(WaitForCalls(expected.size()));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(Calls(), expected);
    EXPECT_EQ(CGIW_RequestersInUse(CgiwList::Probes), 0);
    EXPECT_EQ(CGIW_RequestersInUse(CgiwList::Watches), 0);
    // The camera requests' pending count is untouched by all of it.
    EXPECT_EQ(CGIW_PendingCount(), 0);
}

TEST_F(CgiWorkerTest, RequesterListsAreBoundedAndTokensNeverRepeatAtOnce) {
    const int sony[] = {6};
    ASSERT_EQ(CGIW_Init(sony, 1), 0);
    std::vector<uint32_t> tokens;
    for (int i = 0; i < kCgiwRequestersPerList; ++i)
        tokens.push_back(CGIW_TakeRequester(CgiwList::Probes, Record, 0, 0));
    EXPECT_EQ(std::count(tokens.begin(), tokens.end(), 0u), 0);
    EXPECT_EQ(CGIW_TakeRequester(CgiwList::Probes, Record, 0, 0), 0u);
    EXPECT_NE(CGIW_TakeRequester(CgiwList::Watches, Record, 0, 0), 0u);  // each list on its own
    CGIW_ReturnRequester(tokens[3]);
    const uint32_t again = CGIW_TakeRequester(CgiwList::Probes, Record, 0, 0);
    EXPECT_NE(again, 0u);
    EXPECT_NE(again, tokens[3]);  // a late answer to the old token reaches no one
    CGIW_ReturnRequester(tokens[3]);
    EXPECT_EQ(CGIW_RequestersInUse(CgiwList::Probes), kCgiwRequestersPerList);
}

TEST_F(CgiWorkerTest, CameraInitialisationIsPostedWithItsRecordAndAnsweredOnce) {
    const int own[] = {1};
    ASSERT_EQ(CGIW_Init(own, 1), 0);
    CamRequest* request = nullptr;
    ASSERT_EQ(CAMCTRL_NewRequest(&request), 0);
    std::atomic<int> calls{0}, status{99};
    request->done = [&](int s, CamRequest*, uintptr_t, int, int) {
        status = s;
        ++calls;
    };
    ASSERT_EQ(CGIW_SendAsync("10.1.2.3", 8080, "admin", "secret", 17, 4, 2, request, 3, 9), 0);
    const camevtest::Message m = m_engine.Inbox().Expect(tamblet::kMsgCameraInitRequest);
    ASSERT_EQ(m.payload.size(), 444u);
    const auto init = m.As<tamblet::CameraInitRequest>();
    EXPECT_STREQ(init.ipAddress, "10.1.2.3");
    EXPECT_EQ(init.httpPort, 8080);
    EXPECT_STREQ(init.userName, "admin");
    EXPECT_STREQ(init.password, "secret");
    EXPECT_EQ(init.reserved0, 0);
    EXPECT_EQ(init.brand, 17);
    EXPECT_EQ(init.reserved1, 0);
    EXPECT_EQ(init.timeoutSec, 9);
    EXPECT_EQ(init.channel, 2);
    EXPECT_EQ(init.tag, request->slot + 1);
    EXPECT_EQ(CGIW_PendingCount(), 1);

    // First reply 0, final reply -6: the callback runs once, with -6.
    tamblet::EngineReply reply{};
    reply.value = static_cast<uintptr_t>(init.tag);
    m_engine.Inbox().Send(m.sender, tamblet::kMsgCameraInitFirstReply, reply);
    reply.status = tamblet::kCgiUnauthorised;
    m_engine.Inbox().Send(m.sender, tamblet::kMsgCameraInitFinalReply, reply);
    camevtest::WaitUntil([&] { return calls > 0; });
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(status, -6);
    EXPECT_EQ(CGIW_PendingCount(), 0);
    CAMCTRL_FreeRequest(request);

    // The blocking send waits for the final reply of its own tag.
    ASSERT_EQ(CAMCTRL_NewRequest(&request), 0);
    std::thread engine([&] {
        const camevtest::Message q = m_engine.Inbox().Expect(tamblet::kMsgCameraInitRequest);
        const auto r = q.As<tamblet::CameraInitRequest>();
        tamblet::EngineReply late{};
        late.value = static_cast<uintptr_t>(r.tag) + 1;  // another request's
        late.status = tamblet::kCgiTimedOut;
        m_engine.Inbox().Send(q.sender, tamblet::kMsgCameraInitFinalReply, late);
        tamblet::EngineReply own{};
        own.value = static_cast<uintptr_t>(r.tag);
        m_engine.Inbox().Send(q.sender, tamblet::kMsgCameraInitFinalReply, own);
    });
    EXPECT_EQ(CGIW_SendSync("10.1.2.3", 80, "admin", "secret", 6, 4, 1, request, 3, 5), 0);
    engine.join();
    CAMCTRL_FreeRequest(request);
    // Another mode is refused.
    ASSERT_EQ(CAMCTRL_NewRequest(&request), 0);
    EXPECT_EQ(CGIW_SendAsync("10.1.2.3", 80, "a", "b", 6, 4, 1, request, 2, 5), -1);
    CAMCTRL_FreeRequest(request);
}

}  // namespace cgiwtest

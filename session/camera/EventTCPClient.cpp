#include "session/camera/EventTCPClient.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/MCT.h"
#include "platform/rt/IoLoop.h"
#include "platform/rt/Thread.h"
#include "session/camera/EventCamera.h"
#include "session/camera/EventHttp.h"
#include "session/camera/EventReceiver.h"

namespace {
namespace evclient {

using namespace std::chrono_literals;
using State = EventCameraState;

constexpr int kProbeExchanges = 2;
constexpr auto kReconnectDelay = 5s;
constexpr auto kLateStreamDelay = 5s;
constexpr int kLateStreamBrand = 32;  // its stream port opens a while after its set-up

struct Camera {
    explicit Camera(rt::IoLoop& loop) : setup(loop), stream(loop) {}

    State state = State::Idle;
    std::string host, user, password;
    uint16_t httpPort = 0;
    uint16_t streamPort = 0;
    int brand = 0;
    bool strict = true;
    int channel = 0, eventMask = 0, inputIndex = 0, triggerMode = 0;
    int handle = 0;
    uint16_t requester = 0;
    uint16_t eventModule = 0;
    uint32_t eventUser = 0;
    uint32_t statusUser = 0;
    const EventBrandRow* row = nullptr;
    rt::IoLoop::TimerId startTimer = 0;
    rt::IoLoop::TimerId reconnectTimer = 0;
    uint64_t life = 0;  // counts watches, so a late timer of an earlier one is told apart
    uint32_t connects = 0;
    EventHttpExchange setup;
    EventReceiver stream;
};

struct Client {
    std::mutex lock;  // the start count and the objects below it
    int starts = 0;
    uint16_t module = MCT_NO_MODULE;
    bool framework = false;
    std::unique_ptr<rt::IoLoop> loop;
    std::vector<std::unique_ptr<Camera>> cameras;
    std::vector<std::unique_ptr<EventHttpExchange>> probes;
    std::atomic<int> pollState{0};  // 1 running, 2 stop requested, 0 ended
    std::atomic<int> messageState{0};
    std::unique_ptr<rt::Thread> pollThread, messageThread;
};

Client& C() {
    static Client c;
    return c;
}

// ------------------------------------------------------------------ messages

void SendTo(uint16_t to, uint16_t id, const void* payload, std::size_t length) {
    MCT_SendMessage(C().module, id, 0, to, 0, 0, payload, static_cast<uint32_t>(length));
}

void Answer(uint16_t to, uint16_t id, int32_t handle, int32_t result, uint32_t user) {
    const EventTcpReply r{handle, result, user};
    SendTo(to, id, &r, sizeof r);
}

// A 16-byte text of a request; false when it fills its field without an end
// (longer than 15 characters: refused, never cut).
bool TextOf(const char (&field)[kEventTcpTextSize], std::string& out) {
    const std::size_t n = strnlen(field, sizeof field);
    if (n == sizeof field) return false;
    out.assign(field, n);
    return true;
}

// ------------------------------------------------------------------ cameras

Camera* Find(int handle) {
    for (auto& c : C().cameras)
        if (c->state != State::Idle && c->handle == handle) return c.get();
    return nullptr;
}

Camera* TakeFree() {
    for (auto& c : C().cameras)
        if (c->state == State::Idle && !c->setup.Running()) return c.get();
    return nullptr;
}

void CancelTimer(rt::IoLoop::TimerId& id) {
    if (id) C().loop->Cancel(id);
    id = 0;
}

// Returns the camera to the pool; its set-up and stream end silently.
int Release(Camera& c) {
    c.stream.Stop();
    c.setup.Stop();
    CancelTimer(c.startTimer);
    CancelTimer(c.reconnectTimer);
    c.host.clear();
    c.user.clear();
    c.password.clear();
    c.httpPort = c.streamPort = 0;
    c.brand = c.channel = c.eventMask = c.inputIndex = c.triggerMode = 0;
    c.requester = c.eventModule = 0;
    c.strict = true;
    c.row = nullptr;
    c.state = State::Idle;
    c.connects = 0;
    ++c.life;
    return 0;
}

void OnStreamStatus(Camera& c, uint64_t life, int status);

// An event the stream parsed: sent to the event module when the watch asks
// for it (the filter reads the watch's values of now, an update's included).
void OnStreamEvent(Camera& c, uint64_t life, const EventStreamEvent& e) {
    if (c.life != life) return;
    const EventPass pass = EventCamera_FilterEvent({c.state, c.eventMask, c.inputIndex, c.triggerMode},
                                                   e.kind, e.triggerType, e.inputIndex);
    if (!pass.send) return;
    EventTcpEvent m{};
    m.handle = c.handle;
    m.kind = e.kind;
    m.triggerType = static_cast<uint16_t>(pass.triggerType);
    m.inputIndex = static_cast<uint16_t>(pass.inputIndex);
    m.seconds = e.seconds;
    m.milliseconds = e.milliseconds;
    m.extra = e.extra;
    m.eventUser = c.eventUser;
    SendTo(c.eventModule, EventTCP_Ntf_Event, &m, sizeof m);
}

int StartStream(Camera& c) {
    const uint64_t life = c.life;
    ++c.connects;
    return c.stream.Start(
        c.host, c.streamPort, c.user, c.password, c.channel, c.triggerMode, *c.row,
        [&c, life](int status) { OnStreamStatus(c, life, status); },
        [&c, life](const EventStreamEvent& e) { OnStreamEvent(c, life, e); });
}

void ReconnectNow(Camera& c) {
    c.reconnectTimer = 0;
    c.state = State::Reconnecting;
    if (const int rc = StartStream(c); rc != 0) {
        Answer(c.requester, EventTCP_Ntf_Lost, c.handle, -8, c.statusUser);
        Release(c);
        std::printf("[EventReceiver_Reconnect]%d\n", rc);
    }
}

void Reconnect(Camera& c) {
    c.state = State::Reconnecting;
    c.stream.Stop();
    CancelTimer(c.reconnectTimer);
    const uint64_t life = c.life;
    c.reconnectTimer = C().loop->Schedule(kReconnectDelay, [&c, life] {
        if (c.life == life && c.state == State::Reconnecting) ReconnectNow(c);
    });
}

void OnStreamStatus(Camera& c, uint64_t life, int status) {
    if (c.life != life) return;
    const State was = c.state;
    const EventStreamAction a = EventCamera_OnStreamStatus(was, status);
    if (a.reconnect)
        std::printf(was == State::Connecting ? "*********RECONNECT in EVENT_TCP_STATE_CONNECTING*********\n"
                                             : "*********RECONNECT in EVENT_TCP_STATE_CONNECTED*********\n");
    if (a.notice == EventStreamAction::Notice::Status)
        Answer(c.requester, EventTCP_Ntf_Status, c.handle, a.code, c.statusUser);
    if (a.notice == EventStreamAction::Notice::Lost)
        Answer(c.requester, EventTCP_Ntf_Lost, c.handle, a.code, c.statusUser);
    if (a.release) {
        Release(c);
        return;
    }
    c.state = a.next;
    if (a.reconnect) Reconnect(c);
}

// The set-up is over: the stream starts (after a while for one brand).
void OpenStream(Camera& c) {
    c.startTimer = 0;
    if (StartStream(c) != 0) {
        Answer(c.requester, EventTCP_Ntf_Status, c.handle, -5, c.statusUser);
        Release(c);
        return;
    }
    c.state = State::Connecting;
}

void OnSetupDone(Camera& c, uint64_t life, int status, uint16_t port) {
    if (c.life != life || c.state != State::Configuring) return;
    if (status != 0) {
        std::printf("Configure failed with status %d\n", status);
        Answer(c.requester, EventTCP_Ntf_Status, c.handle, EventCamera_SetupResult(status), c.statusUser);
        Release(c);
        return;
    }
    c.state = State::Configured;
    c.streamPort = port;
    if (c.brand != kLateStreamBrand) return OpenStream(c);
    c.startTimer = C().loop->Schedule(kLateStreamDelay, [&c, life] {
        if (c.life == life && c.state == State::Configured) OpenStream(c);
    });
}

// ------------------------------------------------------------------ requests (poll thread)

void SendProbeResult(uint16_t to, int32_t kind, uint32_t value, int status, const EventProbeFindings& f) {
    EventTcpProbeResult r{};
    r.queryKind = kind;
    r.supported = f.supported ? 1 : 0;
    r.inputCount = static_cast<uint16_t>(std::clamp(f.inputCount, 0, 0xFFFF));
    r.triggerModes = f.triggerModes;
    r.status = status == 0 || status == -6 ? status : -8;  // any other failure
    r.user_value = value;
    SendTo(to, EventTCP_Rsp_ProbeResult, &r, sizeof r);
}

void OnProbe(uint16_t sender, const EventTcpProbeRequest& q) {
    std::string host, user, password;
    TextOf(q.host, host);
    if (host.empty()) return Answer(sender, EventTCP_Rsp_Probe, 0, -4, q.user_value);
    const EventBrandRow* row = EventBrand_Find(q.brand);
    if (!row || !row->CanProbe()) return Answer(sender, EventTCP_Rsp_Probe, 0, -7, q.user_value);
    if (!TextOf(q.user, user) || !TextOf(q.password, password)) {
        std::fputs("[EventTCPClient] probe refused: user name or password longer than 15 characters\n",
                   stdout);
        return Answer(sender, EventTCP_Rsp_Probe, 0, -4, q.user_value);
    }
    EventHttpExchange* probe = nullptr;
    for (auto& p : C().probes)
        if (!p->Running()) probe = p.get();
    const EventHttpTarget target{host, q.port, user, password, row->strict};
    const int32_t kind = q.queryKind;
    const uint32_t value = q.user_value;
    auto result = [sender, kind, value](int status, const EventProbeFindings& f) {
        SendProbeResult(sender, kind, value, status, f);
    };
    const int rc = probe ? probe->StartProbe(target, kind, *row, result) : -1;
    Answer(sender, EventTCP_Rsp_Probe, 0, rc == 0 ? 0 : -4, q.user_value);
}

void OnUpdate(uint16_t sender, const EventTcpWatchRequest& q) {
    Camera* c = Find(q.handle);
    if (!c) return Answer(sender, EventTCP_Rsp_Watch, q.handle, -3, q.statusUser);
    if (c->state != State::Connected) return Answer(sender, EventTCP_Rsp_Watch, q.handle, -1, q.statusUser);
    // The running stream keeps the channel and trigger mode it started with
    // until it starts again.
    c->channel = q.channel;
    c->eventMask = q.eventMask;
    c->inputIndex = q.inputIndex;
    c->triggerMode = q.triggerMode;
    c->eventModule = q.eventModule ? q.eventModule : sender;
    c->eventUser = q.eventUser ? q.eventUser : q.statusUser;
    Answer(sender, EventTCP_Rsp_Watch, q.handle, 0, q.statusUser);
    Answer(sender, EventTCP_Ntf_Status, q.handle, 0, q.statusUser);
}

void OnAdd(uint16_t sender, const EventTcpWatchRequest& q) {
    auto refuse = [&](int code) { Answer(sender, EventTCP_Rsp_Watch, q.handle, code, q.statusUser); };
    Camera* c = TakeFree();
    if (!c) return refuse(-9);
    std::string host, user, password;
    TextOf(q.host, host);
    if (host.empty()) return refuse(-4);
    const EventBrandRow* row = EventBrand_Find(q.brand);
    if (!row || !row->CanSetUp() || !row->CanStream()) return refuse(-7);
    if (!TextOf(q.user, user) || !TextOf(q.password, password)) {
        std::fputs("[EventTCPClient] watch refused: user name or password longer than 15 characters\n",
                   stdout);
        return refuse(-4);
    }
    if (Find(q.handle)) return refuse(-1);
    c->host = host;
    c->user = user;
    c->password = password;
    c->httpPort = q.httpPort;
    c->streamPort = 0;
    c->brand = q.brand;
    c->row = row;
    c->strict = row->strict;
    c->channel = q.channel;
    c->eventMask = q.eventMask;
    c->inputIndex = q.inputIndex;
    c->triggerMode = q.triggerMode;
    c->handle = q.handle;
    c->requester = sender;
    c->eventModule = q.eventModule ? q.eventModule : sender;
    c->statusUser = q.statusUser;
    c->eventUser = q.eventUser ? q.eventUser : q.statusUser;
    EventSetupState start;
    start.channel = q.channel;
    start.eventMask = q.eventMask;
    start.triggerMode = q.triggerMode;
    const uint64_t life = c->life;
    Camera& camera = *c;
    const int rc = c->setup.StartSetup(
        {host, q.httpPort, user, password, c->strict}, start, *row,
        [&camera, life](int status, uint16_t port) { OnSetupDone(camera, life, status, port); });
    if (rc != 0) {
        Release(*c);
        return refuse(rc);
    }
    c->state = State::Configuring;
    Answer(sender, EventTCP_Rsp_Watch, q.handle, 0, q.statusUser);
}

void OnWatch(uint16_t sender, const EventTcpWatchRequest& q) {
    if (q.update == 1) return OnUpdate(sender, q);
    OnAdd(sender, q);
}

void OnStop(uint16_t sender, const EventTcpStopRequest& q) {
    const int32_t handle = static_cast<int32_t>(q.handle);
    Camera* c = Find(handle);
    if (!c) return Answer(sender, EventTCP_Rsp_Stop, handle, -3, q.user_value);
    const uint32_t user = c->statusUser;
    if (c->state != State::Connected && c->state != State::Reconnecting)
        return Answer(sender, EventTCP_Rsp_Stop, handle, -1, user);
    const int rc = Release(*c);
    Answer(sender, EventTCP_Rsp_Stop, handle, rc, user);
}

// ------------------------------------------------------------------ threads

template <class Request>
bool Copy(const uint8_t* buffer, uint16_t length, Request& out) {
    if (length != sizeof(Request)) return false;
    std::memcpy(&out, buffer, sizeof out);
    return true;
}

void MessageThread() {
    Client& cl = C();
    alignas(8) uint8_t buffer[1024];
    while (cl.messageState.load() != 2) {
        uint16_t sender = 0, length = sizeof buffer;
        const uint16_t id = MCT_WaitMessage(cl.module, &sender, buffer, &length, 1000);
        if (id == 0) continue;
        if (id == MCT_MSG_QUIT) break;
        // Cameras change on the poll thread only.
        if (EventTcpProbeRequest q; id == EventTCP_Req_Probe && Copy(buffer, length, q)) {
            cl.loop->Post([sender, q] { OnProbe(sender, q); });
        } else if (EventTcpWatchRequest w; id == EventTCP_Req_Watch && Copy(buffer, length, w)) {
            cl.loop->Post([sender, w] { OnWatch(sender, w); });
        } else if (EventTcpStopRequest s; id == EventTCP_Req_Stop && Copy(buffer, length, s)) {
            cl.loop->Post([sender, s] { OnStop(sender, s); });
        }
    }
    cl.messageState = 0;
}

void PollThread() {
    Client& cl = C();
    while (cl.pollState.load() != 2) cl.loop->Poll(1s);
    cl.pollState = 0;
}

void TearDown(Client& cl) {
    // The threads have ended: nothing else touches the cameras now.
    for (auto& c : cl.cameras)
        if (c->state != State::Idle) Release(*c);
    cl.cameras.clear();
    cl.probes.clear();
    cl.loop.reset();
    if (cl.module != MCT_NO_MODULE) MCT_UnregisterModule(cl.module);
    cl.module = MCT_NO_MODULE;
    if (cl.framework) MCT_Destroy();
    cl.framework = false;
    PjlibRelease();
}

}  // namespace evclient
}  // namespace

int EventTCPClient_Init(uint16_t* moduleId, int cameras) {
    evclient::Client& cl = evclient::C();
    std::lock_guard lk(cl.lock);
    if (cl.starts > 0) {
        ++cl.starts;
        if (moduleId) *moduleId = cl.module;
        return 0;
    }
    PjlibAddRef();
    cl.loop = std::make_unique<rt::IoLoop>();
    const int count = cameras > 0 ? cameras : kEventTcpDefaultCameras;
    for (int i = 0; i < count; ++i) cl.cameras.push_back(std::make_unique<evclient::Camera>(*cl.loop));
    for (int i = 0; i < evclient::kProbeExchanges; ++i)
        cl.probes.push_back(std::make_unique<EventHttpExchange>(*cl.loop));
    cl.framework = MCT_Create() == MCT_OK;
    cl.module = MCT_RegisterModule(kEventTcpModuleType, 0, 0);
    if (cl.module == MCT_NO_MODULE) {
        evclient::TearDown(cl);
        return -9;
    }
    cl.pollState = cl.messageState = 1;
    cl.pollThread = std::make_unique<rt::Thread>("EventTCP_PollEvent", evclient::PollThread);
    cl.messageThread = std::make_unique<rt::Thread>("EventTCP_Message", evclient::MessageThread);
    cl.starts = 1;
    if (moduleId) *moduleId = cl.module;
    return 0;
}

int EventTCPClient_DeInit() {
    evclient::Client& cl = evclient::C();
    std::lock_guard lk(cl.lock);
    if (cl.starts == 0) return -1;
    if (--cl.starts > 0) return 0;
    cl.pollState = cl.messageState = 2;
    MCT_SendMessage(cl.module, MCT_MSG_QUIT, 0, cl.module, 0, 0, nullptr, 0);
    cl.loop->Wake();
    cl.messageThread->Join();
    cl.pollThread->Join();
    cl.messageThread.reset();
    cl.pollThread.reset();
    evclient::TearDown(cl);
    return 0;
}

uint16_t EventTCPClient_ModuleId() {
    evclient::Client& cl = evclient::C();
    std::lock_guard lk(cl.lock);
    return cl.module;
}

int EventTCPClient_Describe(int handle, EventCameraInfo* info) {
    evclient::Client& cl = evclient::C();
    std::lock_guard lk(cl.lock);
    if (cl.starts == 0) return -1;
    struct Found {
        int rc = -3;
        EventCameraInfo info;
    };
    auto answer = std::make_shared<std::promise<Found>>();
    std::future<Found> done = answer->get_future();
    cl.loop->Post([handle, answer] {
        Found f;
        if (const evclient::Camera* c = evclient::Find(handle)) {
            f.rc = 0;
            f.info = {static_cast<int32_t>(c->state),
                      c->brand,
                      c->httpPort,
                      c->streamPort,
                      static_cast<int32_t>(c->stream.GetState()),
                      c->connects};
        }
        answer->set_value(f);
    });
    if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) return -1;
    const Found f = done.get();
    if (f.rc == 0 && info) *info = f.info;
    return f.rc;
}

#include "session/camera/IOSetting.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>

#include "core/MCT.h"
#include "core/TextFormat.h"
#include "platform/rt/Codec.h"
#include "platform/rt/IoLoop.h"
#include "platform/rt/Thread.h"

// ------------------------------------------------------------------ replies and requests

IoReplyState IoReply_State(std::string_view text, bool closed) {
    if (closed && text.empty()) return IoReplyState::Broken;
    std::size_t head = text.find("\r\n\r\n");
    std::size_t bodyAt = head == std::string_view::npos ? head : head + 4;
    if (head == std::string_view::npos && (head = text.find("\n\n")) != std::string_view::npos)
        bodyAt = head + 2;
    if (head == std::string_view::npos) return closed ? IoReplyState::Whole : IoReplyState::More;
    // The Content-Length header of the head, in any case of its name.
    long long length = -1;
    for (std::size_t at = text.find('\n'); at != std::string_view::npos && at < head;
         at = text.find('\n', at + 1)) {
        std::string_view line = text.substr(at + 1, head - at);
        line = line.substr(0, line.find('\n'));
        constexpr std::string_view kName = "content-length:";
        if (line.size() < kName.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < kName.size() && same; ++i)
            same = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i]))) == kName[i];
        if (!same) continue;
        std::size_t i = kName.size();
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size() || line[i] < '0' || line[i] > '9') break;
        length = 0;
        for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
            length = std::min<long long>(length * 10 + (line[i] - '0'), 1LL << 40);
        break;
    }
    if (length < 0) return closed ? IoReplyState::Whole : IoReplyState::More;
    if (text.size() - bodyAt >= static_cast<std::size_t>(length)) return IoReplyState::Whole;
    return closed ? IoReplyState::Broken : IoReplyState::More;
}

std::string IoJob_Request(std::string_view text, std::string_view host, std::string_view user,
                          std::string_view password) {
    // The placeholders of the camera's credentials in a request text.
    std::string filled(text);
    for (const auto& [mark, value] : {std::pair{std::string_view("<u>"), PercentEncode(user)},
                                      std::pair{std::string_view("<w>"), PercentEncode(password)}}) {
        for (std::size_t at = 0; (at = filled.find(mark, at)) != std::string::npos; at += value.size())
            filled.replace(at, mark.size(), value);
    }
    std::string_view target = filled;
    std::string_view body;
    const bool post = target.find('$') != std::string_view::npos;
    if (post) {
        body = target.substr(target.find('$') + 1);
        target = target.substr(0, target.find('$'));
    }
    std::string request = post ? "POST " : "GET ";
    // A request target always starts with "/", also where a brand's text leaves it out.
    if (target.empty() || target.front() != '/') request += '/';
    request += target;
    request += " HTTP/1.1\r\nAuthorization: Basic ";
    std::string credentials(user);
    credentials += ':';
    credentials += password;
    request += rt::Base64Encode(credentials);
    request += "\r\nHost: ";
    request += host;
    request += "\r\n";
    if (post) AppendFormat(request, "Content-Length: %zu\r\n", body.size());
    request += "\r\n";
    request += body;
    return request;
}

bool IoJob_TextAllowed(std::string_view text) {
    for (char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || c == ':';
        if (!ok) return false;
    }
    return true;
}

// ------------------------------------------------------------------ the engine

namespace {
namespace iosetting {

using namespace std::chrono_literals;

struct Slot {
    bool busy = false;
    uint16_t requester = 0;
    int requestType = 0;
    int queryKind = 0;
    uint32_t record = 0;
    std::string host, user, password;
    uint16_t port = 0;
    const IoBrandOps* row = nullptr;
    IOSettingHandle handle;
    std::unique_ptr<char[]> reply = std::make_unique<char[]>(kIoReplySize);
    std::size_t received = 0;
    std::string request;
    int requests = 0;
    std::unique_ptr<rt::TcpSocket> socket;
    uint64_t connection = 0;  // completions of an earlier connection are ignored
    rt::IoLoop::TimerId timer = 0;
    // What the parser asked for.
    enum class Verdict { None, Next, Done } verdict = Verdict::None;
    int status = 0;
    int value = 0;
    IoQueryResult result;
};

struct Engine {
    std::mutex lock;  // the start count and what it starts
    int starts = 0;
    std::atomic<int> run{0};  // 1 running, 2 stopping
    uint16_t module = MCT_NO_MODULE;
    bool framework = false;
    std::unique_ptr<rt::IoLoop> loop;
    std::array<Slot, kIoSlots> slots;
    std::atomic<int> busy{0};
    std::unique_ptr<rt::Thread> thread;
};

Engine& E() {
    static Engine e;
    return e;
}

void Send(Slot& s);

uint16_t MessageOf(int type) {
    switch (type) {
        case kIoSetInput:
            return IO_Rsp_SetInput;
        case kIoRemoveInput:
            return IO_Rsp_RemoveInput;
        case kIoSetOutput:
            return IO_Rsp_SetOutput;
        case kIoSetMotion:
            return IO_Rsp_SetMotion;
        case kIoRemoveMotion:
            return IO_Rsp_RemoveMotion;
        case kIoRemoveAll:
            return IO_Rsp_RemoveAll;
        case kIoQuery:
            return IO_Rsp_Query;
        case kIoRefreshServer:
            return IO_Rsp_Refresh;
        default:
            return 0;
    }
}

void Report(uint16_t to, int type, int queryKind, uint32_t record, int status, int value,
            const IoQueryResult* result) {
    const uint16_t id = MessageOf(type);
    if (id == 0) return;
    if (type == kIoQuery) {
        IoQueryResult r = result && status == 0 ? *result : IoQueryResult{};
        r.Reserved = static_cast<int32_t>(record);
        r.QueryKind = queryKind;
        MCT_SendMessage(E().module, id, 0, to, 0, 0, &r, sizeof r);
        return;
    }
    const IoSetupResult r{record, status, value};
    const bool withId = type == kIoSetInput || type == kIoSetMotion;
    MCT_SendMessage(E().module, id, 0, to, 0, 0, &r, withId ? sizeof r : 2 * sizeof(int32_t));
}

void CloseConnection(Slot& s) {
    ++s.connection;
    if (s.timer) E().loop->Cancel(s.timer);
    s.timer = 0;
    // Destroying the socket cancels its operations without their handlers.
    s.socket.reset();
}

void Release(Slot& s) {
    CloseConnection(s);
    s.busy = false;
    s.row = nullptr;
    s.handle = IOSettingHandle{};
    s.received = 0;
    s.request.clear();
    s.requests = 0;
    s.host.clear();
    s.user.clear();
    s.password.clear();
    E().busy.fetch_sub(1);
}

void End(Slot& s, int status, int value = 0, const IoQueryResult* result = nullptr) {
    Report(s.requester, s.requestType, s.queryKind, s.record, status, value, result);
    Release(s);
}

Slot& SlotOf(IoJobToken token) {
    return *reinterpret_cast<Slot*>(token);
}

void StepNext(IoJobToken token) {
    SlotOf(token).verdict = Slot::Verdict::Next;
}

void StepDone(IoJobToken token, int status, int value, const IoQueryResult* result) {
    Slot& s = SlotOf(token);
    s.verdict = Slot::Verdict::Done;
    s.status = status;
    s.value = value;
    s.result = result ? *result : IoQueryResult{};
}

// The whole reply goes to the parser of the job's kind.
void Hand(Slot& s) {
    CloseConnection(s);
    s.verdict = Slot::Verdict::None;
    const std::string_view text(s.reply.get(), s.received);
    (s.requestType == kIoQuery ? s.row->ParseQueryReply : s.row->ParseSetupReply)(s.handle, text);
    switch (s.verdict) {
        case Slot::Verdict::Next:
            return Send(s);
        case Slot::Verdict::Done: {
            const IoQueryResult r = s.result;
            return End(s, s.status, s.value, &r);
        }
        case Slot::Verdict::None:
            return End(s, kIoBadText);
    }
}

void Received(Slot& s, uint64_t connection, rt::Status st, std::size_t bytes) {
    if (connection != s.connection || st == rt::kCancelled) return;
    const bool closed = st != rt::kSuccess || bytes == 0;
    s.received += closed ? 0 : bytes;
    const IoReplyState state = IoReply_State({s.reply.get(), s.received}, closed);
    if (state == IoReplyState::Whole) return Hand(s);
    if (state == IoReplyState::Broken) return End(s, kIoUnreachable);
    if (s.received >= kIoReplySize) return End(s, kIoBadText);
    s.socket->Receive(s.reply.get() + s.received, kIoReplySize - s.received,
                      [&s, connection](rt::Status r, std::size_t n) { Received(s, connection, r, n); });
}

void Send(Slot& s) {
    if (++s.requests > kIoMaxRequests) return End(s, kIoTimedOut);
    std::string text;
    const IoBuildFn build = s.requestType == kIoQuery ? s.row->BuildQueryCgi : s.row->BuildSetupCgi;
    s.verdict = Slot::Verdict::None;
    const int built = build(s.handle, text);
    // A builder that ended the job (one its brand cannot express) sends nothing.
    if (s.verdict == Slot::Verdict::Done) {
        const IoQueryResult r = s.result;
        return End(s, s.status, s.value, &r);
    }
    if (built != 0 || text.empty()) return End(s, kIoNotSupported);
    if (text.size() >= kIoRequestSize) return End(s, kIoBadText);
    s.request = IoJob_Request(text, s.host, s.user, s.password);
    s.received = 0;
    const uint64_t connection = ++s.connection;
    s.socket = std::make_unique<rt::TcpSocket>(*E().loop);
    s.timer = E().loop->Schedule(std::chrono::seconds(kIoTimeoutSec), [&s, connection] {
        if (connection != s.connection) return;
        s.timer = 0;
        End(s, kIoTimedOut);
    });
    s.socket->Connect({s.host, s.port}, [&s, connection](rt::Status st, std::size_t) {
        if (connection != s.connection || st == rt::kCancelled) return;
        if (st != rt::kSuccess) return End(s, kIoUnreachable);
        s.socket->Send(s.request.data(), s.request.size(), [&s, connection](rt::Status sent, std::size_t) {
            if (connection != s.connection || sent == rt::kCancelled) return;
            if (sent != rt::kSuccess) return End(s, kIoUnreachable);
            s.socket->Receive(s.reply.get(), kIoReplySize, [&s, connection](rt::Status r, std::size_t n) {
                Received(s, connection, r, n);
            });
        });
    });
}

template <std::size_t N>
std::string TextOf(const char (&field)[N]) {
    return std::string(IoText(field));
}

// The requester's texts that go into the camera's queries.
bool TextsAllowed(const IoJobRequest& q) {
    if (q.requestType == kIoSetInput) {
        const IoInputParams& p = q.params.input;
        return IoJob_TextAllowed(IoText(p.Server)) && IoJob_TextAllowed(IoText(p.Path)) &&
               IoJob_TextAllowed(IoText(p.Message));
    }
    if (q.requestType == kIoSetMotion || q.requestType == kIoRefreshServer) {
        const IoMotionParams& p = q.params.motion;
        return IoJob_TextAllowed(IoText(p.Server)) && IoJob_TextAllowed(IoText(p.Path)) &&
               IoJob_TextAllowed(IoText(p.Message));
    }
    return true;
}

void StartJob(uint16_t sender, const IoJobRequest& q) {
    if (MessageOf(q.requestType) == 0) return;
    auto refuse = [&](int status) {
        Report(sender, q.requestType, q.queryKind, q.requesterRecord, status, 0, nullptr);
    };
    Slot* free = nullptr;
    for (Slot& s : E().slots)
        if (!s.busy && !free) free = &s;
    if (!free) return refuse(kIoNoSlot);
    if (!TextsAllowed(q)) return refuse(kIoBadText);
    const std::string host = TextOf(q.host);
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) != 1 || q.port == 0) return refuse(kIoUnreachable);
    const IoBrandOps* row = IoBrand_Find(q.brand);
    if (!row) return refuse(kIoNotSupported);
    Slot& s = *free;
    s.handle = IOSettingHandle{};
    // A query runs as kind 1, which every brand accepts; its parsers read QueryKind.
    const int kind = q.requestType == kIoQuery ? kIoSetInput : q.requestType;
    if (row->Init(reinterpret_cast<IoJobToken>(&s), s.handle, kind, q.queryKind, q.params, StepNext,
                  StepDone) != 0)
        return refuse(kIoNotSupported);
    s.busy = true;
    E().busy.fetch_add(1);
    s.requester = sender;
    s.requestType = q.requestType;
    s.queryKind = q.queryKind;
    s.record = q.requesterRecord;
    s.host = host;
    s.port = q.port;
    s.user = TextOf(q.user);
    s.password = TextOf(q.password);
    s.row = row;
    s.requests = 0;
    Send(s);
}

// Takes every job the module holds (on the engine's thread).
void Drain() {
    Engine& e = E();
    alignas(8) uint8_t buffer[1024];
    for (;;) {
        uint16_t sender = 0, length = sizeof buffer;
        const uint16_t id = MCT_ReceiveMessage(e.module, &length, &sender, buffer);
        if (id == 0) return;
        if (id != IO_Req_Job || length != sizeof(IoJobRequest)) continue;
        IoJobRequest q;
        std::memcpy(&q, buffer, sizeof q);
        StartJob(sender, q);
    }
}

// A message is queued for the module: the engine's thread takes it.
void OnQueued(void*) {
    if (rt::IoLoop* loop = E().loop.get()) loop->Post(Drain);
}

void Thread() {
    Engine& e = E();
    while (e.run.load() != 2) e.loop->Poll(100ms);
}

void TearDown(Engine& e) {
    // The thread has ended: nothing else touches the slots now.
    for (Slot& s : e.slots)
        if (s.busy) Release(s);
    if (e.module != MCT_NO_MODULE) MCT_UnregisterModule(e.module);
    e.module = MCT_NO_MODULE;
    if (e.framework) MCT_Destroy();
    e.framework = false;
    e.loop.reset();
    e.run = 0;
    PjlibRelease();
}

}  // namespace iosetting
}  // namespace

int IO_Init() {
    iosetting::Engine& e = iosetting::E();
    std::lock_guard lk(e.lock);
    if (e.starts > 0) {
        ++e.starts;
        return 0;
    }
    PjlibAddRef();
    e.loop = std::make_unique<rt::IoLoop>();
    e.framework = MCT_Create() == MCT_OK;
    e.module = MCT_RegisterModule(kIoModuleType, 0, 0);
    if (e.module == MCT_NO_MODULE) {
        iosetting::TearDown(e);
        return -1;
    }
    e.run = 1;
    MCT_SetModuleHook(e.module, iosetting::OnQueued, nullptr);
    e.thread = std::make_unique<rt::Thread>("IO_SettingThread", iosetting::Thread);
    // A job sent before the hook was there.
    e.loop->Post(iosetting::Drain);
    e.starts = 1;
    return 0;
}

int IO_DeInit() {
    iosetting::Engine& e = iosetting::E();
    std::lock_guard lk(e.lock);
    if (e.starts == 0) return -1;
    if (--e.starts > 0) return 0;
    // No more jobs reach the thread, which then ends within one of its waits.
    MCT_SetModuleHook(e.module, nullptr, nullptr);
    e.run = 2;
    e.loop->Wake();
    e.thread->Join();
    e.thread.reset();
    iosetting::TearDown(e);
    return 0;
}

uint16_t IO_ModuleId() {
    iosetting::Engine& e = iosetting::E();
    std::lock_guard lk(e.lock);
    return e.module;
}

int IO_BusySlots() {
    return iosetting::E().busy.load();
}

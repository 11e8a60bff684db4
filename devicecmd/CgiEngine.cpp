#include "devicecmd/CgiEngine.h"

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "core/HttpHead.h"
#include "core/MCT.h"
#include "core/XmlComposer.h"
#include "devicecmd/BrandTemplates.h"
#include "devicecmd/GroupEngine.h"
#include "devicecmd/HttpExchange.h"
#include "devicecmd/MadeOnDemand.h"
#include "devicecmd/SubRequestExchange.h"
#include "platform/rt/Clock.h"
#include "platform/rt/IoLoop.h"
#include "platform/rt/Thread.h"

namespace tamblet {

namespace {

constexpr std::size_t kTransmitRequestSize = 5120;
constexpr std::size_t kInitBufferSize = 512;
constexpr int kMaxInitMessages = 16;
constexpr int kRunning = 1, kStopping = 2, kStopped = 0;
constexpr int kCookieBrand = 38;

struct TransmitContext {
    TransmitRequest* request = nullptr;
    uint16_t module = 0;
    char text[kTransmitRequestSize] = {};
    HttpExchange exchange;
    std::size_t received = 0;
    std::size_t capacity = 0;
};

struct InitMessage {
    char request[kInitBufferSize] = {};
    int requestLength = 0;
    char reply[kInitBufferSize] = {};
    std::size_t received = 0;
    HttpExchange exchange;
    int32_t status = 0;
    bool ended = false;
};

struct CameraInitContext {
    uint16_t module = 0;
    CameraInitRequest request{};
    int count = 0;
    std::atomic<int> finished{0};
    InitMessage messages[kMaxInitMessages];
};

// A fixed set of contexts handed out and taken back under one lock, each
// made when first needed.
template <class T>
class ContextPool {
public:
    void Create(int n, std::mutex* lock) {
        m_lock = lock;
        m_contexts.Reset(n > 0 ? static_cast<std::size_t>(n) : 0);
        m_inUse.clear();
    }
    T* TryTake() {
        std::lock_guard lk(*m_lock);
        T* c = m_contexts.Take();
        if (c) m_inUse[c] = true;
        return c;
    }
    void Give(T* c) {
        std::lock_guard lk(*m_lock);
        const auto at = m_inUse.find(c);
        if (at == m_inUse.end() || !at->second) return;  // already given back (a cancelled request)
        at->second = false;
        m_contexts.Give(c);
    }
    template <class F>
    void ForEach(F f) {
        for (auto& c : m_contexts.Made()) f(*c);
    }
    // The contexts taken now that `pick` selects.
    template <class F>
    std::vector<T*> Taken(F pick) {
        std::lock_guard lk(*m_lock);
        std::vector<T*> out;
        for (auto& [c, used] : m_inUse)
            if (used && pick(*c)) out.push_back(c);
        return out;
    }

private:
    std::mutex* m_lock = nullptr;
    MadeOnDemand<T> m_contexts;
    std::map<T*, bool> m_inUse;
};

// A reply the framework refused for now: posted again on every poll step
// until it is taken, so no outcome is lost while a client is slow to drain.
struct PendingReply {
    uint16_t destination;
    uint16_t messageId;
    EngineReply reply;
    std::chrono::microseconds since;
};
// A refused reply is given up after this long (its client is gone).
constexpr auto kReplyPatience = std::chrono::seconds(60);

// A client's request to forget its running requests (CGI_CancelClient).
struct CancelTicket {
    std::vector<uint16_t> modules;
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    void Finish() {
        {
            std::lock_guard lk(m);
            done = true;
        }
        cv.notify_all();
    }
};

struct Engine {
    uint16_t module = MCT_NO_MODULE;
    std::vector<BrandCgiProfile> profiles;
    std::mutex resourceLock;  // "CGI_RESOURCE"
    ContextPool<TransmitContext> transmit;
    ContextPool<CameraInitContext> cameraInit;
    std::unique_ptr<rt::IoLoop> loop;
    std::atomic<int> pollState{kStopped};
    std::atomic<int> messageState{kStopped};
    std::unique_ptr<rt::Thread> pollThread;
    std::unique_ptr<rt::Thread> messageThread;
    std::mutex outboxLock;
    std::deque<PendingReply> outbox;
    std::mutex ticketLock;
    std::vector<std::shared_ptr<CancelTicket>> tickets;
};

std::mutex g_startLock;
int g_startCount = 0;
Engine* g_engine = nullptr;
std::mutex g_hookLock;
CgiProfileLoader g_loader;
CgiGroupRunner g_groupRunner;
std::atomic<bool> g_diagnostics{false};

template <class T>
T* TakeContext(Engine& e, ContextPool<T>& pool) {
    for (;;) {
        if (T* c = pool.TryTake()) return c;
        if (e.messageState == kStopping) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// ------------------------------------------------------------------ transmit

void FinishTransmit(TransmitContext* ctx, int32_t status) {
    HttpExchangeClose(ctx->exchange);
    TransmitRequest* req = ctx->request;
    req->replyLength = static_cast<int32_t>(ctx->received);
    uint16_t module = ctx->module;
    g_engine->transmit.Give(ctx);
    CGI_PostReply(module, kMsgTransmitFinalReply, reinterpret_cast<uintptr_t>(req->record), status, nullptr,
                  reinterpret_cast<uintptr_t>(req));
}

void TransmitDone(void* user, int, long bytes, char** next, std::size_t* nextCapacity) {
    auto* ctx = static_cast<TransmitContext*>(user);
    if (bytes > 0) {
        ctx->received += static_cast<std::size_t>(bytes);
        if (ctx->received >= ctx->capacity) return FinishTransmit(ctx, kCgiReplyTooLong);
        *next = ctx->request->replyBuffer + ctx->received;
        *nextCapacity = ctx->capacity - ctx->received;
        return;
    }
    if (bytes == 0) return FinishTransmit(ctx, kCgiOk);
    // A refused connection or a broken one ends the request at once, with the
    // status its time-out would have given later.
    FinishTransmit(ctx, kCgiTimedOut);
}

int32_t StartTransmit(Engine& e, TransmitContext* ctx) {
    TransmitRequest* req = ctx->request;
    ctx->received = 0;
    ctx->capacity = req->replyBuffer && req->replyLength > 0 ? static_cast<std::size_t>(req->replyLength) : 0;
    int length = static_cast<int>(sizeof ctx->text);
    int rc;
    if (req->post) {
        const char* body = req->requestText ? req->requestText : "";
        char extra[64];
        std::snprintf(extra, sizeof extra, "Content-Length: %d\r\n", int(std::strlen(body)));
        rc = CGI_ComposeRequest("POST", req->path, req->userName, req->password, req->ipAddress, extra, body,
                                &length, ctx->text);
    } else {
        rc = CGI_ComposeRequest("GET", req->path, req->userName, req->password, req->ipAddress, nullptr,
                                nullptr, &length, ctx->text);
    }
    CGI_Diagnose(rc, rc == 0 ? std::string_view(ctx->text, static_cast<std::size_t>(length)) : "",
                 req->userName, req->password);
    // A request that does not fit its buffer is not sent at all.
    if (rc != 0 || ctx->capacity == 0) return kCgiCannotStart;
    rt::Status st = HttpExchangeStart(
        *e.loop, req->ipAddress, req->httpPort, EffectiveTimeout(req->timeoutSec), ctx->exchange, ctx->text,
        static_cast<std::size_t>(length), req->replyBuffer, ctx->capacity, &TransmitDone, ctx, 0);
    return st == rt::kSuccess ? kCgiOk : kCgiCannotStart;
}

// ------------------------------------------------------------------ camera initialisation

void EndInitMessage(CameraInitContext* ctx, int index, int32_t status) {
    InitMessage& m = ctx->messages[index];
    if (m.ended) return;
    m.ended = true;
    m.status = status;
    HttpExchangeClose(m.exchange);
    if (ctx->finished.fetch_add(1) + 1 != ctx->count) return;
    int32_t statuses[kMaxInitMessages];
    for (int i = 0; i < ctx->count; ++i) statuses[i] = ctx->messages[i].status;
    int32_t combined = CGI_CombineStatus(statuses, ctx->count);
    if (combined != kCgiTimedOut && combined != kCgiUnauthorised) combined = kCgiOk;
    uint16_t module = ctx->module;
    uintptr_t tag = static_cast<uintptr_t>(static_cast<uint32_t>(ctx->request.tag));
    g_engine->cameraInit.Give(ctx);
    CGI_PostReply(module, kMsgCameraInitFinalReply, tag, combined, nullptr, 0);
}

void InitDone(void* user, int index, long bytes, char** next, std::size_t* nextCapacity) {
    auto* ctx = static_cast<CameraInitContext*>(user);
    InitMessage& m = ctx->messages[index];
    if (bytes > 0) {
        m.received += static_cast<std::size_t>(bytes);
        int code = 0;
        if (HTTP_ParseHead(m.reply, static_cast<int>(m.received), &code, nullptr, nullptr, nullptr,
                           nullptr) == 0)
            return EndInitMessage(ctx, index, code == 200 ? kCgiOk : code);
        if (m.received >= sizeof m.reply) return EndInitMessage(ctx, index, kCgiOk);
        *next = m.reply + m.received;
        *nextCapacity = sizeof m.reply - m.received;
        return;
    }
    if (bytes == 0) {
        int code = 0;
        if (HTTP_ParseHead(m.reply, static_cast<int>(m.received), &code, nullptr, nullptr, nullptr,
                           nullptr) != 0)
            return EndInitMessage(ctx, index, kCgiBadReply);
        return EndInitMessage(ctx, index, code == 200 || code == 204 ? kCgiOk : code);
    }
    EndInitMessage(ctx, index, kCgiTimedOut);  // time-out, or a refused or broken connection
}

// Composes one initialisation message. The method is chosen by the
// template's own "$" or "@"; the user name and password are put in after the
// split, so a "$", "@" or "&" in them changes nothing: percent-encoded where
// they land in the URL, escaped where they land in an XML body.
int ComposeInitMessage(const std::string& templ, const CameraInitRequest& req, const std::string& cookie,
                       char* out, int* length) {
    const std::string user = req.userName;
    const std::string password = req.password;
    // Markers stand for the credentials until the text is split.
    std::string text = ReplaceCredentials(ReplaceChannel(templ, req.channel), "\x01", "\x02", false);
    auto fill = [](std::string part, std::string_view userMark, std::string_view passwordMark,
                   const std::string& u, const std::string& w) {
        for (auto [mark, value] : {std::pair{userMark, &u}, std::pair{passwordMark, &w}})
            for (std::size_t at = 0; (at = part.find(mark, at)) != std::string::npos; at += value->size())
                part.replace(at, mark.size(), *value);
        return part;
    };
    auto urlPart = [&](const std::string& part) {
        return fill(part, "\x01", "\x02", PercentEncode(user), PercentEncode(password));
    };
    char extra[64 + HostCookieTable::kCookieMax];
    std::size_t dollar = text.find('$');
    std::size_t at = text.find('@');
    if (dollar != std::string::npos) {
        std::string path = urlPart(text.substr(0, dollar));
        std::string body = fill(text.substr(dollar + 1), "\x01", "\x02", user, password);
        std::snprintf(extra, sizeof extra, "Content-Length: %d\r\n", int(body.size()));
        return CGI_ComposeRequest("POST", path.c_str(), req.userName, req.password, req.ipAddress, extra,
                                  body.c_str(), length, out);
    }
    if (at != std::string::npos) {
        std::string path = urlPart(text.substr(0, at));
        // The markers reach the XML printer as character references; a marker
        // in an element name makes the name invalid and the body is refused.
        std::string body = XmlBodyFromQuery(text.substr(at + 1));
        if (body.empty()) return 1;
        body = fill(body, "&#01;", "&#02;", XmlEscapeText(user), XmlEscapeText(password));
        std::snprintf(extra, sizeof extra, "Content-Length: %d\r\n", int(body.size()));
        return CGI_ComposeRequest("PUT", path.c_str(), req.userName, req.password, req.ipAddress, extra,
                                  body.c_str(), length, out);
    }
    std::string path = urlPart(text);
    const char* header = nullptr;
    if (req.brand == kCookieBrand && !cookie.empty()) {
        std::snprintf(extra, sizeof extra, "Cookie: NOBSESS=%s\r\n", cookie.c_str());
        header = extra;
    }
    return CGI_ComposeRequest("GET", path.c_str(), req.userName, req.password, req.ipAddress, header, nullptr,
                              length, out);
}

// → the start status; kCgiOk with nothing started when the brand has no
// initialisation messages (the caller then answers both replies).
int32_t StartCameraInit(Engine& e, CameraInitContext* ctx, bool& empty) {
    const CameraInitRequest& req = ctx->request;
    empty = false;
    const BrandCgiProfile* profile = CGI_FindProfile(req.brand);
    if (!profile) return kCgiNoProfile;
    ctx->count =
        static_cast<int>(std::min<std::size_t>(profile->cameraInitMessages.size(), kMaxInitMessages));
    ctx->finished = 0;
    if (ctx->count == 0) {
        empty = true;
        return kCgiOk;
    }
    in_addr addr{};
    if (inet_pton(AF_INET, req.ipAddress, &addr) != 1) return kCgiCannotStart;
    std::string cookie = req.brand == kCookieBrand ? CGI_CookieTable().Find(req.ipAddress) : "";
    // Every message is composed before any is sent, so a message that does not
    // fit its buffer fails the request before the device sees any of it.
    for (int i = 0; i < ctx->count; ++i) {
        InitMessage& m = ctx->messages[i];
        m.received = 0;
        m.status = 0;
        m.ended = false;
        m.requestLength = static_cast<int>(sizeof m.request);
        int rc = ComposeInitMessage(profile->cameraInitMessages[static_cast<std::size_t>(i)], req, cookie,
                                    m.request, &m.requestLength);
        CGI_Diagnose(rc,
                     rc == 0 ? std::string_view(m.request, static_cast<std::size_t>(m.requestLength)) : "",
                     req.userName, req.password);
        if (rc != 0) return kCgiCannotStart;
    }
    for (int i = 0; i < ctx->count; ++i) {
        InitMessage& m = ctx->messages[i];
        HttpExchangeStart(*e.loop, req.ipAddress, req.httpPort, EffectiveTimeout(req.timeoutSec), m.exchange,
                          m.request, static_cast<std::size_t>(m.requestLength), m.reply, sizeof m.reply,
                          &InitDone, ctx, i);
    }
    if (!cookie.empty()) CGI_CookieTable().Clear(req.ipAddress);
    return kCgiOk;
}

// ------------------------------------------------------------------ threads

void HandleMessage(Engine& e, uint16_t id, uint16_t sender, const uint8_t* payload, uint16_t length) {
    if (id == kMsgGroupRequest && length == sizeof(GroupRequest*)) {
        GroupRequest* req;
        std::memcpy(&req, payload, sizeof req);
        // The request is the caller's again as soon as the command ends,
        // which may be before the first reply goes: what that reply carries
        // is read first.
        const uintptr_t tag = reinterpret_cast<uintptr_t>(req->record);
        const BrandCgiProfile* profile = CGI_FindProfile(req->brand);
        CgiGroupRunner runner;
        {
            std::lock_guard lk(g_hookLock);
            runner = g_groupRunner;
        }
        int32_t status = kCgiNoProfile;
        if (!runner)
            status = CGI_StartGroupCommand(req, sender, profile);
        else if (profile)
            status = runner(req, sender, *profile);
        CGI_PostReply(sender, kMsgGroupFirstReply, tag, status, nullptr, reinterpret_cast<uintptr_t>(req));
    } else if (id == kMsgTransmitRequest && length == sizeof(TransmitRequest*)) {
        TransmitRequest* req;
        std::memcpy(&req, payload, sizeof req);
        uintptr_t tag = reinterpret_cast<uintptr_t>(req->record);
        TransmitContext* ctx = TakeContext(e, e.transmit);
        if (!ctx) {
            CGI_PostReply(sender, kMsgTransmitFirstReply, tag, kCgiStopping, nullptr,
                          reinterpret_cast<uintptr_t>(req));
            return;
        }
        ctx->request = req;
        ctx->module = sender;
        int32_t status = StartTransmit(e, ctx);
        if (status != kCgiOk) e.transmit.Give(ctx);
        CGI_PostReply(sender, kMsgTransmitFirstReply, tag, status, nullptr, reinterpret_cast<uintptr_t>(req));
    } else if (id == kMsgCameraInitRequest && length == sizeof(CameraInitRequest)) {
        CameraInitRequest req;
        std::memcpy(&req, payload, sizeof req);
        uintptr_t tag = static_cast<uintptr_t>(static_cast<uint32_t>(req.tag));
        CameraInitContext* ctx = TakeContext(e, e.cameraInit);
        if (!ctx) {
            CGI_PostReply(sender, kMsgCameraInitFirstReply, tag, kCgiStopping, nullptr, 0);
            return;
        }
        ctx->module = sender;
        ctx->request = req;
        bool empty = false;
        int32_t status = StartCameraInit(e, ctx, empty);
        if (status != kCgiOk || empty) e.cameraInit.Give(ctx);
        CGI_PostReply(sender, kMsgCameraInitFirstReply, tag, status, nullptr, 0);
        if (empty) CGI_PostReply(sender, kMsgCameraInitFinalReply, tag, kCgiOk, nullptr, 0);
    }
}

// Every request these modules sent before the ticket was posted has been
// taken by now (one queue, first in first out): close their exchanges on the
// poll thread, where no completion can run meanwhile, and forget their
// replies. The message thread waits, so no context changes hands meanwhile.
void CancelClient(Engine& e, const std::shared_ptr<CancelTicket>& ticket) {
    auto ofTicket = [&](uint16_t module) {
        return std::find(ticket->modules.begin(), ticket->modules.end(), module) != ticket->modules.end();
    };
    std::vector<TransmitContext*> running =
        e.transmit.Taken([&](const TransmitContext& c) { return ofTicket(c.module); });
    auto closed = std::make_shared<CancelTicket>();
    e.loop->Post([&e, running, closed, modules = ticket->modules] {
        for (TransmitContext* c : running) {
            c->exchange.CloseOnPollThread();
            e.transmit.Give(c);
        }
        CGI_CancelGroupCommands(modules);
        closed->Finish();
    });
    e.loop->Wake();
    std::unique_lock lk(closed->m);
    while (!closed->done && e.pollState == kRunning) closed->cv.wait_for(lk, std::chrono::milliseconds(50));
    lk.unlock();
    {
        std::lock_guard ol(e.outboxLock);
        std::erase_if(e.outbox, [&](const PendingReply& p) { return ofTicket(p.destination); });
    }
    {
        std::lock_guard tl(e.ticketLock);
        std::erase(e.tickets, ticket);
    }
    ticket->Finish();
}

void MessageLoop(Engine& e) {
    alignas(8) uint8_t buffer[1024];
    while (e.messageState != kStopping) {
        uint16_t length = 0;
        uint16_t sender = 0;
        uint16_t id = CGI_TakeMessage(e.module, &sender, buffer, sizeof buffer, &length, 1000);
        if (id == 0 || e.messageState == kStopping) continue;
        if (id == kMsgCancelClient && length == sizeof(CancelTicket*)) {
            CancelTicket* raw;
            std::memcpy(&raw, buffer, sizeof raw);
            std::shared_ptr<CancelTicket> ticket;
            {
                std::lock_guard tl(e.ticketLock);
                for (auto& t : e.tickets)
                    if (t.get() == raw) ticket = t;
            }
            if (ticket) CancelClient(e, ticket);
            continue;
        }
        HandleMessage(e, id, sender, buffer, length);
    }
    e.messageState = kStopped;
}

void FlushOutbox(Engine& e) {
    std::lock_guard lk(e.outboxLock);
    while (!e.outbox.empty()) {
        PendingReply& p = e.outbox.front();
        if (MCT_SendMessage(e.module, p.messageId, 0, p.destination, 0, 0, &p.reply, sizeof p.reply) !=
            MCT_OK) {
            if (rt::GetClock().Monotonic() - p.since < kReplyPatience) return;
            std::printf("CGI: reply 0x%04X to module %u given up\n", p.messageId, p.destination);
            std::fflush(stdout);
        }
        e.outbox.pop_front();
    }
}

void PollLoop(Engine& e) {
    while (e.pollState != kStopping) {
        e.loop->Poll(std::chrono::milliseconds(100));
        FlushOutbox(e);
    }
    e.pollState = kStopped;
}

}  // namespace

void CGI_SetProfileLoader(CgiProfileLoader loader) {
    std::lock_guard lk(g_hookLock);
    g_loader = std::move(loader);
}

void CGI_SetGroupRunner(CgiGroupRunner runner) {
    std::lock_guard lk(g_hookLock);
    g_groupRunner = std::move(runner);
}

void CGI_SetDiagnostics(bool on) {
    g_diagnostics = on;
}

bool CGI_DiagnosticsOn() {
    return g_diagnostics;
}

void CGI_Diagnose(int composeStatus, std::string_view packet, const char* user, const char* password,
                  const std::vector<std::string>& secrets) {
    if (!g_diagnostics) return;
    std::printf("Http Compose Status:%d\n", composeStatus);
    std::printf("Http Packet:%s\n",
                RedactedRequest(packet, user ? user : "", password ? password : "", secrets).c_str());
    std::fflush(stdout);
}

int CGI_Init(int contexts, const char* profilePath, const int* brandList, int brandCount) {
    std::lock_guard lk(g_startLock);
    if (g_startCount > 0) {
        ++g_startCount;
        return 0;
    }
    if (contexts <= 0) contexts = 1;
    PjlibAddRef();
    MCT_Create();
    auto e = std::make_unique<Engine>();
    e->module = MCT_RegisterModule(kCgiModuleType, 0, 0);

    std::vector<int> brands;
    for (int i = 0; brandList && i < brandCount; ++i) brands.push_back(brandList[i]);
    CgiProfileLoader loader;
    {
        std::lock_guard hk(g_hookLock);
        loader = g_loader;
    }
    if (!loader) loader = CGI_LoadBrandProfiles;
    if (!loader(profilePath ? profilePath : "", brands, e->profiles)) {
        MCT_UnregisterModule(e->module);
        MCT_Destroy();
        PjlibRelease();
        return -1;
    }
    e->transmit.Create(contexts, &e->resourceLock);
    e->cameraInit.Create(contexts, &e->resourceLock);
    e->loop = std::make_unique<rt::IoLoop>();
    CGI_CreateRequestObjects(contexts * 4);
    CGI_CreateGroupContexts(contexts);
    e->pollState = kRunning;
    e->messageState = kRunning;
    g_engine = e.release();
    Engine& eng = *g_engine;
    eng.pollThread = std::make_unique<rt::Thread>("CGI_PollEvent", [&eng] { PollLoop(eng); });
    eng.messageThread = std::make_unique<rt::Thread>("CGI_Message", [&eng] { MessageLoop(eng); });
    ++g_startCount;
    return 0;
}

int CGI_Deinit() {
    std::lock_guard lk(g_startLock);
    if (g_startCount <= 0) return 0;
    if (g_startCount > 1) {
        --g_startCount;
        return 0;
    }
    Engine* e = g_engine;
    e->pollState = kStopping;
    e->messageState = kStopping;
    e->loop->Wake();
    // Unregistering the module also wakes the message thread from its wait.
    MCT_UnregisterModule(e->module);
    e->messageThread->Join();
    e->pollThread->Join();
    e->transmit.ForEach([](TransmitContext& c) { HttpExchangeClose(c.exchange); });
    e->cameraInit.ForEach([](CameraInitContext& c) {
        for (InitMessage& m : c.messages) HttpExchangeClose(m.exchange);
    });
    {
        std::lock_guard tl(e->ticketLock);
        for (auto& t : e->tickets) t->Finish();
        e->tickets.clear();
    }
    CGI_DestroyRequestObjects();
    CGI_DestroyGroupContexts();
    e->module = MCT_NO_MODULE;
    e->messageThread.reset();
    e->pollThread.reset();
    e->loop.reset();  // drops the closed sockets
    g_engine = nullptr;
    delete e;
    MCT_Destroy();
    PjlibRelease();
    --g_startCount;
    return 0;
}

uint16_t CGI_TakeMessage(uint16_t module, uint16_t* sender, void* buffer, uint16_t capacity, uint16_t* length,
                         uint16_t timeout) {
    *length = capacity;
    uint16_t id = timeout ? MCT_WaitMessage(module, sender, buffer, length, timeout)
                          : MCT_ReceiveMessage(module, length, sender, buffer);
    if (id == 0 || *length <= capacity) return id;
    // Left queued, it would come back on every call: take it off unread.
    std::printf("CGI: message 0x%04X of %u bytes from module %u dropped (room for %u)\n", id, *length,
                sender ? *sender : 0, capacity);
    std::fflush(stdout);
    MCT_ReceiveMessage(module, nullptr, sender, nullptr);
    *length = 0;
    return 0;
}

int CGI_StartCount() {
    std::lock_guard lk(g_startLock);
    return g_startCount;
}

uint8_t CGI_PostReply(uint16_t destination, uint16_t messageId, uintptr_t value, int32_t status,
                      const char* text, uintptr_t record) {
    Engine* e = g_engine;
    if (!e) return MCT_FAILED;
    EngineReply reply{};
    reply.status = status;
    CopyField(reply.text, text);
    reply.value = value;
    reply.record = record;
    std::lock_guard lk(e->outboxLock);
    // Behind a waiting reply a new one waits too, so a client sees them in order.
    if (e->outbox.empty() &&
        MCT_SendMessage(e->module, messageId, 0, destination, 0, 0, &reply, sizeof reply) == MCT_OK)
        return MCT_OK;
    e->outbox.push_back({destination, messageId, reply, rt::GetClock().Monotonic()});
    return MCT_OK;
}

void CGI_CancelClient(std::initializer_list<uint16_t> modules) {
    auto ticket = std::make_shared<CancelTicket>();
    ticket->modules.assign(modules.begin(), modules.end());
    {
        std::lock_guard lk(g_startLock);
        if (!g_engine) return;
        std::lock_guard tl(g_engine->ticketLock);
        g_engine->tickets.push_back(ticket);
    }
    CancelTicket* raw = ticket.get();
    bool posted = false;
    // The engine's queue may be full while it waits for a context: the ticket
    // is posted again until taken. The engine stopping finishes it too.
    for (;;) {
        if (!posted) {
            std::lock_guard lk(g_startLock);
            if (!g_engine) return;
            posted = MCT_SendMessage(*modules.begin(), kMsgCancelClient, 0, g_engine->module, 0, 0, &raw,
                                     sizeof raw) == MCT_OK;
        }
        std::unique_lock lk(ticket->m);
        if (ticket->cv.wait_for(lk, std::chrono::milliseconds(posted ? 100 : 10),
                                [&] { return ticket->done; }))
            return;
    }
}

uint16_t CGI_ModuleId() {
    Engine* e = g_engine;
    return e ? e->module : MCT_NO_MODULE;
}

const BrandCgiProfile* CGI_FindProfile(int32_t brand) {
    Engine* e = g_engine;
    if (!e) return nullptr;
    for (const BrandCgiProfile& p : e->profiles)
        if (p.brandId == brand) return &p;
    return nullptr;
}

int CGI_ProfileCount() {
    Engine* e = g_engine;
    return e ? static_cast<int>(e->profiles.size()) : 0;
}

const BrandCgiProfile* CGI_ProfileAt(int position) {
    Engine* e = g_engine;
    if (!e || position < 0 || position >= static_cast<int>(e->profiles.size())) return nullptr;
    return &e->profiles[static_cast<std::size_t>(position)];
}

bool CGI_EngineStopping() {
    Engine* e = g_engine;
    return !e || e->messageState == kStopping;
}

rt::IoLoop* CGI_IoLoop() {
    Engine* e = g_engine;
    return e ? e->loop.get() : nullptr;
}

int32_t CGI_CombineStatus(const int32_t* statuses, int count) {
    bool anyZero = false, anyMissing = false;
    for (int i = 0; i < count; ++i) {
        if (statuses[i] == 401) return kCgiUnauthorised;
        if (statuses[i] == 0) anyZero = true;
        if (statuses[i] == 302 || statuses[i] == 404) anyMissing = true;
    }
    if (anyMissing && !anyZero) return kCgiNotSupported;
    for (int i = 0; i < count; ++i) {
        if (statuses[i] == kCgiTimedOut) return kCgiTimedOut;
        if (statuses[i] == kCgiReplyTooLong) return kCgiReplyTooLong;
        if (statuses[i] != 0 && statuses[i] != 404) return kCgiBadReply;
    }
    return kCgiOk;
}

}  // namespace tamblet

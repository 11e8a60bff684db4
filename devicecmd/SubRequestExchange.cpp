#include "devicecmd/SubRequestExchange.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "core/HttpHead.h"
#include "core/XmlComposer.h"
#include "devicecmd/CgiEngine.h"
#include "devicecmd/HttpExchange.h"
#include "devicecmd/MadeOnDemand.h"
#include "devicecmd/TemplateText.h"
#include "platform/rt/IoLoop.h"

namespace tamblet {

namespace {

constexpr const char* kCookieMark = "Set-Cookie: NOBSESS=";

struct CgiRequestObject {
    std::atomic<uint64_t> serial{0};  // advances with every take: late timers of an earlier use do nothing
    bool inUse = false;
    bool reported = false;
    const BrandCgiProfile* profile = nullptr;
    SubRequest* sub = nullptr;
    char send[kSubRequestSendSize] = {};
    int sendLength = 0;
    char recv[kSubRequestReceiveSize] = {};
    std::size_t received = 0;
    ReplyParseState parser;
    int32_t replyUsed = 0;
    HttpExchange exchange;
    bool headerComplete = false;
    bool cookieTaken = false;
    void* owner = nullptr;
    int index = 0;
    SubRequestDone onDone = nullptr;
    SubRequestCookie onCookie = nullptr;
    int64_t bodyCounted = 0;
    int contentLength = 0;
    bool hasLength = false;
    char host[256] = {};
    uint16_t port = 0;
    int timeout = 20;
    rt::IoLoop::TimerId delayTimer = 0;
    int lastParserResult = 0;
    bool parserRan = false;
};

std::mutex g_cmdCtrl;  // "CGI_CmdCtrl"
MadeOnDemand<CgiRequestObject> g_objects;

CgiRequestObject* CGI_TakeRequestObject() {
    std::lock_guard lk(g_cmdCtrl);
    CgiRequestObject* o = g_objects.Take();
    if (!o) return nullptr;
    o->inUse = true;
    ++o->serial;
    return o;
}

void CGI_ReleaseRequestObject(CgiRequestObject* o) {
    rt::IoLoop* loop = CGI_IoLoop();
    if (o->delayTimer && loop) loop->Cancel(o->delayTimer);
    o->delayTimer = 0;
    HttpExchangeClose(o->exchange);
    o->parser.CloseFile();
    o->parser = ReplyParseState{};
    std::lock_guard lk(g_cmdCtrl);
    if (!o->inUse) return;
    o->inUse = false;
    g_objects.Give(o);
}

std::vector<SubRequestParam> ParamsOf(const SubRequest& sub) {
    std::vector<SubRequestParam> out;
    for (int i = 0; i < sub.paramCount && i < kMaxSubRequestParams; ++i) {
        const ParamValue* p = sub.params[i];
        if (!p) continue;
        out.push_back({p->paramIndex, p->channel, std::string(p->value, strnlen(p->value, sizeof p->value)),
                       p->secret});
    }
    return out;
}

// Composes the request text; `plan` (optional) gets the reply-parse plan.
int BuildText(const BrandCgiProfile& profile, const char* user, const char* password, const char* address,
              const SubRequest& sub, char* buffer, int* capacity, ReplyParsePlan* plan) {
    std::vector<SubRequestParam> params = ParamsOf(sub);
    std::string text;
    bool put = false;
    std::size_t bodyAt = std::string::npos;
    std::vector<std::string> secrets;
    int rc = CGI_ComposeSubRequestText(profile, user ? user : "", password ? password : "", sub.setFlag,
                                       sub.groupNumber, params, text, put, &bodyAt, &secrets);
    if (rc != 0) return rc;
    if (plan) {
        int prc = CGI_BuildReplyParsePlan(profile, sub.setFlag, sub.groupNumber, params, *plan);
        if (prc != 0) return 10 + prc;
        plan->filePath = std::string(sub.item0, strnlen(sub.item0, sizeof sub.item0));
    }
    const char* method = "GET";
    std::string path = text, body;
    if (bodyAt != std::string::npos) {
        path = text.substr(0, bodyAt);
        body = text.substr(bodyAt + 1);
        if (text[bodyAt] == '@') {
            method = "PUT";
            body = XmlBodyFromQuery(body);
            if (body.empty()) return 3;
        } else {
            method = "POST";
        }
    }
    char extra[64];
    std::snprintf(extra, sizeof extra, "Content-Length: %d\r\n", int(body.size()));
    int length = *capacity;
    bool withBody = bodyAt != std::string::npos;
    int crc = CGI_ComposeRequest(method, path.c_str(), user, password, address, withBody ? extra : nullptr,
                                 withBody ? body.c_str() : nullptr, &length, buffer);
    CGI_Diagnose(crc, crc == 0 ? std::string_view(buffer, static_cast<std::size_t>(length)) : "", user,
                 password, secrets);
    if (crc != 0) return 5;
    *capacity = length;
    return 0;
}

void Report(CgiRequestObject* o, int32_t result) {
    if (o->reported) return;
    o->reported = true;
    HttpExchangeClose(o->exchange);
    if (o->parser.plan.kind == kReplyBuffer && o->sub && o->sub->replySize) *o->sub->replySize = o->replyUsed;
    SubRequestDone done = o->onDone;
    void* owner = o->owner;
    int index = o->index;
    CGI_ReleaseRequestObject(o);
    if (done) done(result, owner, index);
}

int32_t MapParserResult(int r) {
    if (r == kExtractBufferFull) return kCgiReplyTooLong;
    if (r == kExtractTextFull) return 0;
    if (r == kExtractRefused) return 401;
    return r;
}

// The parser's last step over what is buffered (XML replies are looked up now).
int FinalStep(CgiRequestObject* o) {
    int r = CGI_ExtractReplyValues(o->parser, {}, true);
    if (o->parser.plan.kind == kReplyXml) CGI_ExtractXmlValues(o->parser);
    return r;
}

void FinishByLength(CgiRequestObject* o) {
    int r = FinalStep(o);
    if (r == kExtractMore || r == kExtractDone) return Report(o, 0);
    if (r == kExtractBufferFull) return Report(o, kCgiReplyTooLong);
    if (r == kExtractRefused) return Report(o, 401);
    Report(o, -1);
}

void PeerClosed(CgiRequestObject* o) {
    if (!o->headerComplete) return Report(o, -1);
    const bool ran = o->parserRan;
    const int stored = o->lastParserResult;
    int r = FinalStep(o);
    if (ran && stored == kExtractMore) return Report(o, 0);
    if (ran && stored != 0) return Report(o, -1);
    Report(o, r == kExtractMore ? 0 : MapParserResult(r));
}

// → true when the sub-request has ended.
bool Feed(CgiRequestObject* o, std::string_view body) {
    o->bodyCounted += static_cast<int64_t>(body.size());
    int r = CGI_ExtractReplyValues(o->parser, body, false);
    o->lastParserResult = r;
    o->parserRan = true;
    if (r == kExtractDone) {
        if (o->parser.plan.kind == kReplyXml) CGI_ExtractXmlValues(o->parser);
        Report(o, 0);
        return true;
    }
    if (r < 0) {
        Report(o, MapParserResult(r));
        return true;
    }
    return false;
}

void CaptureCookie(CgiRequestObject* o) {
    if (!o->onCookie || o->cookieTaken) return;
    std::string_view text(o->recv, o->received);
    std::size_t at = text.find(kCookieMark);
    if (at == std::string_view::npos) return;
    std::size_t from = at + std::strlen(kCookieMark);
    std::size_t end = text.find(';', from);
    if (end == std::string_view::npos) return;  // not all here yet
    o->cookieTaken = true;
    o->onCookie(o->recv + from, static_cast<int>(end - from), o->host);
}

// The receive callback of the connection: a chunk, the peer's close, the
// time-out or a failure.
void CGI_OnSubRequestData(void* user, int, long bytes, char** next, std::size_t* nextCapacity) {
    auto* o = static_cast<CgiRequestObject*>(user);
    if (bytes == kExchangeTimedOut) {
        o->parser.CloseFile();
        return Report(o, kCgiTimedOut);
    }
    if (bytes == kExchangeConnectFailed) return Report(o, kCgiCannotStart);
    if (bytes <= 0) return PeerClosed(o);
    if (!o->headerComplete) {
        o->received += static_cast<std::size_t>(bytes);
        CaptureCookie(o);
        int code = 0, length = 0, bodyStart = 0, bodyLength = 0, hasLength = 0;
        if (HTTP_ParseHead(o->recv, static_cast<int>(o->received), &code, &length, &bodyStart, &bodyLength,
                           &hasLength) != 0) {
            // A header that fills the whole receive area is not one we can read.
            if (o->received >= sizeof o->recv) return Report(o, -1);
            *next = o->recv + o->received;
            *nextCapacity = sizeof o->recv - o->received;
            return;
        }
        if (code != 200) return Report(o, code == 204 ? 0 : code);
        o->headerComplete = true;
        o->hasLength = hasLength != 0;
        o->contentLength = length;
        std::string_view body(o->recv + bodyStart, static_cast<std::size_t>(bodyLength));
        o->received = 0;
        if (!body.empty() && Feed(o, body)) return;
    } else if (Feed(o, std::string_view(o->recv, static_cast<std::size_t>(bytes)))) {
        return;
    }
    std::size_t room = sizeof o->recv;
    if (o->hasLength) {
        int64_t missing = o->contentLength - o->bodyCounted;
        if (missing <= 0) return FinishByLength(o);
        room = std::min<std::size_t>(room, static_cast<std::size_t>(missing));
    }
    *next = o->recv;
    *nextCapacity = room;
}

rt::Status Connect(CgiRequestObject* o) {
    rt::IoLoop* loop = CGI_IoLoop();
    if (!loop) return rt::kInvalidOperation;
    return HttpExchangeStart(*loop, o->host, o->port, o->timeout, o->exchange, o->send,
                             static_cast<std::size_t>(o->sendLength), o->recv, sizeof o->recv,
                             &CGI_OnSubRequestData, o, 0);
}

// The delay timer: the connection opens once the sub-request's delay is
// over (its time-out is the exchange's own and comes through
// CGI_OnSubRequestData).
void CGI_OnSubRequestTimer(CgiRequestObject* o, uint64_t serial) {
    if (o->serial != serial) return;  // released and taken again meanwhile
    o->delayTimer = 0;
    if (Connect(o) != rt::kSuccess) Report(o, kCgiCannotStart);
}

}  // namespace

int CGI_BuildSubRequestText(const BrandCgiProfile& profile, const char* user, const char* password,
                            const char* address, const SubRequest& subRequest, char* buffer, int* capacity) {
    return BuildText(profile, user, password, address, subRequest, buffer, capacity, nullptr);
}

int CGI_SendSubRequest(const BrandCgiProfile& profile, SubRequest& sub, const char* address, uint16_t port,
                       int timeoutSeconds, const char* user, const char* password, void* context, int index,
                       SubRequestDone onDone, SubRequestCookie onCookie) {
    rt::IoLoop* loop = CGI_IoLoop();
    CgiRequestObject* o = loop ? CGI_TakeRequestObject() : nullptr;
    if (!o) return -1;
    o->reported = false;
    o->profile = &profile;
    o->sub = &sub;
    o->owner = context;
    o->index = index;
    o->onDone = onDone;
    o->onCookie = onCookie;
    o->received = 0;
    o->headerComplete = false;
    o->cookieTaken = false;
    o->bodyCounted = 0;
    o->contentLength = 0;
    o->hasLength = false;
    o->lastParserResult = 0;
    o->parserRan = false;
    o->replyUsed = 0;
    o->parser = ReplyParseState{};
    o->sendLength = static_cast<int>(sizeof o->send);
    if (BuildText(profile, user, password, address, sub, o->send, &o->sendLength, &o->parser.plan) != 0) {
        CGI_ReleaseRequestObject(o);
        return -2;
    }
    o->parser.profile = &profile;
    for (int i = 0; i < sub.paramCount && i < kMaxSubRequestParams; ++i)
        if (sub.params[i]) o->parser.values.push_back(sub.params[i]->value);
    o->parser.plan.labels.resize(std::min(o->parser.plan.labels.size(), o->parser.values.size()));
    o->parser.replyText = sub.replyText;
    o->parser.replyBuffer = sub.replyBuffer;
    o->parser.replyCapacity = sub.replySize ? *sub.replySize : 0;
    o->parser.replyUsed = &o->replyUsed;
    CopyField(o->host, address);
    o->port = port;
    o->timeout = EffectiveTimeout(timeoutSeconds);
    if (sub.delayMs > 0) {
        uint64_t serial = o->serial;
        o->delayTimer = loop->Schedule(std::chrono::milliseconds(sub.delayMs),
                                       [o, serial] { CGI_OnSubRequestTimer(o, serial); });
        return 0;
    }
    if (Connect(o) != rt::kSuccess) {
        CGI_ReleaseRequestObject(o);
        return kCgiCannotStart;
    }
    return 0;
}

void CGI_CreateRequestObjects(int count) {
    std::lock_guard lk(g_cmdCtrl);
    g_objects.Reset(count > 0 ? static_cast<std::size_t>(count) : 0);
}

void CGI_DestroyRequestObjects() {
    std::vector<std::unique_ptr<CgiRequestObject>> objects;
    {
        std::lock_guard lk(g_cmdCtrl);
        objects.swap(g_objects.Made());
        g_objects.Reset(0);
    }
    rt::IoLoop* loop = CGI_IoLoop();
    for (auto& o : objects) {
        if (!o->inUse) continue;
        if (o->delayTimer && loop) loop->Cancel(o->delayTimer);
        HttpExchangeClose(o->exchange);
        o->parser.CloseFile();
    }
}

void CGI_CancelSubRequests(const void* owner) {
    std::vector<CgiRequestObject*> mine;
    {
        std::lock_guard lk(g_cmdCtrl);
        for (auto& o : g_objects.Made())
            if (o->inUse && o->owner == owner) mine.push_back(o.get());
    }
    for (CgiRequestObject* o : mine) {
        o->reported = true;
        o->exchange.CloseOnPollThread();
        CGI_ReleaseRequestObject(o);
    }
}

int CGI_FreeRequestObjects() {
    std::lock_guard lk(g_cmdCtrl);
    return static_cast<int>(g_objects.Free());
}

}  // namespace tamblet

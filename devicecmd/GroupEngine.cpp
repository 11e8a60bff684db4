#include "devicecmd/GroupEngine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/DeviceIdentity.h"
#include "devicecmd/BrandTemplates.h"
#include "devicecmd/CgiEngine.h"
#include "devicecmd/GroupContext.h"
#include "devicecmd/GroupProcessing.h"
#include "devicecmd/HttpExchange.h"
#include "devicecmd/MadeOnDemand.h"
#include "devicecmd/SubRequestExchange.h"
#include "devicecmd/TemplateText.h"
#include "platform/rt/Clock.h"

namespace tamblet {

struct AnyBrandContext {
    GroupRequest* caller = nullptr;
    uint16_t module = 0;
    int toTry = 0;
    int finished = 0;
    bool givenFirst = false;
    int position = 0;  // -1: the given brand's attempt; else an index into the loaded brands
    GroupRequest probe{};
    GroupContext context;
    std::vector<int32_t> statuses;
};

namespace {

constexpr uint16_t kSearchModule = 0xFFFF;

// Brands whose template channel counts from 1 (group -1: every group).
constexpr struct {
    int32_t brand, group;
} ChannelBaseTable[] = {{1, -1},  {2, 3},   {16, 3}, {9, -1}, {7, -1}, {4, -1},
                        {45, -1}, {47, -1}, {42, 6}, {42, 8}, {35, -1}};

struct PacingRow {
    int32_t brand;
    int32_t spacingMs;
    int64_t lastMs = 0;
    std::atomic<int> waiting{0};
};
PacingRow BrandPacingTable[] = {{15, 1000}, {28, 1000}, {38, 1000}, {39, 5000}, {40, 2500},
                                {9, 1000},  {32, 1000}, {4, 2000},  {14, 6000}};
int64_t g_lastSecond = 0;

struct HostValue {
    int used = 0;
    char ip[kIpAddressSize] = {};
    char value[kItemValueSize] = {};
};
std::mutex g_hostValueLock;
HostValue HostValueTable[16];
int g_hostValueNext = 0;

std::mutex g_contextLock;
MadeOnDemand<GroupContext> g_freeContexts;
MadeOnDemand<AnyBrandContext> g_freeSearches;
std::vector<GroupContext*> g_usedContexts;
std::vector<AnyBrandContext*> g_usedSearches;

template <class T>
T* Take(MadeOnDemand<T>& free, std::vector<T*>& used) {
    for (;;) {
        {
            std::lock_guard lk(g_contextLock);
            if (T* c = free.Take()) {
                used.push_back(c);
                return c;
            }
        }
        // Waits like every request of the engine; gives up when it stops.
        if (CGI_EngineStopping()) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

template <class T>
void Give(T* c, MadeOnDemand<T>& free, std::vector<T*>& used) {
    std::lock_guard lk(g_contextLock);
    auto at = std::find(used.begin(), used.end(), c);
    if (at == used.end()) return;
    used.erase(at);
    free.Give(c);
}

// The command no longer waits on its brand's pacing.
void Unpace(GroupContext& c) {
    if (c.pacedBrand)
        for (PacingRow& r : BrandPacingTable)
            if (r.brand == c.pacedBrand) --r.waiting;
    c.pacedBrand = 0;
}

void ReturnContext(GroupContext* c) {
    Unpace(*c);
    Give(c, g_freeContexts, g_usedContexts);
}

bool InChannelBaseTable(int32_t brand, int32_t group) {
    for (auto& row : ChannelBaseTable)
        if (row.brand == brand && (row.group == -1 || row.group == group)) return true;
    return false;
}

// Brand 42, group 2: single parameters carry stream positions.
void StreamPositions(GroupContext& c) {
    const int video = c.request->videoId;
    const int b = video == 2 ? 3 : video == 3 ? 6 : video == 4 ? 9 : 0;
    static const int plus2[] = {1, 4, 9};
    static const int plus0[] = {2, 5, 6, 10, 12, 14, 15, 16, 17, 21, 24, 27, 30};
    static const int plus1[] = {3, 7, 8, 11, 13, 18, 19, 20, 22, 28, 29, 31};
    for (int i : plus2) c.params[i].channel = b + 2;
    for (int i : plus0) c.params[i].channel = b;
    for (int i : plus1) c.params[i].channel = b + 1;
}

// → the pacing delay in milliseconds, or -1 when too many commands wait.
int64_t Pace(GroupContext& c) {
    const GroupRequest& r = *c.request;
    rt::TimeOfDay now = rt::GetClock().Now();
    const int64_t nowMs = now.sec * 1000 + now.msec;
    if (now.sec < g_lastSecond)
        for (PacingRow& row : BrandPacingTable) row.lastMs = 0;  // the clock went back
    g_lastSecond = now.sec;
    if ((r.groupId == 6 || r.groupId == 8) && r.setFlag) return 0;
    for (PacingRow& row : BrandPacingTable) {
        if (row.brand != r.brand) continue;
        if (row.lastMs == 0) {
            row.lastMs = nowMs;
            return 0;
        }
        const int64_t elapsed = nowMs - row.lastMs;
        if (elapsed >= row.spacingMs) {
            row.lastMs = nowMs;
            return 0;
        }
        if (row.waiting >= kPacedCommandsMax) return -1;
        row.lastMs += row.spacingMs;
        ++row.waiting;
        c.pacedBrand = row.brand;
        return row.spacingMs - elapsed;
    }
    return 0;
}

void Diagnose(const char* format, int a, int b) {
    if (!CGI_DiagnosticsOn()) return;
    std::printf(format, a, b);
    std::fflush(stdout);
}

void OnSubRequestDone(int32_t result, void* context, int index);
void ContinueSearch(AnyBrandContext* s, int32_t result);

// → 0 with the sub-requests in the context, or the start status.
int32_t BuildSubRequests(GroupContext& c) {
    const GroupRequest& r = *c.request;
    const BrandCgiProfile& p = *c.profile;
    const CgiGroupDef* def = CGI_FindGroupDef(p, r.groupId);
    if (!def || !CGI_FindGroupScript(p, r.groupId)) return kCgiNoGroup;
    int forms[kMaxSubRequests];
    c.expected = 0;
    for (std::size_t i = 0; i < def->params.size() && i < static_cast<std::size_t>(kParamValueCount); ++i) {
        const CgiParamDef& d = def->params[i];
        ParamValue& v = c.params[i];
        const int32_t form = r.setFlag ? d.setForm : d.getForm;
        if ((r.setFlag && !v.value[0]) || form == kNoIndex) continue;
        if (d.setDelay != kNoDelay) v.delayMs = d.setDelay;
        int k = 0;
        while (k < c.expected && forms[k] != form) ++k;
        if (k == c.expected) {
            if (k == kMaxSubRequests) continue;
            forms[k] = form;
            SubRequest& sub = c.subRequests[k];
            sub = SubRequest{};
            sub.setFlag = r.setFlag;
            sub.groupNumber = r.groupId;
            sub.form = form;
            sub.replyText = &c.replyText[p.brandId == 34 && k == 1 ? 1 : 0];
            sub.replyBuffer = c.request->replyBuffer;
            sub.replySize = &c.request->replySize;
            if (r.groupId == 3) CopyField(sub.item0, r.items[0]);
            ++c.expected;
        }
        SubRequest& sub = c.subRequests[k];
        if (sub.paramCount == kMaxSubRequestParams) continue;
        sub.params[sub.paramCount++] = &v;
        sub.delayMs = std::max(sub.delayMs, v.delayMs);
    }
    if (c.expected == 0) return kCgiNothingToSend;
    char trial[kSubRequestSendSize];
    for (int k = 0; k < c.expected; ++k) {
        const SubRequest& sub = c.subRequests[k];
        int capacity = sizeof trial;
        if (CGI_BuildSubRequestText(p, "wisp", "wisp", "192.168.1.1", sub, trial, &capacity) != 0) return -1;
        std::vector<SubRequestParam> params;
        for (int i = 0; i < sub.paramCount; ++i) params.push_back({sub.params[i]->paramIndex, 0, {}});
        ReplyParsePlan plan;
        if (CGI_BuildReplyParsePlan(p, sub.setFlag, sub.groupNumber, params, plan) != 0) return -1;
        if (plan.kind == kReplyBuffer && !sub.replyBuffer) return kCgiNothingToSend;
    }
    return 0;
}

int32_t StartOnContext(GroupContext& c, GroupRequest* request, uint16_t module,
                       const BrandCgiProfile& profile) {
    c.request = request;
    c.profile = &profile;
    c.replyModule = module;
    c.pacedBrand = 0;
    for (int i = 0; i < kParamValueCount; ++i) {
        c.params[i] = ParamValue{};
        c.params[i].paramIndex = i;
        c.params[i].channel = request->videoId;
    }
    for (ReplyTextArea& a : c.replyText) a = ReplyTextArea{};
    for (int32_t& s : c.statuses) s = 0;
    const GroupRequest& r = *request;
    if (r.setFlag) {
        if (int32_t rc = CGI_PrepareGroupWrite(CGI_FindGroupScript(profile, r.groupId), c); rc != 0)
            return rc;
        if (r.brand == 10 && r.groupId == 2)
            CGI_FindHostValue(r.ipAddress, c.params[8].value, sizeof c.params[8].value);
    }
    if (int32_t rc = BuildSubRequests(c); rc != 0) return rc;
    c.finished = 0;
    const bool base1 = InChannelBaseTable(r.brand, r.groupId);
    const int64_t pacing = Pace(c);
    if (pacing < 0) return kCgiBusy;
    for (ParamValue& v : c.params) {
        if (base1 && v.channel == 0) v.channel = 1;
        if (!base1 && v.channel > 0) --v.channel;
    }
    if (r.brand == 42 && r.groupId == 2) StreamPositions(c);
    // The last completion may come (and return the context) while later
    // sub-requests are still being started: nothing of it is read after.
    const int expected = c.expected;
    const BrandCgiProfile* p = c.profile;
    const bool cookie = r.brand == 38 && r.groupId == 4 && !r.setFlag;
    for (int k = 0; k < expected; ++k) {
        SubRequest& sub = c.subRequests[k];
        sub.delayMs += static_cast<int32_t>(pacing);
        if (CGI_SendSubRequest(*p, sub, r.ipAddress, r.httpPort, r.timeoutSec, r.userName, r.password, &c, k,
                               &OnSubRequestDone, cookie ? &CGI_StoreCookie : nullptr) != 0)
            OnSubRequestDone(kCgiCannotStart, &c, k);
    }
    return 0;
}

void FinishCommand(GroupContext& c) {
    GroupRequest& r = *c.request;
    const BrandCgiProfile& p = *c.profile;
    int32_t status = CGI_CombineStatus(c.statuses, c.expected);
    if (status != kCgiTimedOut && status != kCgiUnauthorised) {
        const GroupScript* script = CGI_FindGroupScript(p, r.groupId);
        if (r.setFlag) {
            CGI_FinishGroupWrite(
                c, std::string_view(c.replyText[0].text, static_cast<std::size_t>(c.replyText[0].length)));
        } else {
            CGI_FinishGroupRead(script, c);
            if (const ModelTransferGroup* m = CGI_FindModelGroup(p, r.groupId))
                CGI_ApplyModelTransfers(*m, c, MODEL_TRANSFER_GET_VALUE);
            if (r.groupId == 5)
                TranslateDeviceIdentity(r.items[0], kItemValueSize, r.items[1], kItemValueSize);
        }
    }
    const int32_t combined = CGI_CombineStatus(c.statuses, c.expected);
    status = CGI_AdjustBrandStatus(c, CGI_AdjustGroupResult(c, combined));
    if (status != combined) Diagnose("CGI: group status %d reported as %d\n", combined, status);
    if (c.search) {
        Unpace(c);
        return ContinueSearch(c.search, status);
    }
    if (status == 0 && r.brand == 10 && r.groupId == 1 && !r.setFlag)
        CGI_StoreHostValue(r.ipAddress, r.items[1]);
    const uint16_t module = c.replyModule;
    const auto tag = reinterpret_cast<uintptr_t>(r.record);
    const auto address = reinterpret_cast<uintptr_t>(&r);
    ReturnContext(&c);
    CGI_PostReply(module, kMsgGroupFinalReply, tag, status, nullptr, address);
}

void OnSubRequestDone(int32_t result, void* context, int index) {
    auto* c = static_cast<GroupContext*>(context);
    if (index >= 0 && index < kMaxSubRequests) c->statuses[index] = result;
    if (c->finished.fetch_add(1) + 1 != c->expected) return;
    FinishCommand(*c);
}

// ------------------------------------------------------------------ any-brand search

const BrandCgiProfile* LoadedBrand(int position) {
    return CGI_ProfileAt(position);
}

void EndSearch(AnyBrandContext* s, int32_t status) {
    const uint16_t module = s->module;
    GroupRequest* caller = s->caller;
    Give(s, g_freeSearches, g_usedSearches);
    CGI_PostReply(module, kMsgGroupFinalReply, reinterpret_cast<uintptr_t>(caller->record), status, nullptr,
                  reinterpret_cast<uintptr_t>(caller));
}

// Starts the probe of the brand at `position` (-1: the caller's brand).
int32_t StartProbe(AnyBrandContext* s) {
    const BrandCgiProfile* p = s->position < 0 ? CGI_FindProfile(s->caller->brand) : LoadedBrand(s->position);
    if (!p) return kCgiNoProfile;
    GroupRequest& probe = s->probe;
    std::memset(probe.items, 0, sizeof probe.items);
    probe.brand = p->brandId;
    s->context.search = s;
    return StartOnContext(s->context, &probe, kSearchModule, *p);
}

void ContinueSearch(AnyBrandContext* s, int32_t result) {
    for (;;) {
        Diagnose("\n(user id)%d:%d(status)\n", s->position, result);
        if (s->finished < static_cast<int>(s->statuses.size()))
            s->statuses[static_cast<std::size_t>(s->finished)] = result;
        ++s->finished;
        if (result == 0 && s->probe.items[1][0]) {
            std::memcpy(s->caller->items, s->probe.items, sizeof s->caller->items);
            return EndSearch(s, 0);
        }
        if (result == kCgiTimedOut) return EndSearch(s, kCgiTimedOut);
        if (s->finished >= s->toTry) {
            int32_t status = CGI_CombineBrandStatus(s->statuses.data(), s->finished);
            if (status == 0 && !s->caller->items[1][0]) status = kCgiNotSupported;
            return EndSearch(s, status);
        }
        s->position = s->position < 0 ? 0 : s->position + 1;
        result = StartProbe(s);
        if (result == 0) return;
        result = kCgiCannotStart;  // could not start: counts finished, the search goes on
    }
}

int32_t StartSearch(GroupRequest* request, uint16_t module) {
    const int loaded = CGI_ProfileCount();
    if (loaded == 0) return kCgiNotSupported;
    AnyBrandContext* s = Take(g_freeSearches, g_usedSearches);
    if (!s) return kCgiStopping;
    s->caller = request;
    s->module = module;
    s->finished = 0;
    s->givenFirst = CGI_FindProfile(request->brand) != nullptr;
    s->toTry = loaded + (s->givenFirst ? 1 : 0);
    s->position = s->givenFirst ? -1 : 0;
    s->statuses.assign(static_cast<std::size_t>(s->toTry), 0);
    GroupRequest& probe = s->probe;
    probe = GroupRequest{};
    probe.record = reinterpret_cast<HandleRecord*>(s);
    CopyField(probe.ipAddress, request->ipAddress);
    probe.httpPort = request->httpPort;
    CopyField(probe.userName, request->userName);
    CopyField(probe.password, request->password);
    probe.timeoutSec = request->timeoutSec;
    probe.groupId = 4;
    probe.videoId = request->videoId;
    if (StartProbe(s) != 0) {
        Give(s, g_freeSearches, g_usedSearches);
        return kCgiNothingToSend;
    }
    return 0;
}

}  // namespace

int32_t CGI_StartGroupCommand(GroupRequest* request, uint16_t replyModule, const BrandCgiProfile* profile) {
    if (request->groupId == 4) return StartSearch(request, replyModule);
    if (!profile) return kCgiNoProfile;
    GroupContext* c = Take(g_freeContexts, g_usedContexts);
    if (!c) return kCgiStopping;
    c->search = nullptr;
    int32_t status = StartOnContext(*c, request, replyModule, *profile);
    if (status != 0) ReturnContext(c);
    return status;
}

int CGI_StreamSpecText(int32_t brand, int32_t format, const std::string& resolution, int32_t rateControl,
                       int32_t quality, int32_t fps, int32_t bitRate, std::string& text) {
    static std::recursive_mutex lock;  // one fixed context serves every caller
    static GroupRequest request{};
    static GroupContext context;
    if (CGI_EngineStopping()) return -1;
    std::lock_guard lk(lock);
    const BrandCgiProfile* profile = CGI_FindProfile(brand);
    if (!profile) return kCgiNoProfile;
    request = GroupRequest{};
    request.brand = brand;
    request.setFlag = 1;
    request.groupId = format == 256 ? 112 : format == 768 ? 113 : format == 1024 ? 114 : 0;
    CopyField(request.items[0], resolution.c_str());
    const int32_t numbers[] = {rateControl, quality, fps, bitRate};
    for (int i = 0; i < 4; ++i) CopyField(request.items[i + 1], std::to_string(numbers[i]).c_str());
    context.request = &request;
    context.profile = profile;
    context.search = nullptr;
    context.pacedBrand = 0;
    for (int i = 0; i < kParamValueCount; ++i) {
        context.params[i] = ParamValue{};
        context.params[i].paramIndex = i;
    }
    if (int32_t rc = CGI_PrepareGroupWrite(CGI_FindGroupScript(*profile, request.groupId), context); rc != 0)
        return rc;
    if (int32_t rc = BuildSubRequests(context); rc != 0) return rc;
    std::vector<SubRequestParam> params;
    const SubRequest& first = context.subRequests[0];
    for (int i = 0; i < first.paramCount; ++i)
        params.push_back({first.params[i]->paramIndex, first.params[i]->channel, first.params[i]->value});
    bool put = false;
    if (CGI_ComposeSubRequestText(*profile, "", "", 1, request.groupId, params, text, put) != 0) return -1;
    return text.size() < 256 ? 0 : 1;
}

int32_t CGI_CombineBrandStatus(const int32_t* statuses, int count) {
    const int32_t* end = statuses + count;
    if (std::find(statuses, end, kCgiUnauthorised) != end) return kCgiUnauthorised;
    if (std::find(statuses, end, 0) != end) return 0;
    if (std::find(statuses, end, kCgiTimedOut) != end) return kCgiTimedOut;
    return kCgiNotSupported;
}

void CGI_CreateGroupContexts(int count) {
    std::lock_guard lk(g_contextLock);
    g_usedContexts.clear();
    g_usedSearches.clear();
    g_freeContexts.Reset(static_cast<std::size_t>(count));
    g_freeSearches.Reset(kAnyBrandContexts);
    for (PacingRow& r : BrandPacingTable) {
        r.lastMs = 0;
        r.waiting = 0;
    }
    g_lastSecond = 0;
    std::lock_guard hk(g_hostValueLock);
    for (HostValue& v : HostValueTable) v = HostValue{};
    g_hostValueNext = 0;
}

void CGI_DestroyGroupContexts() {
    std::lock_guard lk(g_contextLock);
    g_usedContexts.clear();
    g_freeContexts.Reset(0);
    g_usedSearches.clear();
    g_freeSearches.Reset(0);
}

void CGI_CancelGroupCommands(const std::vector<uint16_t>& modules) {
    auto mine = [&](uint16_t m) { return std::find(modules.begin(), modules.end(), m) != modules.end(); };
    std::vector<GroupContext*> contexts;
    std::vector<AnyBrandContext*> searches;
    {
        std::lock_guard lk(g_contextLock);
        for (GroupContext* c : g_usedContexts)
            if (mine(c->replyModule)) contexts.push_back(c);
        for (AnyBrandContext* s : g_usedSearches)
            if (mine(s->module)) searches.push_back(s);
    }
    for (GroupContext* c : contexts) {
        CGI_CancelSubRequests(c);
        ReturnContext(c);
    }
    for (AnyBrandContext* s : searches) {
        CGI_CancelSubRequests(&s->context);
        Unpace(s->context);
        Give(s, g_freeSearches, g_usedSearches);
    }
}

int CGI_FreeGroupContexts() {
    std::lock_guard lk(g_contextLock);
    return static_cast<int>(g_freeContexts.Free());
}

void CGI_StoreHostValue(const char* ip, const char* value) {
    std::lock_guard lk(g_hostValueLock);
    HostValue* entry = nullptr;
    for (HostValue& v : HostValueTable)
        if (v.used && std::strncmp(v.ip, ip, kIpAddressSize) == 0) entry = &v;
    if (!entry)
        for (HostValue& v : HostValueTable)
            if (!v.used && !entry) entry = &v;
    if (!entry) {
        entry = &HostValueTable[g_hostValueNext];
        g_hostValueNext = (g_hostValueNext + 1) % 16;
    }
    entry->used = 1;
    CopyField(entry->ip, ip);
    CopyField(entry->value, value);
}

bool CGI_FindHostValue(const char* ip, char* value, std::size_t size) {
    std::lock_guard lk(g_hostValueLock);
    for (const HostValue& v : HostValueTable) {
        if (v.used && std::strncmp(v.ip, ip, kIpAddressSize) == 0) {
            CopyField(value, size, v.value);
            return true;
        }
    }
    return false;
}

}  // namespace tamblet

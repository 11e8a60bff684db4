#include "discovery/SearchEngine.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <future>
#include <memory>
#include <mutex>
#include <utility>

#include "discovery/SearchDiagnostics.h"
#include "discovery/SearchLists.h"
#include "platform/rt/IoLoop.h"
#include "platform/rt/Thread.h"

namespace veskor {

namespace {

using namespace std::chrono_literals;

// The SSDP part reports under a number no row has.
constexpr std::size_t kSsdpPart = kMaxProbeRowCount;
constexpr std::size_t kActiRow = 0;  // listens on both of its sockets

bool IsGroup(const std::string& group) {
    return group.find(kBroadcastGroup) == std::string::npos && !group.empty();
}

}  // namespace

struct SubSearch {
    std::unique_ptr<rt::UdpSocket> a;
    std::unique_ptr<rt::UdpSocket> b;
    rt::UdpSocket* joined = nullptr;  // the socket that joined the group
    uint8_t bufferA[kProbeBufferSize];
    uint8_t bufferB[kProbeBufferSize];
    bool armedA = false;
    bool armedB = false;
    bool startFailed = false;
    int status = 0;
};

struct SearchContext {
    rt::IoLoop loop;
    std::unique_ptr<rt::Thread> thread;
    std::atomic<bool> stopping{false};
    std::atomic<int64_t> cpuNanoseconds{0};

    // Guarded by the engine mutex.
    uint16_t state = 0;  // 0 free, 1 running, 2 finished
    uint16_t portTypes[kPortTypeSlots] = {};

    // Written by the caller before the search starts, then by the engine thread.
    uint32_t mask = 0;
    int32_t timeout = 0;
    SearchTable table = SearchTable::Station;
    std::size_t rowCount = kProbeRowCount;  // the rows of the table, probed and awaited
    SearchDoneCallback callback;
    NetworkPlan plan;
    std::atomic<int> received{0};
    uint16_t rowsFinished = 0;
    uint16_t total = 0;
    uint16_t unreachable = 0;
    uint16_t errorFlag = 0;
    bool ssdpFinished = false;
    rt::IoLoop::TimerId resendTimer = 0;
    rt::IoLoop::TimerId timeoutTimer = 0;

    uint8_t probes[kMaxProbeRowCount][kProbeBufferSize] = {};
    std::size_t probeLength[kMaxProbeRowCount] = {};
    SubSearch rows[kMaxProbeRowCount];
    SearchLists lists;
    std::unique_ptr<SsdpContext> ssdp;  // reports as kSsdpPart
};

namespace {

std::mutex g_mutex;  // the engine mutex: reference count, context, search state, plan
int g_references = 0;
std::unique_ptr<SearchContext> g_context;
NetworkPlan g_plan = DefaultNetworkPlan();

bool IsOwnProbe(const SearchContext& c, const uint8_t* data, std::size_t n) {
    for (std::size_t i = 0; i < c.rowCount; ++i) {
        if (c.probeLength[i] == n && n != 0 && std::memcmp(c.probes[i], data, n) == 0) return true;
    }
    return false;
}

void PostReceive(SearchContext& c, std::size_t i, bool onB);

void OnReceive(SearchContext& c, std::size_t i, bool onB, rt::Status status, std::size_t n,
               const rt::Endpoint& from) {
    auto& row = c.rows[i];
    (onB ? row.armedB : row.armedA) = false;
    if (status == rt::kCancelled) return;
    if (status == rt::kSuccess && (c.mask & kDeviceCamera) != 0) {
        const uint8_t* data = onB ? row.bufferB : row.bufferA;
        if (!IsOwnProbe(c, data, n)) {
            // A row sharing its port with another offers the datagram to
            // both parses, the lower row first.
            int rows[2] = {static_cast<int>(i), ProbeRowAt(i, c.table).sharesPortWith};
            if (rows[1] >= 0 && rows[1] < rows[0]) std::swap(rows[0], rows[1]);
            for (int r : rows) {
                if (r < 0) continue;
                SearchDeviceRecord record{};
                SetField(record.address, from.address);
                if (ProbeRowAt(r, c.table).parse(data, n, &record) == 0) {
                    AddProbeResult(c.lists, record);
                    break;
                }
            }
        }
    }
    // Counted once the datagram is in the lists: a test that waits for the
    // count may then step the clock past the search's end.
    if (status == rt::kSuccess) c.received.fetch_add(1);
    PostReceive(c, i, onB);
}

void PostReceive(SearchContext& c, std::size_t i, bool onB) {
    auto& row = c.rows[i];
    rt::UdpSocket* socket = onB ? row.b.get() : row.a.get();
    bool& armed = onB ? row.armedB : row.armedA;
    if (!socket || armed) return;
    armed = true;
    socket->ReceiveFrom(onB ? row.bufferB : row.bufferA, kProbeBufferSize,
                        [&c, i, onB](rt::Status s, std::size_t n, const rt::Endpoint& from) {
                            OnReceive(c, i, onB, s, n, from);
                        });
}

void ArmRow(SearchContext& c, std::size_t i) {
    const auto& route = c.plan.rows[i];
    if (i == kActiRow) {
        PostReceive(c, i, false);
        PostReceive(c, i, true);
    } else {
        PostReceive(c, i, route.portB != 0);
    }
}

void SendProbe(SearchContext& c, std::size_t i) {
    auto& row = c.rows[i];
    const auto& route = c.plan.rows[i];
    if (!row.a) return;
    if (row.a->SendToNow(c.probes[i], c.probeLength[i], {route.destination, route.portC}) != rt::kSuccess) {
        row.status = -1;  // not re-armed until the next re-send
        return;
    }
    row.status = 0;
    ArmRow(c, i);
}

void CloseRow(SearchContext& c, std::size_t i) {
    auto& row = c.rows[i];
    if (row.joined) {
        if (row.joined->LeaveGroup(c.plan.rows[i].group, "0.0.0.0") != rt::kSuccess) {
            Diagnostic("Leave Group Fail:%d\n", -1);
        }
        row.joined = nullptr;
    }
    row.a.reset();
    row.b.reset();
    row.armedA = row.armedB = false;
}

// Socket A or B of a row (`socketB`): a failed bind is reported for each.
std::unique_ptr<rt::UdpSocket> OpenSocket(SearchContext& c, uint16_t port, const std::string& group,
                                          bool join, bool socketB) {
    auto s = std::make_unique<rt::UdpSocket>(c.loop);
    if (const rt::Status e = s->Bind("0.0.0.0", port, true); e != rt::kSuccess) {
        Diagnostic(socketB ? "[ALinking] bind() ERROR:%d\n" : "[Panasonic] bind() ERROR:%d\n", e);
        return nullptr;
    }
    if (const rt::Status e = s->SetBroadcast(true); e != rt::kSuccess) {
        Diagnostic("setsockopt() SO_BROADCAST ERROR:%d\n", e);
        return nullptr;
    }
    if (join) {
        if (const rt::Status e = s->JoinGroup(group, "0.0.0.0"); e != rt::kSuccess) {
            Diagnostic("setsockopt() join multicast group ERROR:%d\n", e);
            return nullptr;
        }
    }
    return s;
}

// Opens the row's sockets and sends its probe; false when a socket could
// not be opened (the row is then reported failed at the time-out).
bool StartRow(SearchContext& c, std::size_t i) {
    auto& row = c.rows[i];
    const auto& route = c.plan.rows[i];
    row.status = 0;
    const bool group = IsGroup(route.group);
    row.a = OpenSocket(c, route.portA, route.group, group && route.portB == 0, false);
    if (!row.a) return false;
    if (group && route.portB == 0) row.joined = row.a.get();
    if (route.portB != 0) {
        row.b = OpenSocket(c, route.portB, route.group, group, true);
        if (!row.b) {
            CloseRow(c, i);
            return false;
        }
        if (group) row.joined = row.b.get();
    }
    SendProbe(c, i);
    return true;
}

bool RowIsProbed(const SearchContext& c, std::size_t i) {
    return ProbeRowAt(i, c.table).parse != nullptr && c.probeLength[i] != 0 && c.plan.rows[i].enabled;
}

void Finalise(SearchContext& c) {
    uint16_t types[kPortTypeSlots];
    {
        std::lock_guard lock(g_mutex);
        std::memcpy(types, c.portTypes, sizeof types);
    }
    c.total = FinaliseSearch(c.lists, c.mask, types);
    {
        std::lock_guard lock(g_mutex);
        c.state = 2;
    }
    if (c.callback) c.callback(&c, c.total, c.unreachable, c.errorFlag);
}

void PartFinished(SearchContext& c, std::size_t part, uint16_t count, int status) {
    if (part == kSsdpPart) {
        c.ssdpFinished = true;
        c.unreachable = static_cast<uint16_t>(c.unreachable + count);
    } else {
        ++c.rowsFinished;
    }
    if (status != 0) c.errorFlag = kSearchErrorFlag;
    if (c.rowsFinished == c.rowCount && c.ssdpFinished) Finalise(c);
}

std::chrono::microseconds ResendInterval(const SearchContext& c) {
    return std::chrono::seconds(std::max<int32_t>(1, c.timeout / 3));
}

void OnResend(SearchContext& c) {
    for (std::size_t i = 0; i < c.rowCount; ++i) {
        if (!c.rows[i].startFailed) SendProbe(c, i);
    }
    c.resendTimer = c.loop.Schedule(ResendInterval(c), [&c] { OnResend(c); });
}

void OnTimeout(SearchContext& c) {
    c.loop.Cancel(c.resendTimer);
    c.resendTimer = 0;
    for (std::size_t i = 0; i < c.rowCount; ++i) {
        auto& row = c.rows[i];
        CloseRow(c, i);
        if (row.startFailed) row.status = -1;
        PartFinished(c, i, 0, row.status);
    }
}

void BeginSearch(SearchContext& c) {
    // The search's time runs from its start, before the first probe leaves:
    // a reply (or a caller watching for one) never sees an unarmed search.
    c.timeoutTimer =
        c.loop.Schedule(std::chrono::seconds(std::max<int32_t>(0, c.timeout)), [&c] { OnTimeout(c); });
    c.resendTimer = c.loop.Schedule(ResendInterval(c), [&c] { OnResend(c); });
    // A part that cannot start is not waited for.
    if (!c.plan.ssdp.enabled || c.ssdp->SsdpStart(c.timeout, c.plan.ssdp) != 0)
        PartFinished(c, kSsdpPart, 0, 0);
    for (std::size_t i = 0; i < c.rowCount; ++i) {
        if (!RowIsProbed(c, i)) continue;
        if (!StartRow(c, i)) {
            c.rows[i].startFailed = true;
            Diagnostic("Error: The SEARCH_SubSearch_Start in SEARCH_Start failed\n");
        }
    }
}

}  // namespace

NetworkPlan DefaultNetworkPlan() {
    NetworkPlan plan;
    for (std::size_t i = 0; i < kMaxProbeRowCount; ++i) {
        const auto& row = ProbeRowAt(i, SearchTable::Session);
        auto& route = plan.rows[i];
        route.group = row.group;
        route.destination = IsGroup(route.group) ? route.group : kBroadcastAddress;
        route.portA = row.portA;
        route.portB = row.portB;
        route.portC = row.portC;
    }
    return plan;
}

void SEARCH_SetNetworkPlan(const NetworkPlan& plan) {
    std::lock_guard lock(g_mutex);
    g_plan = plan;
}

int SEARCH_Create() {
    std::lock_guard lock(g_mutex);
    if (g_references++ > 0) return 0;
    auto c = std::make_unique<SearchContext>();
    // The tables share their rows' probes; the session's has every row.
    for (std::size_t i = 0; i < kMaxProbeRowCount; ++i) {
        const auto& row = ProbeRowAt(i, SearchTable::Session);
        if (row.compose && row.compose(c->probes[i], &c->probeLength[i]) != 0) c->probeLength[i] = 0;
    }
    SearchContext* raw = c.get();
    c->ssdp = std::make_unique<SsdpContext>(c->loop, c->lists, [raw](uint16_t unreachable, int status) {
        PartFinished(*raw, kSsdpPart, unreachable, status);
    });
    c->thread = std::make_unique<rt::Thread>("Search", [raw] {
        while (!raw->stopping.load()) {
            raw->loop.Poll(1000ms);
            timespec t{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            raw->cpuNanoseconds = int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
        }
    });
    g_context = std::move(c);
    return 0;
}

int SEARCH_Destroy() {
    std::unique_ptr<SearchContext> c;
    {
        std::lock_guard lock(g_mutex);
        if (g_references == 0) return 1;
        if (--g_references > 0) return 0;
        c = std::move(g_context);
    }
    c->stopping = true;
    c->loop.Wake();
    c->thread->Join();
    c->ssdp->SsdpStop();
    for (std::size_t i = 0; i < kMaxProbeRowCount; ++i) CloseRow(*c, i);
    return 0;
}

bool SEARCH_IsRunning() {
    std::lock_guard lock(g_mutex);
    return g_context != nullptr;
}

int SEARCH_DatagramsReceived() {
    std::lock_guard lock(g_mutex);
    return g_context ? g_context->received.load() : 0;
}

std::chrono::nanoseconds SEARCH_EngineCpuTime() {
    std::lock_guard lock(g_mutex);
    return std::chrono::nanoseconds(g_context ? g_context->cpuNanoseconds.load() : 0);
}

bool SEARCH_Settle() {
    auto done = std::make_shared<std::promise<void>>();
    auto settled = done->get_future();
    {
        std::lock_guard lock(g_mutex);
        if (!g_context) return false;
        auto* c = g_context.get();
        // A timer of no delay set now runs after every timer already due.
        c->loop.Post([c, done] { c->loop.Schedule(0us, [done] { done->set_value(); }); });
    }
    return settled.wait_for(2s) == std::future_status::ready;
}

int SEARCH_Start(SearchKey* hSearchKey, int32_t timeoutSeconds, SearchDoneCallback callback, uint32_t mask,
                 SearchTable table) {
    SearchContext* c = nullptr;
    {
        std::lock_guard lock(g_mutex);
        c = g_context.get();
        if (!c || !hSearchKey) return -1;
        if (c->state != 0) {
            Diagnostic("Error:NO Free pSearchKey\n");
            return -1;
        }
        c->state = 1;
        c->plan = g_plan;
    }
    c->errorFlag = 0;
    c->received = 0;
    c->total = 0;
    c->lists.Clear();
    c->rowsFinished = 0;
    c->unreachable = 0;
    c->ssdpFinished = false;
    for (auto& row : c->rows) row.startFailed = false;
    c->mask = mask;
    c->table = table;
    c->rowCount = ProbeRowCount(table);
    c->ssdp->SetSessionAdditions(table == SearchTable::Session);
    c->timeout = timeoutSeconds;
    c->callback = std::move(callback);
    *hSearchKey = c;
    c->loop.Post([c] { BeginSearch(*c); });
    return 0;
}

int SEARCH_Stop(SearchKey hSearchKey) {
    if (!hSearchKey) {
        Diagnostic("Error:The hSearchKey is NULL in SEARCH_Stop\n");
        return -1;
    }
    std::lock_guard lock(g_mutex);
    if (hSearchKey != g_context.get()) return -1;
    if (hSearchKey->state == 1) {
        Diagnostic("Error:The Search prosedure doesn't finish yet\n");
        return -1;
    }
    hSearchKey->state = 0;
    return 0;
}

int SEARCH_GetResult(SearchKey hSearchKey, int index, SearchDeviceRecord* out) {
    if (!hSearchKey || !out) return -1;
    {
        std::lock_guard lock(g_mutex);
        if (hSearchKey != g_context.get()) return -1;
    }
    return ReadResult(hSearchKey->lists, hSearchKey->total, index, *out);
}

int SEARCH_ClearTypes() {
    std::lock_guard lock(g_mutex);
    if (g_context) ClearPortTypes(g_context->portTypes);
    return 0;
}

int SEARCH_AddType(uint16_t portType) {
    std::lock_guard lock(g_mutex);
    if (g_context) AddPortType(g_context->portTypes, portType);
    return 0;
}

}  // namespace veskor

#include "session/dns/DNS.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include <arpa/inet.h>

#include "platform/rt/Clock.h"
#include "platform/rt/IoLoop.h"
#include "platform/rt/Thread.h"

namespace dns {

struct DnsQueryRecord {
    bool active = false;
    void* userData = nullptr;
    DnsResolvedHandler handler;
    std::string name;  // lower case
    uint16_t id = 0;
    int sends = 0;
    rt::IoLoop::TimerId timer = 0;
    uint64_t gen = 0;
};

namespace {

using namespace std::chrono_literals;

constexpr auto kRetransmitDelay = 3000ms;
constexpr int kTransmissions = 2;  // the first send and one retransmission
constexpr uint32_t kCacheLimitSeconds = 10;
constexpr auto kRefreshPeriod = 60s;
constexpr std::size_t kMaxName = 128;

enum RunState { Stopped = 0, Running = 1, Stopping = 2 };

struct CacheEntry {
    DnsAddressResult result;
    std::chrono::microseconds expires{};
};

struct Module {
    // Still started when the process ends: the thread is left to the exit.
    ~Module() {
        if (state == Stopped) return;
        state = Stopping;
        (void)thread.release();
        (void)sock.release();
        (void)loop.release();
    }
    std::recursive_mutex m;
    std::condition_variable_any stopped;  // a stop finished
    int count = 0;
    std::atomic<int> state{Stopped};
    DnsSettings settings;
    std::unique_ptr<rt::IoLoop> loop;
    std::unique_ptr<rt::UdpSocket> sock;
    std::unique_ptr<rt::Thread> thread;
    std::vector<std::string> servers;
    DnsQueryRecord records[DNS_QUERY_RECORDS];
    rt::IoLoop::TimerId refresh = 0;
    int refreshes = 0;
    std::map<std::string, CacheEntry> cache;
    uint8_t rx[1500] = {};
};

Module& M() {
    static Module m;
    return m;
}

std::string LowerWithoutRootDot(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::chrono::microseconds Now() {
    return rt::GetClock().Monotonic();
}

void Deactivate(Module& d, DnsQueryRecord& r) {
    if (r.timer && d.loop) d.loop->Cancel(r.timer);
    r.timer = 0;
    r.active = false;
    r.handler = nullptr;
    r.userData = nullptr;
    ++r.gen;
}

// Lock held. Hands the answer to the handler and frees the record.
void DNS_OnQueryComplete(Module& d, DnsQueryRecord& r, int status, const DnsAddressResult* result) {
    DnsResolvedHandler handler = std::move(r.handler);
    void* user = r.userData;
    Deactivate(d, r);
    if (handler) handler(user, status, result);
}

void SendQuery(DnsQueryRecord& r, uint64_t gen);

void OnRetransmit(DnsQueryRecord* r, uint64_t gen) {
    Module& d = M();
    std::lock_guard lk(d.m);
    if (d.state != Running || !r->active || r->gen != gen) return;
    r->timer = 0;
    if (r->sends < kTransmissions) {
        SendQuery(*r, gen);
    } else {
        DNS_OnQueryComplete(d, *r, rt::kTimedOut, nullptr);
    }
}

void SendQuery(DnsQueryRecord& r, uint64_t gen) {
    Module& d = M();
    std::lock_guard lk(d.m);
    if (d.state != Running || !r.active || r.gen != gen || !d.sock) return;
    const std::vector<uint8_t> q = DnsBuildQuery(r.id, r.name);
    // The resend timer is armed before the query leaves, so its 3 s count
    // from no later than the moment a server can see the query.
    DnsQueryRecord* rp = &r;
    r.timer = d.loop->Schedule(kRetransmitDelay, [rp, gen] { OnRetransmit(rp, gen); });
    ++r.sends;
    for (const std::string& server : d.servers)
        d.sock->SendToNow(q.data(), q.size(), {server, d.settings.port});
}

void StartReceive();

void OnReceive(rt::Status st, std::size_t bytes, const rt::Endpoint& from) {
    Module& d = M();
    std::lock_guard lk(d.m);
    if (d.state != Running || st == rt::kCancelled) return;
    DnsReplyInfo info;
    const bool fromServer = from.port == d.settings.port &&
                            std::find(d.servers.begin(), d.servers.end(), from.address) != d.servers.end();
    if (st == rt::kSuccess && fromServer && DnsPeekReply(d.rx, bytes, info) && info.isReply) {
        for (DnsQueryRecord& r : d.records) {
            if (!r.active || r.id != info.id || r.name != LowerWithoutRootDot(info.question)) continue;
            DnsAddressResult result;
            const int status = DNS_ParseAResponse(d.rx, bytes, result);
            if (status == DNS_STATUS_MALFORMED) break;  // not an answer: keep waiting for one
            if (status == 0) {
                const uint32_t ttl = std::min(DnsMinTtl(d.rx, bytes), kCacheLimitSeconds);
                if (ttl) d.cache[r.name] = {result, Now() + std::chrono::seconds(ttl)};
            }
            DNS_OnQueryComplete(d, r, status, status == 0 ? &result : nullptr);
            break;
        }
    }
    StartReceive();
}

void StartReceive() {
    Module& d = M();
    if (d.sock) d.sock->ReceiveFrom(d.rx, sizeof d.rx, OnReceive);
}

void ScheduleRefresh() {
    Module& d = M();
    d.refresh = d.loop->Schedule(kRefreshPeriod, [] {
        Module& m = M();
        std::lock_guard lk(m.m);
        if (m.state != Running) return;
        m.refresh = 0;
        DNS_UpdateNameServers();
        ++m.refreshes;
        // A failed refresh keeps the old servers and is tried again all the same.
        ScheduleRefresh();
    });
}

bool ReadServers(const DnsSettings& settings, std::vector<std::string>& out) {
    std::ifstream in(settings.resolvConf);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = DnsParseResolvConf(ss.str());
    return !out.empty();
}

}  // namespace

std::vector<std::string> DnsParseResolvConf(const std::string& text) {
    std::vector<std::string> servers;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line) && servers.size() < DNS_MAX_SERVERS) {
        std::istringstream words(line);
        std::string key, value;
        if (!(words >> key >> value) || key != "nameserver") continue;
        in_addr a{};
        if (inet_pton(AF_INET, value.c_str(), &a) != 1) continue;  // IPv6 servers are not asked
        servers.push_back(value);
    }
    return servers;
}

void DNS_SetSettings(const DnsSettings& settings) {
    Module& d = M();
    std::lock_guard lk(d.m);
    d.settings = settings;
}

int DNS_Init() {
    Module& d = M();
    std::unique_lock lk(d.m);
    // A start while the last user's stop is under way waits for the stop
    // and then starts afresh, instead of joining a module about to stop.
    d.stopped.wait(lk, [&d] { return d.state != Stopping; });
    if (d.count > 0) {
        ++d.count;
        return 0;
    }
    std::vector<std::string> servers;
    if (!ReadServers(d.settings, servers)) return -1;
    d.servers = std::move(servers);
    d.loop = std::make_unique<rt::IoLoop>();
    d.sock = std::make_unique<rt::UdpSocket>(*d.loop);
    if (d.sock->Bind("", 0) != rt::kSuccess) {
        d.sock.reset();
        d.loop.reset();
        return -1;
    }
    for (auto& r : d.records) r = DnsQueryRecord{};
    d.cache.clear();
    d.count = 1;
    d.refreshes = 0;
    d.state = Running;
    d.loop->Post([] {
        std::lock_guard l(M().m);
        StartReceive();
    });
    ScheduleRefresh();
    d.thread = std::make_unique<rt::Thread>("dns", [] {
        Module& m = M();
        // Queries, answers and timers wake the loop: it needs no turns of its own.
        while (m.state == Running) m.loop->PollOne(500ms);
    });
    return 0;
}

int DNS_Shutdown() {
    Module& d = M();
    std::unique_lock lk(d.m);
    d.stopped.wait(lk, [&d] { return d.state != Stopping; });
    if (d.count == 0) return -3;
    if (d.count > 1) {
        --d.count;
        return 1;
    }
    d.state = Stopping;
    d.loop->Wake();
    lk.unlock();
    d.thread->Join();
    lk.lock();
    for (auto& r : d.records)
        if (r.active) Deactivate(d, r);
    if (d.refresh) d.loop->Cancel(d.refresh);
    d.refresh = 0;
    d.thread.reset();
    d.sock.reset();
    d.loop.reset();
    d.cache.clear();
    d.servers.clear();
    d.count = 0;
    d.state = Stopped;
    d.stopped.notify_all();
    return 0;
}

int DNS_Query(const std::string& name, DnsQueryRecord** record, void* userData, DnsResolvedHandler handler) {
    Module& d = M();
    std::lock_guard lk(d.m);
    if (record) *record = nullptr;
    if (d.state == Stopped) return -3;
    if (d.state == Stopping) return -2;
    if (name.size() >= kMaxName) return -1;
    const std::string key = LowerWithoutRootDot(name);
    if (DnsBuildQuery(0, key).empty()) return -1;
    auto hit = d.cache.find(key);
    if (hit != d.cache.end()) {
        if (hit->second.expires > Now()) {
            const DnsAddressResult result = hit->second.result;
            if (handler) handler(userData, 0, &result);
            return 0;
        }
        d.cache.erase(hit);
    }
    DnsQueryRecord* r = nullptr;
    for (auto& x : d.records)
        if (!x.active) {
            r = &x;
            break;
        }
    if (!r) return -1;
    uint16_t id;
    bool clash;
    do {
        id = static_cast<uint16_t>(rt::RandomU32());
        clash = std::any_of(std::begin(d.records), std::end(d.records),
                            [id](const DnsQueryRecord& x) { return x.active && x.id == id; });
    } while (clash);
    r->active = true;
    r->userData = userData;
    r->handler = std::move(handler);
    r->name = key;
    r->id = id;
    r->sends = 0;
    const uint64_t gen = r->gen;
    d.loop->Post([r, gen] { SendQuery(*r, gen); });
    if (record) *record = r;
    return 0;
}

int DNS_CancelQuery(DnsQueryRecord* record) {
    Module& d = M();
    std::lock_guard lk(d.m);
    if (d.state == Stopped) return -3;
    if (d.state == Stopping) return -2;
    const bool any = std::any_of(std::begin(d.records), std::end(d.records),
                                 [](const DnsQueryRecord& r) { return r.active; });
    if (!any) return 1;
    if (record && record->active) Deactivate(d, *record);
    return 0;
}

int DNS_CancelQuery(DnsQueryRecord* record, void* userData) {
    Module& d = M();
    std::lock_guard lk(d.m);
    if (record && record->active && record->userData != userData) return 0;
    return DNS_CancelQuery(record);
}

int DNS_UpdateNameServers() {
    Module& d = M();
    std::lock_guard lk(d.m);
    std::vector<std::string> servers;
    if (!ReadServers(d.settings, servers)) return -1;
    d.servers = std::move(servers);
    return 0;
}

std::vector<std::string> DNS_NameServers() {
    Module& d = M();
    std::lock_guard lk(d.m);
    return d.servers;
}

std::size_t DNS_ActiveQueries() {
    Module& d = M();
    std::lock_guard lk(d.m);
    return static_cast<std::size_t>(std::count_if(std::begin(d.records), std::end(d.records),
                                                  [](const DnsQueryRecord& r) { return r.active; }));
}

}  // namespace dns

namespace dns {

int DNS_RefreshCount() {
    Module& d = M();
    std::lock_guard lk(d.m);
    return d.refreshes;
}

}  // namespace dns

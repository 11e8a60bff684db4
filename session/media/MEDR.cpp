/*
 * Keeps two tables, one of media servers and one of receive-cache entries, and gives each entry
 * one state machine that does the network work. A caller names a server, asks for a cache of one
 * of its channels, and later gives the cache back; the functions here only change the tables and
 * hand the machine new parameters, so they return before any login or transfer has happened. The
 * machine reports back through the medr_ functions, which store failures and run counts and free
 * entries. Calls take g_life shared first and then, where they use the tables, the engine's lock.
 * The first start builds everything and the last stop takes it down.
 */
#include <algorithm>
#include <cctype>
#include <mutex>
#include <shared_mutex>

#include "core/MCT.h"
#include "core/MPM.h"
#include "session/media/MEDR_Internal.h"
#include "session/transport/VTCD.h"

namespace {

// Held for the whole of a start or stop, so a second caller waits until the tables, the engine and
// the transport are completely up or completely down. It is taken before g_life and before the
// engine's lock.
std::mutex g_startLock;
// Calls hold it shared while they use the tables; the start count changes
// under it alone. So the last stop waits for the calls in progress, and
// later calls find the receiver stopped before they touch the tables or
// the engine the last stop takes down.
std::shared_mutex g_life;

// The caller holds g_startLock, which is why MEDR_Init and MEDR_Shutdown may read the count
// without g_life. The exclusive lock is granted once no call holds g_life shared.
void SetStarts(MedrModule& m, int starts) {
    std::lock_guard lk(g_life);
    m.starts = starts;
}

// Serialises the tables with the machines' engine thread, which frees
// entries from its callbacks.
struct TableLock {
    // Needs a live engine, so callers test Started first, and the object must be gone before the
    // engine is released.
    explicit TableLock(MedrModule& m) : e(m.engine) { SME_Lock(e); }
    ~TableLock() { SME_Unlock(e); }
    SmeEngine* e;
};

std::string NormalHost(const char* host) {
    if (!host || !*host) return "127.0.0.1";
    std::string h(host);
    for (char& c : h)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return h == "localhost" ? "127.0.0.1" : h;
}

// Null counts as empty text. With n = 255 a text of 300 characters keeps its first 255.
std::string Cut(const char* text, std::size_t n) {
    std::string s = text ? text : "";
    return s.size() > n ? s.substr(0, n) : s;
}

// Its answer holds only while the caller keeps g_life, since a last stop could otherwise clear the
// engine right after the test.
bool Started(const MedrModule& m) {
    return m.starts > 0 && m.engine;
}

// Hands the entry's machine its transfer parameters.
void medr_StartTransferCache(MedrModule& m, int index) {
    // The caller holds the table lock and has filled in the entry's server, channel, group and
    // cache id.
    MedrCache& c = m.caches[index];
    MedrParams p{};
    // The stream type follows from the group alone: any group but 0 gives 1, group 0 gives 2.
    p.type = c.group ? 1 : 2;
    p.server = c.server;
    p.cacheId = c.cacheId;
    p.group = c.group;
    p.channel = c.channel;
    MEDR_LOG(MEDR_LOG_DEBUG,
             "[MEDR] medr_StartTransferCache engine %p, MID %d, Index %d, CacheID %d, CH %d, param size %d",
             static_cast<void*>(m.engine), c.machine, index, c.cacheId, c.channel,
             static_cast<int>(sizeof p));
    // The entry may have served an earlier transfer; its failure and run count are wiped before
    // the machine gets the new parameters, so what a user reads belongs to this request.
    c.failure = MedrFailure::None;
    c.failureStatus = 0;
    c.runs = 0;
    SME_SetMachineParam(m.engine, c.machine, &p, sizeof p);
}

// Returns 1 when the machine was told to stop; the caller must then mark the entry MEDR_RELEASING
// itself. The entry is not free yet, because the machine may still have a link and a session to
// close.
int medr_StopTransferCache(MedrModule& m, int index) {
    MedrCache& c = m.caches[index];
    if (c.channel == MEDR_FREE_CHANNEL || c.channel == MEDR_RELEASING) {
        MEDR_LOG(MEDR_LOG_ERROR, "[MEDR] StopTransferCache invalid channel no.");
        return 0;
    }
    // Server -1, cache -1 and the zeroed channel are what medr_ParseCommand turns into
    // C_MEDR_CMD_STOP.
    MedrParams p{};
    p.server = -1;
    p.cacheId = -1;
    SME_SetMachineParam(m.engine, c.machine, &p, sizeof p);
    MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] StopTransferCache Index %d, MachineID %d, LinkCnt %d", index, c.machine,
             c.linkCount);
    return 1;
}

// Free entries keep their cache id for the next use, so they have to be skipped here. An entry
// being released is still found, which lets its state be read while it closes.
int EntryOfCache(const MedrModule& m, int cacheId) {
    for (std::size_t i = 0; i < m.caches.size(); ++i)
        if (m.caches[i].channel != MEDR_FREE_CHANNEL && m.caches[i].cacheId == cacheId)
            return static_cast<int>(i);
    return -1;
}

// Runs once the engine is released, as the machines were given these ids to link streams to.
// Setting the id back to -1 keeps a second pass from destroying the same cache again.
void DestroyCaches(MedrModule& m) {
    for (MedrCache& c : m.caches)
        if (c.cacheId > 0) {
            mpm_DestroyCache(c.cacheId);
            c.cacheId = -1;
        }
}

}  // namespace

MedrModule& medr_Module() {
    static MedrModule m;
    return m;
}

// The pointer leads into the table's storage, so it is good only while the engine's lock keeps the
// table in place. Null when no entry has this machine.
MedrCache* medr_EntryOfMachine(int machineId) {
    MedrModule& m = medr_Module();
    for (MedrCache& c : m.caches)
        if (c.machine == machineId) return &c;
    return nullptr;
}

// The last step of a release. An entry in use is left alone, so the machine may call this after
// every logout, including those that come before a retry. The cache id stays for the next user of
// the entry.
void medr_FreeIfReleased(int machineId) {
    MedrModule& m = medr_Module();
    for (std::size_t i = 0; i < m.caches.size(); ++i) {
        MedrCache& c = m.caches[i];
        if (c.machine != machineId || c.channel != MEDR_RELEASING) continue;
        c.channel = MEDR_FREE_CHANNEL;
        c.server = -1;
        c.linkCount = 0;
        MEDR_LOG(MEDR_LOG_INFO, "[MEDR] ConnList %d is real free now, MID %d, Cache %d", static_cast<int>(i),
                 machineId, c.cacheId);
    }
}

void medr_NoteFailure(int machineId, MedrFailure failure, uint32_t status) {
    if (MedrCache* c = medr_EntryOfMachine(machineId)) {
        c->failure = failure;
        c->failureStatus = status;
    }
}

// The count tells apart two looks that both find the machine running: 1 and then 2 means that the
// transfer was started again in between.
void medr_NoteRunning(int machineId) {
    if (MedrCache* c = medr_EntryOfMachine(machineId)) {
        c->failure = MedrFailure::None;
        c->failureStatus = 0;
        ++c->runs;
    }
}

// Returns 1 when the receiver runs and 0 when it could not be started. Each success needs its own
// MEDR_Shutdown. A later start only raises the count; its two sizes are ignored, as the tables in
// use cannot change size.
int MEDR_Init(uint16_t cacheCount, uint32_t serverCount) {
    std::lock_guard lk(g_startLock);
    MedrModule& m = medr_Module();
    if (m.starts > 0) {
        SetStarts(m, m.starts + 1);
        return 1;
    }
    if (cacheCount == 0 || serverCount == 0) return 0;
    m.servers.assign(serverCount, MedrServer{});
    // An entry's media cache is made when the entry is first taken (and
    // kept for its next transfers): the receiver is started with room for
    // hundreds of transfers, each cache holds two frame caches and their
    // pools, and a station runs a few dozen.
    m.caches.assign(cacheCount, MedrCache{});
    MCT_Create();
    m.engine = SME_CreateEngine(medr_ParseMessage, medr_DefaultHandler);
    // The media receiver ends inside its users' own bounds (the streaming
    // control's whole stop takes at most 3 s): a link whose ending cannot
    // even be sent (its session is gone) is given up after 1.2 s.
    if (m.engine) SME_SetReleasePatience(m.engine, 40);
    // The transport takes a 16-bit count, so 70000 servers would be passed as 65535 instead of
    // wrapping to 4464.
    const bool transport =
        m.engine && vtc::VTCD_Init(0, static_cast<uint16_t>(std::min<uint32_t>(serverCount, 0xFFFF)), 0);
    if (transport) m.transport = vtc::VTCD_AddModule(2, SME_ModuleId(m.engine));
    // Undoes what was built so far and leaves the count at 0, so a later MEDR_Init starts from
    // nothing. The transport is shut down only if its own start succeeded.
    if (!transport || m.transport == vtc::VTCD_REFUSED) {
        if (transport) vtc::VTCD_Shutdown();
        if (m.engine) SME_ReleaseEngine(m.engine);
        m.engine = nullptr;
        DestroyCaches(m);
        m.servers.clear();
        m.caches.clear();
        MCT_Destroy();
        return 0;
    }
    m.type = medr_RegisterMachine(m.engine);
    // Every entry gets its machine now and keeps it until the last stop; taking and freeing
    // entries only changes the machine's parameters.
    for (MedrCache& c : m.caches) {
        c.machine = SME_CreateMachine(m.engine, m.type);
        SME_StartMachine(m.engine, c.machine, MEDR_STATE_IDLE);
    }
    // Comes last: until the count is above 0, Started refuses every call, so no caller sees
    // entries without machines.
    SetStarts(m, 1);
    return 1;
}

// Returns 0 only when there was no start to match. With two starts, the first stop lowers the
// count to 1 and leaves all transfers running.
int MEDR_Shutdown() {
    std::lock_guard lk(g_startLock);
    MedrModule& m = medr_Module();
    if (m.starts == 0) return 0;
    SetStarts(m, m.starts - 1);
    if (m.starts > 0) return 1;
    MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] MEDR_Shutdown ...");
    {
        // The block ends before the engine is released, because the unlock in the destructor still
        // needs it.
        TableLock t(m);
        // Every transfer stops, whatever its link count.
        for (std::size_t i = 0; i < m.caches.size(); ++i) {
            MedrCache& c = m.caches[i];
            if (c.channel == MEDR_FREE_CHANNEL || c.channel == MEDR_RELEASING) continue;
            c.linkCount = 0;
            if (medr_StopTransferCache(m, static_cast<int>(i)) == 1) {
                // Marked as in MEDR_FreeCache, so that a logout answer arriving during the
                // shutdown can free the entry.
                c.channel = MEDR_RELEASING;
                c.server = -1;
            }
        }
        for (MedrCache& c : m.caches) SME_StopMachine(m.engine, c.machine);
        MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] SME_RemoveMachine ...");
        for (MedrCache& c : m.caches) SME_RemoveMachine(m.engine, c.machine);
    }
    MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] SME_ReleaseEngine ...");
    // Read while the engine exists; the transport's module is removed by this number after the
    // engine has gone.
    const uint16_t module = SME_ModuleId(m.engine);
    SME_ReleaseEngine(m.engine);
    m.engine = nullptr;
    MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] SME_ReleaseEngine OK");
    vtc::VTCD_RemoveModule(module);
    DestroyCaches(m);
    vtc::VTCD_Shutdown();
    MCT_Destroy();
    m.servers.clear();
    m.caches.clear();
    m.transport = 0;
    return 1;
}

// Takes the first free entry and returns its index, or -1 when the table is full or the receiver
// is stopped. It doesn't look for the same host first: two calls with one address fill two
// entries, so a caller that wants to share asks MEDR_FindServer before.
int MEDR_SetServer(const char* user, const char* host, uint16_t port, const char* password,
                   bool overNetwork) {
    MedrModule& m = medr_Module();
    std::shared_lock life(g_life);
    if (!Started(m)) return -1;
    MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] set server IP %s, port %u", host ? host : "",
             static_cast<unsigned>(port));
    const std::string h = NormalHost(host);
    std::string u = Cut(user, 255);
    // The login name is stored in lower case; the password keeps its case.
    for (char& c : u)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    TableLock t(m);
    for (std::size_t i = 0; i < m.servers.size(); ++i) {
        MedrServer& s = m.servers[i];
        if (!s.host.empty()) continue;
        s.host = Cut(h.c_str(), 255);
        s.port = port;
        // "localhost" gives 1, but 0 when overNetwork is set, and then the port counts in
        // MEDR_FindServer too.
        s.isLocal = !overNetwork && s.host == "127.0.0.1" ? 1 : 0;
        s.user = u;
        s.password = Cut(password, 255);
        ++s.useCount;
        MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] set server OK, index %u", static_cast<unsigned>(i));
        return static_cast<int>(i);
    }
    return -1;
}

// A local entry matches whatever the port: stored with port 5000, it is also found for port 6000.
// The use count is left as it is.
int MEDR_FindServer(const char* host, uint16_t port) {
    MedrModule& m = medr_Module();
    std::shared_lock life(g_life);
    if (!Started(m)) return -1;
    const std::string h = NormalHost(host);
    TableLock t(m);
    for (std::size_t i = 0; i < m.servers.size(); ++i) {
        const MedrServer& s = m.servers[i];
        if (!s.host.empty() && s.host == h && (s.isLocal || s.port == port)) return static_cast<int>(i);
    }
    return -1;
}

// Removing an entry that is already free succeeds; 0 means a bad index or a stopped receiver.
int MEDR_RemoveServer(int server) {
    MedrModule& m = medr_Module();
    MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] remove server ID %u", static_cast<unsigned>(server));
    std::shared_lock life(g_life);
    if (!Started(m) || server < 0 || server >= static_cast<int>(m.servers.size())) return 0;
    TableLock t(m);
    MedrServer& s = m.servers[server];
    if (s.host.empty()) return 1;
    if (s.useCount) --s.useCount;
    if (s.useCount == 0) {
        // The server's transfers stop even if users still hold their caches. Their link counts go
        // to 0, and a later MEDR_FreeCache from such a user changes nothing.
        for (std::size_t i = 0; i < m.caches.size(); ++i) {
            MedrCache& c = m.caches[i];
            if (c.server != server || c.channel == MEDR_FREE_CHANNEL || c.channel == MEDR_RELEASING) continue;
            if (medr_StopTransferCache(m, static_cast<int>(i)) == 1) {
                c.channel = MEDR_RELEASING;
                // Cut loose from the index, because the next MEDR_SetServer may give it to another
                // host.
                c.server = -1;
                c.linkCount = 0;
            }
        }
        s = MedrServer{};
    }
    return 1;
}

uint32_t MEDR_IsLocalServer(int server) {
    MedrModule& m = medr_Module();
    std::shared_lock life(g_life);
    if (!Started(m) || server < 0 || server >= static_cast<int>(m.servers.size())) return 0;
    TableLock t(m);
    const MedrServer& s = m.servers[server];
    return s.host.empty() ? 0 : s.isLocal;
}

// Returns the id of the media cache, or -1. Channel 0 is refused because it marks a free entry.
// The call succeeds as soon as the machine has its parameters, so a wrong login shows up later in
// MEDR_GetFailure.
int MEDR_RetrieveCache(int server, int type, uint16_t channel, uint32_t group) {
    MedrModule& m = medr_Module();
    std::shared_lock life(g_life);
    if (!Started(m) || server < 0 || server >= static_cast<int>(m.servers.size()) || channel == 0) return -1;
    TableLock t(m);
    if (m.servers[server].host.empty()) return -1;
    MEDR_LOG(MEDR_LOG_INFO, "[MEDR] RetrieveCache SID %d, Type %d, CH %d, GID %d", server, type, channel,
             static_cast<int>(group));
    int index = -1;
    for (std::size_t i = 0; i < m.caches.size(); ++i) {
        const MedrCache& c = m.caches[i];
        // An entry being released is not shared, as its machine is on the way out; the same
        // channel asked for again takes another entry.
        if (c.channel != MEDR_FREE_CHANNEL && c.channel != MEDR_RELEASING && c.server == server &&
            c.channel == channel && c.group == group) {
            index = static_cast<int>(i);
            MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] found existed cache index %d, state %d", index,
                     SME_GetMachineState(m.engine, c.machine));
            break;
        }
    }
    if (index < 0) {
        for (std::size_t i = 0; i < m.caches.size(); ++i) {
            MedrCache& c = m.caches[i];
            if (c.channel != MEDR_FREE_CHANNEL) continue;
            if (c.cacheId < 0) c.cacheId = MPM_Create_Media_Cache(4, 4);
            if (c.cacheId < 0) break;  // no media cache left for it
            c.server = server;
            c.channel = channel;
            c.group = group;
            c.linkCount = 0;
            index = static_cast<int>(i);
            MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] found empty cache index %d, state %d", index,
                     SME_GetMachineState(m.engine, c.machine));
            break;
        }
    }
    if (index < 0) {
        MEDR_LOG(MEDR_LOG_ERROR, "\tRetrieveCache Fail");
        return -1;
    }
    MedrCache& c = m.caches[index];
    // Only the first user starts the transfer. Two requests for server 0, channel 3, group 0
    // return one id with a link count of 2, and the transfer ends at the second MEDR_FreeCache.
    if (c.linkCount == 0) medr_StartTransferCache(m, index);
    ++c.linkCount;
    MEDR_LOG(MEDR_LOG_DEBUG, "RetrieveCache OK Index %d, cache %d", index, c.cacheId);
    return c.cacheId;
}

// Returns 1 in every case, also for an unknown id or a stopped receiver, so cleanup code can call
// it without checks.
int MEDR_FreeCache(int cacheId) {
    MedrModule& m = medr_Module();
    std::shared_lock life(g_life);
    if (!Started(m)) return 1;
    TableLock t(m);
    const int index = EntryOfCache(m, cacheId);
    MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] FreeCache ID %d, Index %d", cacheId, index);
    if (index < 0) return 1;
    MedrCache& c = m.caches[index];
    // The stop is already under way, and the link count must not be taken down again.
    if (c.channel == MEDR_RELEASING) return 1;
    if (c.linkCount) --c.linkCount;
    if (c.linkCount == 0 && medr_StopTransferCache(m, index) == 1) {
        c.channel = MEDR_RELEASING;
        c.server = -1;
    }
    return 1;
}

// 0 is none of the machine's states and means that there is no such cache or no running receiver.
uint16_t MEDR_GetState(int cacheId) {
    MedrModule& m = medr_Module();
    std::shared_lock life(g_life);
    if (!Started(m)) return 0;
    TableLock t(m);
    const int index = EntryOfCache(m, cacheId);
    if (index < 0) return 0;
    MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] MEDR_GetState Cache ID %d, machine ID %d", cacheId,
             m.caches[index].machine);
    return SME_GetMachineState(m.engine, m.caches[index].machine);
}

// Does without the table lock, since no table is read; g_life keeps the engine alive during the
// call.
void MEDR_Wake() {
    MedrModule& m = medr_Module();
    std::shared_lock life(g_life);
    if (Started(m)) SME_Wake(m.engine);
}

// The status is set to 0 first, so the caller has a defined value on every path. None is also the
// answer for an unknown cache.
MedrFailure MEDR_GetFailure(int cacheId, uint32_t* status) {
    MedrModule& m = medr_Module();
    if (status) *status = 0;
    std::shared_lock life(g_life);
    if (!Started(m)) return MedrFailure::None;
    TableLock t(m);
    const int index = EntryOfCache(m, cacheId);
    if (index < 0) return MedrFailure::None;
    if (status) *status = m.caches[index].failureStatus;
    return m.caches[index].failure;
}

uint32_t MEDR_GetRunCount(int cacheId) {
    MedrModule& m = medr_Module();
    std::shared_lock life(g_life);
    if (!Started(m)) return 0;
    TableLock t(m);
    const int index = EntryOfCache(m, cacheId);
    return index < 0 ? 0 : m.caches[index].runs;
}

// Entries still closing count too, so 0 means that every machine has let go of its entry or that
// the receiver is stopped.
int MEDR_EntriesInUse() {
    MedrModule& m = medr_Module();
    std::shared_lock life(g_life);
    if (!Started(m)) return 0;
    TableLock t(m);
    return static_cast<int>(std::count_if(m.caches.begin(), m.caches.end(),
                                          [](const MedrCache& c) { return c.channel != MEDR_FREE_CHANNEL; }));
}

// Waits for a start or stop in progress, and so never reports a count from the middle of one.
int MEDR_UserCount() {
    std::lock_guard lk(g_startLock);
    return medr_Module().starts;
}

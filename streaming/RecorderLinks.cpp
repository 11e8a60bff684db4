/*
 * Keeps one transport session per LoginKey and shares it among the users attached to it. Attach
 * posts Connect; the transport's events return through the module pump to OnEvent, which finds the
 * login by session number and moves it between Down, Connecting and Open. Commands queue per login
 * and are matched to replies by context, while blocks are matched by tag and received into buffers
 * kept in transfers. Callbacks may detach the last user and so destroy the login, hence the
 * repeated lookups by id. Logins belong to the poll thread, and Stop hands their teardown to it.
 */
#include "streaming/RecorderLinks.h"

#include "core/MCT.h"
#include "platform/rt/Clock.h"
#include "platform/rt/IoLoop.h"
#include "session/transport/VTC.h"
#include "session/transport/VtcMessages.h"
#include "session/transport/VtcModulePump.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <mutex>

namespace dravik {

namespace {

using LinkMicros = std::chrono::microseconds;

// A module type of its own for the control's logins.
constexpr uint16_t kModuleType = 31;
// Commands the transport tracks at once per session.
constexpr int kTrackers = 3;
constexpr int kMaxUnits = 120;
// 1,048,576 µs, about 1.05 s, so kMaxUnits caps the back-off near 126 s.
constexpr LinkMicros kUnit{1 << 20};
// Client sessions of the transport when the control is the first to start it.
constexpr uint16_t kClientSessions = 448;
// How long Stop waits for the poll thread to let go.
constexpr auto kStopWait = std::chrono::seconds(2);
// The longest transport event (a command's reply) fits.
constexpr std::size_t kMessageBytes = 1024;

// Session numbers (the transport's RHostUD) are unique in the process, so
// an event of a session that an earlier instance opened never matches.
std::atomic<uint32_t> g_sessionSerial{0};

// 0 stands for no session in Login, so the counter skips it when it wraps.
uint32_t NextSerial() {
    uint32_t s = ++g_sessionSerial;
    if (s == 0) s = ++g_sessionSerial;
    return s;
}

LinkMicros LinkNow() {
    return rt::GetClock().Monotonic();
}

// Buffers of blocks whose sessions the transport had not closed when the
// links stopped: the transport may still write into them, so they stay
// until the process ends.
struct Parked {
    // One list serves all instances in the process, hence a lock of its own.
    std::mutex lock;
    std::vector<std::vector<uint8_t>> buffers;
};
Parked& ParkedBuffers() {
    static Parked p;
    return p;
}

template <class T>
T As(std::span<const uint8_t> bytes) {
    return vtc::PayloadAs<T>(bytes.data(), bytes.size());
}

}  // namespace

// Doubles with each failure: 1 gives 1 unit, 2 gives 2, 7 gives 64, and 8 would give 128 but is
// capped at 120. Above 8 the cap is used directly, which keeps the shift within an int however
// long the failures go on.
std::chrono::microseconds LoginBackoff(int failures) {
    if (failures <= 0) return LinkMicros{0};
    const int units = failures > 8 ? kMaxUnits : std::min(1 << (failures - 1), kMaxUnits);
    return units * kUnit;
}

// Owned by RecorderLinks through a shared pointer; posted work and timers hold it weakly and do
// nothing once it is gone or stopped.
struct RecorderLinks::State : std::enable_shared_from_this<State> {
    // A login resting between attempts is also Down; its nonzero retryTimer tells the difference.
    enum class Phase { Down, Connecting, Open };
    struct UserRef {
        LoginUser* user;
        // One such user is enough to have the login retried after a failure or a loss.
        bool persistent;
    };
    struct Waiting {
        std::vector<uint8_t> data;
        ReplyFn done;
    };
    struct Expect {
        uint32_t limit = 0;
        BlockFn done;
    };
    struct Login {
        LoginKey key;
        Phase phase = Phase::Down;
        uint32_t session = 0;  // RHostUD of the session or the attempt
        // The transport's own number for the session, known from the connect response on; commands
        // and disconnects name it, whereas events name `session`.
        uint16_t hostId = 0;
        int failures = 0;
        LinkMicros lastAttempt{0};
        uint64_t retryTimer = 0, lingerTimer = 0;
        std::vector<UserRef> users;
        std::deque<Waiting> queue;
        // Sent commands awaiting a reply, at most kTrackers; the rest stay in `queue`.
        std::map<uint32_t, ReplyFn> outstanding;  // by context
        std::map<uint16_t, Expect> blocks;        // by tag
        uint16_t nextTag = 1;
        bool Persistent() const {
            return std::any_of(users.begin(), users.end(), [](const UserRef& u) { return u.persistent; });
        }
    };
    // An accepted block on its way: its buffer belongs to the transport
    // until its end is reported or its session is known closed.
    struct Transfer {
        uint32_t session = 0;
        int login = 0;
        uint16_t tag = 0;
        std::vector<uint8_t> buffer;
    };

    RecorderLinks::Trace trace;
    LinkMicros linger;
    // Null before Start and again after Stop, which turns Post, Schedule and Cancel into no-ops.
    rt::IoLoop* loop = nullptr;
    uint16_t module = 0, transport = 0;
    bool joined = false;
    std::unique_ptr<vtc::ModulePump> pump;
    std::atomic<bool> stopped{false};
    // Poll thread only.
    std::map<int, Login> logins;
    std::map<uint32_t, int> bySession;
    // Kept apart from the logins, so that a buffer the transport is still writing into survives
    // the end of its login.
    std::map<uint32_t, Transfer> transfers;  // by the answer's value
    int nextLogin = 1;
    uint32_t nextContext = 1, nextValue = 1;

    void Note(const std::string& line) const {
        if (trace) trace(line);
    }
    std::string Name(const Login& l) const { return l.key.host + ":" + std::to_string(l.key.port); }

    Login* Find(int id) {
        auto it = logins.find(id);
        return it == logins.end() ? nullptr : &it->second;
    }
    Login* BySession(uint32_t session, int* id = nullptr) {
        auto it = bySession.find(session);
        if (it == bySession.end()) return nullptr;
        if (id) *id = it->second;
        return Find(it->second);
    }

    // True means that the message was taken, not that the request succeeded; the outcome comes
    // later as an event.
    bool Send(uint16_t id, const void* payload, uint32_t length) {
        return MCT_SendMessage(module, id, 0, transport, 0, 0, payload, length) == MCT_OK;
    }

    // ------------------------------------------------------------ timers and posting

    template <class Fn>
    void PostHere(Fn fn) {
        std::weak_ptr<State> w = weak_from_this();
        // The locked pointer keeps the State alive while `fn` runs.
        loop->Post([w, fn = std::move(fn)]() mutable {
            if (auto s = w.lock(); s && !s->stopped) fn(*s);
        });
        loop->Wake();
    }

    uint64_t Schedule(LinkMicros delay, std::function<void()> fn) {
        // 0 is the id of no timer, and Cancel ignores it.
        if (!loop || stopped) return 0;
        std::weak_ptr<State> w = weak_from_this();
        return loop->Schedule(delay, [w, fn = std::move(fn)] {
            if (auto s = w.lock(); s && !s->stopped) fn();
        });
    }
    void Cancel(uint64_t& timer) {
        if (timer && loop) loop->Cancel(timer);
        timer = 0;
    }

    // ------------------------------------------------------------ the module's messages

    void OnEvent(uint16_t id, std::span<const uint8_t> bytes) {
        switch (id) {
            case vtc::VTC_EVT_CONNECT_RESPONSE:
                return OnConnectResponse(As<vtc::ConnectResponse>(bytes));
            case vtc::VTC_EVT_SESSION_ERROR:
                return OnSessionError(As<vtc::StatusPair>(bytes));
            case vtc::VTC_EVT_DISCONNECT_RESPONSE:
                return SessionClosed(As<vtc::StatusPair>(bytes).value);
            case vtc::VTC_EVT_SEND_CMD_RESPONSE:
            case vtc::VTC_EVT_SEND_CMD_RESPONSE_ALT:
                return OnReply(As<vtc::SendCmdResponse>(bytes));
            case vtc::VTC_EVT_REMOTE_NOTIFY:
                return OnNotify(As<vtc::RemoteNotify>(bytes));
            case vtc::VTC_EVT_TRANSFER_ANNOUNCE:
                return OnAnnounce(As<vtc::TransferAnnounce>(bytes));
            case vtc::VTC_EVT_TRANSFER_DONE:
                return OnTransferDone(As<vtc::StatusPair>(bytes));
            default:
                return;
        }
    }

    // ------------------------------------------------------------ logging in

    void Connect(int id, Login& l) {
        // A pending retry would otherwise start a second attempt beside this one.
        Cancel(l.retryTimer);
        l.phase = Phase::Connecting;
        bySession.erase(l.session);
        // Each attempt gets a new number, so late events of an earlier one no longer match this
        // login.
        l.session = NextSerial();
        bySession[l.session] = id;
        l.lastAttempt = LinkNow();
        vtc::RequestConnect r{};
        vtc::CopyField(r.host, sizeof r.host, l.key.host);
        vtc::CopyField(r.user, sizeof r.user, l.key.user);
        vtc::CopyField(r.password, sizeof r.password, l.key.password);
        r.port = l.key.port;
        // No acknowledgements: TCP delivers in order, and each would be one
        // more packet both ways for every reply and notification.
        r.ctrlAck = 0;
        r.RHostUD = l.session;
        if (!Send(vtc::VTC_MSG_REQUEST_CONNECT, &r, sizeof r)) {
            Note("login to " + Name(l) + " could not be asked for");
            AttemptFailed(id, l);
        }
    }

    void OnConnectResponse(const vtc::ConnectResponse& e) {
        int id = 0;
        Login* l = BySession(e.RHostUD, &id);
        if (!l || l->phase != Phase::Connecting) {
            // An attempt nobody waits for any more: its session is closed again.
            bySession.erase(e.RHostUD);
            if (e.status == vtc::VTC_OK) {
                const uint32_t word = e.hostId;
                Send(vtc::VTC_MSG_REQUEST_DISCONNECT, &word, sizeof word);
            }
            return;
        }
        if (e.status != vtc::VTC_OK) {
            Note("login to " + Name(*l) + " failed (" + std::to_string(e.status) + ")");
            AttemptFailed(id, *l);
            return;
        }
        l->phase = Phase::Open;
        l->hostId = e.hostId;
        l->failures = 0;
        SendWaiting(*l);
        // Goes through a copy, as OnLoginOpen may attach or detach users; Has then skips those who
        // left during the loop.
        for (const UserRef& u : std::vector<UserRef>(l->users)) {
            if (stopped || !Has(id, u.user)) continue;
            u.user->OnLoginOpen();
        }
    }

    bool Has(int id, LoginUser* user) {
        Login* l = Find(id);
        return l && std::any_of(l->users.begin(), l->users.end(),
                                [&](const UserRef& u) { return u.user == user; });
    }

    void AttemptFailed(int id, Login& l) {
        bySession.erase(l.session);
        l.session = 0;
        // Down before anyone is told, so that a command tried from a callback is turned away.
        l.phase = Phase::Down;
        ++l.failures;
        FailCommands(l);
        Tell(id, false);
        // Tell may have ended the login, and `l` with it, so it is looked up again.
        if (Login* again = Find(id)) Retry(id, *again);
    }

    // A persistent login is tried again after the back-off; another waits
    // for its next user.
    void Retry(int id, Login& l) {
        // With a timer already set a second one would be lost track of, so the first stands.
        if (l.phase != Phase::Down || l.retryTimer || !l.Persistent()) return;
        // Measured from the start of the attempt, not from its failure: when a first attempt takes
        // 3 s to fail, its wait of about 1 s has already passed and the next goes out at once.
        const LinkMicros due = l.lastAttempt + LoginBackoff(l.failures);
        const LinkMicros now = LinkNow();
        if (due <= now) return Connect(id, l);
        // The raw `this` holds, because the wrapper in State::Schedule locks the State before
        // calling.
        l.retryTimer = Schedule(due - now, [this, id] {
            if (Login* x = Find(id)) {
                x->retryTimer = 0;
                if (x->phase == Phase::Down) Connect(id, *x);
            }
        });
    }

    void Tell(int id, bool lost) {
        Login* l = Find(id);
        if (!l) return;
        for (const UserRef& u : std::vector<UserRef>(l->users)) {
            if (stopped || !Has(id, u.user)) continue;
            u.user->OnLoginDown(lost);
        }
    }

    void OnSessionError(const vtc::StatusPair& e) {
        // The status decides what `value` is: a session number in the first group, a command's
        // context in the second.
        switch (e.status) {
            case vtc::VTC_SE_LOST:
            case vtc::VTC_SE_WRITE_FAILED:
                return SessionClosed(e.value);
            case vtc::VTC_SE_REPLY_TIMEOUT:
            case vtc::VTC_SE_NOT_OPEN:
                return CommandFailed(e.value);
            default:
                return;
        }
    }

    // The transport closed the session: its blocks' buffers are free, and
    // its login (when it still has it) is down.
    void SessionClosed(uint32_t session) {
        // Done before the login is looked up, since the blocks of a login that was already closed
        // must be freed too.
        std::erase_if(transfers, [&](const auto& t) { return t.second.session == session; });
        int id = 0;
        Login* l = BySession(session, &id);
        bySession.erase(session);
        if (!l) return;
        const bool wasOpen = l->phase == Phase::Open;
        l->phase = Phase::Down;
        l->session = 0;
        // A loss starts the back-off afresh: the next attempt goes at once.
        if (wasOpen) l->failures = 0;
        Note("session to " + Name(*l) + " lost");
        FailCommands(*l);
        // Users hear "lost" for a session that was open and "failed" for one that was still
        // connecting.
        Tell(id, wasOpen);
        // FailCommands and Tell both call out, and a user who detaches from a login that is down
        // closes it, so `l` may be gone here.
        if (Login* again = Find(id)) Retry(id, *again);
    }

    // ------------------------------------------------------------ commands

    void SendWaiting(Login& l) {
        // With three commands outstanding a fourth waits here until a reply or a failure frees a
        // place.
        while (l.phase == Phase::Open && !l.queue.empty() && l.outstanding.size() < kTrackers) {
            Waiting w = std::move(l.queue.front());
            l.queue.pop_front();
            // Counted over all logins, so a context alone identifies a command.
            const uint32_t context = nextContext++;
            vtc::SendCmdRequest r{};
            r.contextA = context;
            r.hostId = l.hostId;
            r.length = static_cast<uint16_t>(std::min<std::size_t>(w.data.size(), sizeof r.data));
            std::memcpy(r.data, w.data.data(), r.length);
            if (!Send(vtc::VTC_MSG_SEND_CMD, &r, sizeof r)) {
                if (w.done) w.done(nullptr, 0);
                continue;
            }
            // Entered after the send without a race: replies are served on this same thread, in a
            // later turn.
            l.outstanding.emplace(context, std::move(w.done));
        }
    }

    // Ends every command of the login without a reply.
    void FailCommands(Login& l) {
        // The callbacks are moved out and both lists cleared before any is called, because a
        // callback may detach the last user and destroy the login that `l` refers to.
        std::vector<ReplyFn> done;
        for (auto& [c, fn] : l.outstanding) done.push_back(std::move(fn));
        for (auto& w : l.queue) done.push_back(std::move(w.done));
        l.outstanding.clear();
        l.queue.clear();
        for (auto& fn : done)
            if (fn && !stopped) fn(nullptr, 0);
    }

    Login* ByContext(uint32_t context) {
        // A failure names just the context, so every login is searched for it.
        for (auto& [id, l] : logins)
            if (l.outstanding.count(context)) return &l;
        return nullptr;
    }

    void CommandFailed(uint32_t context) {
        Login* l = ByContext(context);
        if (!l) return;
        ReplyFn fn = std::move(l->outstanding[context]);
        l->outstanding.erase(context);
        // The freed place is refilled before the callback runs, as the callback may close the
        // login.
        SendWaiting(*l);
        if (fn) fn(nullptr, 0);
    }

    void OnReply(const vtc::SendCmdResponse& e) {
        Login* l = BySession(e.RHostUD);
        if (!l) return;
        auto it = l->outstanding.find(e.contextA);
        // The command was already ended, for instance by a reply timeout.
        if (it == l->outstanding.end()) return;
        ReplyFn fn = std::move(it->second);
        l->outstanding.erase(it);
        SendWaiting(*l);
        // The data lies inside the event, so the callback must copy what it wants to keep.
        if (fn) fn(e.data, std::min<std::size_t>(e.length, sizeof e.data));
    }

    // ------------------------------------------------------------ notifications and blocks

    void OnNotify(const vtc::RemoteNotify& e) {
        int id = 0;
        Login* l = BySession(e.RHostUD, &id);
        if (!l || l->phase != Phase::Open) return;
        const std::span<const uint8_t> data(e.data, std::min<std::size_t>(e.length, sizeof e.data));
        // The notification names a session and no user, so all who share the login receive it.
        for (const UserRef& u : std::vector<UserRef>(l->users)) {
            if (stopped || !Has(id, u.user)) continue;
            u.user->OnNotify(data);
        }
    }

    void Answer(const vtc::TransferAnnounce& e, const uint8_t* destination, uint32_t value) {
        vtc::TransferAnswer a{};
        // A null destination is the refusal, and it goes out with capacity 0.
        a.refuse = destination ? 0 : 1;
        a.handle = e.handle;
        a.destination = reinterpret_cast<uintptr_t>(destination);
        a.capacity = destination ? e.total : 0;
        a.value = value;
        Send(vtc::VTC_MSG_TRANSFER_ANSWER, &a, sizeof a);
    }

    void OnAnnounce(const vtc::TransferAnnounce& e) {
        int id = 0;
        Login* l = BySession(e.RHostUD, &id);
        if (!l || !l->blocks.count(e.tag)) {
            Answer(e, nullptr, 0);  // nobody waits for it
            return;
        }
        auto it = l->blocks.find(e.tag);
        // The size comes from the other side, so it is held against the caller's limit before any
        // memory is taken.
        if (e.total == 0 || e.total > it->second.limit) {
            Note("block of " + std::to_string(e.total) + " bytes from " + Name(*l) + " refused");
            // The wait is removed and the refusal sent before the callback, which may end the
            // login.
            BlockFn fn = std::move(it->second.done);
            l->blocks.erase(it);
            Answer(e, nullptr, 0);
            if (fn) fn(nullptr);
            return;
        }
        // Comes back in the transfer's end event and finds the buffer there.
        const uint32_t value = nextValue++;
        Transfer& t = transfers[value];
        t.session = e.RHostUD;
        t.login = id;
        t.tag = e.tag;
        // Must not be resized again until the end is reported: the transport is given the raw
        // address.
        t.buffer.resize(e.total);
        Answer(e, t.buffer.data(), value);
    }

    void OnTransferDone(const vtc::StatusPair& e) {
        auto it = transfers.find(e.value);
        if (it == transfers.end()) return;
        Transfer t = std::move(it->second);
        // The entry goes even when the login has ended or the tag was forgotten; the transport is
        // finished with the buffer.
        transfers.erase(it);
        Login* l = Find(t.login);
        if (!l) return;
        auto b = l->blocks.find(t.tag);
        if (b == l->blocks.end()) return;
        BlockFn fn = std::move(b->second.done);
        l->blocks.erase(b);
        if (!fn) return;
        if (e.status == vtc::VTC_TRANSFER_DONE_OK)
            fn(&t.buffer);
        else
            fn(nullptr);
    }

    // ------------------------------------------------------------ users

    void Close(int id) {
        Login* l = Find(id);
        if (!l) return;
        Cancel(l->retryTimer);
        Cancel(l->lingerTimer);
        if (l->phase == Phase::Open) {
            // The session's blocks keep their buffers until the transport reports it closed.
            const uint32_t word = l->hostId;
            Send(vtc::VTC_MSG_REQUEST_DISCONNECT, &word, sizeof word);
        }
        // A login still being opened is closed when its answer comes.
        if (l->phase != Phase::Connecting) bySession.erase(l->session);
        // Waiting commands end with a null reply unless the links are stopped, whereas expected
        // blocks vanish with the login and their callbacks are not called.
        FailCommands(*l);
        logins.erase(id);
    }
};

// ---------------------------------------------------------------- RecorderLinks

RecorderLinks::RecorderLinks(Trace trace, std::chrono::milliseconds linger) : m(std::make_shared<State>()) {
    m->trace = std::move(trace);
    m->linger = linger;
}

RecorderLinks::~RecorderLinks() {
    Stop();
}

bool RecorderLinks::Start() {
    // A second Start reports the running state, and after Stop there is no starting again.
    if (m->joined || m->stopped) return m->joined;
    uint16_t ignored = 0;
    if (vtc::VTC_Init(0, kClientSessions, 0, 0, &ignored) != rt::kSuccess) return false;
    // Set as soon as the transport is joined, so that Stop on the failure path below balances
    // VTC_Init with VTC_Shutdown.
    m->joined = true;
    m->loop = vtc::VTC_Loop();
    m->transport = vtc::VTC_ModuleId();
    MCT_Create();
    m->module = MCT_RegisterModule(kModuleType, 0, 0);
    if (!m->loop || m->module == MCT_NO_MODULE) {
        if (m->module != MCT_NO_MODULE) MCT_UnregisterModule(m->module);
        // Zeroed so that Stop does not unregister the module and destroy MCT a second time.
        m->module = 0;
        MCT_Destroy();
        Stop();
        return false;
    }
    // The transport's events are served on its poll thread, in order.
    std::weak_ptr<State> w = m;
    m->pump = std::make_unique<vtc::ModulePump>(*m->loop, m->module, kMessageBytes,
                                                [w](uint16_t id, uint16_t, std::span<const uint8_t> bytes) {
                                                    if (auto s = w.lock(); s && !s->stopped)
                                                        s->OnEvent(id, bytes);
                                                });
    m->pump->Start();
    return true;
}

void RecorderLinks::Stop() {
    // The exchange lets one caller through, so the destructor's Stop after an explicit one does
    // nothing.
    if (m->stopped.exchange(true) || !m->joined) return;
    // No turn of the pump is posted from here on.
    if (m->pump) m->pump->Stop();
    bool drained = true;
    if (m->loop) {
        // Everything the poll thread holds goes on the poll thread; a
        // command or event it is carrying out meanwhile ends first.
        auto done = std::make_shared<std::promise<void>>();
        auto ready = done->get_future();
        std::shared_ptr<State> s = m;
        // Posted to the loop directly, because PostHere drops its work once `stopped` is set.
        m->loop->Post([s, done] {
            std::vector<int> ids;
            // Close erases from `logins`, so the ids are collected first.
            for (const auto& [id, l] : s->logins) ids.push_back(id);
            for (int id : ids) s->Close(id);
            std::lock_guard g(ParkedBuffers().lock);
            // Moving a vector keeps its storage in place, so the address the transport holds stays
            // good.
            for (auto& [value, t] : s->transfers) ParkedBuffers().buffers.push_back(std::move(t.buffer));
            s->transfers.clear();
            done->set_value();
        });
        m->loop->Wake();
        // Waits for work that the poll thread has to run, so Stop must not be called on that
        // thread.
        drained = ready.wait_for(kStopWait) == std::future_status::ready;
        if (!drained) m->Note("the transport's poll thread did not answer the stop");
    }
    // The turns posted before the stop ran before it; a pump whose turn may
    // still be waiting is left to the process rather than freed under it.
    if (drained)
        m->pump.reset();
    else
        (void)m->pump.release();
    if (m->module) {
        MCT_UnregisterModule(m->module);
        m->module = 0;
        MCT_Destroy();
    }
    m->loop = nullptr;
    m->joined = false;
    vtc::VTC_Shutdown();
}

void RecorderLinks::Post(std::function<void()> fn) {
    if (m->stopped || !m->loop) return;
    m->PostHere([fn = std::move(fn)](State&) { fn(); });
}

uint64_t RecorderLinks::Schedule(std::chrono::microseconds delay, std::function<void()> fn) {
    return m->Schedule(delay, std::move(fn));
}

void RecorderLinks::Cancel(uint64_t timer) {
    // Works on a copy of the id; the caller's variable is not cleared.
    m->Cancel(timer);
}

int RecorderLinks::Attach(const LoginKey& key, LoginUser* user, bool persistent) {
    State& s = *m;
    // Ids begin at 1, so 0 means that no login has this key yet.
    int id = 0;
    for (auto& [i, l] : s.logins)
        if (l.key == key) id = i;
    if (!id) {
        id = s.nextLogin++;
        s.logins[id].key = key;
    }
    State::Login& l = s.logins[id];
    // A login kept open after its last user left is taken over as it is, without a new attempt.
    s.Cancel(l.lingerTimer);
    l.users.push_back({user, persistent});
    // Logged in on the next turn, so that no user hears of its login inside
    // Attach; a login resting in its back-off waits for its next attempt.
    if (l.phase == State::Phase::Down && !l.retryTimer)
        s.PostHere([id](State& st) {
            // Checked again, because the users may have left meanwhile; and when two users attach
            // in one turn, the first post connects and the second finds the login Connecting.
            State::Login* x = st.Find(id);
            if (x && x->phase == State::Phase::Down && !x->retryTimer && !x->users.empty())
                st.Connect(id, *x);
        });
    return id;
}

void RecorderLinks::Detach(int login, LoginUser* user) {
    State& s = *m;
    State::Login* l = s.Find(login);
    if (!l) return;
    // Removes every entry of this user, so one Detach undoes several Attach calls.
    std::erase_if(l->users, [&](const State::UserRef& u) { return u.user == user; });
    if (!l->users.empty()) return;
    // There is no open session worth keeping, so the linger is skipped.
    if (l->phase != State::Phase::Open) return s.Close(login);
    s.Cancel(l->lingerTimer);
    // The open session stays for `linger`, so that a user attaching shortly afterwards needs no
    // new login.
    l->lingerTimer = s.Schedule(s.linger, [st = m.get(), login] {
        if (State::Login* x = st->Find(login)) {
            x->lingerTimer = 0;
            if (x->users.empty()) st->Close(login);
        }
    });
}

bool RecorderLinks::IsOpen(int login) const {
    const State::Login* l = m->Find(login);
    return l && l->phase == State::Phase::Open;
}

uint16_t RecorderLinks::NewTag(int login) {
    State::Login* l = m->Find(login);
    if (!l) return 1;
    for (;;) {
        const uint16_t tag = l->nextTag++;
        // After 65535 the counter wraps to 0, which is skipped, as are tags whose block is still
        // expected.
        if (tag != 0 && !l->blocks.count(tag)) return tag;
    }
}

bool RecorderLinks::Command(int login, std::span<const uint8_t> data, ReplyFn done) {
    State::Login* l = m->Find(login);
    // On false `done` is not called. After true it may run before Command returns, with null, when
    // the transport does not take the message.
    if (!l || l->phase != State::Phase::Open) return false;
    l->queue.push_back({std::vector<uint8_t>(data.begin(), data.end()), std::move(done)});
    m->SendWaiting(*l);
    return true;
}

void RecorderLinks::ExpectBlock(int login, uint16_t tag, uint32_t limit, BlockFn done) {
    // A second call with the same tag replaces the first wait.
    if (State::Login* l = m->Find(login)) l->blocks[tag] = {limit, std::move(done)};
}

void RecorderLinks::ForgetBlock(int login, uint16_t tag) {
    // Ends the wait alone: a block already accepted runs on into its buffer, and OnTransferDone
    // then drops it.
    if (State::Login* l = m->Find(login)) l->blocks.erase(tag);
}

}  // namespace dravik

#include "session/media/SME.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "core/MCT.h"
#include "platform/rt/Clock.h"
#include "platform/rt/Thread.h"

namespace {

using namespace std::chrono_literals;

constexpr uint16_t kSmeModuleType = 1;
constexpr std::size_t kMessageBuffer = 2048;
constexpr auto kIdlePause = 100ms;
constexpr int kNone = -1;

struct SmeTransition {
    bool used = false;
    uint16_t code = 0;
    SmeCallback callback = nullptr;
    int next = kNone;
    int failure = kNone;
};

struct SmeState {
    bool used = false;
    int type = kNone;
    uint16_t id = 0;
    uint16_t timeout = 0;
    uint8_t final = 0;
    bool timeoutRestarts = false;
    SmeCallback entry = nullptr;
    int success = kNone;
    int failure = kNone;
    // indexes into the transition pool, in the order they were added
    std::vector<int> commands, messages;
};

struct SmeMachineType {
    bool used = false;
    uint16_t contextSize = 0;
    uint16_t paramSize = 0;
    SmeCommandParser parser = nullptr;
    SmeCallback unhandled = nullptr;
};

struct SmeMachine {
    bool used = false;
    int type = kNone;
    std::vector<uint8_t> params, context;
    int previous = kNone, current = kNone;
    uint64_t deadline = 0;  // clock ticks (µs); 0 none
    uint16_t pending = 0;
    bool restart = false, stop = false, released = false, changed = false;
};

uint32_t RoundUp4(uint32_t n) {
    return (n + 3u) & ~3u;
}

// log2 of the counter frequency rounded to the nearest power of two.
int ShiftFor(uint64_t frequency) {
    int shift = 0;
    bool roundUp = false;
    while (frequency > 1) {
        if (frequency == 3) roundUp = true;
        frequency >>= 1;
        ++shift;
    }
    return shift + (roundUp ? 1 : 0);
}

// The engine whose callback the calling thread is in: such a callback may
// not change its engine's tables or release it. Per thread, so other
// threads read nothing the engine's thread writes.
thread_local const SmeEngine* t_callbackOf = nullptr;

class InCallback {
public:
    explicit InCallback(const SmeEngine* engine) : m_outer(std::exchange(t_callbackOf, engine)) {}
    ~InCallback() { t_callbackOf = m_outer; }
    InCallback(const InCallback&) = delete;
    InCallback& operator=(const InCallback&) = delete;

private:
    const SmeEngine* m_outer;
};

uint64_t Ticks() {
    return static_cast<uint64_t>(rt::GetClock().Monotonic().count());
}

}  // namespace

struct SmeEngine {
    rt::RecursiveMutex lock{"SME_Lock"};
    rt::Semaphore wake{0, 1};
    std::unique_ptr<rt::Thread> thread;
    std::atomic<bool> running{true};
    bool releasing = false;  // waits end at once: no answer is awaited any more
    int shift = 20;
    int patience = 455;
    uint16_t module = 0;
    SmeMessageParser parseMessage = nullptr;
    SmeCallback defaultHandler = nullptr;
    std::array<SmeMachineType, SME_MAX_TYPES> types{};
    std::array<SmeState, SME_MAX_STATES> states{};
    std::array<SmeTransition, SME_MAX_TRANSITIONS> transitions{};
    std::array<SmeMachine, SME_MAX_MACHINES> machines{};
    // Free machine ids, taken from the front and returned to the back.
    std::array<int, SME_MAX_MACHINES> freeRing{};
    int freeHead = 0, freeCount = 0;
    // Machines in use, the newest first.
    std::vector<int> used;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kMessageBuffer);

    // Whether the calling thread is inside one of this engine's callbacks.
    bool RefusedHere() const { return t_callbackOf == this; }
    bool ValidMachine(int id) const { return id >= 0 && id < SME_MAX_MACHINES && machines[id].used; }
    int FindState(int type, uint16_t id) const {
        for (int i = 0; i < SME_MAX_STATES; ++i)
            if (states[i].used && states[i].type == type && states[i].id == id) return i;
        return kNone;
    }
    void FreeMachine(int id) {
        SmeMachine& m = machines[id];
        m = SmeMachine{};
        used.erase(std::remove(used.begin(), used.end(), id), used.end());
        freeRing[(freeHead + freeCount) % SME_MAX_MACHINES] = id;
        ++freeCount;
    }
    int TakeMachine() {
        if (freeCount == 0) return kNone;
        const int id = freeRing[freeHead];
        freeHead = (freeHead + 1) % SME_MAX_MACHINES;
        --freeCount;
        return id;
    }
    // Enters `target`; false when there is none.
    bool Enter(SmeMachine& m, int target, uint64_t now) {
        if (target == kNone) return false;
        m.previous = m.current;
        m.current = target;
        const uint16_t t = states[target].timeout;
        m.deadline = t ? now + (static_cast<uint64_t>(t) << shift) : 0;
        return true;
    }
    int Call(SmeCallback cb, int id, uint16_t state, uint16_t target, uint16_t fifth, int kind,
             uint16_t command, uint16_t message, const void* payload, uint32_t length, uint16_t sender,
             void* context) {
        const InCallback here(this);
        return cb(this, id, state, target, fifth, kind, command, message, payload, length, sender, context);
    }
    uint16_t StateId(int s) const { return s == kNone ? 0 : states[s].id; }
    // Where the answer a state waits for leads: its first message transition.
    int AnsweredState(int s) const {
        for (int ti : states[s].messages)
            if (transitions[ti].next != kNone) return transitions[ti].next;
        return kNone;
    }
    // Applies a callback's result; returns true when the cycle made progress.
    bool Apply(SmeMachine& m, int result, int next, int failure, int kind, uint64_t now) {
        switch (result) {
            case SME_RESULT_ABORT:
                m.stop = true;
                Enter(m, failure != kNone ? failure : next, now);
                return true;
            case SME_RESULT_RETRY:
                return false;
            case SME_RESULT_BACK:
                return m.previous != kNone && Enter(m, m.previous, now);
            case 0:
                if (kind == SME_KIND_MESSAGE) return false;  // the caller treats it as unmatched
                Enter(m, next, now);
                return false;
            case SME_RESULT_OK:
                return Enter(m, next, now);
            default:
                Enter(m, next, now);
                return false;
        }
    }
    bool MachinePass(uint64_t now);
    bool MessagePass(uint64_t now);
    void Run();
};

bool SmeEngine::MachinePass(uint64_t now) {
    bool busy = false;
    std::array<int, SME_MAX_MACHINES> order{};
    const std::size_t n = used.size();
    std::copy(used.begin(), used.end(), order.begin());
    for (std::size_t k = 0; k < n; ++k) {
        const int id = order[k];
        if (!machines[id].used) continue;
        SmeMachine& m = machines[id];
        if (m.current == kNone) {
            if (m.released) FreeMachine(id);
            continue;
        }
        if (states[m.current].final && m.stop) {
            if (m.released) {
                FreeMachine(id);
                continue;
            }
            if (!m.restart) continue;
        }
        if (m.deadline && (m.deadline < now || releasing)) {
            // In a release nothing takes an answer any more: a released
            // machine goes on as if the answer it waits for had come, so it
            // sends the rest of its ending once and comes to rest. Sent back
            // instead, it would repeat its request pass after pass until the
            // release gave up on it (a peer that forgot the request never
            // answers).
            if (releasing && m.released) {
                const int answered = AnsweredState(m.current);
                if (answered != kNone) {
                    busy |= Enter(m, answered, now);
                    continue;
                }
            }
            if (m.previous != kNone) {
                const int back = m.previous;
                const bool restarts = states[m.current].timeoutRestarts;
                Enter(m, back, now);
                m.previous = kNone;
                if (restarts && states[back].final && !m.stop) m.restart = true;
            } else {
                m.restart = true;
                const uint16_t t = states[m.current].timeout;
                m.deadline = t ? now + (static_cast<uint64_t>(t) << shift) : 0;
            }
        }
        SmeState& st = states[m.current];
        if (st.final && m.restart) {
            m.restart = false;
            m.stop = false;
            m.changed = true;
        }
        if (st.success != kNone) {
            if (!st.entry) {
                busy |= Enter(m, st.success, now);
                continue;
            }
            const int from = m.current;
            const int r = Call(st.entry, id, st.id, StateId(st.success), StateId(m.previous), SME_KIND_ENTRY,
                               0, 0, nullptr, 0, 0, m.context.data());
            if (machines[id].used && m.current == from)
                busy |= Apply(m, r, st.success, st.failure, SME_KIND_ENTRY, now);
            continue;
        }
        if (!st.commands.empty() && (m.pending || m.changed || m.stop || m.restart)) {
            m.changed = false;
            const SmeMachineType& type = types[m.type];
            uint16_t code = 0;
            if (type.parser) {
                const InCallback here(this);
                code = (m.stop || m.restart) ? type.parser(this, id, st.id, m.context.data(), nullptr, 0, 1)
                                             : type.parser(this, id, st.id, m.context.data(), m.params.data(),
                                                           static_cast<uint32_t>(m.params.size()), 0);
            }
            if (!machines[id].used) continue;
            if (code == 0) code = m.pending;
            m.pending = 0;
            if (code == 0) continue;
            for (int ti : st.commands) {
                const SmeTransition& t = transitions[ti];
                if (t.code != code) continue;
                if (!t.callback) {
                    busy |= Enter(m, t.next, now);
                    break;
                }
                const int r = Call(t.callback, id, st.id, StateId(t.next), 0, SME_KIND_COMMAND, code, 0,
                                   nullptr, 0, 0, m.context.data());
                if (r == SME_RESULT_RETRY) m.pending = code;
                busy |= Apply(m, r, t.next, t.failure, SME_KIND_COMMAND, now);
                break;
            }
        }
    }
    return busy;
}

bool SmeEngine::MessagePass(uint64_t now) {
    bool busy = false;
    for (;;) {
        uint16_t length = static_cast<uint16_t>(buffer.size());
        uint16_t sender = 0;
        const uint16_t msg = MCT_ReceiveMessage(module, &length, &sender, buffer.data());
        if (msg == 0) break;
        if (length > buffer.size()) {
            // Longer than any answer: take it out without its payload.
            MCT_ReceiveMessage(module, nullptr, nullptr, nullptr);
            continue;
        }
        if (msg == MCT_MSG_QUIT) {
            running = false;
            break;
        }
        uint16_t mid = 0xFFFF, aux = 0;
        bool found = false;
        if (parseMessage) {
            const InCallback here(this);
            found = parseMessage(this, msg, buffer.data(), length, &mid, &aux);
        }
        if (found && ValidMachine(mid)) {
            SmeMachine& m = machines[mid];
            bool handled = false;
            if (m.current != kNone) {
                SmeState& st = states[m.current];
                for (int ti : st.messages) {
                    const SmeTransition& t = transitions[ti];
                    if (t.code != msg) continue;
                    if (!t.callback) {
                        busy |= Enter(m, t.next, now);
                        handled = true;
                        break;
                    }
                    const int r = Call(t.callback, mid, st.id, StateId(t.next), 0, SME_KIND_MESSAGE, 0, msg,
                                       buffer.data(), length, sender, m.context.data());
                    if (r == 0) break;  // unmatched
                    handled = true;
                    busy |= Apply(m, r, t.next, t.failure, SME_KIND_MESSAGE, now);
                    break;
                }
            }
            if (!handled && m.used && types[m.type].unhandled) {
                const int r = Call(types[m.type].unhandled, mid, StateId(m.current), 0, 0, SME_KIND_MESSAGE,
                                   0, msg, buffer.data(), length, sender, m.context.data());
                busy |= r == 1;
            }
        } else if (defaultHandler) {
            const int r = Call(defaultHandler, 0, 0, 0, 0, SME_KIND_MESSAGE, 0, msg, buffer.data(), length,
                               sender, nullptr);
            busy |= r == 1;
        }
    }
    return busy;
}

void SmeEngine::Run() {
    while (running) {
        bool busy = false;
        {
            std::lock_guard lk(lock);
            const uint64_t now = Ticks();
            busy |= MachinePass(now);
            busy |= MessagePass(now);
        }
        if (running && !busy) wake.AcquireFor(kIdlePause);
    }
}

SmeEngine* SME_CreateEngine(SmeMessageParser parseMessage, SmeCallback defaultHandler) {
    if (PjlibAddRef() != rt::kSuccess) return nullptr;
    auto e = std::make_unique<SmeEngine>();
    e->shift = ShiftFor(1'000'000);  // the clock counts microseconds
    e->parseMessage = parseMessage;
    e->defaultHandler = defaultHandler;
    e->used.reserve(SME_MAX_MACHINES);
    for (int i = 0; i < SME_MAX_MACHINES; ++i) e->freeRing[i] = i;
    e->freeCount = SME_MAX_MACHINES;
    MCT_Create();
    e->module = MCT_RegisterModule(kSmeModuleType, 0, 0);
    if (e->module == MCT_NO_MODULE) {
        MCT_Destroy();
        PjlibRelease();
        return nullptr;
    }
    MCT_SetModuleEvent(e->module, &e->wake);
    SmeEngine* raw = e.get();
    e->thread = std::make_unique<rt::Thread>(
        "SME_Main_Thread", [raw] { raw->Run(); }, rt::Thread::Start::Running, "SME_Main");
    return e.release();
}

void SME_SetReleasePatience(SmeEngine* engine, int polls) {
    if (engine) engine->patience = std::max(polls, 0);
}

int SME_ReleaseEngine(SmeEngine* engine) {
    if (!engine || engine->RefusedHere()) return 0;
    {
        std::lock_guard lk(engine->lock);
        engine->releasing = true;
        for (int id : engine->used) {
            engine->machines[id].released = true;
            engine->machines[id].stop = true;
            engine->machines[id].restart = false;
        }
    }
    engine->wake.Release();
    bool empty = false;
    for (int i = 0; i < engine->patience && !empty; ++i) {
        {
            std::lock_guard lk(engine->lock);
            empty = engine->used.empty();
        }
        if (!empty) std::this_thread::sleep_for(30ms);
    }
    if (!empty) {
        std::lock_guard lk(engine->lock);
        empty = engine->used.empty();
    }
    if (!empty) std::fputs("[SE] release engine timeout\n", stdout);
    // The quit message, and the flag in case the queue refuses it: the
    // thread ends within one cycle either way.
    MCT_SendMessage(engine->module, MCT_MSG_QUIT, 0, engine->module, 0, 0, nullptr, 0);
    engine->running = false;
    engine->wake.Release();
    engine->thread.reset();  // joins
    MCT_SetModuleEvent(engine->module, nullptr);
    MCT_UnregisterModule(engine->module);
    MCT_Destroy();
    delete engine;
    PjlibRelease();
    return 1;
}

int SME_AddMachineType(SmeEngine* engine, uint16_t contextSize, uint16_t paramSize, SmeCommandParser parser,
                       SmeCallback unhandled) {
    if (!engine || engine->RefusedHere()) return -1;
    std::lock_guard lk(engine->lock);
    for (int i = 0; i < SME_MAX_TYPES; ++i) {
        SmeMachineType& t = engine->types[i];
        if (t.used) continue;
        t = SmeMachineType{true, contextSize, paramSize, parser, unhandled};
        return i;
    }
    return -1;
}

int SME_AddState(SmeEngine* engine, int type, uint16_t stateId, uint16_t timeout, uint8_t final) {
    if (!engine || engine->RefusedHere()) return 0;
    std::lock_guard lk(engine->lock);
    if (type < 0 || type >= SME_MAX_TYPES || !engine->types[type].used) return 0;
    for (SmeState& s : engine->states) {
        if (s.used) continue;
        s = SmeState{};
        s.used = true;
        s.type = type;
        s.id = stateId;
        s.timeout = timeout;
        s.final = final;
        s.commands.reserve(SME_MAX_TRANSITIONS);
        s.messages.reserve(SME_MAX_TRANSITIONS);
        return 1;
    }
    return 0;
}

int SME_AddTransition(SmeEngine* engine, int type, uint16_t from, uint16_t next, uint16_t failure, int kind,
                      SmeCallback callback, uint16_t command, uint16_t messageId) {
    if (!engine || engine->RefusedHere()) return 0;
    std::lock_guard lk(engine->lock);
    const int f = engine->FindState(type, from);
    if (f == kNone) return 0;
    SmeState& s = engine->states[f];
    const int n = engine->FindState(type, next);
    const int fail = engine->FindState(type, failure);
    if (kind == SME_KIND_ENTRY) {
        s.entry = callback;
        s.success = n;
        s.failure = fail;
        return 1;
    }
    if (kind != SME_KIND_MESSAGE && kind != SME_KIND_COMMAND) return 1;
    for (int i = 0; i < SME_MAX_TRANSITIONS; ++i) {
        SmeTransition& t = engine->transitions[i];
        if (t.used) continue;
        t = SmeTransition{true, kind == SME_KIND_MESSAGE ? messageId : command, callback, n, fail};
        (kind == SME_KIND_MESSAGE ? s.messages : s.commands).push_back(i);
        return 1;
    }
    return 1;  // no record left: not added
}

int SME_SetTimeoutRestarts(SmeEngine* engine, int type, uint16_t stateId) {
    if (!engine) return 0;
    std::lock_guard lk(engine->lock);
    const int s = engine->FindState(type, stateId);
    if (s == kNone) return 0;
    engine->states[s].timeoutRestarts = true;
    return 1;
}

int SME_CreateMachine(SmeEngine* engine, int type) {
    if (!engine || engine->RefusedHere()) return -1;
    std::lock_guard lk(engine->lock);
    if (type < 0 || type >= SME_MAX_TYPES || !engine->types[type].used) return -1;
    const int id = engine->TakeMachine();
    if (id == kNone) return -1;
    SmeMachine& m = engine->machines[id];
    m = SmeMachine{};
    m.used = true;
    m.type = type;
    m.params.assign(RoundUp4(engine->types[type].paramSize), 0);
    m.context.assign(RoundUp4(engine->types[type].contextSize), 0);
    engine->used.insert(engine->used.begin(), id);
    return id;
}

int SME_StartMachine(SmeEngine* engine, int machineId, uint16_t stateId) {
    if (!engine || engine->RefusedHere()) return 0;
    {
        std::lock_guard lk(engine->lock);
        if (!engine->ValidMachine(machineId)) return 0;
        SmeMachine& m = engine->machines[machineId];
        if (m.released) return 0;
        const int s = engine->FindState(m.type, stateId);
        if (s == kNone) return 0;
        m.current = s;
    }
    engine->wake.Release();
    return 1;
}

int SME_SetMachineParam(SmeEngine* engine, int machineId, const void* data, uint32_t length) {
    if (!engine) return 0;
    {
        std::lock_guard lk(engine->lock);
        if (!engine->ValidMachine(machineId)) return 0;
        SmeMachine& m = engine->machines[machineId];
        if (m.released) return 0;
        const uint32_t n = std::min<uint32_t>(length, engine->types[m.type].paramSize);
        if (data && n) std::memcpy(m.params.data(), data, n);
        m.changed = true;
    }
    engine->wake.Release();
    return 1;
}

namespace {
template <class Fn>
int SetFlag(SmeEngine* engine, int machineId, bool refuseInCallback, Fn fn) {
    if (!engine || (refuseInCallback && engine->RefusedHere())) return 0;
    {
        std::lock_guard lk(engine->lock);
        if (!engine->ValidMachine(machineId)) return 0;
        fn(engine->machines[machineId]);
    }
    engine->wake.Release();
    return 1;
}
}  // namespace

int SME_StopMachine(SmeEngine* engine, int machineId) {
    return SetFlag(engine, machineId, true, [](SmeMachine& m) { m.stop = true; });
}

int SME_RestartMachine(SmeEngine* engine, int machineId) {
    return SetFlag(engine, machineId, false, [](SmeMachine& m) { m.restart = true; });
}

int SME_RemoveMachine(SmeEngine* engine, int machineId) {
    if (!engine || engine->RefusedHere()) return 0;
    {
        std::lock_guard lk(engine->lock);
        if (!engine->ValidMachine(machineId)) return 0;
        SmeMachine& m = engine->machines[machineId];
        m.stop = true;
        if (m.current == kNone || engine->states[m.current].final)
            engine->FreeMachine(machineId);
        else
            m.released = true;
    }
    engine->wake.Release();
    return 1;
}

uint16_t SME_GetMachineState(SmeEngine* engine, int machineId) {
    if (!engine || machineId < 0 || machineId >= SME_MAX_MACHINES) return 0;
    // Read under the lock all the same: a plain read could tear against the
    // engine thread.
    std::lock_guard lk(engine->lock);
    const SmeMachine& m = engine->machines[machineId];
    if (!m.used || m.current == kNone) return 0;
    return engine->states[m.current].id;
}

int SME_FindMachine(SmeEngine* engine, int type, SmeMatch match, const void* key, int* machineId,
                    uint16_t* stateId) {
    if (!engine || !match) return 0;
    std::lock_guard lk(engine->lock);
    for (int id : engine->used) {
        SmeMachine& m = engine->machines[id];
        if (m.type != type) continue;
        const uint16_t s = engine->StateId(m.current);
        if (match(engine, id, s, m.context.data(), key) == 1) {
            if (machineId) *machineId = id;
            if (stateId) *stateId = s;
            return 1;
        }
    }
    return 0;
}

int SME_SendMessage(SmeEngine* engine, uint16_t messageId, uint16_t destination, const void* payload,
                    uint32_t length) {
    if (!engine) return -1;
    return MCT_SendMessage(engine->module, messageId, 0, destination, 0, 0, payload, length);
}

uint16_t SME_ModuleId(SmeEngine* engine) {
    return engine ? engine->module : 0;
}

int SME_UsedMachineCount(SmeEngine* engine) {
    if (!engine) return 0;
    std::lock_guard lk(engine->lock);
    return static_cast<int>(engine->used.size());
}

void SME_Lock(SmeEngine* engine) {
    if (engine) engine->lock.lock();
}

void SME_Unlock(SmeEngine* engine) {
    if (engine) engine->lock.unlock();
}

void SME_Wake(SmeEngine* engine) {
    if (engine) engine->wake.Release();
}

uint64_t SME_UnitsToMicroseconds(SmeEngine* engine, uint32_t units) {
    return engine ? static_cast<uint64_t>(units) << engine->shift : 0;
}

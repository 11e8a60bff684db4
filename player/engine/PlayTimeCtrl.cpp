/*
 * Plays several recorded channels in step: a worker thread moves video and audio from each
 * session's input cache to its output cache when their time has come. Callers queue requests under
 * the module lock; the thread takes them up one at a time, while a group is settled, and turns
 * them into targets. The group's state then moves toward those targets, waiting on the read
 * sessions where needed, and results go back as notices. A change of speed, direction or members
 * stops the reads and restarts them at the current position. PlayTimeCtrl_Init must come before
 * the other calls.
 */
#include "player/engine/PlayTimeCtrl.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/LOG.h"
#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "core/MediaWords.h"
#include "platform/rt/Clock.h"
#include "platform/rt/Thread.h"
#include "player/engine/CacheCtrl.h"
#include "player/engine/MDBM.h"

namespace {

// Caps the frames moved in one PtcDeliver call, so a group with a full input cannot keep the lock
// and the other groups waiting.
constexpr int kPtcFramesPerPass = 4;
constexpr int64_t kPtcStarveMs = 1000;
constexpr int kPtcBusyPasses = 10;
constexpr uint8_t kPtcUnset = 0xDE;
// PtcMatch compares these codes directly with PTC_GroupState_ values, so stop, play and pause must
// have the same numbers in both sets.
constexpr uint8_t kOpStop = 0, kOpPlay = 1, kOpPause = 2;

// Widens before multiplying: 1,700,000,000 seconds times 1000 does not fit in 32 bits.
int64_t PtcMs(uint32_t sec, uint32_t msec) {
    return int64_t{sec} * 1000 + msec;
}
int64_t PtcMs(MDB_Time t) {
    return PtcMs(t.sec, t.msec);
}
// MDB_Time lists msec before sec, so 12345 ms becomes {345, 12}. Swapping the two would still
// compile.
MDB_Time PtcTime(int64_t ms) {
    return MDB_Time{static_cast<uint32_t>(ms % 1000), static_cast<uint32_t>(ms / 1000)};
}
int64_t PtcNow() {
    const rt::TimeOfDay t = rt::GetClock().Now();
    return t.sec * 1000 + t.msec;
}

// One channel of a group. A removed member stays in the list with free set, and its read session
// is kept for the next member that takes the slot.
struct PlayTimeMember {
    uint32_t session = 0;
    bool free = true;
    // Flags of the current run, cleared when PtcStartReads issues the reads: stepped means the
    // single-step frame is out, skipped means the group no longer waits for this channel,
    // readEnded means the manager reported the end of the read.
    bool stepped = false, skipped = false, readEnded = false;
    CacheReadSession* read = nullptr;
    uint16_t manager = 0, channel = 0;
    int inputCache = -1, outputCache = -1;
    int inputReader = -1, outputWriter = -1;
    // The frame taken from the input cache but not yet delivered. inputTime is its stamp in
    // milliseconds and outlives it, so PtcStarvation knows where the channel stopped.
    VideoFrameRecord* input = nullptr;
    int64_t inputTime = 0;
    // heldInAudio has been read but is not due or has no output block yet; heldOutAudio is already
    // filled but the output cache refused it. Both must go back to their caches before the member
    // is dropped.
    AudioBlock* heldInAudio = nullptr;
    AudioBlock* heldOutAudio = nullptr;
};

}  // namespace

// State of one group, changed by the thread and by callers under the module lock. Members are held
// by pointer, so pendingOutput and checking stay valid when the vector grows.
struct PlayTimeGroup {
    uint32_t id = 0;
    bool released = false;
    int8_t direction = 0;
    uint8_t speed = 0;
    uint8_t state = PTC_GroupState_Stop;
    uint16_t notifyModule = 0;
    uint32_t notifyValue = 0;
    // All in milliseconds. mediaStart and wallStart are a pair: media time mediaStart was due at
    // clock time wallStart, and pacing counts from there, so they must be set together.
    int64_t position = 0, wallStart = 0, mediaStart = 0;
    std::vector<std::unique_ptr<PlayTimeMember>> members;
    PtcRequestQueue requests;
    uint32_t sessionCount = 0;
    // busy is set while a request is being carried out and keeps PtcIntake from taking the next
    // one. A path that finishes or refuses a request must clear it, or the group takes no more.
    bool busy = false, gotoPending = false, resumePending = false, reachedEnd = false;
    // Nonzero keeps an input frame when the output cache has no free frame, and tries again later;
    // zero drops that frame.
    uint32_t holdToWrite = 0;
    bool paced = true;
    int8_t targetDirection = 0;
    uint8_t targetSpeed = 0, targetOp = kOpStop;
    // 0 for none, 1 for a registration and 2 for a removal that waits in memberArgs until the
    // reads have stopped.
    uint8_t memberOp = 0;
    int64_t resumeTime = 0, startTime = 0, gotoTime = 0, stopTime = 0;
    PtcRequest memberArgs;
    // The member whose frame is half moved. outputFrame came from this member's writer and can
    // only be given back there.
    PlayTimeMember* pendingOutput = nullptr;
    PlayTimeMember* checking = nullptr;
    VideoFrameRecord* outputFrame = nullptr;
    // Clock time since when an input frame has been missing, or of the last starvation check; 0
    // while nothing is missing.
    int64_t lastCheck = 0;
};

namespace {

struct PtcModule {
    std::mutex mu;
    std::vector<std::unique_ptr<PlayTimeGroup>> groups;
    uint16_t module = MCT_NO_MODULE;
    // Default receiver of notices, copied into each group by PtcSetUp; PlayTimeCtrl_SetNotify can
    // change it per group.
    uint16_t owner = 0;
    uint32_t ownerValue = 0;
    std::thread thread;
    std::atomic<bool> quit{false};
    // Wakes the thread from its idle 10 ms: a reply or notice to the
    // module, or a caller's request.
    rt::Semaphore wake{0, 16};
    uint32_t nextId = 1024;
    int refs = 0;
};
PtcModule* g_ptc = nullptr;

// Resets both new groups and released ones taken up again. The id and the member list stay
// untouched, since the free slots still own read sessions that can be reused.
void PtcSetUp(PlayTimeGroup* g, uint32_t holdToWrite) {
    g->direction = static_cast<int8_t>(kPtcUnset);
    g->speed = g->targetSpeed = kPtcUnset;
    g->targetDirection = static_cast<int8_t>(kPtcUnset);
    g->targetOp = kOpStop;
    g->state = PTC_GroupState_Stop;
    g->busy = g->gotoPending = g->resumePending = g->reachedEnd = false;
    g->position = g->wallStart = g->mediaStart = g->resumeTime = g->startTime = g->gotoTime = g->stopTime = 0;
    g->memberOp = 0;
    g->sessionCount = 0;
    g->notifyModule = g_ptc->owner;
    g->notifyValue = g_ptc->ownerValue;
    g->released = false;
    g->holdToWrite = holdToWrite;
    g->paced = true;
    g->requests = PtcRequestQueue{};
    g->pendingOutput = g->checking = nullptr;
    g->outputFrame = nullptr;
    g->lastCheck = 0;
}

// A released group counts as unknown, although its object stays in the list for reuse. Call with
// the lock held.
PlayTimeGroup* PtcGroup(int id) {
    for (auto& g : g_ptc->groups)
        if (static_cast<int>(g->id) == id) return g->released ? nullptr : g.get();
    return nullptr;
}

// Sends nothing when the receiver is 0 or 0xFFFF. Direction and speed are filled in only with
// withPlay, and a time of 0 leaves the notice's time fields at their defaults.
void PtcNotify(PlayTimeGroup* g, uint16_t id, int8_t result, int64_t time = 0, uint32_t session = 0,
               bool withPlay = false) {
    if (g->notifyModule == 0xFFFF || g->notifyModule == 0) return;
    PtcNotice n;
    if (time) {
        n.msec = static_cast<uint32_t>(time % 1000);
        n.sec = static_cast<uint32_t>(time / 1000);
    }
    n.notifyValue = g->notifyValue;
    n.groupId = g->id;
    n.session = session;
    if (withPlay) {
        n.direction = g->direction;
        n.speed = g->speed;
    }
    n.result = result;
    MCT_SendMessage(g_ptc->module, id, 0, g->notifyModule, 0, 0, &n, sizeof n);
}

bool PtcActive(const PlayTimeMember& m) {
    return !m.free;
}

// ---------------------------------------------------------------- members

void PtcAddSession(PlayTimeGroup* g, const PtcRequest& r) {
    // Called only while the group is stopped. The outcome goes to the owner as PTC_Ack_Register
    // with the session number, -9 when a cache refuses; the slot then stays free.
    const uint32_t session = r.value[0];
    PlayTimeMember* m = nullptr;
    for (auto& x : g->members)
        if (x->free) {
            m = x.get();
            break;
        }
    if (!m) {
        g->members.push_back(std::make_unique<PlayTimeMember>());
        m = g->members.back().get();
        m->read = CacheCtrl_Create(g_ptc->module);
    }
    const int input = static_cast<int>(r.value[3]), output = static_cast<int>(r.value[4]);
    // The reader comes first, and the writer is tried only if that worked, so a failure leaves at
    // most the reader to undo.
    const int reader = MPM_RegisterSession(input, MP_READER_PRIORITY, MP_READER, session, g_ptc->module);
    const int writer =
        reader < 0 ? -1 : MPM_RegisterSession(output, MP_READER_PRIORITY, MP_WRITER, session, 0);
    if (reader < 0 || writer < 0) {
        LOG_Print(
            reader < 0
                ? "PlayTimeCtrl_AddSession register read session Failed, GID %d, ChanneleID %d, CacheID %d\n"
                : "PlayTimeCtrl_AddSession register write session Failed, GID %d, ChanneleID %d, CacheID "
                  "%d\n",
            g->id, r.value[2], reader < 0 ? input : output);
        if (reader >= 0) MPM_UnregisterSession(reader);
        PtcNotify(g, PTC_Ack_Register, -9, 0, session);
        return;
    }
    // The read session belongs to the slot, not to the channel. It is saved across the reset,
    // which would otherwise lose the only pointer to it.
    CacheReadSession* read = m->read;
    *m = PlayTimeMember{};
    m->read = read;
    m->session = session;
    m->free = false;
    m->manager = static_cast<uint16_t>(r.value[1]);
    m->channel = static_cast<uint16_t>(r.value[2]);
    m->inputCache = input;
    m->outputCache = output;
    m->inputReader = reader;
    m->outputWriter = writer;
    CacheCtrlParams p;
    p.flags = CACHE_PARAM_CACHE | CACHE_PARAM_CHANNEL | CACHE_PARAM_MANAGER;
    p.cacheId = input;
    p.channelId = m->channel;
    p.managerModule = m->manager;
    CacheCtrl_SetParams(m->read, &p);
    PtcNotify(g, PTC_Ack_Register, 0, 0, session);
}

// Needs a stopped group, whose held frames have already gone back: unregistering here returns none
// of them. Answers -5 when no active member has this session number.
void PtcRemoveSession(PlayTimeGroup* g, uint32_t session) {
    for (auto& m : g->members)
        if (PtcActive(*m) && m->session == session) {
            LOG_Print("[PTC] Session %d MPM_UnRegisterSession read %d, write %d\n", session, m->inputReader,
                      m->outputWriter);
            MPM_UnregisterSession(m->inputReader);
            MPM_UnregisterSession(m->outputWriter);
            m->free = true;
            PtcNotify(g, PTC_Ack_Unregister, 0, 0, session);
            return;
        }
    PtcNotify(g, PTC_Ack_Unregister, -5, 0, session);
}

// Gives a partly filled output frame back unused. The blocks go first, one by one, and the frame
// follows with an empty list. With nothing pending it only clears the two pointers.
void PtcReturnOutputFrame(PlayTimeGroup* g) {
    if (g->outputFrame && g->pendingOutput) {
        const int w = g->pendingOutput->outputWriter;
        for (VideoBlock* b = g->outputFrame->firstBlock; b;) {
            // Read before the block is returned, as the cache may reuse it from then on.
            VideoBlock* next = b->next;
            MPM_RetVideoBuffer(w, b);
            b = next;
        }
        g->outputFrame->firstBlock = nullptr;
        g->outputFrame->blockCount = 0;
        MPM_RetVideoEmptyFrame(w, g->outputFrame);
    }
    g->outputFrame = nullptr;
    g->pendingOutput = nullptr;
}

// Begins a stop but does not finish it: held buffers go back and each read is told to stop, then
// PtcAdvanceWaiting waits in the Stopping state until the reads are idle.
void PtcStopAllSessions(PlayTimeGroup* g) {
    PtcReturnOutputFrame(g);
    for (auto& m : g->members) {
        if (!PtcActive(*m)) continue;
        if (m->input) MPM_RetVideoFrame(m->inputReader, m->input);
        if (m->heldInAudio) MPM_RetAudioBuffer(m->inputReader, m->heldInAudio);
        if (m->heldOutAudio) MPM_RetAudioEmptyBuffer(m->outputWriter, m->heldOutAudio);
        m->input = nullptr;
        m->heldInAudio = m->heldOutAudio = nullptr;
        LOG_Print("[PTC] StopAllSessions GroupID %d, sessionID %d, CacheID %d\n", g->id, m->session,
                  m->inputCache);
        CacheCtrl_StopRead(m->read);
    }
    g->state = PTC_GroupState_Stopping;
}

// Empties the input caches after the reads have gone idle, so that a restart at another position
// or speed does not begin with leftover frames.
void PtcDrainInputs(PlayTimeGroup* g) {
    for (auto& m : g->members) {
        if (!PtcActive(*m)) continue;
        VideoFrameRecord* f = nullptr;
        while (MPM_GetVideoFrame(m->inputReader, &f) == 0 && f) MPM_RetVideoFrame(m->inputReader, f);
        AudioBlock* a = nullptr;
        while (MPM_GetAudioBuffer(m->inputReader, &a) == 0 && a) MPM_RetAudioBuffer(m->inputReader, a);
    }
}

// Suspends a playing group for a member change; it restarts where it was.
void PtcSuspend(PlayTimeGroup* g) {
    // Rebuilds the targets from the current state, so PtcStartReads later restores the same speed
    // and direction. A paused group restarts through Play, and PtcApplyTargets then puts it back
    // to Pause.
    g->targetOp = g->state == PTC_GroupState_Pause ? kOpPause : kOpPlay;
    g->targetSpeed = g->speed;
    g->targetDirection = g->direction;
    g->resumeTime = g->position;
    g->resumePending = true;
    PtcStopAllSessions(g);
}

// ---------------------------------------------------------------- requests

void PtcIntake(PlayTimeGroup* g) {
    // Takes at most one request per pass, and none while the group waits for replies or still
    // works on an earlier one. Requests therefore run in turn, each against a settled state.
    if (g->state == PTC_GroupState_DataPreparing || g->state == PTC_GroupState_Stopping ||
        g->state == PTC_GroupState_DataChecking || g->busy || g->memberOp)
        return;
    PtcRequest r;
    // Cancelled entries keep their place in the queue with type 0 and are passed over here.
    do {
        if (!g->requests.Take(&r)) return;
    } while (r.type == 0);
    g->busy = true;
    const bool stopped = g->state == PTC_GroupState_Stop;
    switch (r.type) {
        case PTC_Request_Register:
        case PTC_Request_Unregister:
            if (stopped) {
                if (r.type == PTC_Request_Register)
                    PtcAddSession(g, r);
                else
                    PtcRemoveSession(g, r.value[0]);
                g->busy = false;
            } else {
                // A running group must stop its reads first. The request is kept, and
                // PtcStartReads carries it out once the state is Stop; busy stays set until then.
                g->memberArgs = r;
                g->memberOp = r.type == PTC_Request_Register ? 1 : 2;
                PtcSuspend(g);
            }
            return;
        case PTC_Request_Goto:
            // Only notes the time and confirms it. The position takes effect when a later play
            // starts the reads from the stopped state.
            g->gotoTime = PtcMs(r.value[0], r.value[1]);
            g->gotoPending = true;
            g->busy = false;
            PtcNotify(g, PTC_Ack_Goto, 0, g->gotoTime);
            return;
        case PTC_Request_Play:
            // Play, stop and pause only set targets here and leave busy set; PtcApplyTargets acts
            // on them and sends the answer.
            g->targetSpeed = static_cast<uint8_t>(r.value[0]);
            g->targetDirection = static_cast<int8_t>(r.value[1]);
            g->targetOp = kOpPlay;
            LOG_Print("[PTC] Group %u, Get Play Req, Speed %d, Direction %d\n", g->id, g->targetSpeed,
                      g->targetDirection);
            return;
        case PTC_Request_Stop:
            g->targetOp = kOpStop;
            return;
        case PTC_Request_Pause:
            g->targetOp = kOpPause;
            return;
        case PTC_Request_ReleaseGroup:
            g->busy = false;
            // Release is refused with -4 unless the group is stopped, because a running group
            // still holds frames and open reads.
            if (!stopped) {
                PtcNotify(g, PTC_Ack_ReleaseGroup, -4);
                return;
            }
            for (auto& m : g->members)
                if (PtcActive(*m)) PtcRemoveSession(g, m->session);
            g->requests = PtcRequestQueue{};
            PtcNotify(g, PTC_Ack_ReleaseGroup, 0);
            g->released = true;
            return;
        case PTC_Request_SetStopTime:
            // 0 means no stop time, which also turns off the end test in PtcAllSkippedTest.
            g->stopTime = PtcMs(r.value[0], r.value[1]);
            g->busy = false;
            return;
        default:
            g->busy = false;
            return;
    }
}

// True when the group has arrived where the request wanted it. Waiting states match no target, so
// an answer is sent only on arrival.
bool PtcMatch(const PlayTimeGroup* g) {
    return g->state == g->targetOp && g->direction == g->targetDirection && g->speed == g->targetSpeed;
}

// Runs in the Stop state with busy set: carries out a waiting member change, then answers the
// request or issues the reads.
void PtcStartReads(PlayTimeGroup* g) {
    bool any = false;
    if (g->memberOp) {
        // Carried out first, with its notice.
        if (g->memberOp == 1)
            PtcAddSession(g, g->memberArgs);
        else
            PtcRemoveSession(g, g->memberArgs.value[0]);
        g->memberOp = 0;
        any = true;
    }
    if (g->targetOp == kOpStop) {
        LOG_Print("[PTC] group %d alreay in stop state\n", g->id);
        PtcNotify(g, g->reachedEnd ? PTC_Ack_ReachEnd : PTC_Ack_Stop, 0);
        g->reachedEnd = false;
        g->busy = false;
        return;
    }
    // A stopped group has nothing to pause and answers -8. After a member change the pause target
    // comes from PtcSuspend, and the reads must start again to restore it.
    if (g->targetOp == kOpPause && !any) {
        PtcNotify(g, PTC_Ack_Pause, -8);
        g->busy = false;
        return;
    }
    // An interrupted run has priority over a goto, so a speed change continues at the current
    // position and the goto waits for a later start. With neither there is no start time, and play
    // fails with -7.
    if (g->resumePending) {
        g->startTime = g->resumeTime;
        g->resumePending = false;
    } else if (g->gotoPending) {
        g->startTime = g->resumeTime = g->gotoTime;
        g->gotoPending = false;
    } else {
        PtcNotify(g, PTC_Ack_Play, -7);
        g->busy = false;
        return;
    }
    g->direction = g->targetDirection;
    g->speed = g->targetSpeed;
    // The read speed carries the direction as its sign: direction -1 at speed 4 reads at -4.
    // Single step has speed 0, which would lose the direction, so it reads at 1 or -1.
    int16_t speed = static_cast<int16_t>(g->direction * g->speed);
    if (g->speed == 0) speed = g->direction > 0 ? 1 : -1;
    bool issued = false;
    for (auto& m : g->members) {
        if (!PtcActive(*m)) continue;
        m->stepped = m->skipped = m->readEnded = false;
        const int r =
            CacheCtrl_StartRead(m->read, PtcTime(g->startTime), speed, CACHE_READ_VIDEO | CACHE_READ_AUDIO);
        LOG_Print("[PTC] read session %d, %p, ret %d\n", m->session, static_cast<void*>(m->read), r);
        issued |= r == 0;
    }
    // One started read is enough, since channels that failed are skipped later. With none, for
    // example after the last session was removed, the group stays stopped and reports -10.
    if (issued) {
        g->state = PTC_GroupState_DataPreparing;
    } else {
        g->busy = false;
        PtcNotify(g, PTC_Ack_Play, -10);
    }
}

// Takes the next step toward the targets. Waiting states do nothing here; PtcAdvanceWaiting leads
// them on to Stop or Play first.
void PtcApplyTargets(PlayTimeGroup* g) {
    if (!g->busy) return;
    switch (g->state) {
        case PTC_GroupState_Stop:
            PtcStartReads(g);
            return;
        case PTC_GroupState_Play:
        case PTC_GroupState_Pause: {
            const bool same = g->direction == g->targetDirection && g->speed == g->targetSpeed;
            if (g->targetOp == kOpPlay && same) {
                if (g->state == PTC_GroupState_Pause) {
                    // Starts the clock pair afresh at the paused position. Otherwise the length of
                    // the pause would count as elapsed, and the frames after it would all be due
                    // at once.
                    g->mediaStart = g->position;
                    g->wallStart = PtcNow();
                    g->state = PTC_GroupState_Play;
                } else if (g->speed == 0) {
                    // Another play at speed 0 is the next single step: each channel may deliver
                    // one more frame.
                    for (auto& m : g->members) m->stepped = false;
                }
                g->busy = false;
                PtcNotify(g, PTC_Ack_Play, 0, g->startTime, 0, true);
            } else if (g->targetOp == kOpPlay) {
                // The reads were issued for the old speed and direction, so they are stopped and
                // issued anew. Going from speed 1 to 4 at 12000 ms passes through Stopping and
                // Stop, then reads from 12000.
                g->resumeTime = g->position;
                g->resumePending = true;
                PtcStopAllSessions(g);
            } else if (g->targetOp == kOpPause) {
                // The reads go on and held frames stay where they are; only delivery stops,
                // because it runs in the Play state alone.
                g->state = PTC_GroupState_Pause;
                g->busy = false;
                PtcNotify(g, PTC_Ack_Pause, 0);
            } else {
                PtcStopAllSessions(g);
            }
            return;
        }
        default:
            return;
    }
}

// The earliest (forward) or latest (backward) first frame among the reads
// that started at or on the right side of the start time; 0 when none.
int64_t PtcChooseMediaStart(PlayTimeGroup* g) {
    // Forward from 10000 with first frames at 9500, 10200 and 10100, the first channel is skipped
    // and 10100 is returned. Skipped channels are not waited for during this run.
    int64_t best = 0;
    for (auto& m : g->members) {
        if (!PtcActive(*m)) continue;
        MDB_Time first;
        if (CacheCtrl_GetState(m->read) != CACHE_STATE_READING ||
            CacheCtrl_GetFirstTime(m->read, &first) != 0 || first.sec == 0) {
            m->skipped = true;
            continue;
        }
        const int64_t t = PtcMs(first);
        if (g->direction >= 0 ? t < g->startTime : t > g->startTime) {
            m->skipped = true;
            continue;
        }
        if (!best || (g->direction >= 0 ? t < best : t > best)) best = t;
    }
    return best;
}

// Ends a group that has a stop time once no active channel can deliver any more. Without a stop
// time the group stays in Play, even with all channels skipped.
void PtcAllSkippedTest(PlayTimeGroup* g) {
    if (!g->stopTime) return;
    for (auto& m : g->members)
        if (PtcActive(*m) && !m->skipped) return;
    LOG_Print("[PTC] Group %d all sessions skipped!\n", g->id);
    // Acts like a stop request from a caller, except that reachedEnd makes the final notice
    // PTC_Ack_ReachEnd.
    g->busy = true;
    g->targetOp = kOpStop;
    g->reachedEnd = true;
}

// Polls the states that depend on replies. PtcDrainMessages must run before it in a pass, so that
// new replies are already seen.
void PtcAdvanceWaiting(PlayTimeGroup* g) {
    if (g->state == PTC_GroupState_DataPreparing) {
        for (auto& m : g->members)
            if (PtcActive(*m) && CacheCtrl_GetState(m->read) == CACHE_STATE_START_SENT) return;
        LOG_Print("[PTC] group %d to leave PTC_GroupState_DataPreparing, NT %d\n", g->id, 0);
        g->mediaStart = PtcChooseMediaStart(g);
        // Set even when no channel has a usable frame: PtcApplyTargets then finds Play with a stop
        // target and busy still set, and winds the reads down in the same pass.
        g->state = PTC_GroupState_Play;
        if (!g->mediaStart) {
            PtcNotify(g, PTC_Ack_Play, -6);
            g->targetOp = kOpStop;
            return;
        }
        g->position = g->mediaStart;
        g->wallStart = PtcNow();
        g->lastCheck = 0;
        // No match means the target is Pause, after a member change. busy then stays set and
        // PtcApplyTargets completes the pause.
        if (PtcMatch(g)) {
            g->busy = false;
            PtcNotify(g, PTC_Ack_Play, 0, g->startTime, 0, true);
        }
    } else if (g->state == PTC_GroupState_Stopping) {
        // A single read that is not idle keeps the whole group in Stopping, since it could still
        // write into an input cache that is about to be emptied.
        for (auto& m : g->members)
            if (PtcActive(*m) && CacheCtrl_GetState(m->read) != CACHE_STATE_IDLE) return;
        PtcReturnOutputFrame(g);
        PtcDrainInputs(g);
        g->checking = nullptr;
        g->state = PTC_GroupState_Stop;
        // A match means that stopping was the goal. Otherwise a restart is under way, and
        // PtcApplyTargets goes on to PtcStartReads in the same pass.
        if (PtcMatch(g)) {
            LOG_Print("[PTC] group %d stop OK\n", g->id);
            PtcNotify(g, g->reachedEnd ? PTC_Ack_ReachEnd : PTC_Ack_Stop, 0);
            g->reachedEnd = false;
            g->busy = false;
        }
    } else if (g->state == PTC_GroupState_DataChecking) {
        PlayTimeMember* m = g->checking;
        if (m && CacheCtrl_GetState(m->read) == CACHE_STATE_CHECK_SENT) return;
        // The checked channel has nothing further on, so the others may go on without it. If data
        // was found, the group keeps waiting for it.
        if (m && !CacheCtrl_HasData(m->read)) {
            LOG_Print("   [PTC] skip session %d because of no data\n", m->session);
            m->skipped = true;
        }
        g->checking = nullptr;
        g->state = PTC_GroupState_Play;
        PtcAllSkippedTest(g);
    }
}

// ---------------------------------------------------------------- delivery

// Copies the input frame's blocks still missing in the output frame → 0
// done, 1 out of output blocks (resumed later), -1 a damaged input frame.
int PtcCopy(VideoFrameRecord* in, VideoFrameRecord* out, int writer) {
    if (!in->firstBlock || in->blockCount == 0) return -1;
    VideoBlock* src = in->firstBlock;
    VideoBlock* last = nullptr;
    // Steps over the blocks copied by an earlier call. With 5 input blocks and 2 already copied,
    // last is the second output block and src the third input block, so copying goes on with the
    // third.
    for (uint32_t i = 0; i < out->blockCount; ++i) {
        last = last ? last->next : out->firstBlock;
        src = src ? src->next : nullptr;
    }
    while (out->blockCount < in->blockCount) {
        // The list is shorter than blockCount says, so the frame counts as damaged.
        if (!src) return -1;
        VideoBlock* b = nullptr;
        if (MPM_GetVideoBuffer(writer, &b) != 0 || !b) return 1;
        b->dataStart = b->data;
        // Cuts the data to what the output block can hold; the two caches may use different block
        // sizes.
        b->used = std::min(src->used, b->capacity);
        std::memcpy(b->dataStart, src->dataStart, b->used);
        b->mediaWord[MPM_BLOCK_WORD_CODEC] = src->mediaWord[MPM_BLOCK_WORD_CODEC];
        b->next = nullptr;
        b->prev = last;
        if (last)
            last->next = b;
        else
            out->firstBlock = b;
        last = b;
        ++out->blockCount;
        src = src->next;
    }
    return 0;
}

// Finishes the move of a member's input frame → true when the pass goes on.
bool PtcMove(PlayTimeGroup* g, PlayTimeMember* m) {
    // An output frame left from an earlier call is filled further; a new one is fetched only when
    // there is none.
    if (!g->outputFrame) {
        VideoFrameRecord* f = nullptr;
        if (MPM_GetVideoFrame(m->outputWriter, &f) != 0 || !f) {
            LOG_Print("[PTC] group %d get output frame failed, holdtowrite %d\n", g->id, g->holdToWrite);
            // With holdToWrite the member is remembered and PtcDeliver tries it first next time.
            // Otherwise this one frame is lost and the channel goes on with its next.
            if (g->holdToWrite) {
                g->pendingOutput = m;
            } else {
                MPM_RetVideoFrame(m->inputReader, m->input);
                m->input = nullptr;
            }
            return false;
        }
        f->firstBlock = nullptr;
        f->blockCount = 0;
        g->outputFrame = f;
    }
    // Set before copying, so that a shortage of blocks leaves frame and member on record for the
    // next pass, whatever holdToWrite says.
    g->pendingOutput = m;
    const int c = PtcCopy(m->input, g->outputFrame, m->outputWriter);
    if (c == 1) {
        LOG_Print("[PTC] group %d can not get video frame/buffer, session %d (A)\n", g->id, m->session);
        return false;
    }
    if (c < 0) {
        LOG_Print("[PTC] group %d return error frame, session %d\n", g->id, m->session);
        // Both frames go back and the position stays as it was. In single step the channel is not
        // marked as stepped, so its next frame is tried instead.
        PtcReturnOutputFrame(g);
    } else {
        VideoFrameRecord* out = g->outputFrame;
        out->frameType = m->input->frameType;
        out->totalBytes = m->input->totalBytes;
        std::copy(std::begin(m->input->mediaWord), std::end(m->input->mediaWord), std::begin(out->mediaWord));
        // Returning the filled frame through the writer hands it to the output cache. The pointers
        // are cleared right after, since the frame no longer belongs to the group.
        MPM_RetVideoFrame(m->outputWriter, out);
        g->outputFrame = nullptr;
        g->pendingOutput = nullptr;
        g->position = m->inputTime;
        if (g->speed == 0) m->stepped = true;
    }
    MPM_RetVideoFrame(m->inputReader, m->input);
    m->input = nullptr;
    return true;
}

// Passes on the audio that is due. Other speeds and backward play have no sound, so their audio
// blocks stay in the input cache until it is drained.
void PtcForwardAudio(PlayTimeGroup* g) {
    if (g->direction < 0 || g->speed != 1) return;
    // Media time at this moment. With mediaStart 5000 and 240 ms elapsed it is 5240: a block
    // stamped 5241 still goes out, one stamped 5242 waits. An unpaced group follows its last
    // delivered frame instead.
    const int64_t mediaNow = g->paced ? g->mediaStart + (PtcNow() - g->wallStart) : g->position;
    for (auto& mp : g->members) {
        PlayTimeMember* m = mp.get();
        if (!PtcActive(*m)) continue;
        for (;;) {
            // The refused block goes first, so that audio keeps its order; if it is refused again,
            // this member is done for the pass.
            if (m->heldOutAudio) {
                if (MPM_RetAudioBuffer(m->outputWriter, m->heldOutAudio) != 0) break;
                m->heldOutAudio = nullptr;
            }
            if (!m->heldInAudio &&
                (MPM_GetAudioBuffer(m->inputReader, &m->heldInAudio) != 0 || !m->heldInAudio)) {
                m->heldInAudio = nullptr;
                break;
            }
            AudioBlock* in = m->heldInAudio;
            const int64_t t =
                PtcMs(in->mediaWord[MDBM_AUDIO_WORD_SECONDS], in->mediaWord[MDBM_AUDIO_WORD_MILLIS]);
            // Audio from before the common start has no picture to go with and is dropped.
            if (t < g->mediaStart) {
                MPM_RetAudioBuffer(m->inputReader, in);
                m->heldInAudio = nullptr;
                continue;
            }
            if (t > mediaNow + 1) break;
            AudioBlock* out = nullptr;
            if (MPM_GetAudioBuffer(m->outputWriter, &out) != 0 || !out) break;
            out->dataStart = out->data;
            out->used = std::min(in->used, out->capacity);
            std::memcpy(out->dataStart, in->dataStart, out->used);
            std::copy(std::begin(in->mediaWord), std::end(in->mediaWord), std::begin(out->mediaWord));
            out->next = out->prev = nullptr;
            MPM_RetAudioBuffer(m->inputReader, in);
            m->heldInAudio = nullptr;
            // The input block has already gone back, so the filled copy is the only one left and
            // must be kept for another try.
            if (MPM_RetAudioBuffer(m->outputWriter, out) != 0) m->heldOutAudio = out;
        }
    }
}

// → whether frames were waiting in the inputs.
bool PtcDeliver(PlayTimeGroup* g) {
    // Moves frames across the channels in time order. Each channel that is not skipped must show
    // its next frame before one is chosen, because the missing one could be the earliest.
    bool found = false;
    for (int n = 0; n < kPtcFramesPerPass && g->state == PTC_GroupState_Play; ++n) {
        // The half-filled output frame belongs to this member's writer, so it must be finished
        // before another member is moved.
        if (g->pendingOutput && !PtcMove(g, g->pendingOutput)) break;
        PlayTimeMember* pick = nullptr;
        bool missing = false;
        for (auto& mp : g->members) {
            PlayTimeMember* m = mp.get();
            if (!PtcActive(*m) || m->skipped) continue;
            if (!m->input) {
                VideoFrameRecord* f = nullptr;
                if (MPM_GetVideoFrame(m->inputReader, &f) != 0 || !f) {
                    missing = true;
                    continue;
                }
                m->input = f;
                m->inputTime =
                    PtcMs(f->mediaWord[MPM_FRAME_WORD_SECONDS], f->mediaWord[MPM_FRAME_WORD_MILLIS]);
            }
            // A single step gives each channel its one frame, also those
            // whose frame comes later than another channel's next one.
            if (g->speed == 0 && m->stepped) continue;
            // Forward with inputs at 1000, 1040 and 960 this picks 960; backward it picks 1040.
            // With equal times the earlier member in the list keeps its place.
            if (!pick ||
                (g->direction >= 0 ? m->inputTime < pick->inputTime : m->inputTime > pick->inputTime))
                pick = m;
        }
        if (missing || !pick) {
            // The group waits for its slowest channel.
            if (!missing && !pick) break;
            // Marks when the waiting began and keeps that time in later passes, so PtcStarvation
            // can measure the whole gap.
            if (!g->lastCheck) g->lastCheck = PtcNow();
            return found;
        }
        found = true;
        g->lastCheck = 0;
        PtcForwardAudio(g);
        bool due;
        if (g->speed == 0) {
            due = !pick->stepped;
        } else if (!g->paced) {
            // Only an unpaced group compares its frames with the stop time. The limit is
            // exclusive: a frame stamped exactly at the stop time is not delivered.
            if (g->stopTime &&
                (g->direction >= 0 ? pick->inputTime >= g->stopTime : pick->inputTime <= g->stopTime)) {
                LOG_Print("[PTC] group %d reach stop\n", g->id);
                g->busy = true;
                g->targetOp = kOpStop;
                g->reachedEnd = true;
                PtcApplyTargets(g);
                break;
            }
            due = true;
        } else {
            // A frame is due when the clock has covered its distance from mediaStart divided by
            // the speed, with 1 ms of tolerance. At speed 2, a frame 100 ms in is due from 49 ms
            // on. Speed 0 was handled above, so the division is valid, and a frame before the
            // start counts as 0.
            const int64_t elapsed = PtcNow() - g->wallStart;
            const int64_t media =
                g->direction >= 0 ? pick->inputTime - g->mediaStart : g->mediaStart - pick->inputTime;
            due = elapsed + 1 >=
                  static_cast<int64_t>(static_cast<uint64_t>(std::max<int64_t>(media, 0)) / g->speed);
        }
        if (!due) break;
        if (!PtcMove(g, pick)) break;
    }
    return found;
}

// Finds out why a channel delivers nothing, once the group has waited kPtcStarveMs. It either
// skips channels or sends one data check and leaves Play until the reply comes.
void PtcStarvation(PlayTimeGroup* g) {
    if (!g->lastCheck || g->state != PTC_GroupState_Play) return;
    const int64_t now = PtcNow();
    if (now - g->lastCheck < kPtcStarveMs) return;
    LOG_Print("[PTC] group %d exceed limit last check time %u:%d, Diff %u\n", g->id,
              static_cast<unsigned>(g->lastCheck / 1000), static_cast<int>(g->lastCheck % 1000),
              static_cast<unsigned>(now - g->lastCheck));
    // Restarts the waiting time, so the next round comes a full second later and not on the next
    // pass.
    g->lastCheck = now;
    for (auto& mp : g->members) {
        PlayTimeMember* m = mp.get();
        if (!PtcActive(*m) || m->skipped || m->input) continue;
        // The manager has already reported the end of this read, so no question is needed.
        if (m->readEnded) {
            LOG_Print("[PTC] group %d session %d skip because of MDB message\n", g->id, m->session);
            m->skipped = true;
            PtcAllSkippedTest(g);
            continue;
        }
        // Asks from the neighbouring whole second in the play direction: after a last frame at
        // 12345 ms, second 13 forward or 11 backward.
        const int64_t sec = m->inputTime / 1000 + (g->direction >= 0 ? 1 : -1);
        const int16_t speed = g->direction >= 0 ? 1 : -1;
        LOG_Print("[PTC] group %d session %d data checking time %d:%d\n", g->id, m->session,
                  static_cast<int>(sec), 0);
        // The lower bound of 0 matters because the seconds become unsigned, where -1 would turn
        // into a huge time.
        if (CacheCtrl_CheckData(m->read, MDB_Time{0, static_cast<uint32_t>(std::max<int64_t>(sec, 0))}, speed,
                                MDB_MEDIA_VIDEO) != 0) {
            m->skipped = true;  // a check that cannot be sent finds nothing
            PtcAllSkippedTest(g);
            continue;
        }
        // One channel at a time: checking has room for a single member, so the rest wait for a
        // later round.
        g->checking = m;
        g->state = PTC_GroupState_DataChecking;
        return;
    }
}

// ---------------------------------------------------------------- thread

CacheReadSession* PtcReadByHandle(uint32_t handle) {
    // Searches free members and released groups too, as their read sessions live on and may still
    // get a late reply.
    for (auto& g : g_ptc->groups)
        for (auto& m : g->members)
            if (m->read && m->read->handle == handle) return m->read;
    return nullptr;
}

void PtcDrainMessages() {
    uint8_t buf[256];
    for (;;) {
        // Set anew for each message, since the call takes the room in buf and returns the length
        // received. A message whose length does not fit its structure is ignored.
        uint16_t length = sizeof buf, sender = 0;
        const uint16_t id = MCT_ReceiveMessage(g_ptc->module, &length, &sender, buf);
        if (id == 0) return;
        if (id == MDB_Ack_ReadData || id == MDB_Ack_StopRead) {
            MdbReadRequest r;
            if (length != sizeof r) continue;
            std::memcpy(&r, buf, sizeof r);
            CacheReadSession* s = PtcReadByHandle(r.userData);
            if (!s) continue;
            if (id == MDB_Ack_StopRead)
                CacheCtrl_OnReply(s, CACHE_REPLY_STOPPED, 0, {}, 0);
            else if (r.result == 0)
                CacheCtrl_OnReply(s, CACHE_REPLY_STARTED, r.session, r.start, r.videoFormat);
            else
                CacheCtrl_OnReply(s, CACHE_REPLY_REFUSED, 0, {}, 0);
        } else if (id == MDB_Ack_CheckData) {
            MdbCheckDataRequest r;
            if (length != sizeof r) continue;
            std::memcpy(&r, buf, sizeof r);
            if (CacheReadSession* s = PtcReadByHandle(r.userData))
                CacheCtrl_OnReply(s, CACHE_REPLY_CHECKED, 0, r.found, 0);
        } else if (id == MDB_Notify_ReadEnd || id == MDB_Notify_ReadError) {
            MdbReadNotice n;
            if (length != sizeof n) continue;
            std::memcpy(&n, buf, sizeof n);
            // Read notices carry no handle, so they are matched by channel and session number
            // among the active members. The goto leaves both loops at the first match.
            for (auto& g : g_ptc->groups)
                for (auto& m : g->members)
                    if (PtcActive(*m) &&
                        CacheCtrl_MatchSession(m->read, static_cast<uint16_t>(n.channelId), n.session) == 0) {
                        // A read error only tells the owner: the manager
                        // retries past what it cannot read.
                        if (id == MDB_Notify_ReadEnd)
                            m->readEnded = true;
                        else
                            PtcNotify(g.get(), PTC_Ack_ReadError, 0, 0, m->session);
                        goto matched;
                    }
        matched:;
        } else if (id >= MPM_MSG_AUDIO_BLOCKS_FREE && id <= MPM_MSG_VIDEO_DATA) {
            // The caches' wake-ups: the next pass looks anyway.
        } else {
            LOG_Print("[PTC] get unknown messgae %d\n", id);
        }
    }
}

// Each pass holds the lock from reading messages to delivery and lets go of it before waiting,
// which is when callers get in. The order inside lets a finished stop lead to new reads within one
// pass.
void PtcThread() {
    int busyPasses = 0;
    while (!g_ptc->quit) {
        bool flowing = false;
        {
            std::lock_guard lock(g_ptc->mu);
            PtcDrainMessages();
            for (auto& gp : g_ptc->groups) {
                PlayTimeGroup* g = gp.get();
                if (g->released) continue;
                for (auto& m : g->members)
                    if (PtcActive(*m)) CacheCtrl_Retry(m->read);
                PtcIntake(g);
                // PtcIntake may just have carried out the release.
                if (g->released) continue;
                PtcAdvanceWaiting(g);
                PtcApplyTargets(g);
                if (g->state == PTC_GroupState_Play) {
                    flowing |= PtcDeliver(g);
                    PtcStarvation(g);
                }
            }
        }
        // With frames waiting it only yields, to meet their due times closely, but each tenth such
        // pass in a row sleeps 10 ms so the thread does not take a whole core. With no frames it
        // sleeps until woken, for at most 10 ms.
        if (!flowing) {
            busyPasses = 0;
            g_ptc->wake.AcquireFor(std::chrono::milliseconds(10));
        } else if (++busyPasses >= kPtcBusyPasses) {
            busyPasses = 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else {
            std::this_thread::yield();
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- request queue

bool PtcRequestQueue::Put(const PtcRequest& r) {
    // Looks for a free slot from the write mark on and gives up after one full round; false means
    // the queue is full.
    for (int k = 0; k < PTC_QUEUE_SIZE; ++k) {
        const int i = (write + k) % PTC_QUEUE_SIZE;
        if (filled[i]) continue;
        entries[i] = r;
        filled[i] = 1;
        write = (i + 1) % PTC_QUEUE_SIZE;
        return true;
    }
    return false;
}

bool PtcRequestQueue::Take(PtcRequest* r) {
    for (int k = 0; k < PTC_QUEUE_SIZE; ++k) {
        const int i = (read + k) % PTC_QUEUE_SIZE;
        if (!filled[i]) continue;
        *r = entries[i];
        filled[i] = 0;
        read = (i + 1) % PTC_QUEUE_SIZE;
        return true;
    }
    return false;
}

// Overwrites a waiting request of the same type in place, so the new values keep the old position
// in the queue. Without one it is added at the end.
bool PtcRequestQueue::Replace(const PtcRequest& r) {
    for (int k = 0; k < PTC_QUEUE_SIZE; ++k) {
        const int i = (read + k) % PTC_QUEUE_SIZE;
        if (filled[i] && entries[i].type == r.type) {
            entries[i] = r;
            return true;
        }
    }
    return Put(r);
}

// Only blanks the type of the first match. The slot stays filled until Take reaches it, so
// cancelling does not make room at once.
void PtcRequestQueue::Cancel(uint32_t type) {
    for (int k = 0; k < PTC_QUEUE_SIZE; ++k) {
        const int i = (read + k) % PTC_QUEUE_SIZE;
        if (filled[i] && entries[i].type == type) {
            entries[i].type = 0;
            return;
        }
    }
}

bool PtcRequestQueue::Queue(const PtcRequest& r) {
    // A new play makes a waiting pause pointless, and a waiting stop too unless a goto is queued.
    // After stop and play, the stop is dropped and the group runs on; after stop, goto and play,
    // all three are kept.
    if (r.type == PTC_Request_Play) {
        // A stop ahead of a goto belongs to a seek (stop, goto, play): kept.
        if (!Exists(PTC_Request_Goto)) Cancel(PTC_Request_Stop);
        Cancel(PTC_Request_Pause);
        return Replace(r);
    }
    if (r.type == PTC_Request_Goto) return Replace(r);
    return Put(r);
}

bool PtcRequestQueue::Exists(uint32_t type) const {
    for (int i = 0; i < PTC_QUEUE_SIZE; ++i)
        if (filled[i] && entries[i].type == type) return true;
    return false;
}

// ---------------------------------------------------------------- calls

int PlayTimeCtrl_Init(uint16_t ownerModule, uint32_t ownerValue) {
    // A repeated call returns -1 but still counts, so it needs its own PlayTimeCtrl_Exit. Its
    // owner arguments are not used.
    if (g_ptc) {
        ++g_ptc->refs;
        return -1;
    }
    MCT_Create();
    auto* p = new PtcModule;
    p->module = MCT_RegisterModule(PTC_MODULE_TYPE, 0, 0);
    p->owner = ownerModule;
    p->ownerValue = ownerValue;
    p->refs = 1;
    // Must be set before the thread starts, because PtcThread reads it at once.
    g_ptc = p;
    MCT_SetModuleEvent(p->module, &p->wake);
    p->thread = std::thread(PtcThread);
    return 0;
}

// Only the last of the counted users tears the module down. No other call may be running then,
// since the lock is deleted with the module.
void PlayTimeCtrl_Exit() {
    if (!g_ptc || --g_ptc->refs > 0) return;
    g_ptc->quit = true;
    // After the join nothing else touches the groups, so the cleanup needs no lock. Held buffers
    // go back before their cache sessions are unregistered.
    g_ptc->thread.join();
    for (auto& g : g_ptc->groups) {
        if (g->state != PTC_GroupState_Stop) PtcStopAllSessions(g.get());
        PtcReturnOutputFrame(g.get());
        for (auto& m : g->members) {
            if (PtcActive(*m)) {
                MPM_UnregisterSession(m->inputReader);
                MPM_UnregisterSession(m->outputWriter);
            }
            CacheCtrl_Destroy(m->read);
        }
    }
    MCT_SetModuleEvent(g_ptc->module, nullptr);
    MCT_UnregisterModule(g_ptc->module);
    delete g_ptc;
    g_ptc = nullptr;
    MCT_Destroy();
}

int PlayTimeCtrl_CreateGroup(uint32_t holdToWrite) {
    if (!g_ptc) return -1;
    std::lock_guard lock(g_ptc->mu);
    // A released group is taken up again with its old id, so that id becomes valid once more, now
    // for the new group. This is tried before the limit on the number of groups.
    for (auto& g : g_ptc->groups)
        if (g->released) {
            PtcSetUp(g.get(), holdToWrite);
            LOG_Print("[PTC] PlayTimeCtrl_AddGroup ID %d\n", g->id);
            return static_cast<int>(g->id);
        }
    if (g_ptc->groups.size() >= PTC_MAX_GROUPS) return -1;
    auto g = std::make_unique<PlayTimeGroup>();
    g->id = g_ptc->nextId++;
    PtcSetUp(g.get(), holdToWrite);
    LOG_Print("[PTC] PlayTimeCtrl_AddGroup ID %d\n", g->id);
    g_ptc->groups.push_back(std::move(g));
    return static_cast<int>(g_ptc->groups.back()->id);
}

// 0 only means that the request is queued; its outcome comes later as a notice. Returns -1 without
// the module, -2 with a full queue and -3 for an unknown group.
int PlayTimeCtrl_SendRequest(int group, uint32_t type, uint32_t first, uint32_t second) {
    if (!g_ptc) {
        LOG_Print("PlayTimeCtrl_SendRequest failed, not initial\n");
        return -1;
    }
    std::lock_guard lock(g_ptc->mu);
    PlayTimeGroup* g = PtcGroup(group);
    if (!g) {
        LOG_Print("PlayTimeCtrl_SendRequest failed, invalid group ID %d\n", group);
        return -3;
    }
    PtcRequest r;
    r.type = type;
    r.value[0] = first;
    r.value[1] = second;
    const bool ok = g->requests.Queue(r);
    if (!ok) {
        LOG_Print("PlayTimeCtrl_SendRequest failed, buffer full, group ID %d\n", group);
        return -2;
    }
    g_ptc->wake.Release();
    return 0;
}

int PlayTimeCtrl_ReleaseGroup(int group) {
    return PlayTimeCtrl_SendRequest(group, PTC_Request_ReleaseGroup, 0, 0);
}

int PlayTimeCtrl_Register(int group, uint16_t managerModule, uint16_t channel, int inputCache,
                          int outputCache) {
    if (!g_ptc) return -1;
    std::lock_guard lock(g_ptc->mu);
    PlayTimeGroup* g = PtcGroup(group);
    if (!g) return -3;
    PtcRequest r;
    r.type = PTC_Request_Register;
    // The number is given out before the thread has registered the caches, so a caller holding it
    // must still wait for PTC_Ack_Register. It counts up only if the request was queued.
    const uint32_t session = g->sessionCount;
    r.value[0] = session;
    r.value[1] = managerModule;
    r.value[2] = channel;
    r.value[3] = static_cast<uint32_t>(inputCache);
    r.value[4] = static_cast<uint32_t>(outputCache);
    if (!g->requests.Put(r)) return -2;
    ++g->sessionCount;
    g_ptc->wake.Release();
    return static_cast<int>(session);
}

int PlayTimeCtrl_Unregister(int group, uint32_t session) {
    return PlayTimeCtrl_SendRequest(group, PTC_Request_Unregister, session, 0);
}

int PlayTimeCtrl_Play(int group, uint8_t speed, int8_t direction) {
    LOG_Print("[PTC] PlayTimeCtrl_Play group%d, speed %d, direction %d\n", group, speed, direction);
    // Goes through uint8_t so that -1 travels as 255; PtcIntake casts it back to int8_t and gets
    // -1 again.
    return PlayTimeCtrl_SendRequest(group, PTC_Request_Play, speed,
                                    static_cast<uint32_t>(static_cast<uint8_t>(direction)));
}

int PlayTimeCtrl_Stop(int group) {
    return PlayTimeCtrl_SendRequest(group, PTC_Request_Stop, 0, 0);
}

int PlayTimeCtrl_Pause(int group) {
    return PlayTimeCtrl_SendRequest(group, PTC_Request_Pause, 0, 0);
}

int PlayTimeCtrl_Goto(int group, uint32_t msec, uint32_t sec) {
    LOG_Print("[PTC] PlayTimeCtrl_Goto group %d, time %d:%d\n", group, sec, msec);
    // The arguments change places here: requests carry seconds in the first value and milliseconds
    // in the second, as PtcIntake reads them.
    return PlayTimeCtrl_SendRequest(group, PTC_Request_Goto, sec, msec);
}

int PlayTimeCtrl_SetStopTime(int group, uint32_t msec, uint32_t sec) {
    return PlayTimeCtrl_SendRequest(group, PTC_Request_SetStopTime, sec, msec);
}

int PlayTimeCtrl_SetNotify(int group, uint16_t module, uint32_t value) {
    if (!g_ptc) return -1;
    std::lock_guard lock(g_ptc->mu);
    PlayTimeGroup* g = PtcGroup(group);
    if (!g) return -3;
    // Takes effect at once and not through the queue, so answers to requests still waiting go to
    // the new receiver.
    g->notifyModule = module;
    g->notifyValue = value;
    return 0;
}

int PlayTimeCtrl_GetPosition(int group, uint32_t* msec, uint32_t* sec) {
    if (!g_ptc) return -1;
    std::lock_guard lock(g_ptc->mu);
    const PlayTimeGroup* g = PtcGroup(group);
    if (!g) return -3;
    // The time of the last video frame delivered, or the common start before the first one. It
    // does not advance between frames, and either output pointer may be null.
    const MDB_Time t = PtcTime(g->position);
    if (msec) *msec = t.msec;
    if (sec) *sec = t.sec;
    return 0;
}

int PlayTimeCtrl_SetUnpaced(int group) {
    if (!g_ptc) return -1;
    std::lock_guard lock(g_ptc->mu);
    PlayTimeGroup* g = PtcGroup(group);
    if (!g) return -3;
    // Applies at once and lasts until the group is released and set up again; there is no call to
    // turn pacing back on.
    g->paced = false;
    return 0;
}

int PlayTimeCtrl_GetState(int group) {
    if (!g_ptc) return -1;
    std::lock_guard lock(g_ptc->mu);
    PlayTimeGroup* g = PtcGroup(group);
    // -1 stands for an unknown group as well as for a module that is not set up.
    return g ? g->state : -1;
}

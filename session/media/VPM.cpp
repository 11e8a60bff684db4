#include "session/media/VPM.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/LOG.h"
#include "core/MCT.h"
#include "core/MPM.h"
#include "platform/rt/Clock.h"
#include "platform/rt/Thread.h"
#include "session/transport/VTC.h"
#include "session/transport/VtcMessages.h"

namespace {

using namespace std::chrono_literals;

// Transport requests and answers.
constexpr uint16_t kVpmLogin = 0x1901, kVpmLogout = 0x1902, kVpmCommand = 0x1903, kVpmLink = 0x190C,
                   kVpmTransfer = 0x190E, kVpmTransferStop = 0x190F, kVpmDestroy = 0x1910,
                   kVpmTransferAnswerReq = 0x1922;
constexpr uint16_t kVpmLoginAnswer = 0x1915, kVpmLogoutAnswer = 0x1916, kVpmCommandAnswer = 0x1908,
                   kVpmNotice = 0x1909, kVpmLinkAnswer = 0x190D, kVpmTransferAnswer = 0x1911,
                   kVpmTransferStopAnswer = 0x1912, kVpmDestroyAnswer = 0x1913, kVpmError = 0x1918,
                   kVpmDataAnnounced = 0x1921, kVpmTransferDone = 0x1923;
constexpr uint16_t kVpmModuleType = 90;
constexpr uint16_t kVpmTransportClients = 64;
constexpr uint16_t kVpmTransportPort = 9877;
constexpr uint32_t kVpmMessageBuffer = 2048;
constexpr uint16_t kVpmMaxRetry = 6;
constexpr uint64_t kVpmWaitLimitUs = 10'240'000;
constexpr int kVpmCommands = 3;
constexpr auto kVpmIdle = 10ms;
constexpr auto kVpmDeinitPoll = 100ms;
constexpr int kVpmDeinitPolls = 20;

enum class CmdList : uint8_t { Free, Own, Client };

struct VpmCommand {
    std::array<uint8_t, VPM_COMMAND_BLOCK> block{};
    CmdList list = CmdList::Free;
    uint16_t requester = 0;
    uint32_t requesterValue = 0;
    bool answered = false;
    bool finished = false;
};

struct VpmStream {
    uint32_t id = 0;
    uint32_t state = VPM_FREE;
    bool reconnect = false;
    uint8_t option[2] = {1, 0};
    std::string host, user, password;
    uint16_t port = 0;
    uint16_t kind = 0;
    uint16_t ownerModule = 0;
    uint32_t ownerValue = 0;
    uint16_t remoteHost = 0;
    uint16_t channel = 0;
    uint32_t mask = 0;
    uint32_t codec = 0;
    uint32_t cache = 0;
    uint32_t lastCode = 0;
    uint16_t lastMessage = 0;
    std::string appliedHost;
    uint16_t appliedKind = 0;
    uint16_t appliedChannel = 0;
    uint32_t appliedMask = 0;
    uint32_t appliedCodec = 0;
    uint16_t memoryId = 0;
    uint32_t memoryChannel = 0;
    uint16_t linkFlag1 = 0;
    uint32_t linkFlag2 = 0;
    uint16_t retry = 0;
    uint64_t stamp = 0;
    uint16_t generation = 0;  // tells answers to an earlier use of the id apart
    std::array<VpmCommand, kVpmCommands> commands;
};

struct VpmManager {
    std::mutex startLock;  // start and stop
    int users = 0;
    std::mutex lock;     // the stream lock: table, lists and every field
    std::mutex cmdLock;  // command records, taken inside `lock`
    std::array<VpmStream, kVpmStreams> streams;
    std::deque<int> freeList;  // indexes
    std::vector<int> used;     // indexes in list order
    uint16_t module = 0;
    uint16_t transport = 0;
    std::unique_ptr<rt::Semaphore> wake;
    std::unique_ptr<rt::Thread> thread;
    std::array<uint8_t, 24> lastNotice{};
};

VpmManager& VpmM() {
    static VpmManager m;
    return m;
}

uint64_t VpmNowUs() {
    // 0 is "no stamp".
    return static_cast<uint64_t>(rt::GetClock().Monotonic().count()) + 1;
}

template <class T>
void VpmPut(uint8_t* buf, std::size_t at, T v) {
    std::memcpy(buf + at, &v, sizeof v);
}
template <class T>
T VpmGet(const uint8_t* buf, std::size_t at) {
    T v;
    std::memcpy(&v, buf + at, sizeof v);
    return v;
}

uint32_t VpmStreamRef(const VpmStream& s) {
    return (static_cast<uint32_t>(s.generation) << 8) | s.id;
}
uint32_t VpmCommandRef(const VpmStream& s, int index) {
    return VpmStreamRef(s) | (static_cast<uint32_t>(index + 1) << 24);
}

// Under the stream lock: the stream in use that `ref` names.
VpmStream* VpmByRef(uint32_t ref) {
    VpmManager& m = VpmM();
    const uint32_t id = ref & 0xFF;
    if (id < 1 || id > kVpmStreams) return nullptr;
    VpmStream& s = m.streams[id - 1];
    if (s.state == VPM_FREE || VpmStreamRef(s) != (ref & 0xFFFFFF)) return nullptr;
    return &s;
}

VpmStream* VpmInUse(int id) {
    VpmManager& m = VpmM();
    if (id < 1 || id > kVpmStreams) return nullptr;
    VpmStream& s = m.streams[id - 1];
    return s.state == VPM_FREE ? nullptr : &s;
}

bool VpmSend(uint16_t id, const void* payload, uint32_t length) {
    VpmManager& m = VpmM();
    return MCT_SendMessage(m.module, id, 0, m.transport, 0, 0, payload, length) == MCT_OK;
}

void VpmNotify(VpmStream& s, uint16_t message, uint32_t code, const uint8_t* notice = nullptr) {
    s.lastCode = code;
    s.lastMessage = message;
    if (s.ownerModule == 0) return;
    uint8_t p[36] = {};
    VpmPut<uint32_t>(p, 0, code);
    VpmPut<uint32_t>(p, 4, s.ownerValue);
    VpmPut<uint32_t>(p, 8, s.id);
    uint32_t n = 12;
    if (notice) {
        std::memcpy(p + 12, notice, 24);
        n = 36;
    }
    // A notice that cannot be posted is dropped.
    MCT_SendMessage(VpmM().module, message, 0, s.ownerModule, 0, 0, p, n);
}

void VpmStartWait(VpmStream& s) {
    if (s.stamp == 0) s.stamp = VpmNowUs();
}

bool VpmWaitRunOut(const VpmStream& s) {
    return ((VpmNowUs() - s.stamp) & ~uint64_t{1023}) > kVpmWaitLimitUs;
}

// True when the back-off after refusals allows the next login or start.
bool VpmBackoffAllows(VpmStream& s) {
    if (s.retry == 0) return true;
    const uint16_t count = std::min(s.retry, kVpmMaxRetry);
    if (s.stamp == 0) s.stamp = VpmNowUs();
    if (((VpmNowUs() - s.stamp) >> 20) < (uint64_t{1} << count)) return false;
    s.stamp = VpmNowUs();
    return true;
}

// ---------------------------------------------------------------- command records

void VpmReleaseCommands(VpmStream& s) {
    std::lock_guard lk(VpmM().cmdLock);
    for (VpmCommand& c : s.commands) c = VpmCommand{};
}

int VpmTakeCommand(VpmStream& s, CmdList list) {
    std::lock_guard lk(VpmM().cmdLock);
    for (int i = 0; i < kVpmCommands; ++i)
        if (s.commands[i].list == CmdList::Free) {
            s.commands[i] = VpmCommand{};
            s.commands[i].list = list;
            return i;
        }
    return -1;
}

void VpmGiveBack(VpmStream& s, int index) {
    std::lock_guard lk(VpmM().cmdLock);
    s.commands[index] = VpmCommand{};
}

int ClientInFlight(const VpmStream& s) {
    for (int i = 0; i < kVpmCommands; ++i)
        if (s.commands[i].list == CmdList::Client) return i;
    return -1;
}

// ---------------------------------------------------------------- requests

bool VpmLogin(VpmStream& s) {
    if (s.state != VPM_LOGGED_OUT || s.host.empty()) return false;
    uint8_t p[524] = {};
    std::memcpy(p, s.host.data(), std::min<std::size_t>(s.host.size(), 255));
    std::memcpy(p + 256, s.user.data(), std::min<std::size_t>(s.user.size(), 127));
    std::memcpy(p + 384, s.password.data(), std::min<std::size_t>(s.password.size(), 127));
    VpmPut<uint16_t>(p, 512, s.port);
    p[514] = s.option[0];
    p[515] = s.option[1];
    VpmPut<uint32_t>(p, 516, VpmStreamRef(s));
    VpmPut<uint32_t>(p, 520, s.kind == 1 ? 1u : 0u);
    s.state = VPM_LOGIN_SENT;
    VpmStartWait(s);
    if (!VpmSend(kVpmLogin, p, sizeof p)) {
        s.state = VPM_LOGGED_OUT;
        s.reconnect = true;
        return false;
    }
    VpmReleaseCommands(s);
    LogDiscard("[VPM] login %u %s:%u", s.id, s.host.c_str(), s.port);
    return true;
}

bool VpmLogout(VpmStream& s) {
    if (s.state < VPM_LOGGED_IN) return false;
    const uint32_t previous = s.state;
    uint8_t p[4] = {};
    VpmPut<uint16_t>(p, 0, s.remoteHost);
    s.state = VPM_LOGOUT_SENT;
    VpmStartWait(s);
    if (!VpmSend(kVpmLogout, p, sizeof p)) {
        s.state = previous;
        return false;
    }
    s.appliedHost.clear();
    return true;
}

bool VpmSendCommand(VpmStream& s, uint16_t command) {
    const bool change = command == VPM_CMD_CHANGE;
    if (s.state < (change ? VPM_RUNNING : VPM_LOGGED_IN)) return false;
    const int index = VpmTakeCommand(s, CmdList::Own);
    if (index < 0) return false;
    uint8_t* b = s.commands[index].block.data();
    std::memset(b, 0, VPM_COMMAND_BLOCK);
    const bool stop =
        command == VPM_CMD_STOP || command == VPM_CMD_STOP_MASK || command == VPM_CMD_MEDIA_STOP;
    VpmPut<uint32_t>(b, 8, command == VPM_CMD_MEDIA_START ? s.codec : 0u);
    uint32_t mask = 0;
    if (command == VPM_CMD_START_MASK || command == VPM_CMD_MEDIA_START || command == VPM_CMD_CHANGE)
        mask = s.mask;
    else if (command == VPM_CMD_STOP_MASK || command == VPM_CMD_MEDIA_STOP)
        mask = s.appliedMask;
    VpmPut<uint32_t>(b, 12, mask);
    VpmPut<uint16_t>(b, 16, command);
    VpmPut<uint16_t>(b, 18, stop ? s.appliedChannel : s.channel);
    uint8_t p[524] = {};
    VpmPut<uint32_t>(p, 0, VpmCommandRef(s, index));
    VpmPut<uint16_t>(p, 8, s.remoteHost);
    VpmPut<uint16_t>(p, 10, VPM_COMMAND_BLOCK);
    std::memcpy(p + 12, b, VPM_COMMAND_BLOCK);
    const uint32_t previous = s.state;
    s.state = change ? VPM_CHANGE_SENT : stop ? VPM_STOP_SENT : VPM_START_SENT;
    VpmStartWait(s);
    if (!VpmSend(kVpmCommand, p, sizeof p)) {
        s.state = previous;
        VpmGiveBack(s, index);
        return false;
    }
    if (stop) {
        s.memoryId = 0;
        s.memoryChannel = 0;
    }
    LogDiscard("[VPM] command %u 0x%04x ch %u", s.id, command, s.channel);
    return true;
}

uint16_t StartCommandOf(const VpmStream& s) {
    if (s.appliedKind == 1) return VPM_CMD_MEDIA_START;
    return s.mask ? VPM_CMD_START_MASK : VPM_CMD_START;
}
uint16_t StopCommandOf(const VpmStream& s) {
    if (s.appliedKind == 1) return VPM_CMD_MEDIA_STOP;
    return s.appliedMask ? VPM_CMD_STOP_MASK : VPM_CMD_STOP;
}

bool VpmLink(VpmStream& s) {
    if (s.state < VPM_STARTED) return false;
    uint8_t p[16] = {};
    VpmPut<uint16_t>(p, 0, s.remoteHost);
    VpmPut<uint16_t>(p, 2, s.memoryId);
    VpmPut<uint16_t>(p, 4, static_cast<uint16_t>(s.cache));
    VpmPut<uint16_t>(p, 6, s.linkFlag1);
    VpmPut<uint32_t>(p, 8, s.linkFlag2);
    VpmPut<uint32_t>(p, 12, VpmStreamRef(s));
    const uint32_t previous = s.state;
    s.state = VPM_LINK_SENT;
    VpmStartWait(s);
    if (!VpmSend(kVpmLink, p, sizeof p)) {
        s.state = previous;
        return false;
    }
    return true;
}

bool VpmChannelRequest(VpmStream& s, uint16_t message, uint32_t atLeast, uint32_t next) {
    if (s.state < atLeast) return false;
    const uint32_t previous = s.state;
    s.state = next;
    VpmStartWait(s);
    if (!VpmSend(message, &s.memoryChannel, 4)) {
        s.state = previous;
        return false;
    }
    return true;
}
bool VpmTransferStart(VpmStream& s) {
    return VpmChannelRequest(s, kVpmTransfer, VPM_LINKED, VPM_TRANSFER_SENT);
}
bool VpmDestroy(VpmStream& s) {
    return VpmChannelRequest(s, kVpmDestroy, VPM_LINKED, VPM_DESTROY_SENT);
}
bool VpmTransferStop(VpmStream& s) {
    return VpmChannelRequest(s, kVpmTransferStop, VPM_RUNNING, VPM_TRANSFER_STOP_SENT);
}

// ---------------------------------------------------------------- the step

void VpmFreeStream(int index) {
    VpmManager& m = VpmM();
    VpmStream& s = m.streams[index];
    VpmReleaseCommands(s);
    const uint16_t generation = s.generation;
    s = VpmStream{};
    s.id = static_cast<uint32_t>(index + 1);
    s.generation = generation;
    std::erase(m.used, index);
    m.freeList.push_back(index);
}

bool VpmSameSetup(const VpmStream& s, bool channelToo) {
    return s.host == s.appliedHost && s.kind == s.appliedKind && s.channel != 0 &&
           (!channelToo || s.channel == s.appliedChannel) && s.mask == s.appliedMask &&
           s.codec == s.appliedCodec;
}

// One step of a stream → true when it acted (sent a request or freed it).
bool VpmStep(int index) {
    VpmStream& s = VpmM().streams[index];
    switch (s.state) {
        case VPM_LOGGED_OUT:
            if (s.host.empty()) {
                VpmFreeStream(index);
                return false;
            }
            if (s.reconnect && VpmBackoffAllows(s)) {
                s.reconnect = false;
                VpmLogin(s);
                return true;
            }
            return false;
        case VPM_LOGIN_SENT:
        case VPM_LOGOUT_SENT:
            if (s.stamp == 0) {
                s.stamp = VpmNowUs();
                return false;
            }
            if (!VpmWaitRunOut(s)) return false;
            s.stamp = 0;
            if (s.host.empty()) {
                VpmNotify(s, VPM_NOTE_LOGIN_LOST, VPM_CODE_NO_ANSWER);
                VpmFreeStream(index);
                return true;
            }
            s.appliedHost.clear();
            s.reconnect = true;
            s.state = VPM_LOGGED_OUT;
            VpmNotify(s, VPM_NOTE_LOGIN_LOST, VPM_CODE_NO_ANSWER);
            return true;
        case VPM_LOGGED_IN:
            if (s.host.empty() || s.reconnect) {
                VpmLogout(s);
                return true;
            }
            if (s.host != s.appliedHost || s.kind != s.appliedKind) {
                s.reconnect = true;
                VpmLogout(s);
                return true;
            }
            if (s.channel == 0) return false;
            if (!VpmBackoffAllows(s)) return false;
            VpmSendCommand(s, StartCommandOf(s));
            return true;
        case VPM_START_SENT:
        case VPM_STOP_SENT:
        case VPM_LINK_SENT:
        case VPM_DESTROY_SENT:
            if (s.stamp == 0) {
                s.stamp = VpmNowUs();
                return false;
            }
            if (!VpmWaitRunOut(s)) return false;
            s.reconnect = true;
            s.stamp = 0;
            // Logging out from a waiting state: the request leaves it.
            VpmLogout(s);
            return true;
        case VPM_STARTED:
            if (s.host.empty() || s.reconnect) {
                VpmSendCommand(s, StopCommandOf(s));
            } else if (!VpmSameSetup(s, true) || s.memoryId == 0) {
                s.reconnect = true;
                VpmSendCommand(s, StopCommandOf(s));
            } else {
                VpmLink(s);
            }
            return true;
        case VPM_LINKED:
            if (s.host.empty() || s.reconnect) {
                VpmDestroy(s);
            } else if (!VpmSameSetup(s, true)) {
                s.reconnect = true;
                VpmDestroy(s);
            } else {
                VpmTransferStart(s);
            }
            return true;
        case VPM_TRANSFER_SENT:
        case VPM_TRANSFER_STOP_SENT:
        case VPM_CHANGE_SENT:
            if (s.stamp == 0) {
                s.stamp = VpmNowUs();
                return false;
            }
            if (!VpmWaitRunOut(s)) return false;
            s.stamp = 0;
            s.reconnect = true;
            if (s.state == VPM_CHANGE_SENT)
                VpmTransferStop(s);
            else
                VpmDestroy(s);
            return true;
        case VPM_RUNNING:
            if (s.host.empty()) {
                // Transfer first, then the memory channel: a running
                // channel is stopped before it is destroyed.
                VpmTransferStop(s);
                return true;
            }
            if (s.reconnect || !VpmSameSetup(s, false)) {
                s.reconnect = true;
                VpmTransferStop(s);
                return true;
            }
            if (s.channel != s.appliedChannel) {
                VpmSendCommand(s, VPM_CMD_CHANGE);
                return true;
            }
            return false;
        default:
            return false;
    }
}

// ---------------------------------------------------------------- answers

void OnLoginAnswer(const uint8_t* p) {
    VpmStream* s = VpmByRef(VpmGet<uint32_t>(p, 4));
    if (!s) return;
    const uint32_t status = VpmGet<uint32_t>(p, 0);
    if (status == 0) {
        const uint32_t word = VpmGet<uint32_t>(p, 8);
        s->appliedHost = s->host;
        s->remoteHost = static_cast<uint16_t>(word & 0xFFFF);
        s->option[0] = static_cast<uint8_t>(word >> 16);
        s->option[1] = static_cast<uint8_t>(word >> 24);
        s->stamp = 0;
        s->appliedKind = s->kind;
        s->state = VPM_LOGGED_IN;
        VpmNotify(*s, VPM_NOTE_LOGIN, 0);
        return;
    }
    s->state = VPM_LOGGED_OUT;
    s->reconnect = true;
    s->retry = std::min<uint16_t>(s->retry + 1, kVpmMaxRetry);
    if (status != 100) VpmNotify(*s, VPM_NOTE_LOGIN_LOST, status);
    LogDiscard("[VPM] login %u refused %u", s->id, status);
}

void OnLogoutAnswer(const uint8_t* p) {
    VpmStream* s = VpmByRef(VpmGet<uint32_t>(p, 4));
    if (!s) return;
    if (VpmGet<uint32_t>(p, 0) == 0) {
        s->state = VPM_LOGGED_OUT;
        s->stamp = 0;
        VpmNotify(*s, VPM_NOTE_LOGIN_LOST, 0);
    } else {
        s->state = VPM_LOGGED_IN;
    }
}

void VpmClientAnswer(uint16_t to, const uint32_t (&v)[6]) {
    MCT_SendMessage(VpmM().module, VPM_MSG_CLIENT_ANSWER, 0, to, 0, 0, v, sizeof v);
}

void OnCommandAnswer(const uint8_t* p) {
    const uint32_t ref = VpmGet<uint32_t>(p, 4);
    VpmStream* s = VpmByRef(ref);
    const int index = static_cast<int>(ref >> 24) - 1;
    if (!s || index < 0 || index >= kVpmCommands) return;
    VpmCommand& c = s->commands[index];
    const uint8_t* block = p + 16;
    const uint16_t command = VpmGet<uint16_t>(block, 16);
    const uint32_t result = VpmGet<uint32_t>(block, 8);
    const uint16_t memoryId = VpmGet<uint16_t>(block, 18);
    const uint16_t sent = VpmGet<uint16_t>(c.block.data(), 16);
    if (sent == VPM_CMD_CLIENT) {
        if (c.list != CmdList::Client) return;
        c.answered = true;
        if (result == 0xFFFFFFFFu) {
            const uint32_t v[6] = {0xFFFFFFFFu, c.requesterValue, 0, 0, 0, VpmStreamRef(*s)};
            VpmClientAnswer(c.requester, v);
            VpmGiveBack(*s, index);
        } else if (c.finished) {
            VpmGiveBack(*s, index);
        }
        return;
    }
    if (c.list != CmdList::Own || sent != command) return;
    switch (command) {
        case VPM_CMD_START:
        case VPM_CMD_START_MASK:
        case VPM_CMD_MEDIA_START:
            if (result == 0) {
                s->memoryId = memoryId;
                s->linkFlag1 = 1;
                s->linkFlag2 = 1;
                s->retry = 0;
                s->appliedChannel = s->channel;
                s->appliedMask = s->mask;
                s->stamp = 0;
                s->state = VPM_STARTED;
                if (command == VPM_CMD_MEDIA_START) {
                    s->appliedCodec = s->codec;
                    VpmNotify(*s, VPM_NOTE_MEDIA_STARTED, 0);
                }
            } else {
                s->retry = std::min<uint16_t>(s->retry + 1, kVpmMaxRetry);
                s->state = VPM_LOGGED_IN;
                if (command == VPM_CMD_MEDIA_START) VpmNotify(*s, VPM_NOTE_MEDIA_REFUSED, 0);
                LogDiscard("[VPM] start %u refused %u", s->id, result);
            }
            break;
        case VPM_CMD_STOP:
        case VPM_CMD_STOP_MASK:
        case VPM_CMD_MEDIA_STOP:
            if (result == 0) {
                s->appliedHost = s->host;
                s->stamp = 0;
                s->state = VPM_LOGGED_IN;
            } else {
                s->state = VPM_STARTED;
            }
            break;
        case VPM_CMD_CHANGE:
            s->state = VPM_RUNNING;
            if (result == 0) {
                s->retry = 0;
                s->appliedChannel = s->channel;
                s->stamp = 0;
            } else {
                s->retry = std::min<uint16_t>(s->retry + 1, kVpmMaxRetry);
                s->reconnect = true;
            }
            break;
        default:
            break;
    }
    VpmGiveBack(*s, index);
}

void OnLinkAnswer(const uint8_t* p) {
    VpmStream* s = VpmByRef(VpmGet<uint32_t>(p, 4));
    if (!s) return;
    if (VpmGet<uint32_t>(p, 0) == 0) {
        s->memoryChannel = VpmGet<uint32_t>(p, 8);
        s->stamp = 0;
        s->state = VPM_LINKED;
        return;
    }
    s->state = VPM_STARTED;
    VpmSendCommand(*s, StopCommandOf(*s));
}

void OnChannelAnswer(uint16_t id, const uint8_t* p) {
    VpmStream* s = VpmByRef(VpmGet<uint32_t>(p, 4));
    if (!s) return;
    const bool ok = VpmGet<uint32_t>(p, 0) == 0;
    if (ok) s->stamp = 0;
    switch (id) {
        case kVpmTransferAnswer:
            s->state = ok ? VPM_RUNNING : VPM_LINKED;
            if (ok) VpmNotify(*s, VPM_NOTE_RUNNING, 0);
            break;
        case kVpmTransferStopAnswer:
            s->state = ok ? VPM_LINKED : VPM_RUNNING;
            break;
        case kVpmDestroyAnswer:
            if (ok) {
                s->memoryId = 0;
                s->memoryChannel = 0;
            }
            s->state = ok ? VPM_STARTED : VPM_LINKED;
            break;
        default:
            break;
    }
}

void VpmOnError(const uint8_t* p) {
    const uint32_t code = VpmGet<uint32_t>(p, 0);
    const uint32_t ref = VpmGet<uint32_t>(p, 4);
    VpmStream* s = VpmByRef(ref);
    if (!s) return;
    const int index = static_cast<int>(s - VpmM().streams.data());
    switch (code) {
        case 4:
        case 5:
        case 6:
            if ((ref >> 24) != 0) VpmStep(index);
            break;
        case 26:
        case 28:
            s->appliedChannel = 0;
            s->memoryId = 0;
            s->state = VPM_LOGGED_IN;
            VpmStep(index);
            break;
        case 1:
        case 9:
        case 10:
        case 11:
            LogDiscard("[VPM] stream %u dropped %u", s->id, code);
            s->appliedHost.clear();
            VpmNotify(*s, VPM_NOTE_LOGIN_LOST, code);
            if (s->host.empty()) {
                VpmFreeStream(index);
                return;
            }
            s->reconnect = true;
            s->state = VPM_LOGGED_OUT;
            VpmReleaseCommands(*s);
            break;
        default:
            break;
    }
}

void VpmOnNotice(const uint8_t* p) {
    VpmStream* s = VpmByRef(VpmGet<uint32_t>(p, 0));
    if (!s) return;
    const uint16_t type = VpmGet<uint16_t>(p, 8);
    if (type == 1) {
        // The device ended the media stream: with a codec requested the
        // set-up no longer matches and the stream starts again.
        s->appliedCodec = 0;
        VpmNotify(*s, VPM_NOTE_MEDIA_REFUSED, 0);
    } else if (type == 2) {
        std::memcpy(VpmM().lastNotice.data(), p + 12, 24);
        VpmNotify(*s, VPM_NOTE_DEVICE, 0, p + 12);
    }
}

// ---------------------------------------------------------------- client pass-through

void OnClientRequest(uint16_t from, const uint8_t* p) {
    const uint16_t stream = VpmGet<uint16_t>(p, 0);
    const uint16_t channel = VpmGet<uint16_t>(p, 2);
    const uint32_t value = VpmGet<uint32_t>(p, 16);
    VpmStream* s = VpmInUse(stream);
    auto refuse = [&] {
        const uint32_t v[6] = {0xFFFFFFFFu, value, 0, 0, 0, s ? VpmStreamRef(*s) : 0};
        VpmClientAnswer(from, v);
    };
    if (!s || s->state < VPM_LOGGED_IN || channel < 1 || channel > 64 || ClientInFlight(*s) >= 0)
        return refuse();
    const int index = VpmTakeCommand(*s, CmdList::Client);
    if (index < 0) return refuse();
    VpmCommand& c = s->commands[index];
    c.requester = from;
    c.requesterValue = value;
    uint8_t* b = c.block.data();
    VpmPut<uint32_t>(b, 0, VpmGet<uint32_t>(p, 8));
    VpmPut<uint32_t>(b, 4, VpmGet<uint32_t>(p, 12));
    VpmPut<uint16_t>(b, 16, VPM_CMD_CLIENT);
    VpmPut<uint16_t>(b, 18, channel);
    uint8_t out[524] = {};
    VpmPut<uint32_t>(out, 0, VpmCommandRef(*s, index));
    VpmPut<uint16_t>(out, 8, s->remoteHost);
    VpmPut<uint16_t>(out, 10, VPM_COMMAND_BLOCK);
    std::memcpy(out + 12, b, VPM_COMMAND_BLOCK);
    if (!VpmSend(kVpmCommand, out, sizeof out)) {
        VpmGiveBack(*s, index);
        refuse();
    }
}

void VpmAnswerTransfer(uint32_t refuse, uint32_t handle, uint64_t destination, uint32_t capacity,
                       uint32_t value) {
    vtc::TransferAnswer a{};
    a.refuse = refuse;
    a.handle = handle;
    a.destination = destination;
    a.capacity = destination ? capacity : 0;
    a.value = value;
    VpmSend(kVpmTransferAnswerReq, &a, sizeof a);
}

void OnDataAnnounced(const uint8_t* p) {
    VpmStream* s = VpmByRef(VpmGet<uint32_t>(p, 4));
    if (!s) {
        VpmAnswerTransfer(0xFFFFFFFFu, VpmGet<uint32_t>(p, 12), 0, 0, 0);
        return;
    }
    const int index = ClientInFlight(*s);
    if (index < 0) return;
    const VpmCommand& c = s->commands[index];
    const uint32_t v[6] = {0,
                           c.requesterValue,
                           VpmGet<uint32_t>(p, 0),
                           VpmGet<uint16_t>(p, 8),
                           VpmGet<uint32_t>(p, 12),
                           VpmStreamRef(*s)};
    VpmClientAnswer(c.requester, v);
}

void OnClientAccept(const uint8_t* p) {
    VpmStream* s = VpmByRef(VpmGet<uint32_t>(p, 20));
    if (!s) return;
    const int index = ClientInFlight(*s);
    if (index < 0) return;
    const uint64_t destination = VpmGet<uint64_t>(p, 8);
    const uint32_t refuse = destination ? VpmGet<uint32_t>(p, 0) : 0xFFFFFFFFu;
    VpmAnswerTransfer(refuse, VpmGet<uint32_t>(p, 4), destination, VpmGet<uint32_t>(p, 16),
                      VpmCommandRef(*s, index));
}

void OnTransferDone(const uint8_t* p) {
    const uint32_t ref = VpmGet<uint32_t>(p, 4);
    VpmStream* s = VpmByRef(ref);
    const int index = static_cast<int>(ref >> 24) - 1;
    if (!s || index < 0 || index >= kVpmCommands || s->commands[index].list != CmdList::Client) return;
    VpmCommand& c = s->commands[index];
    const uint32_t v[2] = {VpmGet<uint32_t>(p, 0), c.requesterValue};
    MCT_SendMessage(VpmM().module, VPM_MSG_CLIENT_DONE, 0, c.requester, 0, 0, v, sizeof v);
    c.finished = true;
    if (c.answered) VpmGiveBack(*s, index);
}

// Under the stream lock.
void VpmHandle(uint16_t id, uint16_t from, const uint8_t* p, uint16_t length) {
    auto is = [length](uint16_t n) { return length == n; };
    switch (id) {
        case kVpmLoginAnswer:
            if (is(12)) OnLoginAnswer(p);
            break;
        case kVpmLogoutAnswer:
            if (is(8)) OnLogoutAnswer(p);
            break;
        case kVpmCommandAnswer:
            if (is(528)) OnCommandAnswer(p);
            break;
        case kVpmLinkAnswer:
            if (is(12)) OnLinkAnswer(p);
            break;
        case kVpmTransferAnswer:
        case kVpmTransferStopAnswer:
        case kVpmDestroyAnswer:
            if (is(8)) OnChannelAnswer(id, p);
            break;
        case kVpmError:
            if (is(8)) VpmOnError(p);
            break;
        case kVpmNotice:
            if (is(520)) VpmOnNotice(p);
            break;
        case VPM_MSG_CLIENT_REQUEST:
            if (is(24)) OnClientRequest(from, p);
            break;
        case kVpmDataAnnounced:
            if (is(16)) OnDataAnnounced(p);
            break;
        case VPM_MSG_CLIENT_ACCEPT:
            if (is(24)) OnClientAccept(p);
            break;
        case kVpmTransferDone:
            if (is(8)) OnTransferDone(p);
            break;
        default:
            break;
    }
}

void VpmMainThread() {
    VpmManager& m = VpmM();
    std::vector<uint8_t> buffer(kVpmMessageBuffer);
    bool running = true;
    while (running) {
        bool acted = false, timing = false;
        {
            std::lock_guard lk(m.lock);
            // A stream freed by its step leaves the list: walk a copy.
            const std::vector<int> order = m.used;
            for (int index : order) acted |= VpmStep(index);
            timing = !m.used.empty();
        }
        uint16_t length = kVpmMessageBuffer, sender = 0;
        const uint16_t id = MCT_ReceiveMessage(m.module, &length, &sender, buffer.data());
        if (id == MCT_MSG_QUIT) {
            running = false;
        } else if (id != 0) {
            std::lock_guard lk(m.lock);
            VpmHandle(id, sender, buffer.data(), length);
        }
        // The streams' waits are counted in these ticks; with no stream
        // there is nothing to count, and an open, a change or a message
        // releases the wake.
        if (id == 0 && !acted) {
            if (timing)
                m.wake->AcquireFor(kVpmIdle);
            else
                m.wake->Acquire();
        }
    }
}

int VpmOpen(const std::string& host, uint16_t port, const std::string& user, const std::string& password,
            uint16_t kind) {
    VpmManager& m = VpmM();
    std::lock_guard lk(m.lock);
    if (m.module == 0 || host.empty() || m.freeList.empty()) return -1;
    const int index = m.freeList.front();
    m.freeList.pop_front();
    VpmStream& s = m.streams[index];
    const uint16_t generation = static_cast<uint16_t>(s.generation + 1);
    s = VpmStream{};
    s.id = static_cast<uint32_t>(index + 1);
    s.generation = generation;
    s.state = VPM_LOGGED_OUT;
    s.host = host.substr(0, 255);
    s.user = user.substr(0, 31);
    s.password = password.substr(0, 31);
    s.port = port;
    s.reconnect = true;
    s.kind = kind;
    m.used.push_back(index);
    m.wake->Release();
    return static_cast<int>(s.id);
}

// Runs `change` on stream `id` in use, under the stream lock → 0 / -1.
template <class Fn>
int VpmChange(int id, Fn change) {
    VpmManager& m = VpmM();
    std::lock_guard lk(m.lock);
    if (m.module == 0) return -1;
    VpmStream* s = VpmInUse(id);
    if (!s) return -1;
    change(*s);
    m.wake->Release();
    return 0;
}

}  // namespace

int VPM_Init() {
    VpmManager& m = VpmM();
    std::lock_guard sk(m.startLock);
    if (m.users > 0) {
        ++m.users;
        return 0;
    }
    PjlibAddRef();
    {
        std::lock_guard lk(m.lock);
        m.freeList.clear();
        m.used.clear();
        for (int i = 0; i < kVpmStreams; ++i) {
            m.streams[i] = VpmStream{};
            m.streams[i].id = static_cast<uint32_t>(i + 1);
            m.freeList.push_back(i);
        }
    }
    MCT_Create();
    const uint16_t module = MCT_RegisterModule(kVpmModuleType, 0, 0);
    MPM_InitMemPoolMedia(2048, 10240, 1024);
    uint16_t transport = 0;
    if (module == MCT_NO_MODULE ||
        vtc::VTC_Init(0, kVpmTransportClients, kVpmTransportPort, module, &transport) != rt::kSuccess) {
        LogDiscard("[VPM] VPM_Init failed");
        return -1;
    }
    m.wake = std::make_unique<rt::Semaphore>(0, 65535);
    MCT_SetModuleEvent(module, m.wake.get());
    {
        std::lock_guard lk(m.lock);
        m.module = module;
        m.transport = transport ? transport : vtc::VTC_ModuleId();
    }
    m.thread = std::make_unique<rt::Thread>("VPM_Main_Thread", VpmMainThread);
    m.users = 1;
    return 0;
}

int VPM_Deinit() {
    VpmManager& m = VpmM();
    std::lock_guard sk(m.startLock);
    if (m.users == 0) return -1;
    if (--m.users > 0) return 0;
    {
        std::lock_guard lk(m.lock);
        for (VpmStream& s : m.streams) {
            if (s.state == VPM_FREE) continue;
            s.host.clear();
            s.reconnect = false;
            if (s.state >= VPM_LOGGED_IN) VpmLogout(s);
        }
    }
    for (int i = 0; i < kVpmDeinitPolls; ++i) {
        bool busy = false;
        {
            std::lock_guard lk(m.lock);
            for (const VpmStream& s : m.streams) busy |= s.state > VPM_LOGGED_OUT;
        }
        if (!busy) break;
        std::this_thread::sleep_for(kVpmDeinitPoll);
    }
    while (MCT_SendMessage(m.module, MCT_MSG_QUIT, 0, m.module, 0, 0, nullptr, 0) != MCT_OK)
        std::this_thread::sleep_for(kVpmDeinitPoll);
    m.thread.reset();  // joins
    vtc::VTC_Shutdown();
    MCT_SetModuleEvent(m.module, nullptr);
    MCT_UnregisterModule(m.module);
    {
        std::lock_guard lk(m.lock);
        m.module = 0;
        m.transport = 0;
        for (int i = 0; i < kVpmStreams; ++i) m.streams[i].state = VPM_FREE;
        m.used.clear();
    }
    m.wake.reset();
    MPM_ReleaseMemPoolMedia();
    MCT_Destroy();
    PjlibRelease();
    return 0;
}

int VPM_UserCount() {
    VpmManager& m = VpmM();
    std::lock_guard sk(m.startLock);
    return m.users;
}

uint16_t VPM_ModuleId() {
    VpmManager& m = VpmM();
    std::lock_guard lk(m.lock);
    return m.module;
}

int VPM_OpenStream(const std::string& host, uint16_t port, const std::string& user,
                   const std::string& password) {
    return VpmOpen(host, port, user, password, 1);
}

int VPM_OpenChannelStream(const std::string& host, uint16_t port, const std::string& user,
                          const std::string& password) {
    return VpmOpen(host, port, user, password, 0);
}

int VPM_CloseStream(int stream) {
    return VpmChange(stream, [](VpmStream& s) {
        s.host.clear();
        s.reconnect = false;
    });
}

namespace {

int VpmConnectChannel(int stream, uint16_t channel, uint32_t mask, int mediaCache) {
    if (channel < 1 || mediaCache < 0) return -1;
    return VpmChange(stream, [&](VpmStream& s) {
        s.kind = 0;
        s.channel = channel;
        s.mask = mask;
        s.codec = 0;
        s.cache = static_cast<uint32_t>(mediaCache);
        s.retry = 0;
    });
}

}  // namespace

int VPM_ConnectChannelStream(int stream, uint16_t channel, int mediaCache) {
    return VpmConnectChannel(stream, channel, 0, mediaCache);
}

int VPM_ConnectChannelStreamEx(int stream, uint16_t channel, uint32_t mask, int mediaCache) {
    return mask == 0 ? -1 : VpmConnectChannel(stream, channel, mask, mediaCache);
}

int VPM_ConnectMediaStream(uint16_t channel, int stream, int mediaCache, uint32_t codec) {
    if (channel < 1 || mediaCache < 0) return -1;
    return VpmChange(stream, [&](VpmStream& s) {
        s.kind = 1;
        s.channel = channel;
        s.codec = codec;
        s.cache = static_cast<uint32_t>(mediaCache);
        s.retry = 0;
    });
}

int VPM_DisconnectMediaStream(int stream) {
    return VpmChange(stream, [](VpmStream& s) {
        s.channel = 0;
        s.mask = 0;
        s.codec = 0;
        s.retry = 0;
    });
}

uint32_t VPM_GetStreamState(int stream) {
    if (stream < 1 || stream > kVpmStreams) return 0;
    VpmManager& m = VpmM();
    std::lock_guard lk(m.lock);
    return m.streams[stream - 1].state;
}

int VPM_SetStreamOption(int stream, uint16_t ownerModule, uint32_t ownerValue) {
    return VpmChange(stream, [&](VpmStream& s) {
        s.ownerModule = ownerModule;
        s.ownerValue = ownerValue;
    });
}

#include "devicecmd/CTamblet2Ctrl.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "core/MCT.h"
#include "devicecmd/BrandHelpers.h"
#include "devicecmd/CgiEngine.h"
#include "devicecmd/GroupEngine.h"
#include "devicecmd/HttpExchange.h"
#include "platform/rt/Clock.h"

namespace tamblet {

namespace {

constexpr int kEngineContexts = 128;
constexpr int kMobotixGroup = 6;
constexpr int kMobotixItem = 20;
constexpr const char* kXmlCommandPath = "/xmlcmd.cgi?";
// A blocking call gives up this long after its request's own time-out: the
// engine always answers by then unless its reply was lost.
constexpr int kBlockingGrace = 10;
constexpr int32_t kGaveUp = -1000;  // internal: no reply within the bound
// How long a refused post is tried again (real time; the host thread waits).
constexpr auto kPostPatience = std::chrono::seconds(2);

// One value for the whole process: a tick of some control is running.
std::atomic<bool> g_tickInProgress{false};

std::mutex g_brandConversionsLock;
Tamblet2Conversions g_brandConversions;

// What the control uses where no conversion was installed: the engine's own.
Tamblet2Conversions Conversions() {
    std::lock_guard lk(g_brandConversionsLock);
    Tamblet2Conversions c = g_brandConversions;
    if (!c.mobotixPoint)
        c.mobotixPoint = [](const std::string& mode, const std::string& target, const std::string& resolution,
                            int32_t direction, int32_t speed, int32_t& x, int32_t& y) {
            return CGI_TargetPoint(mode, target, resolution, direction, speed, x, y) == 0;
        };
    if (!c.streamSpec)
        c.streamSpec = [](int32_t brand, int32_t format, const std::string& resolution, int32_t rate,
                          int32_t quality, int32_t fps, int32_t bitRate) {
            std::string text;
            return CGI_StreamSpecText(brand, format, resolution, rate, quality, fps, bitRate, text) == 0
                       ? text
                       : std::string();
        };
    return c;
}

bool InRange(int32_t h) {
    return h >= 0 && h < kHandleCount;
}

// A port the caller gives outside 1..65535 is refused, never wrapped into
// another device's port.
bool ValidPort(int32_t port) {
    return port >= 1 && port <= 65535;
}

int32_t FirstStatusCode(int32_t status) {
    if (status == kCgiNoProfile) return kTbNoTemplate;
    if (status == kCgiNothingToSend) return kTbNothingToSend;
    return kTbCannotStart;
}

int32_t FinalStatusCode(int32_t status) {
    if (status == kCgiOk) return kTbSuccess;
    if (status == kCgiTimedOut) return kTbTimedOut;
    if (status == kCgiUnauthorised) return kTbUnauthorised;
    return kTbFailed;
}

template <class T>
struct FreeDeleter {
    void operator()(T* p) const noexcept { std::free(p); }
};

template <class T>
std::unique_ptr<T, FreeDeleter<T>> Zeroed(std::size_t count) {
    // calloc: the large reply areas cost memory only where they are used.
    void* p = std::calloc(count, sizeof(T));
    if (!p) throw std::bad_alloc();
    return std::unique_ptr<T, FreeDeleter<T>>(static_cast<T*>(p));
}

}  // namespace

void SetTamblet2Conversions(Tamblet2Conversions conversions) {
    std::lock_guard lk(g_brandConversionsLock);
    g_brandConversions = std::move(conversions);
}

struct CTamblet2Ctrl::Pools {
    // Group pool (mode 0).
    int32_t groupState[kHandleCount] = {};
    bool groupAbandoned[kHandleCount] = {};
    HandleRecord groupRecord[kHandleCount];
    std::unique_ptr<GroupRequest, FreeDeleter<GroupRequest>> groupRequest =
        Zeroed<GroupRequest>(kHandleCount);
    std::unique_ptr<char, FreeDeleter<char>> groupReply =
        Zeroed<char>(static_cast<std::size_t>(kHandleCount) * kGroupReplySize);
    int32_t groupReplyLength[kHandleCount] = {};

    // Transmit pool (mode 1).
    int32_t transmitState[kHandleCount] = {};
    bool transmitAbandoned[kHandleCount] = {};
    HandleRecord transmitRecord[kHandleCount];
    std::unique_ptr<TransmitRequest, FreeDeleter<TransmitRequest>> transmitRequest =
        Zeroed<TransmitRequest>(kHandleCount);
    std::string transmitText[kHandleCount];
    std::unique_ptr<char, FreeDeleter<char>> transmitReply =
        Zeroed<char>(static_cast<std::size_t>(kHandleCount) * kTransmitReplySize);
    int32_t transmitReplyLength[kHandleCount] = {};  // bytes of the finished reply

    CameraInitRequest cameraInit{};
    // The request and reply areas hold an earlier run's values; before the
    // first run they are as calloc gave them (all zero), untouched.
    bool used = false;

    GroupRequest& Group(int32_t h) { return groupRequest.get()[h]; }
    const GroupRequest& Group(int32_t h) const { return groupRequest.get()[h]; }
    TransmitRequest& Transmit(int32_t h) { return transmitRequest.get()[h]; }
    const TransmitRequest& Transmit(int32_t h) const { return transmitRequest.get()[h]; }
    char* GroupReply(int32_t h) { return groupReply.get() + static_cast<std::size_t>(h) * kGroupReplySize; }
    const char* GroupReply(int32_t h) const {
        return groupReply.get() + static_cast<std::size_t>(h) * kGroupReplySize;
    }
    char* TransmitReply(int32_t h) {
        return transmitReply.get() + static_cast<std::size_t>(h) * kTransmitReplySize;
    }
    const char* TransmitReply(int32_t h) const {
        return transmitReply.get() + static_cast<std::size_t>(h) * kTransmitReplySize;
    }
    int32_t* States(int mode) { return mode == 0 ? groupState : transmitState; }
    // The handle whose record this is, or -1 when it is none of this pool's.
    static int32_t IndexOf(const HandleRecord* records, uintptr_t address) {
        auto base = reinterpret_cast<uintptr_t>(records);
        if (address < base) return -1;
        uintptr_t off = address - base;
        if (off % sizeof(HandleRecord) != 0) return -1;
        uintptr_t idx = off / sizeof(HandleRecord);
        return idx < kHandleCount ? static_cast<int32_t>(idx) : -1;
    }
};

CTamblet2Ctrl::CTamblet2Ctrl() : m_pools(std::make_unique<Pools>()) {}

CTamblet2Ctrl::~CTamblet2Ctrl() {
    if (m_running) DestroyCGI();
}

void CTamblet2Ctrl::CGITimeout(int32_t seconds) noexcept {
    m_timeout = seconds;
    m_modified = true;
}

void CTamblet2Ctrl::SetProfilePath(const std::string& path) {
    m_profilePath = path;
    m_modified = true;
}

// ------------------------------------------------------------------ start and stop

int32_t CTamblet2Ctrl::InitCGI() {
    if (m_running) return kTbAlreadyRunning;
    PjlibAddRef();
    // Clearing the fresh areas would make every page of them resident.
    if (m_pools->used) {
        for (int h = 0; h < kHandleCount; ++h) {
            m_pools->Group(h) = GroupRequest{};
            m_pools->Transmit(h) = TransmitRequest{};
            m_pools->groupReplyLength[h] = 0;
            m_pools->transmitReplyLength[h] = 0;
        }
    }
    m_pools->used = true;
    CGI_Init(kEngineContexts, m_profilePath.empty() ? nullptr : m_profilePath.c_str(), nullptr, 0);
    MCT_Create();
    m_blockingModule = MCT_RegisterModule(kCgiModuleType, 0, 0);
    m_asyncModule = MCT_RegisterModule(kCgiModuleType, 0, 0);
    m_running = true;
    return kTbSuccess;
}

int32_t CTamblet2Ctrl::DestroyCGI() {
    if (!m_running) return 0;
    m_running = false;
    while (g_tickInProgress) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The engine may outlive this control (another user keeps it): nothing of
    // ours may be written after our records go.
    CGI_CancelClient({m_asyncModule, m_blockingModule});
    PjlibRelease();
    MCT_UnregisterModule(m_blockingModule);
    MCT_UnregisterModule(m_asyncModule);
    m_blockingModule = m_asyncModule = MCT_NO_MODULE;
    CGI_Deinit();
    MCT_Destroy();
    return 0;
}

// ------------------------------------------------------------------ handles

int32_t CTamblet2Ctrl::GetHandleIDCount(int32_t lMode) const {
    if (lMode != 0 && lMode != 1) return 0;
    const int32_t* states = lMode == 0 ? m_pools->groupState : m_pools->transmitState;
    return static_cast<int32_t>(std::count(states, states + kHandleCount, kFree));
}

int32_t CTamblet2Ctrl::TakeFree(int mode) {
    int32_t* states = m_pools->States(mode);
    for (int32_t h = 0; h < kHandleCount; ++h) {
        if (states[h] != kFree) continue;
        states[h] = kReserved;
        if (mode == 0) {
            m_pools->Group(h) = GroupRequest{};
            m_pools->groupAbandoned[h] = false;
        } else {
            m_pools->Transmit(h) = TransmitRequest{};
            m_pools->transmitAbandoned[h] = false;
        }
        return h;
    }
    return kTbNoHandle;
}

int32_t CTamblet2Ctrl::GetNewHandleID(int32_t lMode) {
    if (lMode != 0 && lMode != 1) return kTbNoHandle;
    return TakeFree(lMode);
}

int32_t CTamblet2Ctrl::ReleaseHandleID(int32_t lMode, int32_t lHandleID) {
    if (lMode != 0 && lMode != 1) return 0;
    if (!InRange(lHandleID)) return kTbHandleOutOfRange;
    int32_t& state = m_pools->States(lMode)[lHandleID];
    if (state == kReplyReady) {
        state = kFree;
        return kTbSuccess;
    }
    return state == kInProgress ? kTbHandleBusy : kTbHandleNotSent;
}

int32_t CTamblet2Ctrl::HandleStateOf(int32_t lMode, int32_t lHandleID) const {
    if ((lMode != 0 && lMode != 1) || !InRange(lHandleID)) return -1;
    return lMode == 0 ? m_pools->groupState[lHandleID] : m_pools->transmitState[lHandleID];
}

// ------------------------------------------------------------------ posting and waiting

int32_t CTamblet2Ctrl::PostRequest(uint16_t from, uint16_t messageId, const void* record) {
    // The engine's queue is full while its message thread waits for a free
    // context: a burst of requests is posted again for a short while, until
    // the engine takes it, rather than lost.
    const auto until = std::chrono::steady_clock::now() + kPostPatience;
    for (;;) {
        if (MCT_SendMessage(from, messageId, 0, CGI_ModuleId(), 0, 0, &record, sizeof record) == MCT_OK)
            return kTbSuccess;
        if (CGI_ModuleId() == MCT_NO_MODULE || std::chrono::steady_clock::now() >= until)
            return kTbPostFailed;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int32_t CTamblet2Ctrl::WaitBlocking(uint16_t firstId, uint16_t finalId, const HandleRecord* record,
                                    int32_t timeoutSec) {
    const auto limit = std::chrono::seconds(EffectiveTimeout(timeoutSec) + kBlockingGrace);
    const auto start = rt::GetClock().Monotonic();
    alignas(8) uint8_t buffer[1024];
    for (;;) {
        uint16_t length = 0;
        uint16_t sender = 0;
        uint16_t id = CGI_TakeMessage(m_blockingModule, &sender, buffer, sizeof buffer, &length, 1000);
        if (id == 0 || length < sizeof(EngineReply)) {
            if (rt::GetClock().Monotonic() - start > limit) return kGaveUp;
            continue;
        }
        EngineReply reply;
        std::memcpy(&reply, buffer, sizeof reply);
        if (reply.value != reinterpret_cast<uintptr_t>(record)) {
            // A late reply of a request an earlier blocking call gave up on.
            HandleReply(id, reply, false);
            continue;
        }
        if (id == firstId) {
            if (reply.status == kCgiOk) continue;
            return FirstStatusCode(reply.status);
        }
        if (id == finalId) return FinalStatusCode(reply.status);
    }
}

int32_t CTamblet2Ctrl::Dispatch(int mode, int32_t h, const void* request, bool blocking) {
    bool group = mode == 0;
    uint16_t from = blocking ? m_blockingModule : m_asyncModule;
    if (PostRequest(from, group ? kMsgGroupRequest : kMsgTransmitRequest, request) != kTbSuccess)
        return kTbPostFailed;
    if (!blocking) return kTbSuccess;
    const HandleRecord* rec = group ? &m_pools->groupRecord[h] : &m_pools->transmitRecord[h];
    int32_t r = group ? WaitBlocking(kMsgGroupFirstReply, kMsgGroupFinalReply, rec, m_timeout)
                      : WaitBlocking(kMsgTransmitFirstReply, kMsgTransmitFinalReply, rec, m_timeout);
    // Given up: the engine may still write into the request, so the slot
    // stays in progress until its late reply shows up.
    if (r == kGaveUp) (group ? m_pools->groupAbandoned : m_pools->transmitAbandoned)[h] = true;
    return r;
}

bool CTamblet2Ctrl::HandleReply(uint16_t id, const EngineReply& reply, bool fromTick) {
    bool group = id == kMsgGroupFirstReply || id == kMsgGroupFinalReply;
    bool transmit = id == kMsgTransmitFirstReply || id == kMsgTransmitFinalReply;
    if (!group && !transmit) return false;  // camera initialisation answers are dropped
    bool first = id == kMsgGroupFirstReply || id == kMsgTransmitFirstReply;
    const HandleRecord* records = group ? m_pools->groupRecord : m_pools->transmitRecord;
    int32_t h = Pools::IndexOf(records, reply.value);
    if (h < 0) return false;
    int32_t& state = (group ? m_pools->groupState : m_pools->transmitState)[h];
    bool& abandoned = (group ? m_pools->groupAbandoned : m_pools->transmitAbandoned)[h];
    if (!fromTick) {
        // Only a request a blocking call gave up on is settled here: its
        // handle is freed once the engine is done with it.
        if (abandoned && (!first || reply.status != kCgiOk)) {
            abandoned = false;
            state = kFree;
        }
        return false;
    }
    const HandleRecord& rec = records[h];
    int32_t code;
    if (first) {
        if (reply.status == kCgiOk) return false;
        code = FirstStatusCode(reply.status);
        state = kFree;
    } else {
        if (group) {
            m_pools->groupReplyLength[h] = m_pools->Group(h).replyBuffer
                                               ? std::clamp(m_pools->Group(h).replySize, 0, kGroupReplySize)
                                               : 0;
        } else {
            m_pools->transmitReplyLength[h] =
                std::clamp(m_pools->Transmit(h).replyLength, 0, kTransmitReplySize);
        }
        code = FinalStatusCode(reply.status);
        if (code == kTbSuccess && !rec.notify) {
            state = kFree;
            return false;
        }
        state = code == kTbSuccess ? kReplyReady : kFree;
    }
    if (!m_sink) return false;
    if (group)
        m_sink->GroupCommandReceive(h, rec.groupId, code);
    else
        m_sink->TransmitCommandReceive(h, code);
    return true;
}

void CTamblet2Ctrl::Tick() {
    if (!m_running) return;
    g_tickInProgress = true;
    try {
        alignas(8) uint8_t buffer[1024];
        uint16_t length = 0;
        uint16_t sender = 0;
        // No blocking call runs during a tick: what waits on the blocking
        // module are late replies of calls that gave up, whose handles come
        // back here.
        while (uint16_t id = CGI_TakeMessage(m_blockingModule, &sender, buffer, sizeof buffer, &length, 0)) {
            if (length < sizeof(EngineReply)) continue;
            EngineReply reply;
            std::memcpy(&reply, buffer, sizeof reply);
            HandleReply(id, reply, false);
        }
        // Replies that fire no event (a first reply that the request runs, the
        // answers to CameraInit) are taken in the same tick, so the events keep
        // their pace of one per tick and the queue never fills with them.
        for (int taken = 0; taken < 2 * kHandleCount; ++taken) {
            uint16_t id = CGI_TakeMessage(m_asyncModule, &sender, buffer, sizeof buffer, &length, 0);
            if (id == 0) break;
            if (length < sizeof(EngineReply)) continue;
            EngineReply reply;
            std::memcpy(&reply, buffer, sizeof reply);
            if (HandleReply(id, reply, true)) break;
        }
    } catch (...) {
        // A failing handler must not stop the ticks.
    }
    g_tickInProgress = false;
}

// ------------------------------------------------------------------ group commands

void CTamblet2Ctrl::FillGroupHeader(int32_t h, const std::string& ip, int32_t port, const std::string& user,
                                    const std::string& password, int32_t brand, int32_t videoId,
                                    int32_t groupId, int32_t setFlag) {
    GroupRequest& req = m_pools->Group(h);
    req.record = &m_pools->groupRecord[h];
    req.reserved0 = 0;
    req.brand = brand;
    CopyField(req.userName, user.c_str());
    CopyField(req.password, password.c_str());
    CopyField(req.ipAddress, ip.c_str());
    req.httpPort = static_cast<uint16_t>(port);
    req.videoId = videoId;
    req.timeoutSec = m_timeout;
    req.setFlag = setFlag;
    req.groupId = groupId;
}

int32_t CTamblet2Ctrl::GetCGIGroupCommand(const std::string& IPAddress, int32_t HttpPort,
                                          const std::string& UserName, const std::string& Password,
                                          int32_t Brand, int32_t GroupID, int32_t VideoID, int32_t Blocking,
                                          int32_t HandleReturn) {
    if (!m_running) return kTbNotRunning;
    if (!ValidPort(HttpPort)) return kTbCannotStart;
    int32_t h = -1;
    try {
        h = TakeFree(0);
        if (h < 0) return kTbNoHandle;
        HandleRecord& rec = m_pools->groupRecord[h];
        rec = HandleRecord{};
        rec.handleId = h;
        rec.groupId = GroupID;
        rec.notify = HandleReturn != 0;
        m_pools->Group(h) = GroupRequest{};
        FillGroupHeader(h, IPAddress, HttpPort, UserName, Password, Brand, VideoID, GroupID, 0);
        m_pools->Group(h).replySize = kGroupReplySize;
        m_pools->groupReplyLength[h] = 0;
        m_pools->groupState[h] = kInProgress;
        int32_t r = Dispatch(0, h, &m_pools->Group(h), Blocking != 0);
        if (r == kGaveUp) return kTbTimedOut;
        if (r == kTbPostFailed || Blocking) m_pools->groupState[h] = kFree;
        return r == kTbSuccess ? h : r;
    } catch (...) {
        if (h >= 0) m_pools->groupState[h] = kFree;
        return kTbException;
    }
}

std::string CTamblet2Ctrl::GetGroupItemValue(int32_t lHandleID, int32_t lItemID) const {
    if (!InRange(lHandleID) || lItemID < 0 || lItemID >= kGroupItemCount) return "ERROR";
    const char* item = m_pools->Group(lHandleID).items[lItemID];
    return std::string(item, strnlen(item, kItemValueSize));
}

int32_t CTamblet2Ctrl::SetCgiItemValue(int32_t lHandleID, int32_t ItemID, const std::string& ItemValue) {
    if (!InRange(lHandleID) || ItemID < 0 || ItemID >= kGroupItemCount) return kTbBadHandle;
    CopyField(m_pools->Group(lHandleID).items[ItemID], ItemValue.c_str());
    return kTbSuccess;
}

int32_t CTamblet2Ctrl::SetGroupCgi(int32_t lHandleID, const std::string& IPAddr, int32_t HttpPort,
                                   const std::string& UserName, const std::string& Password, int32_t Brand,
                                   int32_t VideoID, int32_t GroupID, int32_t lMode) {
    if (!m_running) return kTbNotRunning;
    if (!InRange(lHandleID)) return kTbBadHandle;
    int32_t h = lHandleID;
    if (!ValidPort(HttpPort)) {
        m_pools->groupState[h] = kReplyReady;  // the caller releases it, as after any outcome
        return kTbCannotStart;
    }
    try {
        HandleRecord& rec = m_pools->groupRecord[h];
        rec.handleId = h;
        rec.groupId = GroupID;
        rec.notify = 1;
        FillGroupHeader(h, IPAddr, HttpPort, UserName, Password, Brand, VideoID, GroupID, 1);
        std::memset(m_pools->GroupReply(h), 0, kGroupReplySize);
        m_pools->Group(h).replyBuffer = m_pools->GroupReply(h);
        m_pools->Group(h).replySize = kGroupReplySize;
        m_pools->groupReplyLength[h] = 0;
        m_pools->groupAbandoned[h] = false;
        m_pools->groupState[h] = kInProgress;
        int32_t r = Dispatch(0, h, &m_pools->Group(h), lMode != 0);
        if (r == kGaveUp) return kTbTimedOut;
        if (r == kTbPostFailed || lMode) m_pools->groupState[h] = kReplyReady;
        if (lMode && r != kTbPostFailed)
            m_pools->groupReplyLength[h] = std::clamp(m_pools->Group(h).replySize, 0, kGroupReplySize);
        return r;
    } catch (...) {
        m_pools->groupState[h] = kFree;
        return kTbException;
    }
}

std::string CTamblet2Ctrl::GetGroupCGIReturn(int32_t lHandleID) const {
    if (!InRange(lHandleID)) return "ERROR";
    const char* reply = m_pools->GroupReply(lHandleID);
    std::size_t n = strnlen(reply, static_cast<std::size_t>(m_pools->groupReplyLength[lHandleID]));
    return n ? std::string(reply, n) : "ERROR";
}

// ------------------------------------------------------------------ pan-tilt and stream settings

std::string CTamblet2Ctrl::GetMobotixXY(const std::string& CamMode, const std::string& TargetCam,
                                        const std::string& Resolution) const {
    try {
        auto point = Conversions().mobotixPoint;
        int32_t x = 0, y = 0;
        if (!point || !point(CamMode, TargetCam, Resolution, 0, 0, x, y)) return "-170";
        return std::to_string(x) + "," + std::to_string(y);
    } catch (...) {
        return "-170";
    }
}

std::string CTamblet2Ctrl::GetStreamSpec(int32_t BrandCode, int32_t FormatCode, const std::string& Resolution,
                                         int32_t RateCtrl, int32_t Quality, int32_t FPS,
                                         int32_t BitRate) const {
    try {
        auto convert = Conversions().streamSpec;
        if (!convert) return {};
        std::string text = convert(BrandCode, FormatCode, Resolution, RateCtrl, Quality, FPS, BitRate);
        return text.size() > 255 ? std::string() : text;
    } catch (...) {
        return "-170";
    }
}

int32_t CTamblet2Ctrl::SetMobotixPT(const std::string& IPAddr, int32_t HttpPort, const std::string& UserName,
                                    const std::string& Password, int32_t Brand, int32_t VideoID,
                                    const std::string& Mode, const std::string& Target,
                                    const std::string& Resolution, int32_t Direction, int32_t Speed) {
    if (!m_running) return kTbNotRunning;
    if (!ValidPort(HttpPort)) return kTbCannotStart;
    int32_t h = -1;
    try {
        h = TakeFree(0);
        if (h < 0) return kTbNoHandle;
        auto point = Conversions().mobotixPoint;
        int32_t x = 0, y = 0;
        if (point && !point(Mode, Target, Resolution, Direction, Speed, x, y)) x = y = 0;
        char xy[32];
        std::snprintf(xy, sizeof xy, "%d,%d", x, y);
        CopyField(m_pools->Group(h).items[kMobotixItem], xy);
        HandleRecord& rec = m_pools->groupRecord[h];
        rec = HandleRecord{};
        rec.handleId = h;
        rec.groupId = kMobotixGroup;
        rec.notify = 0;  // a pan-tilt step completes without an event
        FillGroupHeader(h, IPAddr, HttpPort, UserName, Password, Brand, VideoID, kMobotixGroup, 1);
        if (PostRequest(m_asyncModule, kMsgGroupRequest, &m_pools->Group(h)) != kTbSuccess) {
            std::printf("ERROR send message\n");
            m_pools->groupState[h] = kFree;
            return kTbPostFailed;
        }
        std::printf("Send Cgi OK ! \n");
        return h;
    } catch (...) {
        if (h >= 0) m_pools->groupState[h] = kFree;
        return kTbException;
    }
}

// ------------------------------------------------------------------ camera initialisation

int32_t CTamblet2Ctrl::CameraInit(const std::string& IPAddress, int32_t HttpPort, const std::string& UserName,
                                  const std::string& Password, int32_t Brand, int32_t /*Blocking*/) {
    try {
        if (!ValidPort(HttpPort)) {
            std::printf("ERROR port %d\n", HttpPort);
            return 0;
        }
        CameraInitRequest& req = m_pools->cameraInit;
        req = CameraInitRequest{};
        CopyField(req.ipAddress, IPAddress.c_str());
        req.httpPort = static_cast<uint16_t>(HttpPort);
        CopyField(req.userName, UserName.c_str());
        CopyField(req.password, Password.c_str());
        req.brand = Brand;
        if (MCT_SendMessage(m_asyncModule, kMsgCameraInitRequest, 0, CGI_ModuleId(), 0, 0, &req,
                            sizeof req) != MCT_OK)
            std::printf("ERROR send message\n");
        return 0;
    } catch (...) {
        return kTbException;
    }
}

// ------------------------------------------------------------------ transmit and general requests

int32_t CTamblet2Ctrl::TransmitRequestCommon(const std::string& ip, int32_t port, const std::string& user,
                                             const std::string& password, const std::string& path,
                                             const std::string& text, const std::string& userData,
                                             int32_t post, int32_t notify, int32_t blocking) {
    if (!m_running) return kTbNotRunning;
    if (!ValidPort(port)) return kTbCannotStart;
    int32_t h = -1;
    try {
        h = TakeFree(1);
        if (h < 0) return kTbNoHandle;
        HandleRecord& rec = m_pools->transmitRecord[h];
        rec = HandleRecord{};
        rec.handleId = h;
        rec.groupId = -1;
        CopyField(rec.userData, userData.c_str());
        rec.notify = notify;
        m_pools->transmitState[h] = kInProgress;
        m_pools->transmitText[h] = text;
        m_pools->transmitReplyLength[h] = 0;
        TransmitRequest& req = m_pools->Transmit(h);
        req = TransmitRequest{};
        CopyField(req.ipAddress, ip.c_str());
        req.httpPort = static_cast<uint16_t>(port);
        CopyField(req.userName, user.c_str());
        CopyField(req.password, password.c_str());
        req.post = post;
        CopyField(req.path, path.c_str());
        req.requestText = m_pools->transmitText[h].c_str();
        req.replyBuffer = m_pools->TransmitReply(h);
        req.replyLength = kTransmitReplySize;
        req.timeoutSec = m_timeout;
        req.record = &rec;
        int32_t r = Dispatch(1, h, &req, blocking != 0);
        if (r == kGaveUp) return kTbTimedOut;
        if (r == kTbPostFailed) m_pools->transmitState[h] = kFree;
        if (r == kTbPostFailed || !blocking) return r == kTbSuccess ? h : r;
        m_pools->transmitReplyLength[h] = std::clamp(req.replyLength, 0, kTransmitReplySize);
        m_pools->transmitState[h] = r == kTbSuccess ? kReplyReady : kFree;
        return r == kTbSuccess ? h : r;
    } catch (...) {
        if (h >= 0) m_pools->transmitState[h] = kFree;
        return kTbException;
    }
}

int32_t CTamblet2Ctrl::GetCGITransmitCommand(const std::string& IPAddress, int32_t HttpPort,
                                             const std::string& UserName, const std::string& Password,
                                             int32_t /*Brand*/, const std::string& CommandText,
                                             int32_t Blocking, int32_t HandleReturn) {
    return TransmitRequestCommon(IPAddress, HttpPort, UserName, Password, kXmlCommandPath, CommandText, "", 1,
                                 HandleReturn != 0, Blocking);
}

int32_t CTamblet2Ctrl::GeneralCGI(const std::string& IPAddress, int32_t HttpPort, const std::string& UserName,
                                  const std::string& Password, int32_t /*Brand*/, const std::string& CGI,
                                  const std::string& Command, const std::string& UserData, int32_t Blocking,
                                  int32_t bPost) {
    return TransmitRequestCommon(IPAddress, HttpPort, UserName, Password, CGI, Command, UserData, bPost != 0,
                                 1, Blocking);
}

std::string CTamblet2Ctrl::TransmitReply(int32_t h) const {
    return std::string(m_pools->TransmitReply(h), static_cast<std::size_t>(m_pools->transmitReplyLength[h]));
}

std::string CTamblet2Ctrl::GetTransmitItemValue(int32_t lHandleID) const {
    if (!InRange(lHandleID)) return "ERROR";
    try {
        std::string reply = TransmitReply(lHandleID);
        std::size_t at = reply.find("<RESPONSE");
        if (at == std::string::npos || at == 0) return "[ERROR]" + reply;
        return reply.substr(at);
    } catch (...) {
        return "ERROR";
    }
}

std::string CTamblet2Ctrl::GetTransmitErrorReturn(int32_t lHandleID) const {
    if (!InRange(lHandleID)) return "ERROR";
    return TransmitReply(lHandleID);
}

std::string CTamblet2Ctrl::GetGeneralCGIReturn(int32_t lHandleID) const {
    if (!InRange(lHandleID)) return "ERROR";
    std::string reply = TransmitReply(lHandleID);
    if (reply.empty()) return {};
    if (reply.rfind("HTTP", 0) != 0) return reply;
    if (reply.find("OK") == std::string::npos) return "[ERROR]" + reply;
    // The body is found by the content-length header of a complete header
    // block; a device that closed before sending its whole body leaves the
    // reader asking for more, and the body at hand is the answer then.
    HttpReplyReader reader;
    reader.Feed(reply);
    return reader.Body();
}

std::string CTamblet2Ctrl::GetGeneralCGIUserData(int32_t lHandleID) {
    if (!m_running) return {};
    if (!InRange(lHandleID)) return "ERROR";
    HandleRecord& rec = m_pools->transmitRecord[lHandleID];
    std::string data(rec.userData, strnlen(rec.userData, sizeof rec.userData));
    std::memset(rec.userData, 0, sizeof rec.userData);
    return data;
}

}  // namespace tamblet

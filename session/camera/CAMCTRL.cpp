#include "session/camera/CAMCTRL.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "core/MCT.h"
#include "session/camera/CGIW.h"
#include "session/camera/CamEngine.h"

namespace {

std::mutex g_engineLock;
CamCgiEngine g_engine;

// Start count and records: the counts change under the worker lock (the
// process-wide lock of MCT_WorkerLock), the free list under its own.
int g_users = 0;
bool g_worker = false;
// The brand a camera whose brand is not yet known is asked with: the
// engine may hold more brands than the list camera control was started with.
int g_listBrand = 1;
std::mutex g_listLock;
std::vector<std::unique_ptr<CameraRecord>> g_all;
std::vector<CameraRecord*> g_free;
int g_inUse = 0;

CamCgiEngine Engine() {
    std::lock_guard lk(g_engineLock);
    return g_engine;
}

void SetSlot(CamRequest* r, int i, const std::string& text) {
    char* slot = r->group.items[i];
    const std::size_t n = std::min<std::size_t>(text.size(), tamblet::kItemValueSize - 1);
    std::memcpy(slot, text.data(), n);
    slot[n] = '\0';
}
void SetSlotInt(CamRequest* r, int i, int value) {
    SetSlot(r, i, std::to_string(value));
}
std::string SlotText(const CamRequest* r, int i) {
    return std::string(r->group.items[i], strnlen(r->group.items[i], tamblet::kItemValueSize));
}
std::string Cut(const std::string& s, std::size_t n) {
    return s.size() > n ? s.substr(0, n) : s;
}

void ReturnRecord(CameraRecord* c) {
    c->onGet = nullptr;
    c->onSet = nullptr;
    std::lock_guard lk(g_listLock);
    g_free.push_back(c);
    --g_inUse;
}

void OnRequestDone(int status, CamRequest* request, uintptr_t user, int type, int extra) {
    CAMCTRL_OnRequestDone(status, request, reinterpret_cast<CameraRecord*>(user), type, extra);
}

int VideoOf(const CameraRecord* camera, const CamRequest* request) {
    return request->group.videoId != 0 ? request->group.videoId : camera->defaultVideo;
}
int BrandOf(const CameraRecord* camera) {
    if (camera->brand != 0) return camera->brand;
    std::lock_guard lk(MCT_WorkerLock());
    return g_listBrand;
}

int Send(CameraRecord* camera, CamRequest* r, int group, int mode, bool blocking) {
    return CAMCTRL_SendRequest(camera, blocking ? 0 : 1, nullptr, nullptr, r, group, mode);
}

CamRequest* Take(int type, int video, int extra, bool anyVideo = false) {
    CamRequest* r = CAMCTRL_NewTypedRequest(type);
    if (r) r->extra = extra;
    if (r && (video >= 0 || (anyVideo && video != -1))) r->group.videoId = video;
    return r;
}

std::string ChannelList(const int* channels, int count) {
    std::string list;
    for (int i = 0; i < count; ++i) {
        std::string item = (i ? "," : "") + std::to_string(channels[i]);
        if (list.size() + item.size() > 255) break;
        list += item;
    }
    return list;
}

bool ReadRequest(const CamRequest* r, int group) {
    return r && r->group.groupId == group && r->group.setFlag == 0;
}

int PtzWrite(CameraRecord* camera, int type, int channel, int extra,
             const std::function<void(CamRequest*)>& fill) {
    CamRequest* r = Take(type, channel, extra);
    if (!r) return -2;
    fill(r);
    return Send(camera, r, kGroupPtz, 1, false);
}

}  // namespace

// ------------------------------------------------------------------ engine

void CAMCTRL_SetCgiEngine(CamCgiEngine engine) {
    std::lock_guard lk(g_engineLock);
    g_engine = std::move(engine);
}
bool CAMCTRL_HasEngine() {
    std::lock_guard lk(g_engineLock);
    return static_cast<bool>(g_engine.init);
}
int CamEngine_Init(const int* brands, int count) {
    CamCgiEngine e = Engine();
    return e.init ? e.init(brands, count) : -1;
}
void CamEngine_Deinit() {
    if (CamCgiEngine e = Engine(); e.deinit) e.deinit();
}
uint16_t CamEngine_ModuleId() {
    CamCgiEngine e = Engine();
    return e.moduleId ? e.moduleId() : MCT_NO_MODULE;
}
void CamEngine_Cancel(uint16_t a, uint16_t b) {
    if (CamCgiEngine e = Engine(); e.cancel) e.cancel(a, b);
}

// ------------------------------------------------------------------ start and stop

int CAMCTRL_Init(const CamCtrlConfig& config) {
    std::lock_guard lk(MCT_WorkerLock());
    if (g_users++ > 0) return 0;
    if (!CAMCTRL_HasEngine()) return 0;  // counted; cameras cannot be added
    g_listBrand = config.brand;
    const int brands[1] = {config.brand};
    if (CGIW_Init(brands, 1, config.eventCameras) != 0) {
        // A failed start leaves nothing counted: the caller will not stop it.
        CGIW_DeInit();
        --g_users;
        return -2;
    }
    g_worker = true;
    return 0;
}

void CAMCTRL_Shutdown() {
    {
        std::lock_guard lk(MCT_WorkerLock());
        if (g_users == 0 || --g_users > 0) return;
    }
    // The reply thread takes the worker lock: it is stopped without it.
    if (g_worker) CGIW_DeInit();
    std::lock_guard lk(MCT_WorkerLock());
    g_worker = false;
    std::lock_guard ll(g_listLock);
    g_free.clear();
    g_all.clear();
    g_inUse = 0;
}

int CAMCTRL_UserCount() {
    std::lock_guard lk(MCT_WorkerLock());
    return g_users;
}

// ------------------------------------------------------------------ cameras

CameraRecord* CAMCTRL_AddCamera(const std::string& address, uint16_t port, const std::string& user,
                                const std::string& password, int brand, CamCallback onGet, CamCallback onSet,
                                int timeoutSec) {
    if (address.empty() || port == 0 || user.empty() || password.empty()) return nullptr;
    {
        std::lock_guard lk(MCT_WorkerLock());
        if (g_users == 0 || !g_worker) return nullptr;
    }
    CameraRecord* c;
    {
        std::lock_guard lk(g_listLock);
        if (!g_free.empty()) {
            c = g_free.back();
            g_free.pop_back();
        } else {
            g_all.push_back(std::make_unique<CameraRecord>());
            c = g_all.back().get();
        }
        ++g_inUse;
    }
    *c = CameraRecord{};
    c->address = Cut(address, 255);
    c->user = Cut(user, 127);
    c->password = Cut(password, 31);
    c->port = port;
    c->brand = brand;
    c->timeoutSec = timeoutSec;
    c->onGet = std::move(onGet);
    c->onSet = std::move(onSet);
    c->refs = 1;
    if (brand == 0 && CAMCTRL_GetBrand(c, &c->brand) != 0) {
        ReturnRecord(c);
        return nullptr;
    }
    return c;
}

int CAMCTRL_GetBrand(CameraRecord* camera, int* brand) {
    if (!brand) return -1;
    CamRequest* r = CAMCTRL_NewTypedRequest(kCamTypeBrand);
    if (!r) return -2;
    return CAMCTRL_SendRequest(
        camera, 1, [](const CamRequest* q, void* a) { return CAMCTRL_ParseBrand(q, static_cast<int*>(a)); },
        brand, r, kGroupBrand, 0);
}

void CAMCTRL_ReleaseCamera(CameraRecord* camera) {
    if (!camera) return;
    bool last = false;
    {
        std::lock_guard lk(MCT_WorkerLock());
        last = camera->refs > 0 && --camera->refs == 0;
    }
    if (last) ReturnRecord(camera);
}

int CAMCTRL_CamerasInUse() {
    std::lock_guard lk(g_listLock);
    return g_inUse;
}

// ------------------------------------------------------------------ requests

CamRequest* CAMCTRL_NewTypedRequest(int type) {
    CamRequest* r = nullptr;
    if (CAMCTRL_NewRequest(&r) != 0) return nullptr;
    r->type = type;
    r->extra = 0;
    r->done = nullptr;
    r->user = 0;
    r->abandoned = false;
    return r;
}

int CAMCTRL_SendRequest(CameraRecord* camera, int sendMode, CamReplyReader reader, void* argument,
                        CamRequest* request, int group, int mode) {
    if (!request) return -1;
    int rc;
    if (sendMode == 0) {
        rc = CAMCTRL_SendRequestSync(camera, request, group, mode);
        if (rc == 0 && reader) rc = reader(request, argument);
    } else if (sendMode == 1) {
        rc = CAMCTRL_SendRequestAsync(camera, request, group, mode);
        if (rc == 0) return 0;  // the completion gives it back
    } else {
        rc = -2;
    }
    CAMCTRL_FreeRequest(request);
    return rc;
}

void CAMCTRL_OnRequestDone(int status, CamRequest* request, CameraRecord* camera, int type, int extra) {
    if (!camera || !request) return;
    if (type >= 1 && type <= 100) {
        CamCallback cb;
        const int mode = request->group.setFlag;
        if (mode == 0 || mode == 3) cb = camera->onGet;
        if (mode == 1) cb = camera->onSet;
        if (type == kCamTypeBrand) CAMCTRL_ParseBrand(request, &camera->brand);
        if (cb) cb(status, request, camera, type, extra);
    }
    CAMCTRL_FreeRequest(request);
    CAMCTRL_ReleaseCamera(camera);
}

int CAMCTRL_SendRequestSync(CameraRecord* camera, CamRequest* request, int group, int mode) {
    if (!camera || !request) return -1;
    return CGIW_SendSync(camera->address, camera->port, camera->user, camera->password, BrandOf(camera),
                         group, VideoOf(camera, request), request, mode, camera->timeoutSec);
}

int CAMCTRL_SendRequestAsync(CameraRecord* camera, CamRequest* request, int group, int mode) {
    if (!camera || !request) return -1;
    {
        std::lock_guard lk(MCT_WorkerLock());
        ++camera->refs;
    }
    request->done = OnRequestDone;
    request->user = reinterpret_cast<uintptr_t>(camera);
    const int rc =
        CGIW_SendAsync(camera->address, camera->port, camera->user, camera->password, BrandOf(camera), group,
                       VideoOf(camera, request), request, mode, camera->timeoutSec);
    if (rc != 0) {
        request->done = nullptr;
        std::lock_guard lk(MCT_WorkerLock());
        --camera->refs;
    }
    return rc;
}

// ------------------------------------------------------------------ builders

int CAMCTRL_GetSystemInfo(CameraRecord* camera, int extra) {
    if (!camera) return -1;
    CamRequest* r = Take(kCamTypeSystem, -1, extra);
    if (!r) return -2;
    return Send(camera, r, kGroupSystem, 0, false);
}

int CAMCTRL_GetPresetList(CameraRecord* camera, int channel, int extra) {
    if (!camera) return -1;
    CamRequest* r = Take(kCamTypePresetList, channel, extra, true);
    if (!r) return -2;
    return Send(camera, r, kGroupPreset, 0, false);
}

namespace {
bool Speed(int s) {
    return s >= 1 && s <= 10;
}
void TargetAndSize(CamRequest* r, const char* target, int width, int height) {
    if (target) SetSlot(r, 21, target);
    if (width != -1) SetSlotInt(r, 22, width);
    if (height != -1) SetSlotInt(r, 23, height);
}
}  // namespace

int CAMCTRL_PtzMove(CameraRecord* camera, int channel, int direction, int speed, const char* target,
                    int width, int height, int extra) {
    if (!camera) return -1;
    if (camera->brand == 20) return -10;
    if (!Speed(speed) || direction < 0 || direction > 8) return -1;
    return PtzWrite(camera, kCamTypeMove, channel, extra, [&](CamRequest* r) {
        SetSlotInt(r, 8, speed);
        SetSlotInt(r, 9, direction);
        TargetAndSize(r, target, width, height);
    });
}

int CAMCTRL_PtzZoom(CameraRecord* camera, int channel, int direction, int speed, const char* target,
                    int width, int height, int extra) {
    if (!camera || !Speed(speed) || direction < 0 || direction > 1) return -1;
    return PtzWrite(camera, kCamTypeZoom, channel, extra, [&](CamRequest* r) {
        SetSlotInt(r, 10, direction);
        SetSlotInt(r, 8, speed);
        TargetAndSize(r, target, width, height);
    });
}

int CAMCTRL_PtzFocus(CameraRecord* camera, int channel, int direction, int speed, int extra) {
    if (!camera || !Speed(speed) || direction < 0 || direction > 1) return -1;
    return PtzWrite(camera, kCamTypeFocus, channel, extra, [&](CamRequest* r) {
        SetSlotInt(r, 11, direction);
        SetSlotInt(r, 8, speed);
    });
}

int CAMCTRL_PtzFocusAuto(CameraRecord* camera, int channel, int extra) {
    if (!camera) return -1;
    return PtzWrite(camera, kCamTypeFocus, channel, extra, [&](CamRequest* r) { SetSlot(r, 7, "1"); });
}

int CAMCTRL_PtzIris(CameraRecord* camera, int channel, int direction, int speed, int extra) {
    if (!camera || direction < 0 || direction > 1) return -1;
    return PtzWrite(camera, kCamTypeIris, channel, extra, [&](CamRequest* r) {
        SetSlotInt(r, 12, direction);
        SetSlotInt(r, 8, speed);
    });
}

int CAMCTRL_PtzIrisAuto(CameraRecord* camera, int channel, int extra) {
    if (!camera) return -1;
    return PtzWrite(camera, kCamTypeIris, channel, extra, [&](CamRequest* r) { SetSlot(r, 14, "1"); });
}

int CAMCTRL_PtzAutoPan(CameraRecord* camera, int channel, int action, int speed, int extra) {
    if (!camera || action < 0 || action > 3) return -1;
    if (action <= 1 && !Speed(speed)) return -1;
    return PtzWrite(camera, kCamTypeMove, channel, extra, [&](CamRequest* r) {
        if (action <= 1)
            SetSlotInt(r, 16 + action, speed);
        else
            SetSlot(r, 16 + action, "OK");
    });
}

int CAMCTRL_GotoPreset(CameraRecord* camera, int preset, int speed, int channel, int extra) {
    if (!camera || !Speed(speed)) return -1;
    CamRequest* r = Take(kCamTypeGotoPreset, channel, extra);
    if (!r) return -2;
    char text[50];
    std::snprintf(text, sizeof text, "%d,%d,", preset, speed);
    SetSlot(r, 3, text);
    return Send(camera, r, kGroupPreset, 1, false);
}

int CAMCTRL_PresetSequence(CameraRecord* camera, int start, int value, int extra) {
    if (!camera) return -1;
    CamRequest* r = Take(kCamTypePresetSequence, -1, extra);
    if (!r) return -2;
    SetSlotInt(r, 10, start ? 1 : 0);
    SetSlotInt(r, 11, value);
    return Send(camera, r, kGroupPreset, 1, false);
}

int CAMCTRL_GetCameraStatus(CameraRecord* camera, char* buffer, int size, int extra) {
    if (!camera || !buffer || size <= 0) return -1;
    CamRequest* r = Take(kCamTypeStatus, -1, extra);
    if (!r) return -2;
    SetSlot(r, 0, "0");
    r->group.replyBuffer = buffer;
    r->group.replySize = size;
    return Send(camera, r, kGroupCameraStatus, 1, false);
}

int CAMCTRL_SearchEvent(CameraRecord* camera, const int* channels, int count, int time, char* buffer,
                        int size, int extra) {
    if (!camera || !channels || count <= 0 || !buffer || size <= 0) return -1;
    CamRequest* r = Take(kCamTypeSearchEvent, -1, extra);
    if (!r) return -2;
    SetSlot(r, 0, ChannelList(channels, count));
    SetSlotInt(r, 1, time);
    r->group.replyBuffer = buffer;
    r->group.replySize = size;
    return Send(camera, r, kGroupSearchEvent, 1, false);
}

int CAMCTRL_SearchByTime(CameraRecord* camera, const char* begin, const char* end, bool blocking,
                         const int* channels, int count, int segments, char* buffer, int size, int extra) {
    if (!camera || !begin || !end || !channels || count <= 0 || !buffer || size <= 0) return -1;
    CamRequest* r = Take(kCamTypeSearchByTime, -1, extra);
    if (!r) return -2;
    SetSlot(r, 0, ChannelList(channels, count));
    SetSlot(r, 1, begin);
    SetSlot(r, 2, end);
    SetSlotInt(r, 3, segments);
    SetSlot(r, 4, "0");
    r->group.replyBuffer = buffer;
    r->group.replySize = size;
    return Send(camera, r, kGroupSearchByTime, 1, blocking);
}

int CAMCTRL_SetPlaybackCtrl(CameraRecord* camera, int group, int action, int time, char* buffer, int size,
                            int extra) {
    if (!camera || !buffer || size <= 0) return -1;
    CamRequest* r = Take(kCamTypePlaybackCtrl, -1, extra);
    if (!r) return -2;
    SetSlotInt(r, 0, group);
    SetSlotInt(r, 1, action);
    SetSlotInt(r, 2, time);
    r->group.replyBuffer = buffer;
    r->group.replySize = size;
    return Send(camera, r, kGroupPlaybackCtrl, 1, false);
}

int CAMCTRL_GetDBImage(CameraRecord* camera, const char* file, int channel, int time, int extra) {
    if (!camera || !file) return -1;
    CamRequest* r = Take(kCamTypeDbImage, -1, extra);
    if (!r) return -2;
    SetSlot(r, 0, file);
    SetSlotInt(r, 3, channel);
    SetSlotInt(r, 4, time);
    return Send(camera, r, kGroupDbImage, 1, false);
}

int CAMCTRL_GetPlaybackUserID(CameraRecord* camera, int extra) {
    return CAMCTRL_GetPlaybackUserID(camera, 1, nullptr, extra);
}

int CAMCTRL_GetPlaybackUserID(CameraRecord* camera, int sendMode, int* id, int extra) {
    if (!camera || (sendMode == 0 && !id)) return -1;
    CamRequest* r = Take(kCamTypePlaybackUser, -1, extra);
    if (!r) return -2;
    return CAMCTRL_SendRequest(
        camera, sendMode,
        [](const CamRequest* q, void* a) { return CAMCTRL_ParsePlaybackUserID(q, static_cast<int*>(a)); }, id,
        r, kGroupPlaybackUser, 0);
}

int CAMCTRL_BackupControl(CameraRecord* camera, int userId, int beginTime, int endTime, int extra) {
    if (!camera) return -1;
    CamRequest* r = Take(kCamTypeBackupControl, -1, extra);
    if (!r) return -2;
    SetSlotInt(r, 0, userId);
    SetSlotInt(r, 1, beginTime);
    SetSlotInt(r, 2, endTime);
    SetSlot(r, 3, kCamBackupBandwidth);
    return Send(camera, r, kGroupBackupControl, 1, false);
}

int CAMCTRL_GetStreamingPort(CameraRecord* camera, int* port) {
    if (!camera || !port) return -1;
    CamRequest* r = Take(kCamTypeStreamingPort, -1, 0);
    if (!r) return -2;
    // An empty slot or a number that is no port leaves the port unknown.
    auto reader = [](const CamRequest* q, void* a) {
        int value = 0;
        if (CAMCTRL_ParseStreamingPort(q, &value) != 0 || q->group.items[0][0] == '\0' || value <= 0 ||
            value > 65535)
            return -1;
        *static_cast<int*>(a) = value;
        return 0;
    };
    return CAMCTRL_SendRequest(camera, 0, reader, port, r, kGroupStreamingPort, 0);
}

// ------------------------------------------------------------------ readers

int CAMCTRL_SlotNumber(const char* slot) {
    long long v = 0;
    for (const char* p = slot; p && *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > 0x7FFFFFFF) return 0x7FFFFFFF;
    }
    return static_cast<int>(v);
}

int CAMCTRL_ParseBrand(const CamRequest* r, int* brand) {
    if (!brand || !ReadRequest(r, kGroupBrand)) return -1;
    *brand = CAMCTRL_SlotNumber(r->group.items[1]);
    return 0;
}

int CAMCTRL_ParseSystemInfo(const CamRequest* r, CamSystemInfo* out) {
    if (!out || !ReadRequest(r, kGroupSystem)) return -1;
    out->brand = SlotText(r, 0);
    out->model = SlotText(r, 1);
    out->mac = SlotText(r, 2);
    out->timeZone = CAMCTRL_SlotNumber(r->group.items[4]);
    out->name = SlotText(r, 5);
    out->dst = CAMCTRL_SlotNumber(r->group.items[6]);
    out->version = CAMCTRL_SlotNumber(r->group.items[7]);
    out->extra = SlotText(r, 8);
    return 0;
}

int CAMCTRL_ParsePresetInfo(const CamRequest* r, std::string* text, int* count) {
    if (!text || !ReadRequest(r, kGroupPreset)) return -1;
    *text = SlotText(r, 2);
    if (count) *count = CAMCTRL_SlotNumber(r->group.items[1]);
    return 0;
}

int CAMCTRL_ParseChannelInfo(const CamRequest* r, CamChannelInfo* out) {
    if (!out || !ReadRequest(r, kGroupChannel)) return -1;
    out->ip = SlotText(r, 0);
    out->httpPort = CAMCTRL_SlotNumber(r->group.items[1]);
    out->user = SlotText(r, 2);
    out->password = SlotText(r, 3);
    out->format = Cut(SlotText(r, 4), 29);
    out->resolution = Cut(SlotText(r, 5), 29);
    out->name = SlotText(r, 6);
    out->brand = SlotText(r, 7);
    out->audioCap = CAMCTRL_SlotNumber(r->group.items[8]);
    out->audioPort = CAMCTRL_SlotNumber(r->group.items[9]);
    out->videoPort = CAMCTRL_SlotNumber(r->group.items[10]);
    out->audioFormat = Cut(SlotText(r, 12), 29);
    out->audioFormats = Cut(SlotText(r, 13), 49);
    out->model = SlotText(r, 14);
    return 0;
}

int CAMCTRL_ParseCapability(const CamRequest* r, CamCapability* out) {
    if (!out || !ReadRequest(r, kGroupCapability)) return -1;
    out->brand = SlotText(r, 0);
    out->model = SlotText(r, 1);
    out->version = SlotText(r, 2);
    out->maxChannels = CAMCTRL_SlotNumber(r->group.items[3]);
    out->maxDisks = CAMCTRL_SlotNumber(r->group.items[4]);
    out->inputs = CAMCTRL_SlotNumber(r->group.items[5]);
    out->outputs = CAMCTRL_SlotNumber(r->group.items[6]);
    out->cameraBrands = SlotText(r, 7);
    out->dis = CAMCTRL_SlotNumber(r->group.items[8]);
    out->cms = CAMCTRL_SlotNumber(r->group.items[9]);
    out->extra = Cut(SlotText(r, 10), 63);
    return 0;
}

int CAMCTRL_ParsePlaybackUserID(const CamRequest* r, int* id) {
    if (!id || !ReadRequest(r, kGroupPlaybackUser)) return -1;
    *id = CAMCTRL_SlotNumber(r->group.items[0]);
    return 0;
}

int CAMCTRL_ParseStreamingPort(const CamRequest* r, int* port) {
    if (!port || !ReadRequest(r, kGroupStreamingPort)) return -1;
    *port = CAMCTRL_SlotNumber(r->group.items[0]);
    return 0;
}

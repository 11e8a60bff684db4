// Camera control: serves IP cameras as services of the session control.
//
// A camera record holds a camera's address, credentials, brand and the two
// callbacks its answers return through. Requests are typed records (a group
// request of the CGI engine with a tail of our own) that the CGI worker
// posts to the engine; their answers come back blocking on the caller's
// thread, or through the camera's callback on the worker's reply thread.
//
// The CGI engine belongs to the device command component. This component
// does not link it: the process that hosts both hands camera control the
// engine's start, stop, cancel and module id (CAMCTRL_SetCgiEngine) before
// the first control is created. Without it camera control still counts its
// starts, but adds no camera, so every service is served as a recorder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "devicecmd/CgiTypes.h"

struct CamCtrlConfig {
    int brand = 1;  // the brand list the engine loads templates for
    // Watches the camera event receiver holds at most (started unless the
    // brand is the system's own, 1).
    int eventCameras = 64;
};

// What camera control needs of the CGI engine.
struct CamCgiEngine {
    std::function<int(const int* brands, int count)> init;  // → 0 started (or counted)
    std::function<void()> deinit;
    std::function<uint16_t()> moduleId;  // 0xFFFF while not running
    // Takes every request these modules posted off the engine, so nothing
    // is written into their records afterwards.
    std::function<void(uint16_t, uint16_t)> cancel;
};
// Installs (or, empty, removes) the engine the next first start uses.
void CAMCTRL_SetCgiEngine(CamCgiEngine engine);
bool CAMCTRL_HasEngine();

struct CameraRecord;
struct CamRequest;

// (worker status, request, camera, request type, extra value)
using CamCallback =
    std::function<void(int status, CamRequest* request, CameraRecord* camera, int type, int extra)>;

// One request: the engine's group request, then our tail.
struct CamRequest {
    tamblet::GroupRequest group;
    std::function<void(int status, CamRequest*, uintptr_t user, int type, int extra)> done;
    uintptr_t user = 0;
    uint16_t slot = 0;
    int type = 0;
    int extra = 0;
    bool abandoned = false;  // a blocking wait gave up on it: never reused
};

// A camera, reference counted: 1 while added, one more per asynchronous
// request in flight; the last reference returns it to the free list.
struct CameraRecord {
    std::string address;   // 255 characters
    std::string user;      // 127
    std::string password;  // 31
    uint16_t port = 0;
    int brand = 0;  // 0 while not yet known
    int defaultVideo = 0;
    int timeoutSec = 0;
    CamCallback onGet, onSet;
    uint16_t refs = 0;
};

// Worker statuses (also the callbacks' statuses).
inline constexpr int kCamOk = 0;
inline constexpr int kCamBadArgument = -1;
inline constexpr int kCamRefused = -2;
inline constexpr int kCamUnauthorised = -6;
inline constexpr int kCamNoEntry = -7;
inline constexpr int kCamNotRunning = -8;

// Request types and CGI groups.
enum CamRequestType {
    kCamTypeBrand = 2,
    kCamTypeSystem = 7,
    kCamTypePresetList = 10,
    kCamTypeMove = 21,
    kCamTypeZoom = 22,
    kCamTypeFocus = 23,
    kCamTypeIris = 24,
    kCamTypeChannel = 29,
    kCamTypePlaybackUser = 30,
    kCamTypePlaybackCtrl = 31,
    kCamTypeCapability = 32,
    kCamTypeSearchByTime = 33,
    kCamTypeStreamingPort = 35,
    kCamTypeStatus = 36,
    kCamTypeSearchEvent = 37,
    kCamTypePresetSequence = 38,
    kCamTypeBackupControl = 39,
    kCamTypeDbImage = 40,
    kCamTypeGotoPreset = 46,
};
enum CamGroup {
    kGroupDbImage = 3,
    kGroupBrand = 4,
    kGroupSystem = 5,
    kGroupPtz = 6,
    kGroupPreset = 8,
    kGroupPlaybackUser = 11,
    kGroupSearchByTime = 12,
    kGroupPlaybackCtrl = 14,
    kGroupChannel = 15,
    kGroupSearchEvent = 17,
    kGroupCameraStatus = 18,
    kGroupStreamingPort = 26,
    kGroupCapability = 27,
    kGroupBackupControl = 29,
};
// The backup control's bandwidth: as much as the recorder allows.
inline constexpr const char* kCamBackupBandwidth = "1073741824";

// ---------------------------------------------------------------- start and stop

// → 0; the first call starts the CGI worker (and the engine, when one is
// installed). Every call counts.
int CAMCTRL_Init(const CamCtrlConfig& config);
// One count down; the last stops the worker and empties the free list.
void CAMCTRL_Shutdown();
int CAMCTRL_UserCount();

// ---------------------------------------------------------------- cameras

// → a camera, or none when an argument is missing (empty address, port 0, no
// user name or password), camera control is not started or has no engine,
// or (brand 0) the brand request could not be sent. Brand 0 sends the brand
// request, whose answer sets the brand and then calls `onGet` with type 2.
CameraRecord* CAMCTRL_AddCamera(const std::string& address, uint16_t port, const std::string& user,
                                const std::string& password, int brand, CamCallback onGet, CamCallback onSet,
                                int timeoutSec);
// Drops one reference (a missing camera is ignored).
void CAMCTRL_ReleaseCamera(CameraRecord* camera);
// Records handed out and not yet returned (diagnostics and tests).
int CAMCTRL_CamerasInUse();

// ---------------------------------------------------------------- requests

// → 0 with a cleared request; -1 out missing; -7 all 128 in use.
int CAMCTRL_NewRequest(CamRequest** out);
CamRequest* CAMCTRL_NewTypedRequest(int type);
void CAMCTRL_FreeRequest(CamRequest* request);
int CAMCTRL_RequestsInUse();

// Reads an answered request's slots into `argument` → 0, or -1 when the
// request is not the reader's (nothing written).
using CamReplyReader = int (*)(const CamRequest* request, void* argument);
// Sends and always gives the request back: send mode 0 blocks and, when it
// succeeded and a reader is given, → the reader's result; 1 is asynchronous
// (the completion gives the request back, or this call when the send
// failed); any other send mode → -2.
int CAMCTRL_SendRequest(CameraRecord* camera, int sendMode, CamReplyReader reader, void* argument,
                        CamRequest* request, int group, int mode);
// → the worker status of the final reply (blocking; the caller gives the
// request back), -1 missing argument, or the worker's own error.
int CAMCTRL_SendRequestSync(CameraRecord* camera, CamRequest* request, int group, int mode);
// → 0 queued (the camera holds one more reference until the callback ran;
// the request is given back after it); else the error, nothing left behind.
int CAMCTRL_SendRequestAsync(CameraRecord* camera, CamRequest* request, int group, int mode);
// The completion every asynchronous request carries: the camera's get
// callback answers read (0) and initialisation (3) requests, its set
// callback write (1) ones; a brand answer first sets the camera's brand.
// Then the request is given back and the camera released.
void CAMCTRL_OnRequestDone(int status, CamRequest* request, CameraRecord* camera, int type, int extra);
// Asks the camera for its brand (asynchronous; the answer comes to the get
// callback as type 2 after it was written). → 0 sent, -1 no holder, -2 no
// request free, or the send's error.
int CAMCTRL_GetBrand(CameraRecord* camera, int* brand);

// ---------------------------------------------------------------- builders
// Each → 0 sent, -1 bad argument (nothing taken), -2 no request free, or the
// send's error. Asynchronous answers come through the camera's callbacks,
// which receive `extra` back (the caller's mark of the request).

int CAMCTRL_GetSystemInfo(CameraRecord* camera, int extra = 0);
int CAMCTRL_GetPresetList(CameraRecord* camera, int channel, int extra = 0);
int CAMCTRL_PtzMove(CameraRecord* camera, int channel, int direction, int speed, const char* target,
                    int width, int height, int extra = 0);
int CAMCTRL_PtzZoom(CameraRecord* camera, int channel, int direction, int speed, const char* target,
                    int width, int height, int extra = 0);
int CAMCTRL_PtzFocus(CameraRecord* camera, int channel, int direction, int speed, int extra = 0);
int CAMCTRL_PtzFocusAuto(CameraRecord* camera, int channel, int extra = 0);
int CAMCTRL_PtzIris(CameraRecord* camera, int channel, int direction, int speed, int extra = 0);
int CAMCTRL_PtzIrisAuto(CameraRecord* camera, int channel, int extra = 0);
int CAMCTRL_PtzAutoPan(CameraRecord* camera, int channel, int action, int speed, int extra = 0);
int CAMCTRL_GotoPreset(CameraRecord* camera, int preset, int speed, int channel, int extra = 0);
int CAMCTRL_PresetSequence(CameraRecord* camera, int start, int value, int extra = 0);
int CAMCTRL_GetCameraStatus(CameraRecord* camera, char* buffer, int size, int extra = 0);
int CAMCTRL_SearchEvent(CameraRecord* camera, const int* channels, int count, int time, char* buffer,
                        int size, int extra = 0);
// `blocking`: the answer is waited for here (0 success).
int CAMCTRL_SearchByTime(CameraRecord* camera, const char* begin, const char* end, bool blocking,
                         const int* channels, int count, int segments, char* buffer, int size, int extra = 0);
int CAMCTRL_SetPlaybackCtrl(CameraRecord* camera, int group, int action, int time, char* buffer, int size,
                            int extra = 0);
int CAMCTRL_GetDBImage(CameraRecord* camera, const char* file, int channel, int time, int extra);
// The recorder's playback user id (CAMCTRL_ParsePlaybackUserID reads the answer).
int CAMCTRL_GetPlaybackUserID(CameraRecord* camera, int extra = 0);
// The same with the send mode of CAMCTRL_SendRequest: blocking (0) writes
// the id into `id`, which it needs.
int CAMCTRL_GetPlaybackUserID(CameraRecord* camera, int sendMode, int* id, int extra = 0);
// Starts the recorder's transfer of one backup group's range, at the
// largest bandwidth it allows.
int CAMCTRL_BackupControl(CameraRecord* camera, int userId, int beginTime, int endTime, int extra = 0);
// Blocking. → 0 with the port; non-zero when unknown.
int CAMCTRL_GetStreamingPort(CameraRecord* camera, int* port);

// ---------------------------------------------------------------- readers
// Each checks the request's group and read mode first: → -1 and nothing
// written otherwise; 0 on success.

struct CamSystemInfo {
    std::string brand, model, mac, name, extra;
    int timeZone = 0, dst = 0, version = 0;
};
struct CamChannelInfo {
    std::string ip, user, password, format, resolution, name, brand, audioFormat, audioFormats, model;
    int httpPort = 0, audioCap = 0, audioPort = 0, videoPort = 0;
};
struct CamCapability {
    std::string brand, model, version, cameraBrands, extra;
    int maxChannels = 0, maxDisks = 0, inputs = 0, outputs = 0, dis = 0, cms = 0;
};
int CAMCTRL_ParseBrand(const CamRequest* request, int* brand);
int CAMCTRL_ParseSystemInfo(const CamRequest* request, CamSystemInfo* out);
// `count` (may be none): the number the camera gives with its list.
int CAMCTRL_ParsePresetInfo(const CamRequest* request, std::string* text, int* count = nullptr);
int CAMCTRL_ParseChannelInfo(const CamRequest* request, CamChannelInfo* out);
int CAMCTRL_ParseCapability(const CamRequest* request, CamCapability* out);
int CAMCTRL_ParsePlaybackUserID(const CamRequest* request, int* id);
int CAMCTRL_ParseStreamingPort(const CamRequest* request, int* port);

// Decimal digits from the start of a slot (an empty slot gives 0).
int CAMCTRL_SlotNumber(const char* slot);

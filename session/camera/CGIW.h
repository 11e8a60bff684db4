// The CGI worker: the bridge between camera control and the CGI engine. It
// owns the table of camera request records (128, each allocated once and
// kept), posts a filled request to the engine and delivers the answer:
// the blocking send waits on the caller's thread, the asynchronous send
// returns at once and the worker's reply thread calls the request's
// completion.
//
// Unless the brand list names only the system's own brand (1), the worker
// also starts the camera event modules (IOSetting, the engine that programs
// cameras to call an HTTP address on their alarms, then EventTCPClient, the
// receiver of camera alarms) and stops them with its last stop. Their requesters hand
// jobs to them with the worker's requester records:
//
//   token = CGIW_TakeRequester(CgiwList::Probes, callback, user1, user2);
//   a request to the module, sent as CGIW_EventReplyModule() with `token`
//   as its user value (a set-up job: as its result's first field)
//
// Their answers then come to the reply thread, which calls the record's
// callback (status, payload, user1, user2, message id) and gives the record
// back when the job is over: a probe with its result (or its refusal), a
// set-up job with its result, a watch when it ends (refused, its set-up
// failed, lost, or stopped). Records of the three lists are counted apart
// from the camera requests: they take no place of the 128 pending ones.
#pragma once

#include <cstdint>

#include "session/camera/CAMCTRL.h"

// → 0, or -2 when the engine or a module could not be started. Only the
// first call starts (the event receiver with `eventCameras` watches at
// most); every call counts.
int CGIW_Init(const int* brands, int count, int eventCameras = 64);
// The last call stops the reply thread, takes the worker's requests off the
// engine, stops the event modules it started and frees the records.
void CGIW_DeInit();
bool CGIW_Running();
// Whether the running worker started the event modules.
bool CGIW_EventModulesStarted();

// Worker statuses of an engine status.
int CGIW_MapStatus(int32_t engineStatus);
// Worker statuses of an event receiver result.
int CGIW_MapEventStatus(int32_t receiverResult);

// Both → 0 (async: posted), -1 bad argument, -2 refused, -7 no room, -8 the
// worker is not running; the blocking send → the final reply's status.
// Mode 0 reads the group, 1 writes it, 3 runs the engine's camera
// initialisation (the video id is its channel).
int CGIW_SendSync(const std::string& address, uint16_t port, const std::string& user,
                  const std::string& password, int brand, int group, int video, CamRequest* request, int mode,
                  int timeoutSec);
int CGIW_SendAsync(const std::string& address, uint16_t port, const std::string& user,
                   const std::string& password, int brand, int group, int video, CamRequest* request,
                   int mode, int timeoutSec);
int CGIW_PendingCount();

// ---------------------------------------------------------------- requester records

enum class CgiwList {
    SetupJobs,  // jobs of the event set-up engine
    Probes,     // probes of the event receiver
    Watches,    // watches of the event receiver
};
inline constexpr int kCgiwRequestersPerList = 128;

// (worker status, the answer's payload, user value 1, user value 2, the
// answer's message id). Runs on the reply thread; the payload is valid
// during the call only.
using CgiwRequesterCallback = void (*)(int status, const void* payload, uintptr_t user1, uintptr_t user2,
                                       int message);

// → the record's token (never 0), or 0 when the list is full or the worker
// is not running.
uint32_t CGIW_TakeRequester(CgiwList list, CgiwRequesterCallback callback, uintptr_t user1, uintptr_t user2);
// Gives a record back unused (its job could not be sent); a stale token is
// ignored.
void CGIW_ReturnRequester(uint32_t token);
int CGIW_RequestersInUse(CgiwList list);
// The module the event modules answer: the sender a job's request names.
uint16_t CGIW_EventReplyModule();
// The event receiver's module, MCT_NO_MODULE unless the worker started it.
uint16_t CGIW_EventReceiverModule();

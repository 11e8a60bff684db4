// The CGI worker: the bridge between camera control and the CGI engine. It
// owns the table of camera request records (128, each allocated once and
// kept), posts a filled request to the engine and delivers the answer:
// the blocking send waits on the caller's thread, the asynchronous send
// returns at once and the worker's reply thread calls the request's
// completion.
#pragma once

#include <cstdint>

#include "session/camera/CAMCTRL.h"

// → 0, or -2 when the engine or a module could not be started. Only the
// first call starts; every call counts.
int CGIW_Init(const int* brands, int count);
// The last call stops the reply thread, takes the worker's requests off the
// engine and frees the records.
void CGIW_DeInit();
bool CGIW_Running();

// Worker statuses of an engine status.
int CGIW_MapStatus(int32_t engineStatus);

// Both → 0 (async: posted), -1 bad argument, -2 refused, -7 no room, -8 the
// worker is not running; the blocking send → the final reply's status.
int CGIW_SendSync(const std::string& address, uint16_t port, const std::string& user,
                  const std::string& password, int brand, int group, int video, CamRequest* request, int mode,
                  int timeoutSec);
int CGIW_SendAsync(const std::string& address, uint16_t port, const std::string& user,
                   const std::string& password, int brand, int group, int video, CamRequest* request,
                   int mode, int timeoutSec);
int CGIW_PendingCount();

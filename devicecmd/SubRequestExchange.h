// One sub-request of a group command, from its template to its result: the
// HTTP request text (GET, POST after "$", PUT with an XML body after "@"),
// the optional delay before connecting, the time-out that runs from the
// connection on, the reply's status and headers, the camera's session
// cookie, and the body fed to the reply parser.
//
// The request objects are a fixed pool created with the engine (four per
// context). Everything after the start runs on the engine's poll thread; the
// completion is called exactly once per started sub-request, with
//   0 success (204 too), an HTTP status other than 200, 401 also for a
//   refused-account page, -5 time-out, -11 the reply overflowed its parser,
//   -12 the connection could not be opened, -1 the reply was unusable.
#pragma once

#include <cstdint>
#include <string>

#include "devicecmd/BrandProfile.h"
#include "devicecmd/GroupContext.h"

namespace tamblet {

using SubRequestDone = void (*)(int32_t result, void* context, int index);
// Receives the text of a "Set-Cookie: NOBSESS=" header up to its ";".
using SubRequestCookie = int (*)(const char* cookie, int length, const char* ip);

inline constexpr int kSubRequestSendSize = 2048;  // a 511-character path, credentials and a 1024-byte body
inline constexpr int kSubRequestReceiveSize = 1024;

// → 0 started (the result comes through onDone); -1 no request object free;
// -2 the request text cannot be built; -12 the connection cannot be opened.
// On a result other than 0 onDone is not called. A time-out of 0 is 20 s.
int CGI_SendSubRequest(const BrandCgiProfile& profile, SubRequest& subRequest, const char* address,
                       uint16_t port, int timeoutSeconds, const char* user, const char* password,
                       void* context, int index, SubRequestDone onDone, SubRequestCookie onCookie);

// The request text of a sub-request → 0, the error of the template (1..4,
// as CGI_ComposeSubRequestText) or of the parse plan (10 + its result), or 5
// when the text does not fit `capacity`.
int CGI_BuildSubRequestText(const BrandCgiProfile& profile, const char* user, const char* password,
                            const char* address, const SubRequest& subRequest, char* buffer, int* capacity);

// The pool of request objects: created and destroyed by the engine.
void CGI_CreateRequestObjects(int count);
// Closes the connections and cancels the timers of the objects in use (no
// completion is reported), then frees the pool.
void CGI_DestroyRequestObjects();
int CGI_FreeRequestObjects();
// On the poll thread: the sub-requests of `owner` end without a report.
void CGI_CancelSubRequests(const void* owner);

}  // namespace tamblet

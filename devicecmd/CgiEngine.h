// The CGI engine: the part of the device command component that does the
// network work. It is a module of the message framework with two threads:
// "CGI_Message" takes requests (0x1801 group command, 0x1804 transmit or
// general request, 0x180A camera initialisation), starts them and posts the
// first reply; "CGI_PollEvent" drives the I/O loop on which every exchange
// runs and posts the final replies. Replies go to the module that sent the
// request and echo the request's tag and address (EngineReply).
//
// The engine exists once per process and is started and stopped by
// reference count: the first CGI_Init starts it, the matching last
// CGI_Deinit stops it (running requests then get no final reply).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "devicecmd/BrandProfile.h"
#include "devicecmd/CgiTypes.h"

namespace rt {
class IoLoop;
}  // namespace rt

namespace tamblet {

// Loads the profiles for CGI_Init: the profile path (may be empty) and the
// brand list (empty: every brand). False when they could not be loaded.
using CgiProfileLoader = std::function<bool(const std::string& path, const std::vector<int>& brands,
                                            std::vector<BrandCgiProfile>& out)>;
// Installs the loader the next start uses; an empty one puts back the
// built-in brand table (CGI_LoadBrandProfiles).
void CGI_SetProfileLoader(CgiProfileLoader loader);

// Runs a group command whose brand has a profile: → the start status (0 when
// started; the runner then posts the final reply 0x1803 itself).
using CgiGroupRunner =
    std::function<int32_t(GroupRequest* request, uint16_t replyModule, const BrandCgiProfile& profile)>;
// Installs the runner of group commands; an empty one puts back the
// engine's own (CGI_StartGroupCommand).
void CGI_SetGroupRunner(CgiGroupRunner runner);

// → 0, or -1 when the profiles could not be loaded. Only the first call
// starts the engine; every successful call counts.
int CGI_Init(int contexts, const char* profilePath, const int* brandList, int brandCount);
// → 0. The call that brings the count to 0 stops the engine.
int CGI_Deinit();
int CGI_StartCount();

// Posts an EngineReply from the engine's module. A reply the framework
// refuses (the client's queue is full) waits and is posted again on every
// poll step, after any reply still waiting, until it is taken (or, after a
// minute, given up with a diagnostic line). → MCT_OK; MCT_FAILED when the
// engine is not running.
uint8_t CGI_PostReply(uint16_t destination, uint16_t messageId, uintptr_t value, int32_t status,
                      const char* text, uintptr_t record);

// Called by a client before its request records go away (the first module
// sends the ticket): every request these modules sent is taken off the
// engine, its connection closed and its replies dropped, so nothing is
// written into the records afterwards. Waits until done or the engine stops.
void CGI_CancelClient(std::initializer_list<uint16_t> modules);

// Takes the next message of `module` into `buffer` (`capacity` bytes),
// waiting up to `timeout` units (0: no wait). A message that does not fit is
// taken off unread with a diagnostic line and reported as none: left queued
// it would come back on every call. → the id (0 none), *length the payload's.
uint16_t CGI_TakeMessage(uint16_t module, uint16_t* sender, void* buffer, uint16_t capacity, uint16_t* length,
                         uint16_t timeout);

// The engine's module id (0xFFFF when not running), its loaded profiles and
// its I/O loop (for the group engine's sub-requests).
uint16_t CGI_ModuleId();
const BrandCgiProfile* CGI_FindProfile(int32_t brand);
// The loaded profiles in load order.
int CGI_ProfileCount();
const BrandCgiProfile* CGI_ProfileAt(int position);
// True while the engine stops (a start waiting for a context gives up).
bool CGI_EngineStopping();
rt::IoLoop* CGI_IoLoop();

// Sub-request statuses (HTTP codes, 0 and engine statuses) → one group
// status: any 401 → -6; 302/404 without any 0 → -7; then the first -5, -11
// or other non-zero status other than 404 → -5, -11, -8; else 0.
int32_t CGI_CombineStatus(const int32_t* statuses, int count);

// Diagnostic lines ("Http Compose Status", "Http Packet", composed CGI
// texts) on the standard output, for a developer: off by default, as even
// with its secrets masked a request shows what a user configured.
void CGI_SetDiagnostics(bool on);
bool CGI_DiagnosticsOn();
// The two diagnostic lines of a composed request, the credentials and each
// of `secrets` masked.
void CGI_Diagnose(int composeStatus, std::string_view packet, const char* user, const char* password,
                  const std::vector<std::string>& secrets = {});

}  // namespace tamblet

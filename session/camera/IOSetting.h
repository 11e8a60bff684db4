// The camera event set-up engine: programs IP cameras to call an HTTP
// address of the system with a message when a digital input changes or
// motion is detected, removes that programming again, cleans the cameras'
// event tables, sets digital outputs and asks what a camera offers. The
// brands' dialects are the rows of IoBrands.h; the engine is brand-neutral.
//
// A requester is a module of the message framework: it sends IO_Req_Job
// with an IoJobRequest to IO_ModuleId() and gets exactly one result message
// back for every job of a request type that has one (below), whose first
// field is the requester record the request named. Jobs of other request
// types (7 to 15, above 17) are refused without a message.
//
//   request type      result message          payload after the record
//   1  set input      IO_Rsp_SetInput  0x1833  status, SetupId
//   2  remove input   IO_Rsp_RemoveInput 0x1834 status
//   3  set output     IO_Rsp_SetOutput 0x1837  status
//   4  set motion     IO_Rsp_SetMotion 0x1835  status, SetupId
//   5  remove motion  IO_Rsp_RemoveMotion 0x1836 status
//   6  remove all     IO_Rsp_RemoveAll 0x1838  status
//   16 query          IO_Rsp_Query     0x1839  the IoQueryResult from QueryKind on
//   17 refresh server IO_Rsp_Refresh   0x183C  status
//
// A query's result has no status: a query that failed reports its
// QueryKind with every other field 0.
//
// How a job runs: the brand's Init, then one request at a time, each on a
// fresh connection to the camera with Basic authorisation (a text holding
// "$" is a POST with the body after it, any other a GET), the reply
// complete at its Content-Length or the camera's close; each request has 20 s
// on the injected clock. Three jobs run at a time.
//
// Statuses of the engine's own (the brands' are in IoBrands.h):
//   -1  Server, Path or Message holds a character other than letters,
//       digits and "-._~/:"; a reply longer than 16 KiB; a request text
//       longer than 2047 characters; a parser that neither went on nor ended
//       (a builder may also end a job its brand cannot express with the
//       brand's -1 before it writes: nothing is sent)
//   -2  a request brought no complete reply within 20 s; more than 64
//       requests in one job
//   -3  no free slot: three jobs run already
//   -4  the camera could not be reached: no dotted IPv4 host, the connect or
//       the send failed, the camera closed before a whole reply
//   -9  not supported: no row for the brand, its Init refused the kind, or
//       its builder has no request for it
//
// Threads: the engine's one thread owns every job, socket and timer (an
// rt::IoLoop on the injected clock: a test steps it). Any thread may start,
// stop and send jobs; nothing here waits on a camera.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "session/camera/IoBrands.h"

inline constexpr uint16_t IO_Req_Job = 0x1830;
inline constexpr uint16_t IO_Rsp_SetInput = 0x1833;
inline constexpr uint16_t IO_Rsp_RemoveInput = 0x1834;
inline constexpr uint16_t IO_Rsp_SetMotion = 0x1835;
inline constexpr uint16_t IO_Rsp_RemoveMotion = 0x1836;
inline constexpr uint16_t IO_Rsp_SetOutput = 0x1837;
inline constexpr uint16_t IO_Rsp_RemoveAll = 0x1838;
inline constexpr uint16_t IO_Rsp_Query = 0x1839;
inline constexpr uint16_t IO_Rsp_Refresh = 0x183C;

inline constexpr uint16_t kIoModuleType = 9;
inline constexpr int kIoSlots = 3;
inline constexpr int kIoTimeoutSec = 20;
inline constexpr int kIoMaxRequests = 64;
inline constexpr std::size_t kIoReplySize = 16 * 1024;
inline constexpr std::size_t kIoRequestSize = 2048;
inline constexpr std::size_t kIoCredentialSize = 32;  // user name, password: 31 characters

inline constexpr int kIoBadText = -1;
inline constexpr int kIoNoSlot = -3;
inline constexpr int kIoUnreachable = -4;
inline constexpr int kIoNotSupported = -9;

struct IoJobRequest {
    char host[16];  // dotted IPv4
    uint16_t port;
    uint16_t reserved0;
    uint32_t brand;
    char user[kIoCredentialSize];
    char password[kIoCredentialSize];
    int32_t requestType;  // 1-6, 17: a set-up of that kind; 16: a query
    int32_t queryKind;    // of a query
    uint32_t requesterRecord;
    IoSetupParams params;
};
static_assert(sizeof(IoJobRequest) == 428 && offsetof(IoJobRequest, params) == 100);

// The payload of a set-up result (SetupId only for kinds 1 and 4).
struct IoSetupResult {
    uint32_t requesterRecord;
    int32_t status;
    int32_t setupId;
};

// → 0 when the engine runs (also when it ran already: every call counts);
// -1 when it cannot start (nothing is left behind).
int IO_Init();
// → 0; -1 when not started. The call that balances the first stops the
// engine: jobs in flight end without a message.
int IO_DeInit();
// The engine's module; 0xFFFF while not started.
uint16_t IO_ModuleId();
// Jobs in flight (diagnostics).
int IO_BusySlots();

// Whether the bytes of one connection so far hold a whole reply: More while
// it may grow; Whole at its Content-Length, or at the close (`closed`) of a
// reply without one; Broken when the camera closed before any byte or
// before the Content-Length it announced.
enum class IoReplyState { More, Whole, Broken };
IoReplyState IoReply_State(std::string_view text, bool closed);
// The request the engine sends for a brand's request text.
std::string IoJob_Request(std::string_view text, std::string_view host, std::string_view user,
                          std::string_view password);
// Whether a requester's text may go into a camera's query unescaped.
bool IoJob_TextAllowed(std::string_view text);

// The camera brands the event set-up engine (IOSetting.h) can program: one
// row per brand of five operations that know the brand's CGI dialect, so
// that the engine itself stays brand-neutral.
//
// A job of the engine is one camera and one kind of work: a query (what the
// camera offers) or a set-up (program an HTTP notification for an input or
// for motion, remove it again, clean the camera's event tables, set an
// output). The engine calls the row's operations in this order:
//
//   Init             once; stores the callbacks, copies the parameters and
//                    resets the sub-steps the kind starts from (→ 1: the
//                    brand does not do that kind; nothing is sent)
//   BuildQueryCgi    the request of the current query sub-step
//   ParseQueryReply  the whole reply of it; calls IoStepNext or IoStepDone
//   BuildSetupCgi    the request of the current set-up sub-step (→ 1, or an
//                    empty text: the brand has no request for it; or it
//                    calls IoStepDone and writes nothing: the job asks for
//                    what the brand cannot write, and ends before a request)
//   ParseSetupReply  the whole reply of it; calls IoStepNext or IoStepDone
//
// The operations are plain functions of the job's record and a text: they
// touch no socket, timer or message, so tests drive them with replies alone.
// A request text is a path with its query; one holding "$" is a POST whose
// body is what follows the "$".
//
// Every field read from a reply is searched for in that reply only (the
// engine hands over the bytes it received, at most its reply buffer), and a
// number read with a "%d" form keeps its old value when it does not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Set-up kinds (`SetupKind`, also the job's request type).
inline constexpr int kIoSetInput = 1;
inline constexpr int kIoRemoveInput = 2;
inline constexpr int kIoSetOutput = 3;
inline constexpr int kIoSetMotion = 4;
inline constexpr int kIoRemoveMotion = 5;
inline constexpr int kIoRemoveAll = 6;
inline constexpr int kIoRefreshServer = 17;
// The request type of a query job; its `QueryKind` says which.
inline constexpr int kIoQuery = 16;
inline constexpr int kIoQueryInputs = 1;
inline constexpr int kIoQueryMotion = 2;

// Statuses a job ends with (the engine's own are in IOSetting.h).
inline constexpr int kIoDone = 0;
inline constexpr int kIoNoMark = -1;      // a reply lacked the success mark or carried the error mark
inline constexpr int kIoTimedOut = -2;    // the job's time-out expired
inline constexpr int kIoNoEvents = -7;    // a query found no event list
inline constexpr int kIoTableFull = -8;   // the camera refused one more entry
inline constexpr int kIoMotionOff = -10;  // motion detection is switched off

inline constexpr std::size_t kIoServerSize = 64;
inline constexpr std::size_t kIoPathSize = 128;
inline constexpr std::size_t kIoMessageSize = 128;
inline constexpr std::size_t kIoPortTextMax = 7;

// The requester's parameters of a job: 328 bytes whose layout is the kind's.
struct IoInputParams {           // kind 1 (and the queries' room)
    int32_t InputIndex;          // 0-based
    int32_t TriggerMode;         // 1, 2, or 4 for both
    char Server[kIoServerSize];  // host, optionally ":" and a port
    char Path[kIoPathSize];      // without the leading "/"
    char Message[kIoMessageSize];
};
struct IoMotionParams {  // kinds 4 and 17
    char Server[kIoServerSize];
    char Path[kIoPathSize];
    char Message[kIoMessageSize];
    char spare[8];
};
struct IoOutputParams {   // kind 3
    int32_t OutputIndex;  // 0-based
    int32_t OutputValue;  // 0 or 1
    char spare[320];
};
struct IoRemoveParams {  // kinds 2 and 5
    uint32_t SetupId;
    char spare[324];
};
union IoSetupParams {
    IoInputParams input;
    IoMotionParams motion;
    IoOutputParams output;
    IoRemoveParams remove;
    unsigned char raw[328];
};
static_assert(sizeof(IoSetupParams) == 328 && sizeof(IoInputParams) == 328 && sizeof(IoMotionParams) == 328);

// What a query found.
struct IoQueryResult {
    int32_t Reserved = 0;
    int32_t QueryKind = 0;
    uint16_t Supported = 0;
    uint16_t InputCount = 0;
    int32_t TriggerModes = 0;  // bits 1, 2 and 4 of the trigger modes the brand can program
    int32_t Extra = 0;
};
static_assert(sizeof(IoQueryResult) == 20);

using IoJobToken = uintptr_t;
// Sends the next request of the job.
using IoStepNextFn = void (*)(IoJobToken token);
// Ends the job: a status, a value (the SetupId of kinds 1 and 4) and, for a
// query, its result (copied before the call returns).
using IoStepDoneFn = void (*)(IoJobToken token, int status, int value, const IoQueryResult* result);

// The record of one job that every operation receives. A new job's record
// is all zero; Init sets what the brand starts from.
struct IOSettingHandle {
    IoJobToken JobToken = 0;
    IoSetupParams Params{};
    int SetupKind = 0;
    int InputStep = 0;
    int ji32EventNumber = 0;
    uint32_t ju32HttpServerNumber = 0;
    uint32_t ju32ActionNumber = 0;
    int MotionStep = 0;
    int MotionWindow = 0;
    int TriggerModeCopy = 0;
    int OutputStep = 0;
    uint16_t Counter1 = 0;
    uint16_t ServerIndex = 0;
    uint16_t CleanupStep = 0;
    uint16_t MotionRemoveStep = 0;
    uint16_t InputRemoveStep = 0;
    int QueryKind = 0;
    uint16_t QueryStep = 0;
    uint16_t InputCount = 0;
    uint16_t MotionFlag = 0;
    uint16_t ModelFlag = 0;
    uint16_t EventIndex = 0;
    uint16_t ServerScanIndex = 0;
    char EventSettingName[129] = {};
    IoStepNextFn IoStepNext = nullptr;
    IoStepDoneFn IoStepDone = nullptr;
};

using IoInitFn = int (*)(IoJobToken token, IOSettingHandle& h, int setupKind, int queryKind,
                         const IoSetupParams& params, IoStepNextFn next, IoStepDoneFn done);
using IoParseFn = void (*)(IOSettingHandle& h, std::string_view reply);
using IoBuildFn = int (*)(IOSettingHandle& h, std::string& request);

struct IoBrandOps {
    uint32_t BrandId = 0;
    IoInitFn Init = nullptr;
    IoParseFn ParseQueryReply = nullptr;
    IoBuildFn BuildQueryCgi = nullptr;
    IoParseFn ParseSetupReply = nullptr;
    IoBuildFn BuildSetupCgi = nullptr;
};

std::span<const IoBrandOps> IoBrandTable();
// The row of the brand, or none.
const IoBrandOps* IoBrand_Find(uint32_t brand);

// ---------------------------------------------------------------- helpers the rows share

// Stores the token, both kinds and both callbacks and copies the parameters.
void IoInit_Common(IoJobToken token, IOSettingHandle& h, int setupKind, int queryKind,
                   const IoSetupParams& params, IoStepNextFn next, IoStepDoneFn done);
// The reply's body: after the first "\r\n\r\n", or after the first "\n\n"
// when there is none; empty without either.
std::string_view IoBody(std::string_view reply);
bool IoHas(std::string_view text, std::string_view what);
// A text field of the parameters, up to its end or its width.
template <std::size_t N>
std::string_view IoText(const char (&field)[N]) {
    std::size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return {field, n};
}
// Splits a `Server` field at its first ":": the host stays in the field, the
// port (at most 7 characters; "80" without ":") is returned.
std::string IoSplitServer(char (&server)[kIoServerSize]);
// Reads "<prefix>%d<suffix>" at the start of `text` into `value`; without a
// match `value` keeps what it held. → whether it read.
bool IoReadNumber(std::string_view text, std::string_view prefix, int& value);
// The value after the first "=" that follows `key`, up to white space, at
// most `max` characters; empty when `key` is missing.
std::string IoValueAfter(std::string_view reply, std::string_view key, std::size_t max);
// next N: the sub-step moves to `step` and the next request goes out.
template <class Field>
void IoNext(IOSettingHandle& h, Field& stepField, int step) {
    stepField = static_cast<Field>(step);
    h.IoStepNext(h.JobToken);
}
inline void IoFinish(IOSettingHandle& h, int status, int value) {
    h.IoStepDone(h.JobToken, status, value, nullptr);
}
// result(...): status 0 with the query's kind in the result.
void IoResult(IOSettingHandle& h, IoQueryResult r = {});
// Ends an input query: reads `form` + "%d" where "Input.NbrOfInputs" occurs
// into `count` (kept when it does not read) and `InputCount`; then
// result(1, InputCount, modes) when that is not 0, else result().
void IoInputsResult(IOSettingHandle& h, std::string_view reply, int count, int modes,
                    std::string_view form = "Input.NbrOfInputs=");

// ---------------------------------------------------------------- the rows' operations

// SYACIPM (16)
int IoSyacipm_Init(IoJobToken, IOSettingHandle&, int, int, const IoSetupParams&, IoStepNextFn, IoStepDoneFn);
int IoSyacipm_BuildQuery(IOSettingHandle& h, std::string& request);
void IoSyacipm_ParseQuery(IOSettingHandle& h, std::string_view reply);
int IoSyacipm_BuildSetup(IOSettingHandle& h, std::string& request);
void IoSyacipm_ParseSetup(IOSettingHandle& h, std::string_view reply);
// AVTECH (4)
int IoAvtech_Init(IoJobToken, IOSettingHandle&, int, int, const IoSetupParams&, IoStepNextFn, IoStepDoneFn);
int IoAvtech_BuildQuery(IOSettingHandle& h, std::string& request);
void IoAvtech_ParseQuery(IOSettingHandle& h, std::string_view reply);
int IoAvtech_BuildSetup(IOSettingHandle& h, std::string& request);
void IoAvtech_ParseSetup(IOSettingHandle& h, std::string_view reply);
// PCC (3) and PCC264 (29)
int IoPcc_Init(IoJobToken, IOSettingHandle&, int, int, const IoSetupParams&, IoStepNextFn, IoStepDoneFn);
int IoPcc_BuildQuery(IOSettingHandle& h, std::string& request);
void IoPcc_ParseQuery(IOSettingHandle& h, std::string_view reply);
int IoPcc_BuildSetup(IOSettingHandle& h, std::string& request);
void IoPcc_ParseSetup(IOSettingHandle& h, std::string_view reply);
// Canon (13); its Init also serves another brand
int IoCanon_Init(IoJobToken, IOSettingHandle&, int, int, const IoSetupParams&, IoStepNextFn, IoStepDoneFn);
int IoCanon_BuildQuery(IOSettingHandle& h, std::string& request);
void IoCanon_ParseQuery(IOSettingHandle& h, std::string_view reply);
int IoCanon_BuildSetup(IOSettingHandle& h, std::string& request);
void IoCanon_ParseSetup(IOSettingHandle& h, std::string_view reply);
// Alinking (24) and 3S (42): Init and builders shared, parsers their own
int IoAlinking_Init(IoJobToken, IOSettingHandle&, int, int, const IoSetupParams&, IoStepNextFn, IoStepDoneFn);
int IoAlinking_BuildQuery(IOSettingHandle& h, std::string& request);
void IoAlinking_ParseQuery(IOSettingHandle& h, std::string_view reply);
int IoAlinking_BuildSetup(IOSettingHandle& h, std::string& request);
void IoAlinking_ParseSetup(IOSettingHandle& h, std::string_view reply);
void IoThreeS_ParseQuery(IOSettingHandle& h, std::string_view reply);
void IoThreeS_ParseSetup(IOSettingHandle& h, std::string_view reply);

// ---------------------------------------------------------------- AMTK, Zavio_2M, Gemtek, Compro, ZAVIO,
// Solvitek

// A `Server` field taken apart as "%[^:]:%d" reads it, the field itself
// unchanged: the host before the first ":", the port number after it (80
// when no number follows).
struct IoHostPort {
    std::string host;
    int port = 80;
};
IoHostPort IoHostAndPort(const char (&server)[kIoServerSize]);

// AMTK (18 on "/axis-cgi/admin/param.cgi", 33 on "/config.cgi"); its Init
// also serves ZAVIO, Zavio264, Solvitek and Zavio_2M
int IoAmtk_Init(IoJobToken, IOSettingHandle&, int, int, const IoSetupParams&, IoStepNextFn, IoStepDoneFn);
int IoAmtk_BuildQuery(IOSettingHandle& h, std::string& request);
int IoAmtkConfig_BuildQuery(IOSettingHandle& h, std::string& request);
void IoAmtk_ParseQuery(IOSettingHandle& h, std::string_view reply);
int IoAmtk_BuildSetup(IOSettingHandle& h, std::string& request);
int IoAmtkConfig_BuildSetup(IOSettingHandle& h, std::string& request);
void IoAmtk_ParseSetup(IOSettingHandle& h, std::string_view reply);
// Zavio_2M (54)
int IoZavio2m_BuildQuery(IOSettingHandle& h, std::string& request);
void IoZavio2m_ParseQuery(IOSettingHandle& h, std::string_view reply);
int IoZavio2m_BuildSetup(IOSettingHandle& h, std::string& request);
void IoZavio2m_ParseSetup(IOSettingHandle& h, std::string_view reply);
// Gemtek (14) and GEMTEK_SINGLE (50): all shared but the set-up builder;
// the Init also serves Compro
int IoGemtek_Init(IoJobToken, IOSettingHandle&, int, int, const IoSetupParams&, IoStepNextFn, IoStepDoneFn);
int IoGemtek_BuildQuery(IOSettingHandle& h, std::string& request);
void IoGemtek_ParseQuery(IOSettingHandle& h, std::string_view reply);
int IoGemtek_BuildSetup(IOSettingHandle& h, std::string& request);
int IoGemtekSingle_BuildSetup(IOSettingHandle& h, std::string& request);
void IoGemtek_ParseSetup(IOSettingHandle& h, std::string_view reply);
// Compro (40)
int IoCompro_BuildQuery(IOSettingHandle& h, std::string& request);
void IoCompro_ParseQuery(IOSettingHandle& h, std::string_view reply);
int IoCompro_BuildSetup(IOSettingHandle& h, std::string& request);
void IoCompro_ParseSetup(IOSettingHandle& h, std::string_view reply);
// ZAVIO (19) and Zavio264 (31): queries shared, set-ups their own
int IoZavio_BuildQuery(IOSettingHandle& h, std::string& request);
void IoZavio_ParseQuery(IOSettingHandle& h, std::string_view reply);
int IoZavio_BuildSetup(IOSettingHandle& h, std::string& request);
void IoZavio_ParseSetup(IOSettingHandle& h, std::string_view reply);
int IoZavio264_BuildSetup(IOSettingHandle& h, std::string& request);
void IoZavio264_ParseSetup(IOSettingHandle& h, std::string_view reply);
// Solvitek (41)
int IoSolvitek_BuildQuery(IOSettingHandle& h, std::string& request);
void IoSolvitek_ParseQuery(IOSettingHandle& h, std::string_view reply);
int IoSolvitek_BuildSetup(IOSettingHandle& h, std::string& request);
void IoSolvitek_ParseSetup(IOSettingHandle& h, std::string_view reply);
// AXIS (2) and Raylios (43): one sequence in two dialects; Raylios reads its
// queries with AXIS's parser
int IoAxis_Init(IoJobToken, IOSettingHandle&, int, int, const IoSetupParams&, IoStepNextFn, IoStepDoneFn);
int IoAxis_BuildQuery(IOSettingHandle& h, std::string& request);
void IoAxis_ParseQuery(IOSettingHandle& h, std::string_view reply);
int IoAxis_BuildSetup(IOSettingHandle& h, std::string& request);
void IoAxis_ParseSetup(IOSettingHandle& h, std::string_view reply);
int IoRaylios_Init(IoJobToken, IOSettingHandle&, int, int, const IoSetupParams&, IoStepNextFn, IoStepDoneFn);
int IoRaylios_BuildQuery(IOSettingHandle& h, std::string& request);
int IoRaylios_BuildSetup(IOSettingHandle& h, std::string& request);
void IoRaylios_ParseSetup(IOSettingHandle& h, std::string_view reply);
// HUNT (8)
int IoHunt_Init(IoJobToken, IOSettingHandle&, int, int, const IoSetupParams&, IoStepNextFn, IoStepDoneFn);
int IoHunt_BuildQuery(IOSettingHandle& h, std::string& request);
void IoHunt_ParseQuery(IOSettingHandle& h, std::string_view reply);
int IoHunt_BuildSetup(IOSettingHandle& h, std::string& request);
void IoHunt_ParseSetup(IOSettingHandle& h, std::string_view reply);
// SYACIPH (17)
int IoSyaciph_Init(IoJobToken, IOSettingHandle&, int, int, const IoSetupParams&, IoStepNextFn, IoStepDoneFn);
int IoSyaciph_BuildQuery(IOSettingHandle& h, std::string& request);
void IoSyaciph_ParseQuery(IOSettingHandle& h, std::string_view reply);
int IoSyaciph_BuildSetup(IOSettingHandle& h, std::string& request);
void IoSyaciph_ParseSetup(IOSettingHandle& h, std::string_view reply);
// Sercomm (26)
int IoSercomm_Init(IoJobToken, IOSettingHandle&, int, int, const IoSetupParams&, IoStepNextFn, IoStepDoneFn);
int IoSercomm_BuildQuery(IOSettingHandle& h, std::string& request);
void IoSercomm_ParseQuery(IOSettingHandle& h, std::string_view reply);
int IoSercomm_BuildSetup(IOSettingHandle& h, std::string& request);
void IoSercomm_ParseSetup(IOSettingHandle& h, std::string_view reply);
// NTIC (12), the one brand with the server refresh (kind 17)
int IoNtic_Init(IoJobToken, IOSettingHandle&, int, int, const IoSetupParams&, IoStepNextFn, IoStepDoneFn);
int IoNtic_BuildQuery(IOSettingHandle& h, std::string& request);
void IoNtic_ParseQuery(IOSettingHandle& h, std::string_view reply);
int IoNtic_BuildSetup(IOSettingHandle& h, std::string& request);
void IoNtic_ParseSetup(IOSettingHandle& h, std::string_view reply);
// Pixord (28)
int IoPixord_Init(IoJobToken, IOSettingHandle&, int, int, const IoSetupParams&, IoStepNextFn, IoStepDoneFn);
int IoPixord_BuildQuery(IOSettingHandle& h, std::string& request);
void IoPixord_ParseQuery(IOSettingHandle& h, std::string_view reply);
int IoPixord_BuildSetup(IOSettingHandle& h, std::string& request);
void IoPixord_ParseSetup(IOSettingHandle& h, std::string_view reply);
// ---------------------------------------------------------------- fixed-entry and service-restart brands
//
// A builder of these rows that meets a job its brand cannot express (a
// trigger mode its texts do not name, an input beyond its pattern, a host,
// port or address longer than the camera's field) ends the job with
// kIoNoMark through IoFinish before its first request and writes nothing;
// such a value is refused, never cut.

// The port number after the first ":" of a `Server` field (80 without ":"
// or without a number there); the ":" and the port are cut off the field.
int IoSplitServerPort(char (&server)[kIoServerSize]);
// Reads "<prefix>%d" at the first place `key` occurs in `reply` into
// `value` (kept without a match). → whether it read.
bool IoReadNumberWhere(std::string_view reply, std::string_view key, std::string_view prefix, int& value);

// FlexWATCH (44); its Init also serves DynaColor (39)
int IoFlexwatch_Init(IoJobToken, IOSettingHandle&, int, int, const IoSetupParams&, IoStepNextFn,
                     IoStepDoneFn);
int IoFlexwatch_BuildQuery(IOSettingHandle& h, std::string& request);
void IoFlexwatch_ParseQuery(IOSettingHandle& h, std::string_view reply);
int IoFlexwatch_BuildSetup(IOSettingHandle& h, std::string& request);
void IoFlexwatch_ParseSetup(IOSettingHandle& h, std::string_view reply);
// DynaColor (39)
int IoDynacolor_BuildQuery(IOSettingHandle& h, std::string& request);
void IoDynacolor_ParseQuery(IOSettingHandle& h, std::string_view reply);
int IoDynacolor_BuildSetup(IOSettingHandle& h, std::string& request);
void IoDynacolor_ParseSetup(IOSettingHandle& h, std::string_view reply);
// TRENDnet (36); its Init also serves QISDA (51) and FitivsionV4 (57)
int IoTrendnet_Init(IoJobToken, IOSettingHandle&, int, int, const IoSetupParams&, IoStepNextFn, IoStepDoneFn);
int IoTrendnet_BuildQuery(IOSettingHandle& h, std::string& request);
void IoTrendnet_ParseQuery(IOSettingHandle& h, std::string_view reply);
int IoTrendnet_BuildSetup(IOSettingHandle& h, std::string& request);
void IoTrendnet_ParseSetup(IOSettingHandle& h, std::string_view reply);
// FitivsionV4 (57)
int IoFitivision_BuildQuery(IOSettingHandle& h, std::string& request);
void IoFitivision_ParseQuery(IOSettingHandle& h, std::string_view reply);
int IoFitivision_BuildSetup(IOSettingHandle& h, std::string& request);
void IoFitivision_ParseSetup(IOSettingHandle& h, std::string_view reply);
// QISDA (51)
int IoQisda_BuildQuery(IOSettingHandle& h, std::string& request);
void IoQisda_ParseQuery(IOSettingHandle& h, std::string_view reply);
int IoQisda_BuildSetup(IOSettingHandle& h, std::string& request);
void IoQisda_ParseSetup(IOSettingHandle& h, std::string_view reply);
// FOSCAM (37)
int IoFoscam_Init(IoJobToken, IOSettingHandle&, int, int, const IoSetupParams&, IoStepNextFn, IoStepDoneFn);
int IoFoscam_BuildQuery(IOSettingHandle& h, std::string& request);
void IoFoscam_ParseQuery(IOSettingHandle& h, std::string_view reply);
int IoFoscam_BuildSetup(IOSettingHandle& h, std::string& request);
void IoFoscam_ParseSetup(IOSettingHandle& h, std::string_view reply);
// ACTi (9), with Canon's Init
int IoActi_BuildQuery(IOSettingHandle& h, std::string& request);
void IoActi_ParseQuery(IOSettingHandle& h, std::string_view reply);
int IoActi_BuildSetup(IOSettingHandle& h, std::string& request);
void IoActi_ParseSetup(IOSettingHandle& h, std::string_view reply);
// Vivotek (15)
int IoVivotek_Init(IoJobToken, IOSettingHandle&, int, int, const IoSetupParams&, IoStepNextFn, IoStepDoneFn);
int IoVivotek_BuildQuery(IOSettingHandle& h, std::string& request);
void IoVivotek_ParseQuery(IOSettingHandle& h, std::string_view reply);
int IoVivotek_BuildSetup(IOSettingHandle& h, std::string& request);
void IoVivotek_ParseSetup(IOSettingHandle& h, std::string_view reply);
// PSS (7) and Panasonic_iPro (45)
int IoPss_Init(IoJobToken, IOSettingHandle&, int, int, const IoSetupParams&, IoStepNextFn, IoStepDoneFn);
int IoPss_BuildQuery(IOSettingHandle& h, std::string& request);
void IoPss_ParseQuery(IOSettingHandle& h, std::string_view reply);
int IoPss_BuildSetup(IOSettingHandle& h, std::string& request);
void IoPss_ParseSetup(IOSettingHandle& h, std::string_view reply);

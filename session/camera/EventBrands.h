// The camera brands whose alarms the camera event receiver watches: one row
// per brand family, holding what the receiver needs to ask the camera what
// it offers (probe), to program it to publish its alarms (set-up) and to
// read its alarm stream (stream).
//
// The shape of a row
//
//   brands        the BrandIds the row serves (two profiles may share a row)
//   profile       the brand profile names, for traces
//   strict        a reply without a success status fails the exchange
//   probe columns buildProbePath, parseProbeReply
//   set-up columns buildSetupPath, checkSetupReply
//   stream columns buildStreamRequest, parseStream
//
// Every column is a plain function pointer. The code that walks the table
// (EventTCPClient, EventHttp) calls a column only when it is set, so a new
// column is added by adding a member after the last one: rows are written
// with designated initialisers, and a row that does not name the new member
// leaves it empty. A brand is added by adding a row.
//
// The probe and set-up handlers are pure: they read and write the state
// record they are handed, read the whole reply text (status line, headers
// and body) and return what the exchange does next. None of them touches a
// socket, a timer or a message, so tests drive them with reply texts alone.
//
// The stream columns are EventStreams.h's: the request that opens a
// camera's alarm stream and the parser of what it sends, pure as well (they
// read and write the EventStream they are handed). A row needs a parser to
// be watched; without a request builder the receiver sends nothing and only
// reads.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Query kinds of a probe.
inline constexpr int kEventQueryInputs = 1;
inline constexpr int kEventQueryMotion = 2;

// Bits of an event mask.
inline constexpr int kEventKindInput = 1;
inline constexpr int kEventKindMotion = 2;
inline constexpr int kEventKindVmf = 4;

// Trigger modes of a digital input.
inline constexpr int kTriggerNormallyClosed = 1;
inline constexpr int kTriggerNormallyOpen = 2;
inline constexpr int kTriggerEither = 4;

// Statuses with which a handler ends an exchange.
inline constexpr int kEventStepNoText = -3;     // a success text, a count or a port is missing
inline constexpr int kEventStepMotionOff = -8;  // motion was asked for and is switched off

// Number and port texts read from replies are at most this long.
inline constexpr std::size_t kEventNumberTextMax = 8;

// ---------------------------------------------------------------- probe

struct EventProbeState {
    int queryKind = 0;
    int step = 0;
};

// What a probe found (all zero when the reply lacked what was looked for).
struct EventProbeFindings {
    bool supported = false;
    int triggerModes = 0;  // bit set of trigger modes: 3 = 1 and 2, 4, 7 = all three
    int inputCount = 0;
};

// After a probe reply: the next request, or the end with a status.
struct EventProbeStep {
    bool next = false;
    int status = 0;
    EventProbeFindings found;

    static EventProbeStep Next() { return {true, 0, {}}; }
    static EventProbeStep Done(EventProbeFindings f) { return {false, 0, f}; }
    static EventProbeStep Fail(int status) { return {false, status, {}}; }
};

// ---------------------------------------------------------------- set-up

struct EventSetupState {
    int step = 0;
    int inputCount = 0;
    int currentInput = 0;
    int channel = 1;  // 1-based
    int eventMask = 0;
    int triggerMode = 0;
    uint16_t httpPort = 0;    // the port the set-up talks to
    uint16_t cameraPort = 0;  // a stream port read from the camera, 0 until one is
};

// After a set-up reply: the next request (the state names it), or the end
// with a status and, for status 0, the stream port.
struct EventSetupStep {
    bool next = false;
    int status = 0;
    uint16_t port = 0;

    static EventSetupStep Next() { return {true, 0, 0}; }
    static EventSetupStep Done(uint16_t port) { return {false, 0, port}; }
    static EventSetupStep Fail(int status) { return {false, status, 0}; }
};

// ---------------------------------------------------------------- columns

struct EventStream;

// Writes the probe path of the state's query kind and step → 0, or -1 for a
// kind or step the brand does not have.
using EventProbePathFn = int (*)(const EventProbeState& state, std::string& path);
// Reads the reply of the current probe step; moves the step on for the next.
using EventProbeReplyFn = EventProbeStep (*)(EventProbeState& state, std::string_view reply);
// Writes the path of the current set-up step → 0, or -1 for a step the
// brand does not have. A path holding "$" is a POST (the body after it), one
// holding "@" a PUT whose XML body is made from the parameters after it.
using EventSetupPathFn = int (*)(const EventSetupState& state, std::string& path);
// Checks the reply of the current step; moves the step and the counters on.
using EventSetupReplyFn = EventSetupStep (*)(EventSetupState& state, std::string_view reply);
// Writes the stream request into the connection's request (empty: none).
using EventStreamRequestFn = void (*)(EventStream& stream);
// Parses the data held by the connection → 0, or non-zero to end it.
using EventStreamParseFn = int (*)(EventStream& stream);

struct EventBrandRow {
    int brands[2] = {0, 0};
    const char* profile = "";
    bool strict = true;
    EventProbePathFn buildProbePath = nullptr;
    EventProbeReplyFn parseProbeReply = nullptr;
    EventSetupPathFn buildSetupPath = nullptr;
    EventSetupReplyFn checkSetupReply = nullptr;
    EventStreamRequestFn buildStreamRequest = nullptr;
    EventStreamParseFn parseStream = nullptr;

    bool Serves(int brand) const { return brand != 0 && (brands[0] == brand || brands[1] == brand); }
    bool CanProbe() const { return buildProbePath && parseProbeReply; }
    bool CanSetUp() const { return buildSetupPath && checkSetupReply; }
    // The request builder is optional: a brand whose camera needs none is read at once.
    bool CanStream() const { return parseStream != nullptr; }
};

std::span<const EventBrandRow> EventBrand_Table();
// The row serving the brand, or none.
const EventBrandRow* EventBrand_Find(int brand);

// ---------------------------------------------------------------- reading replies

// How a number or port text was read from a reply.
enum class EventTextRead {
    Ok,
    NoKey,      // the text it follows is missing
    NoEnd,      // the text that ends it is missing
    TooLong,    // longer than kEventNumberTextMax
    NotNumber,  // (ports) not a number from 1 to 65535
};
struct EventNumber {
    EventTextRead how = EventTextRead::NoKey;
    int value = 0;  // the leading decimal digits (0 without any)
};

// The number after `key` up to the end of its line (LF, a CR before it not
// counted). Without a line end the text runs to the reply's end, unless
// `needLineEnd` (NoEnd then).
EventNumber EventNumberAfter(std::string_view reply, std::string_view key, bool needLineEnd);
// The number between `key` and `end`.
EventNumber EventNumberBetween(std::string_view reply, std::string_view key, std::string_view end);
// As a port: NotNumber unless 1..65535.
EventNumber EventPortOf(EventNumber number);

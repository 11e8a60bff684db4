// The alarm streams of the camera brands: for each brand row, the request
// that opens its stream (the row's buildStreamRequest) and the parser of
// what the camera then sends (parseStream). Both work on an EventStream,
// the parser's view of one stream connection, and touch no socket: tests
// and the fuzz target feed them bytes alone.
//
// A parser reads the `length` bytes held from the start of `data`, reports
// each event it finds through Report(), and keeps the bytes of a message
// that has not fully arrived at the start of the buffer (KeepTail) for the
// next read to add to. What can start no message is dropped, so the buffer
// holds at most one message that is still arriving; one that does not fit
// the 16 KiB buffer ends the connection (EventReceiver.h).
//
// Every field a parser copies has a bound: the boundary of a multipart
// stream 63 characters, a HikVision alert 1024 bytes, a CNB event line 128,
// an IQinVision trigger value 16, an Ingrasys body length 4 digits, an
// Etrovision input line 32, and Ingrasys alarm numbers 0 to 4. A message
// with a field past its bound is skipped on its own; parsing goes on with
// the next one.
//
// A parser ends the connection (non-zero) only where the camera speaks
// another protocol than its brand's: a SONY status other than 200, an
// Ingrasys body without a motion key, a SYACIPH record without its channel
// or masks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// One event as a parser reports it; the receiver filters it by the watch
// (EventCamera.h) before it is sent.
struct EventStreamEvent {
    int kind = 0;         // kEventKindInput, kEventKindMotion, kEventKindVmf
    int triggerType = 0;  // inputs: 1, 2 or 4; 0 otherwise
    int inputIndex = 0;   // inputs: 0-based; 0 otherwise
    // When it was parsed: the workstation's local time counted in seconds
    // since 1970-01-01, from the injected clock.
    uint32_t seconds = 0;
    uint32_t milliseconds = 0;
    uint32_t extra = 0;  // a motion window, area or channel where the brand gives one
};

inline constexpr std::size_t kEventStreamBufferSize = 16 * 1024;
inline constexpr std::size_t kEventBoundaryMax = 63;

// What a stream request builder and a stream parser work on.
struct EventStream {
    // The camera, for the request.
    std::string host;
    std::string user;
    std::string password;
    int channel = 1;
    int triggerMode = 0;
    // Written by the request builder; empty sends nothing.
    std::string request;

    // The data received: `length` valid bytes from the start of `data`
    // (kEventStreamBufferSize bytes).
    char* data = nullptr;
    std::size_t length = 0;
    // The parser's own state, cleared with the connection.
    std::string boundary;  // as the brand stores it (a marker may follow the boundary text)
    bool firstPart = false;
    bool motionOn = false;
    uint32_t words[5] = {};

    // Where reported events go (kept by Clear()).
    std::function<void(const EventStreamEvent&)> onEvent;

    // Keeps the bytes from `consumed` on at the start of the buffer (the
    // rest cleared) for the next read to add to.
    void KeepTail(std::size_t consumed);
    // Clears the parser's state and the data.
    void Clear();
    // Reports an event stamped with the time of now. An input with a
    // negative index (a camera that counts from 1 naming input 0) is none.
    void Report(int kind, int triggerType, int inputIndex, uint32_t extra);
};

// The stream columns of the brand rows (EventBrands.cpp names them).
namespace eventstream {

void SonyRequest(EventStream& s);
int SonyParse(EventStream& s);
void EtrovisionRequest(EventStream& s);
int EtrovisionParse(EventStream& s);
void Etrovision2MRequest(EventStream& s);
int Etrovision2MParse(EventStream& s);
void SyaciphRequest(EventStream& s);
int SyaciphParse(EventStream& s);
void IQinVisionRequest(EventStream& s);
int IQinVisionParse(EventStream& s);
void IngrasysRequest(EventStream& s);
int IngrasysParse(EventStream& s);
void ProvideoRequest(EventStream& s);
int ProvideoParse(EventStream& s);
void HikVisionRequest(EventStream& s);
int HikVisionParse(EventStream& s);
void CnbRequest(EventStream& s);
int CnbParse(EventStream& s);
void FuhoRequest(EventStream& s);
int FuhoParse(EventStream& s);

}  // namespace eventstream

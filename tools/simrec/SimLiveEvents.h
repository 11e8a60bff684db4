// Live events of a simulated recorder: events it raises on a schedule or on
// request while it runs, each logged in its own event list (so the event
// queries find it afterwards) and pushed as its family pushes events:
//   - the Vorn family: a notification 4097 over the session control's
//     service links, <Notify><Event Channel=.. Time=.. Type=.. Index=../>;
//   - the plain family: a remote-host event record over its open sessions.
//
// Configuration lines of a [recorder] section:
//   event_every 30 1 motion    (every 30 seconds, the first 30 seconds after
//                              the start, an event on channel 1: motion,
//                              input or custom)
//   event_control 19878        (a control port on the recorder's address,
//                              which must be a loopback one)
//
// The control port takes lines of at most kControlLineMax bytes, each one
// of its own commands:
//   raise <channel> <motion|input|custom>   → "ok" (the event is raised)
//   moves                                   → the PTZ commands received so far, one a line, then "end"
//   talkback <channel>                      → the talk-back units the channel received so far
// A recorder whose port cannot be bound (another demo holds it) takes a
// free one and says so. Anything else (an unknown word, a channel outside 1..64, a longer line, a
// byte that is no printable ASCII) is answered "refused" with a line on the
// standard error; a line too long also closes its connection. A peer that
// is not on loopback is refused the same way.
//
// Threads: LiveEventSchedule is a plain value (the caller's thread);
// EventControl reads on a thread of its own and calls its handler there.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/simrec/SimIdentity.h"

namespace simrec {

class SimRecorder;

enum class LiveEventKind : uint8_t { Motion, Input, Custom };

struct EventEvery {
    int64_t seconds = 30;
    uint16_t channel = 1;
    LiveEventKind kind = LiveEventKind::Motion;
    bool operator==(const EventEvery&) const = default;
};

struct LiveEventSetup {
    std::vector<EventEvery> every;
    int controlPort = -1;  // -1: no control port; 0 picks a free one
};

inline constexpr std::size_t kControlLineMax = 128;

// The kind a word names ("motion", "input", "custom"), or nothing.
std::optional<LiveEventKind> LiveEventKindOf(const std::string& word);
// The type code the recorder logs the kind under (2001, 1, 3002).
int32_t LoggedTypeOf(LiveEventKind kind);

// A line "event_every ..." or "event_control ...": true when `words` is
// one (with `why` set when it cannot be taken), false for another key.
bool ParseLiveEventLine(const std::vector<std::string>& words, LiveEventSetup& out, std::string& why);

// Logs the event at `time` (seconds since 1970 UTC) and pushes it as the
// family does; how many links or sessions it went to.
int RaiseLiveEvent(SimRecorder& recorder, Family family, uint16_t channel, LiveEventKind kind, int64_t time);

// Which scheduled events are due: each rule first `seconds` after `start`,
// then every `seconds`; a rule that fell behind (a stopped process) fires
// once and takes up its rhythm from then on.
class LiveEventSchedule {
public:
    LiveEventSchedule(std::vector<EventEvery> every, int64_t start);
    std::vector<EventEvery> Due(int64_t now);

private:
    std::vector<EventEvery> m_every;
    std::vector<int64_t> m_next;
};

// The answer to one control line: the reply's text (ending in a newline),
// and `refusedWhy` set when the line is refused.
struct ControlAnswer {
    std::string reply;
    std::string refusedWhy;
};
// What the control lines act on.
struct ControlCalls {
    std::function<void(uint16_t, LiveEventKind)> raise;
    std::function<std::vector<std::string>()> moves;
    std::function<std::size_t(uint16_t)> talkbackUnits;
};
// A line (without its newline) checked and run on `calls`.
ControlAnswer AnswerControlLine(const std::string& line, const ControlCalls& calls);
// The calls on a recorder of `family`, events stamped with `now()`.
ControlCalls RecorderControlCalls(SimRecorder& recorder, Family family, std::function<int64_t()> now);

// The control port of one recorder.
class EventControl {
public:
    using LineHandler = std::function<ControlAnswer(const std::string& line)>;
    // A line for the standard error: what was refused and why, or a note.
    using Refusal = std::function<void(const std::string& text)>;
    EventControl() = default;
    ~EventControl();  // Stop()
    EventControl(const EventControl&) = delete;
    EventControl& operator=(const EventControl&) = delete;

    // Listens on address:port (a loopback address only); false with `why`.
    bool Start(const std::string& address, uint16_t port, LineHandler handler, Refusal refusal,
               std::string& why);
    void Stop();
    uint16_t Port() const { return m_port; }

private:
    void Run();

    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    uint16_t m_port = 0;
    LineHandler m_handler;
    Refusal m_refusal;
    std::thread m_thread;
};

// True for an IPv4 address text in 127.0.0.0/8.
bool IsLoopbackAddress(const std::string& address);

}  // namespace simrec

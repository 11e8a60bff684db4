// A simulated recorder of the Vorn family, for tests and for trying the
// workstation without cameras. It speaks the system's own protocols from the
// system's own code:
//   - the session transport's listening side (vtc::VtcServerSide): logins
//     against an account table, XML commands (`CMD` in, `RESPONSE` out)
//     answered from a table of handlers, notifications on demand, and the
//     media path: the stream command block 0xA001 for live (group 0) and
//     playback groups, answered with a channel that the client links and
//     starts with the class 7 operations; video goes out as memory-channel
//     units cut from the committed clips (tools/testclips) in real time;
//     a backup group's streams (28677) go out unpaced, as fast as the
//     client takes them, from the first key frame at or after the range's
//     begin up to the channel's end time, without sound, and then stay
//     open and quiet;
//   - the session control's service links (SimServices.h): their set-up
//     commands 0xA002, the login command 4107 (checked against the
//     accounts), every other command over them answered from the same
//     handlers, and notifications with their codes;
//   - an HTTP/1.1 side on its own port (tools/fakehttp) that answers the
//     same XML commands posted to "/xmlcmd.cgi" and any routes a test adds;
//   - recorded pictures (session/media/RecordedPicture.h): the command
//     0xA003 answered from the channel's recordings with the key frame at
//     or before the asked time, as one block transfer; "none" outside them;
//   - media frame tunnels: MEDIATUNNEL_OPEN (22529) gives a tunnel id,
//     whose stream (the stream command with the playback type, the id as
//     its group and channel 0xFFF8) sends, for each 28676 (TunnelID, CH,
//     Time) asked of it, the same key frame stamped with that channel;
//     nothing outside the recordings; MEDIATUNNEL_CLOSE (22530) ends it;
//   - remote-host event records (session/media/RemoteEvent.h) pushed as
//     notifications on demand;
//   - the live stream manager's stream commands: channel streams (0x9003,
//     0x9005; stopped by 0x9004, 0x9006) carry the channel's clip as live
//     streams do, media streams (0x9053, stopped by 0x9054) bring the
//     client's talk-back audio, kept per channel (TalkbackUnits);
//   - per channel: its clip, whether its camera is connected, and its
//     recordings (for playback, the first and last recorded times and
//     recorded pictures);
//   - its own event list, answered to the plain family's event-list
//     requests and to the event queries (SimEvents.h);
//   - the cameras behind its channels (SimCameras.h), answered to the
//     plain family's channel and parameter groups and to the Vorn family's
//     CONFIG_GETCHANNELDETAIL (24582);
//   - the cameras it sees on its network (SimCameraSearch.h), answered to
//     "/system/searchcam.cgi" and CAMERA_SEARCH (8194); both these and the
//     cameras behind its channels answer a camera detection
//     ("/system/detectcam.cgi", CAMERA_DETECT 8193);
//   - what it says of itself to a workstation that adds it (SimIdentity.h):
//     the login level of each account, firmware, device capability and
//     streaming port, service, device and time information;
//   - triggers and manual recording: the plain family's
//     "/event/cmstrigger.cgi" and "/system/manualrecord.cgi", EVENT_CUSTOM_SET
//     (16395), RECORD_MANUALSTART (24579) and RECORD_MANUALSTOP (24580); a
//     trigger is logged as an event at the recorder's time (the clock's), a
//     manual start keeps its channels recording for kManualRecordHoldSec;
//   - the answer to a workstation's LAN search (SimDiscovery.h) on UDP at
//     its own address;
//   - fault modes: refuse logins, drop every session, go silent, answer
//     slowly, stop the video of a channel, send broken picture blocks,
//     refuse triggers and manual starts; a log of every request, its
//     passwords masked (MaskSecrets).
//
//   simrec::RecorderSetup setup;                 // 127.0.0.2, free ports
//   setup.accounts = {{"admin", "test-pass"}};
//   setup.channels = {{1, testclips::kClipH264}};
//   simrec::SimRecorder rec(setup);
//   rec.Start();                                   // starts the transport too
//   ... client logs in to rec.Address():rec.VtcPort() ...
//   rec.WaitForRequests(...); rec.Requests();      // what the client sent
//
// Threads: the recorder runs on the session transport's poll thread, which
// the process shares with the workstation's own client side (the memory
// channels of a process run on one loop); the service links' requests are
// answered on a thread of their own. Start() starts the transport
// (reference counted) when nothing else has. Every public member may be
// called from any thread; none waits on the poll thread except Start() and
// Stop(), which must not be called from it.
//
// Wire decisions the client relies on (the stream command):
//   command data (little-endian, at least 18 bytes): u32 0xA001, u32 type
//   (1 playback group, 2 live), u32 group, u32 user data, u16 channel;
//   reply data (16 bytes): u32 result (0 accepted, 1 refused: unknown
//   channel or group), u32 group, u32 user data, u16 memory id (the channel
//   the client links, 0 when refused), u16 channel.
// The video units carry the media words of core/MediaWords.h.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/rt/Status.h"
#include "session/media/RemoteEvent.h"
#include "tools/fakehttp/FakeHttpDevice.h"
#include "tools/simrec/SimCameraSearch.h"
#include "tools/simrec/SimCameras.h"
#include "tools/simrec/SimDetection.h"
#include "tools/simrec/SimDiscovery.h"
#include "tools/simrec/SimIdentity.h"
#include "tools/simrec/SimLiveEvents.h"
#include "tools/simrec/SimPtz.h"

namespace simrec {

struct Account {
    std::string user;
    std::string password;
    int securityLevel = 7;  // what "/login.cgi" reports for it (7: an administrator)
};

// A stretch of recorded video, in seconds since 1970-01-01 UTC [begin, end).
// An ongoing one is still recording: its end follows the recorder's clock
// (rt::GetClock()), the present second included, so what happens while the
// recorder runs is recorded too.
struct Recording {
    int64_t begin = 0;
    int64_t end = 0;
    bool ongoing = false;
};
// The recordings as they stand at `now` (seconds since 1970 UTC): an
// ongoing one ends after now's second, or at its end if that is later.
std::vector<Recording> RecordedBy(std::vector<Recording> recordings, int64_t now);

// Sound a channel sends beside its video: audio units of one codec (a
// MediaCodecId, or 254 for units that begin with a frame tag header), each
// `unit` long, sent in a loop at their pace. No units: the channel is mute.
struct AudioTrack {
    uint32_t codec = 0;
    std::chrono::milliseconds unit{60};
    std::vector<std::vector<uint8_t>> units;
};

struct ChannelSetup {
    uint16_t number = 1;
    std::string clip;  // a file name in the clip folder, or a path
    bool connected = true;
    std::vector<Recording> recordings;
    bool videoStopped = false;  // fault: its streams send no video
};

// An event the recorder logged itself: its channel number, type code (1..3
// digital inputs, 2001 motion, 3002 custom, ...), index and time in seconds
// since 1970 UTC. The recorder answers its event lists from them.
struct LoggedEvent {
    uint16_t channel = 1;
    int32_t type = 1;
    int32_t index = 0;
    int64_t time = 0;
};

// What a recorder sends as the block of a recorded picture.
enum class PictureBlocks {
    Good,
    Garbage,    // bytes that are no picture block
    Truncated,  // a block whose frame is cut short of what its header says
    BadFrame,   // a well-formed block around bytes that are no coded picture
    Oversized,  // a block announced as 9 MiB
};

// How a recorder misbehaves on purpose (each one off by default).
struct Faults {
    bool refuseLogins = false;                // every login is refused (status 32)
    bool silent = false;                      // nothing read or sent on its connections
    std::chrono::milliseconds replyDelay{0};  // every reply waits this long
    // A PTZ move over HTTP (12289-12293, not a stop: Cont 2) is taken and
    // answered this long after it arrived, as on a slow link: other
    // requests overtake it.
    std::chrono::milliseconds ptzMoveDelay{0};
    std::chrono::seconds dropEvery{0};  // every connection closed this often (0 never)
    PictureBlocks pictureBlocks = PictureBlocks::Good;
    bool failRecordingMaps = false;      // recording maps answered with a failure
    bool failPtz = false;                // PTZ commands and preset requests answered with a failure
    bool refuseTriggers = false;         // triggers and manual starts answered with a failure
    bool refusePlaybackControl = false;  // playback controls (20491, "/system/playbackctrl.cgi") refused
    bool refuseTalkback = false;         // talk-back streams (0x9053) refused
    bool refuseBackups = false;          // backup requests (28677) answered with a failure
    // A channel whose backup streams send nothing after this time (seconds
    // since 1970): a copy that stops in the middle of its range.
    std::map<uint16_t, int64_t> backupStops;
};

// How long a manual start keeps a channel recording unless it is renewed.
inline constexpr int64_t kManualRecordHoldSec = 15;

struct RecorderSetup {
    std::string name = "recorder";
    std::string address = "127.0.0.2";  // never 127.0.0.1: the client treats a local recorder apart
    uint16_t vtcPort = 0;               // 0 picks a free port
    bool http = true;
    uint16_t httpPort = 0;
    uint16_t sessions = 128;  // logins at once (each stream of a client is usually one)
    // Live streams begin at the moment their channel is added (false), or
    // each at its own point of the first frame interval, spread evenly by
    // channel (true), as cameras whose frame clocks run independently.
    bool spreadPhases = false;
    std::vector<Account> accounts;
    std::vector<ChannelSetup> channels;
    // What the HTTP side reports, behind the recorder's accounts, to the
    // plain family's identification ("/getgid.cgi": "OK") and time-zone
    // reading (group 25 of the own recorders' brand, read as
    // "/param.cgi?action=get&group=zelm.time"), unless a route answers them.
    std::string timeZone = "20";  // time-zone number 1..51 (any text goes out as it is)
    std::string summerTime = "0";
    // The user id the plain family's manual recording and playback ask for
    // ("/system/getuid.cgi": "uid=" and this text). Once handed out, a
    // positive one is also a playback group that streams name, which
    // "/system/playbackctrl.cgi?uid=..&action=1&timestamp=.." plays from
    // that time.
    std::string userId = "1";
    // What it logged before it starts (SimRecorder::LogEvent adds more).
    std::vector<LoggedEvent> events;
    Faults faults;
    // The channels' sound (by channel number); a channel not named is mute.
    std::map<uint16_t, AudioTrack> audio;
    // The cameras behind the channels, one row per channel (SimCameras.h).
    std::vector<CameraSetup> cameras;
    // The cameras it sees on its network, answered to a camera search
    // (SimCameraSearch.h).
    CameraSearchSetup cameraSearch;
    // What it says of itself to a workstation that adds it (SimIdentity.h).
    IdentitySetup identity;
    // Its LAN search answer (SimDiscovery.h): the UDP port it listens on at
    // its address (0 picks a free one; a port it cannot bind leaves it
    // silent to searches, DiscoveryPort() 0) and the hardware address it
    // reports, as it goes out.
    bool discovery = true;
    uint16_t discoveryPort = kOwnRecorderDiscoveryPort;
    std::string mac = "02-5a-00-00-00-01";
    // Playback groups open from the start (id → speed, negative backward),
    // playing from the first recording: streams name them without a
    // client opening them (benchmarks).
    std::map<uint32_t, int> playbackGroups;
    // Events raised while it runs and its control port (SimLiveEvents.h).
    LiveEventSetup liveEvents;
    // The PTZ cameras' presets and sequences from the start (by channel).
    std::map<uint16_t, PtzChannelSetup> ptz;
};

// A track of a 440 Hz tone (or `hz`), a second long, in 60 ms units of
// "mulaw" (8 kHz), "g726" (32 kbit/s, low nibble first) or in 64 ms units
// of "aac" (16 kHz, each with a frame tag header carrying its
// configuration); empty for another name.
AudioTrack ToneTrack(const std::string& codec, int hz = 440);

// One received XML command.
struct Command {
    int id = 0;
    std::string userData;  // the `UserData` element's text
    std::string text;      // the whole command as received
    std::string user;      // the login that sent it ("" over HTTP without one)
    // The integer of `Param/<name>` (or of a direct child of CMD), or `fallback`.
    long long Param(const std::string& name, long long fallback = 0) const;
    // The text of `Param/<name>` (or of a direct child of CMD), "" without one.
    std::string ParamText(const std::string& name) const;
};

struct Reply {
    int ret = 0;           // the RESPONSE's RET
    std::string elements;  // XML put after UserData inside RESPONSE
    bool none = false;     // send no reply at all
};

// One audio unit a client sent on a talk-back stream: the unit's codec
// (254 with a frame tag header in front), its time words (seconds and
// milliseconds as the client stamped them) and bytes.
struct TalkbackUnit {
    uint32_t codec = 0;
    uint32_t seconds = 0;
    uint32_t milliseconds = 0;
    std::vector<uint8_t> bytes;
};

class SimRecorder;
class SimPtz;
using Handler = std::function<Reply(SimRecorder& recorder, const Command& command)>;

// A request's text as the log keeps it: the value of every query key
// "password", "pass", "pwd" or "passwd" (also as the last part of a dotted
// key, "camera_c1.channel.password", any case) and the text of every XML
// element whose name ends in "Password" (any case) become "***".
std::string MaskSecrets(const std::string& text);

// One entry of the request log.
struct LoggedRequest {
    enum Kind { Login, LoginRefused, Command, Stream, Http, SessionClosed, Picture, Talkback } kind = Command;
    std::string user;    // never the password
    int id = 0;          // command id; the channel for Stream, Picture and Talkback
    uint32_t group = 0;  // Stream: the group; Picture: the time asked for; Talkback: the codec
    std::string text;    // command text, or "METHOD target" for Http; secrets masked
};

class SimRecorder {
public:
    explicit SimRecorder(RecorderSetup setup);
    ~SimRecorder();  // Stop()
    SimRecorder(const SimRecorder&) = delete;
    SimRecorder& operator=(const SimRecorder&) = delete;

    // Starts the transport if needed, reads the clips and binds both sides.
    // An error when a clip cannot be read or a port cannot be bound.
    rt::Status Start(std::string* error = nullptr);
    // Ends every session and stream and closes both sides; bounded.
    void Stop();

    const std::string& Name() const;
    const std::string& Address() const;
    uint16_t VtcPort() const;
    uint16_t HttpPort() const;
    // The UDP port its LAN search answer listens on; 0 when it does not.
    uint16_t DiscoveryPort() const;

    // ------------------------------------------------------------ commands
    // Replaces the handler of a command id. The built-in handlers answer the
    // playback group commands (20481 open, 20482 close, 20486 and 20487
    // channel, 20491 control), the backup requests (28677: a backup group of
    // the range with each channel's end time, the time of its last frame in
    // the range, -1 for none; 28678 closes it) and the recording map (28675: per channel a
    // SegData of SegCount characters, '1' where a recording covers part of
    // the segment); an id without a handler gets RET 1001. Over the session
    // transport a reply is cut to 512 bytes.
    void SetHandler(int commandId, Handler handler);
    // The channels' presets, patrols and preset sequences, which answer the
    // PTZ commands of both families (tools/simrec/SimPtz.h).
    SimPtz& Ptz();
    // The cameras' motion events, custom-event switches and event-action
    // list (tools/simrec/SimDetection.h).
    SimDetection& Detection();
    // Sends a notification (any text, at most 512 bytes) to every open
    // session, after those given before (one a session's transport cannot
    // take yet is offered again shortly); the number of sessions it goes to.
    int Notify(const std::string& text);
    // Sends a notification with its code (4097 event, 4098 event end, ...)
    // over every service link of the session control; the number of
    // services it went to.
    int NotifyServices(uint32_t code, const std::string& text);
    // Service links of the session control whose two halves are set up.
    std::size_t Services() const;
    // Pushes an event record (a remote-host event) to every open session;
    // the number of sessions it went to.
    int PushEvent(const RemoteEventRecord& record);
    // A route of the HTTP side for requests other than "/xmlcmd.cgi" (the
    // plain family's CGI requests), matched in the order added by method and
    // path prefix; others get 404. A route that requires authorisation takes
    // the recorder's accounts (Basic).
    void AddHttpRoute(fakehttp::Route route);
    std::size_t OpenSessions() const;

    // ------------------------------------------------------------ events
    // The built-in answers of the plain family's event lists, first and last
    // recordings and channel states, and of the event queries and
    // GetChannelInfo, come from these events and the channels' recordings
    // (tools/simrec/SimEvents.h).
    void LogEvent(const LoggedEvent& event);
    std::vector<LoggedEvent> Events() const;
    // Event queries opened and not closed.
    std::size_t OpenEventQueries() const;

    // ------------------------------------------------------------ channels
    void SetChannelConnected(uint16_t channel, bool connected);
    void SetRecordings(uint16_t channel, std::vector<Recording> recordings);
    // Live streams of the channel that start from now on begin at this clip
    // frame (default 0, a key frame): a non-key start for the client's
    // key-frame rule.
    void SetLiveStart(uint16_t channel, uint32_t firstFrame);
    // Live frames of the channel are stamped this far behind the clock: a
    // late stream for the client's catch-up rule.
    void SetLiveLag(uint16_t channel, std::chrono::milliseconds lag);
    // Whether the channel records now (a recording or a manual start covers
    // the clock's time).
    bool RecordingNow(uint16_t channel) const;
    // Video units sent so far on the streams of a channel (every session).
    uint64_t FramesSent(uint16_t channel) const;
    std::size_t ActiveStreams() const;

    // ------------------------------------------------------------ talk-back
    // Talk-back streams: the live stream manager's media stream command
    // 0x9053 (the codec in its value) opens one on a known channel, whose
    // audio units are kept here in arrival order; 0x9054 ends it.
    std::vector<TalkbackUnit> TalkbackUnits(uint16_t channel) const;
    // Waits (real time, bounded) until the channel has `count` units.
    bool WaitForTalkback(uint16_t channel, std::size_t count, std::chrono::milliseconds limit) const;
    // The channel's talk-back units decoded one after another by the
    // workstation's own sample decoders (a frame tag header names the codec
    // and channels); units of codecs without one (GSM, AAC) are skipped.
    std::vector<int16_t> TalkbackPcm(uint16_t channel) const;
    // Talk-back streams still open (any channel).
    std::size_t TalkbackStreams() const;
    // Talk-back streams are refused while on.
    void SetRefuseTalkback(bool on);

    // ------------------------------------------------------------ playback
    // The playback time (seconds since 1970) of a group; -1 for none.
    int64_t GroupTime(uint32_t group) const;
    // A group's speed as its controls left it: 0 paused or stopped, else
    // the multiple of normal speed (negative backward); 0 for no group.
    int GroupSpeed(uint32_t group) const;

    // ------------------------------------------------------------ faults
    void SetRefuseLogins(bool on);
    // Closes every connection at once, as a recorder that reboots.
    void DropSessions();
    // Reads nothing and sends nothing on the open connections (keep-alives
    // and video included) until turned off; new connections hang too.
    void SetSilent(bool on);
    // Every command reply (and stream reply) waits this long.
    void SetReplyDelay(std::chrono::milliseconds delay);
    // Every PTZ move over HTTP but a stop is taken (logged, moved) and
    // answered this long after it arrived; the requests beside it are not held.
    void SetPtzMoveDelay(std::chrono::milliseconds delay);
    // The streams of a channel send no video while on.
    void SetVideoStopped(uint16_t channel, bool stopped);
    // The channel's sound for streams that start from now on.
    void SetAudioTrack(uint16_t channel, AudioTrack track);
    // What recorded pictures are sent as from now on.
    void SetPictureBlocks(PictureBlocks blocks);
    // Closes every connection each `period` from now on, as a recorder that
    // keeps rebooting (0 stops it).
    void SetDropEvery(std::chrono::seconds period);
    // The recording maps (the plain family's search by time, answered with
    // HTTP 500, and DATABASE_GETCHANNELDATA, answered with RET 1) fail while on.
    void SetFailRecordingMaps(bool on);
    // Triggers and manual starts are answered with a failure while on.
    void SetRefuseTriggers(bool on);
    // Playback controls of both families are refused while on.
    void SetRefusePlaybackControl(bool on);
    // Backup requests (28677) are answered with RET 1 while on.
    void SetRefuseBackups(bool on);
    // The channel's backup streams send nothing after `time` (seconds since
    // 1970; 0 sends the whole range).
    void SetBackupStop(uint16_t channel, int64_t time);
    // Backup groups open now (opened by 28677 and not closed by 28678).
    std::size_t BackupGroups() const;
    // Switches to the faults of `setup` and its channels' states (lost,
    // stopped video) for the channels this recorder has; its name, ports,
    // accounts, clips and recordings stay as they started.
    void ApplyFaults(const RecorderSetup& setup);

    // ------------------------------------------------------------ log
    std::vector<LoggedRequest> Requests() const;
    // Waits (real time, bounded) until `count` entries of `kind` were logged.
    bool WaitForRequests(LoggedRequest::Kind kind, std::size_t count, std::chrono::milliseconds limit) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};

// The reply text: <RESPONSE TYPE="CMD" ID=".." RET=".."><UserData>..</UserData>elements</RESPONSE>
std::string ComposeResponse(const Command& command, const Reply& reply);
// Parses a CMD text; false when it is not one.
bool ParseCommand(const std::string& text, Command& out);

}  // namespace simrec

#include "tools/simrec/SimRecorder.h"
#include "tools/simrec/SimPtz.h"
#include "tools/simrec/SimPtzPicture.h"

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <tuple>

#include "core/MPM.h"
#include "core/MPM_Frame.h"
#include "core/MediaWords.h"
#include "core/XmlComposer.h"
#include "platform/rt/Clock.h"
#include "platform/rt/Codec.h"
#include "player/engine/AudioSample.h"
#include "session/media/MediaStream.h"
#include "session/media/RecordedPicture.h"
#include "session/transport/VTC.h"
#include "session/transport/VtcServer.h"
#include "tools/fakehttp/FakeHttpDevice.h"
#include "tools/simrec/SimEvents.h"
#include "tools/simrec/SimRelay.h"
#include "tools/simrec/SimServices.h"
#include "tools/testclips/TestClip.h"

namespace simrec {

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kStreamCommand = 0xA001;
constexpr std::size_t kStreamCommandBytes = 18;
constexpr uint32_t kTypePlayback = 1;
// The channel a media frame tunnel's stream names (a playback type with the
// tunnel's id as its group).
constexpr uint16_t kTunnelChannel = 0xFFF8;
// The live stream manager's command block and its commands.
constexpr std::size_t kVpmBlock = 24;
constexpr uint16_t kVpmStart = 0x9003, kVpmStop = 0x9004, kVpmStartMask = 0x9005, kVpmStopMask = 0x9006,
                   kVpmMediaStart = 0x9053, kVpmMediaStop = 0x9054;
// A talk-back stream holds this many units until they are read.
constexpr int kTalkbackNodes = 64;
constexpr auto kTalkbackPoll = 10ms;
constexpr int kRetUnknownCommand = 1001;
constexpr int kServiceLogin = 4107;
constexpr int kRetLoginRefused = 3001;
// The workstation's own client side has 448 sessions; a recorder that starts
// the transport first starts it the same, so the client is not starved.
constexpr uint16_t kClientSessions = 448;
constexpr int kStreamVideoNodes = 16;
// A second of sound at 60 ms a unit: a burst on the network drops none.
constexpr int kStreamAudioNodes = 16;
// How far a stream's audio times may stray from its video's clock before
// they start again from it.
constexpr std::chrono::microseconds kAudioClockSlack = std::chrono::seconds(1);
// Time for the poll thread to carry out a start or a stop.
constexpr auto kLoopWait = 5s;
// A block the transport has no record free for is announced again this much later.
constexpr auto kAnnounceRetry = 20ms;
// What an oversized picture block is announced as.
constexpr std::size_t kOversizedBlock = 9u << 20;

uint32_t Get32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint16_t Get16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

std::string Escape(const std::string& s) {
    return XmlEscape(s, XmlEscapeSet::NoApostrophe);
}

// The stream command's reply block (see the header).
std::vector<uint8_t> StreamReply(uint32_t result, uint32_t group, uint32_t userData, uint16_t memoryId,
                                 uint16_t channel) {
    MediaStreamReply r;
    r.result = result;
    r.group = group;
    r.userData = userData;
    r.memoryId = memoryId;
    r.channel = channel;
    std::vector<uint8_t> out(MEDIA_STREAM_REPLY_LENGTH);
    MediaStreamComposeReply(r, out.data());
    return out;
}

// Bytes that look like nothing in particular (the same every time).
std::vector<uint8_t> Noise(std::size_t n, uint32_t seed) {
    std::vector<uint8_t> out(n);
    for (auto& b : out) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return out;
}

// The picture block of a clip frame, as the fault mode has it.
std::vector<uint8_t> PictureBlock(const testclips::Clip& clip, const testclips::Frame& f, int64_t timeMs,
                                  uint16_t channel, PictureBlocks fault) {
    RecordedPictureBlock b;
    b.codec = static_cast<uint16_t>(testclips::MediaCodecOf(f.codec));
    b.seconds = static_cast<uint32_t>(timeMs / 1000);
    b.milliseconds = static_cast<uint16_t>(timeMs % 1000);
    b.channel = channel;
    b.width = clip.width;
    b.height = clip.height;
    b.frame = f.data.data();
    b.frameLength = static_cast<uint32_t>(f.data.size());
    switch (fault) {
        case PictureBlocks::Good:
            return RecordedPictureComposeBlock(b);
        case PictureBlocks::Garbage:
            return Noise(2000, 7);
        case PictureBlocks::Truncated: {
            std::vector<uint8_t> out = RecordedPictureComposeBlock(b);
            out.resize(RECORDED_PICTURE_HEADER_LENGTH + f.data.size() / 2);
            return out;
        }
        case PictureBlocks::BadFrame: {
            const std::vector<uint8_t> noise = Noise(f.data.size(), 11);
            b.frame = noise.data();
            return RecordedPictureComposeBlock(b);
        }
        case PictureBlocks::Oversized: {
            std::vector<uint8_t> out = RecordedPictureComposeBlock(b);
            out.resize(kOversizedBlock);
            return out;
        }
    }
    return {};
}

}  // namespace

std::vector<Recording> RecordedBy(std::vector<Recording> recordings, int64_t now) {
    for (Recording& r : recordings)
        if (r.ongoing) r.end = std::max(r.end, now + 1);
    return recordings;
}

// ---------------------------------------------------------------- commands

std::string Command::ParamText(const std::string& name) const {
    pugi::xml_document doc;
    if (!doc.load_string(text.c_str())) return {};
    pugi::xml_node cmd = doc.child("CMD");
    pugi::xml_node n = cmd.child("Param").child(name.c_str());
    if (!n) n = cmd.child(name.c_str());
    return n.text().get();
}

long long Command::Param(const std::string& name, long long fallback) const {
    return Number(ParamText(name), fallback);
}

bool ParseCommand(const std::string& text, Command& out) {
    pugi::xml_document doc;
    if (!doc.load_string(text.c_str())) return false;
    pugi::xml_node cmd = doc.child("CMD");
    if (!cmd) return false;
    const std::string id = cmd.attribute("ID").value();
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos || id.size() > 9) return false;
    out.id = std::stoi(id);
    out.userData = cmd.child("UserData").text().get();
    out.text = text;
    return true;
}

std::string ComposeResponse(const Command& command, const Reply& reply) {
    std::string out = "<RESPONSE TYPE=\"CMD\" ID=\"" + std::to_string(command.id) + "\" RET=\"" +
                      std::to_string(reply.ret) + "\">";
    if (!command.userData.empty()) out += "<UserData>" + Escape(command.userData) + "</UserData>";
    out += reply.elements + "</RESPONSE>";
    return out;
}

// ---------------------------------------------------------------- the recorder

struct SimRecorder::Impl {
    SimPtz ptz;
    SimDetection detection;
    explicit Impl(SimRecorder& self, RecorderSetup s) : owner(self), setup(std::move(s)) {}

    struct ChannelState {
        ChannelSetup setup;
        std::shared_ptr<const testclips::Clip> clip;
        std::shared_ptr<const AudioTrack> audio;
        bool videoStopped = false;
        uint32_t liveStart = 0;            // clip frame a live stream starts at
        std::chrono::milliseconds lag{0};  // live frames are stamped this far in the past
        uint64_t framesSent = 0;
        int64_t manualUntil = 0;  // UTC seconds a manual start records to
    };
    // A media frame tunnel: the recorded pictures asked of it (channel,
    // seconds since 1970), which its stream sends one by one.
    struct Tunnel {
        std::deque<std::pair<uint16_t, int64_t>> asked;
    };
    struct Group {
        bool backup = false;               // a backup group: unpaced, each channel up to its end
        int64_t begin = 0;                 // backup: the range's begin (s)
        std::map<uint16_t, int64_t> ends;  // backup: each channel's end time (s), -1 none
        int64_t time = -1;                 // seconds since 1970; -1 from the first recording
        uint64_t seek = 0;                 // counts the times it was set
        int speed = 1;                     // multiple of normal speed, negative backward; 0 paused or stopped
        int64_t shownMs = -1;              // the time of the newest frame its streams sent
    };
    // One answered stream command: a media cache that the feeder fills and
    // the channel record through which the client's link reads it.
    using ReplyFn = std::function<std::vector<uint8_t>(uint32_t result, uint16_t memoryId)>;
    struct Stream {
        uint32_t id = 0;
        uint16_t session = 0;
        uint16_t channel = 0;
        uint32_t group = 0;
        uint32_t replyKey = 0;
        ReplyFn reply;          // the command's answer: (result, memory id) → bytes
        bool talkback = false;  // audio comes in from the client
        bool tunnel = false;    // a media frame tunnel: pictures only when asked (group: its id)
        int reader = -1;        // talk-back: the audio reader session
        uint16_t memoryId = 0;
        int cache = -1;
        int writer = -1;
        std::shared_ptr<const testclips::Clip> clip;
        uint64_t frameIndex = 0;  // frames since the stream (or the recording) began
        bool started = false;     // live: the first frame was chosen
        int64_t positionMs = -1;  // playback: the time of the next frame, ms since 1970
        uint64_t seek = 0;        // playback: the group's seek count this position follows
        std::chrono::microseconds due{0};
        rt::IoLoop::TimerId timer = 0;
        std::shared_ptr<const AudioTrack> audio;  // none: mute
        std::size_t audioIndex = 0;
        std::chrono::microseconds audioDue{0};
        int64_t audioTimeUs = -1;  // the next unit's time (µs since 1970), -1 not set yet
    };

    SimRecorder& owner;
    RecorderSetup setup;

    // Guarded by `mtx`.
    mutable std::mutex mtx;
    mutable std::condition_variable cv;
    std::map<uint16_t, ChannelState> channels;
    std::map<uint32_t, Group> groups;
    uint32_t nextGroup = 1;
    // Ids of their own: a stream names a tunnel by its channel (0xFFF8).
    std::map<uint32_t, Tunnel> tunnels;
    uint32_t nextTunnel = 1;
    std::map<uint16_t, std::string> sessions;  // open session id → user
    std::vector<LoggedRequest> log;
    bool refuseLogins = false;
    bool silent = false;
    bool failRecordingMaps = false;
    bool refuseTriggers = false;
    bool refusePlaybackControl = false;
    bool refuseTalkback = false;
    bool refuseBackups = false;
    std::map<uint16_t, int64_t> backupStops;
    std::map<uint16_t, std::vector<TalkbackUnit>> talkbackUnits;
    std::chrono::milliseconds replyDelay{0};
    std::chrono::milliseconds ptzMoveDelay{0};
    std::chrono::seconds dropEvery{0};
    PictureBlocks pictureBlocks = PictureBlocks::Good;
    std::map<int, Handler> handlers;
    std::vector<fakehttp::Route> httpRoutes;
    std::vector<LoggedEvent> events;
    EventQueries eventQueries;  // guarded by handlerMutex
    std::size_t activeStreams = 0;

    // Handlers run one at a time, from the poll thread or the HTTP threads.
    mutable std::mutex handlerMutex;

    // Poll thread only.
    rt::IoLoop* loop = nullptr;
    std::unique_ptr<vtc::VtcServerSide> server;
    std::unique_ptr<SimRelay> relay;
    std::unique_ptr<SimServices> services;  // made before the listening side, gone after it
    std::map<uint32_t, Stream> streams;
    uint32_t nextStream = 1;
    // Picture blocks announced or waiting to be, until the transport is done with them.
    struct OutBlock {
        uint16_t session = 0;
        uint16_t tag = 0;
        std::vector<uint8_t> bytes;
    };
    std::map<uint32_t, OutBlock> outBlocks;
    uint32_t nextBlock = 1;
    // Notifications of each session in the order given, until the transport
    // takes them (it holds three a session until the client acknowledges).
    std::map<uint16_t, std::deque<std::string>> notes;
    std::map<uint16_t, rt::IoLoop::TimerId> noteTimers;
    std::vector<int> deadCaches;  // caches whose readers had not let go yet
    rt::IoLoop::TimerId dropTimer = 0;

    std::unique_ptr<fakehttp::FakeHttpDevice> http;
    uint16_t vtcPort = 0, httpPort = 0;
    // The LAN search answer (poll thread only, but its port).
    std::unique_ptr<rt::UdpSocket> discovery;
    char discoveryBuffer[2048] = {};
    std::atomic<uint16_t> discoveryPort{0};
    bool transportRef = false, poolsRef = false, started = false;
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    // ------------------------------------------------------------ helpers
    void Log(LoggedRequest e) {
        e.text = MaskSecrets(e.text);
        {
            std::lock_guard lk(mtx);
            log.push_back(std::move(e));
        }
        cv.notify_all();
    }

    // Runs fn on the poll thread and waits for it (bounded).
    bool RunOnLoop(std::function<void()> fn) {
        auto done = std::make_shared<std::promise<void>>();
        auto fut = done->get_future();
        loop->Post([fn = std::move(fn), done] {
            fn();
            done->set_value();
        });
        loop->Wake();
        return fut.wait_for(kLoopWait) == std::future_status::ready;
    }

    template <class Fn>
    void Later(Fn fn) {
        std::weak_ptr<int> w = alive;
        loop->Post([w, fn = std::move(fn)]() mutable {
            if (!w.expired()) fn();
        });
        loop->Wake();
    }

    bool CheckAccount(const std::string& user, const std::string& password) {
        std::lock_guard lk(mtx);
        if (refuseLogins) return false;
        for (const auto& a : setup.accounts)
            if (a.user == user && a.password == password) return true;
        return false;
    }

    // Poll thread: (re)starts the periodic drop of every connection.
    void ScheduleDrop() {
        if (dropTimer) loop->Cancel(dropTimer);
        dropTimer = 0;
        std::chrono::seconds period;
        {
            std::lock_guard lk(mtx);
            period = dropEvery;
        }
        if (period.count() <= 0) return;
        std::weak_ptr<int> w = alive;
        dropTimer = loop->Schedule(period, [this, w] {
            if (w.expired()) return;
            dropTimer = 0;
            if (relay) relay->DropAll();
            ScheduleDrop();
        });
    }

    // ------------------------------------------------------------ events
    bool OnPost(uint16_t id, const void* payload, uint32_t length) {
        std::vector<uint8_t> bytes(static_cast<const uint8_t*>(payload),
                                   static_cast<const uint8_t*>(payload) + length);
        Later([this, id, bytes = std::move(bytes)] { OnEvent(id, bytes); });
        return true;
    }

    template <class T>
    static T As(const std::vector<uint8_t>& b) {
        return vtc::PayloadAs<T>(b.data(), b.size());
    }

    void OnEvent(uint16_t id, const std::vector<uint8_t>& bytes) {
        if (!server) return;
        switch (id) {
            case vtc::VTC_EVT_SERVER_SESSION_OPENED: {
                const auto e = As<vtc::ServerSessionOpened>(bytes);
                std::string user(e.user, strnlen(e.user, sizeof e.user));
                {
                    std::lock_guard lk(mtx);
                    sessions[e.sessionId] = user;
                }
                Log({LoggedRequest::Login, user, 0, 0, {}});
                break;
            }
            case vtc::VTC_EVT_SERVER_SESSION_CLOSED: {
                const auto e = As<vtc::ServerSessionClosed>(bytes);
                std::string user;
                {
                    std::lock_guard lk(mtx);
                    user = sessions[e.sessionId];
                    sessions.erase(e.sessionId);
                }
                EndSessionStreams(e.sessionId);
                std::erase_if(outBlocks, [&](const auto& b) { return b.second.session == e.sessionId; });
                notes.erase(e.sessionId);
                if (auto t = noteTimers.find(e.sessionId); t != noteTimers.end()) {
                    loop->Cancel(t->second);
                    noteTimers.erase(t);
                }
                services->OnSessionClosed(e.sessionId);
                Log({LoggedRequest::SessionClosed, user, 0, 0, {}});
                break;
            }
            case vtc::VTC_EVT_SERVER_COMMAND:
            case vtc::VTC_EVT_SERVER_COMMAND_ALT:
                OnCommand(As<vtc::ServerCommand>(bytes));
                break;
            case vtc::VTC_EVT_SERVER_CHANNEL_ADDED: {
                const auto e = As<vtc::ServerChannelAdded>(bytes);
                if (SimServices::IsServiceValue(e.userValue))
                    services->OnChannelAdded(*server, e);
                else
                    OnChannelAdded(e);
                break;
            }
            case vtc::VTC_EVT_SERVER_ANNOUNCE_RESULT: {
                const auto e = As<vtc::StatusPair>(bytes);
                if (e.status != vtc::VTC_ANNOUNCE_NO_RECORD) {
                    outBlocks.erase(e.value);
                    break;
                }
                // Every transfer record of the session is busy: again shortly.
                std::weak_ptr<int> w = alive;
                loop->Schedule(kAnnounceRetry, [this, w, id = e.value] {
                    if (!w.expired()) Announce(id);
                });
                break;
            }
            case vtc::VTC_EVT_SERVER_CHANNEL_CLOSED: {
                // The client closed the channel (or it failed): the stream ends.
                const auto e = As<vtc::ServerChannelClosed>(bytes);
                if (SimServices::IsServiceValue(e.userValue)) {
                    services->OnChannelClosed(e.userValue);
                    break;
                }
                auto it = streams.find(e.userValue);
                if (it != streams.end()) {
                    it->second.memoryId = 0;
                    EndStream(it->second.id);
                }
                break;
            }
            default:
                break;
        }
    }

    std::string SessionUser(uint16_t session) {
        std::lock_guard lk(mtx);
        auto it = sessions.find(session);
        return it == sessions.end() ? std::string() : it->second;
    }

    // Both kinds of command (codes 41 and 51) are answered alike by the
    // listening side, through the command's reply key.
    // `then` runs right after the reply went.
    void SendReply(uint32_t replyKey, std::vector<uint8_t> data, std::function<void()> then = {}) {
        std::chrono::milliseconds delay;
        {
            std::lock_guard lk(mtx);
            delay = replyDelay;
        }
        auto send = [this, replyKey, data = std::move(data), then = std::move(then)] {
            if (!server) return;
            vtc::ServerReplyRequest r{};
            r.replyKey = replyKey;
            r.length = static_cast<uint32_t>(std::min<std::size_t>(data.size(), sizeof r.data));
            std::memcpy(r.data, data.data(), r.length);
            server->ServerReply(r);
            if (then) then();
        };
        if (delay.count() > 0) {
            std::weak_ptr<int> w = alive;
            loop->Schedule(delay, [w, send] {
                if (!w.expired()) send();
            });
        } else {
            send();
        }
    }

    void OnCommand(const vtc::ServerCommand& c) {
        const std::size_t n = std::min<std::size_t>(c.length, sizeof c.data);
        if (services->OnCommand(*server, c, SessionUser(c.sessionId))) return;
        if (n >= kStreamCommandBytes && Get32(c.data) == kStreamCommand) {
            OnStreamCommand(c);
            return;
        }
        if (n == kVpmBlock && (Get16(c.data + 16) & 0xFF00) == 0x9000) {
            OnVpmCommand(c, n);
            return;
        }
        if (RecordedPictureCommand pc; RecordedPictureParseCommand(c.data, n, &pc)) {
            OnPictureCommand(c, pc);
            return;
        }
        Command cmd;
        const std::string text(reinterpret_cast<const char*>(c.data),
                               strnlen(reinterpret_cast<const char*>(c.data), n));
        cmd.user = SessionUser(c.sessionId);
        if (!ParseCommand(text, cmd)) {
            Log({LoggedRequest::Command, cmd.user, 0, 0, text});
            cmd.id = 0;
            SendText(c.replyKey, ComposeResponse(cmd, Reply{kRetUnknownCommand, {}, false}));
            return;
        }
        Log({LoggedRequest::Command, cmd.user, cmd.id, 0, text});
        const Reply r = Handle(cmd);
        if (!r.none) SendText(c.replyKey, ComposeResponse(cmd, r));
    }

    void SendText(uint32_t replyKey, const std::string& text) {
        SendReply(replyKey, std::vector<uint8_t>(text.begin(), text.end()));
    }

    Reply Handle(const Command& cmd) {
        Handler h;
        std::vector<LoggedEvent> logged;
        std::vector<ChannelSetup> chs;
        {
            std::lock_guard lk(mtx);
            auto it = handlers.find(cmd.id);
            if (it != handlers.end()) h = it->second;
            if (!h) std::tie(logged, chs) = EventsAndChannels();
        }
        std::lock_guard hl(handlerMutex);
        if (h) return h(owner, cmd);
        if (std::optional<Reply> r = eventQueries.Handle(cmd, logged, chs)) return *r;
        return Reply{kRetUnknownCommand, {}, false};
    }

    // A copy of the event list and the channels' set-up. Under mtx.
    std::pair<std::vector<LoggedEvent>, std::vector<ChannelSetup>> EventsAndChannels() const {
        std::vector<ChannelSetup> chs;
        for (const auto& [number, c] : channels) {
            chs.push_back(c.setup);
            chs.back().recordings = RecordingsNow(c);
        }
        return {events, chs};
    }

    // The channel's recordings as they stand now. Under mtx.
    static std::vector<Recording> RecordingsNow(const ChannelState& ch) {
        return RecordedBy(ch.setup.recordings, rt::GetClock().Now().sec);
    }

    // A request of the session control over a service link: its login
    // (checked against the accounts), or a command for the handlers.
    std::string ServiceRequest(const std::string& user, const std::string& text) {
        Command cmd;
        cmd.user = user;
        if (!ParseCommand(text, cmd)) {
            Log({LoggedRequest::Command, user, 0, 0, text});
            return ComposeResponse(cmd, Reply{kRetUnknownCommand, {}, false});
        }
        // The login's text holds its password: it is not logged.
        Log({LoggedRequest::Command, user, cmd.id, 0, cmd.id == kServiceLogin ? std::string() : text});
        if (cmd.id == kServiceLogin) {
            const bool ok = CheckAccount(cmd.ParamText("UserName"), cmd.ParamText("Password"));
            if (!ok) Log({LoggedRequest::LoginRefused, cmd.ParamText("UserName"), cmd.id, 0, {}});
            return ComposeResponse(cmd, Reply{ok ? 0 : kRetLoginRefused, {}, false});
        }
        const Reply r = Handle(cmd);
        return r.none ? std::string() : ComposeResponse(cmd, r);
    }

    // ------------------------------------------------------------ recorded pictures
    // The key frame at or before time t of the channel's recording that
    // holds t (the recording plays the clip over and over from its start),
    // and its time in ms; none outside the recordings. Under mtx.
    const testclips::Frame* RecordedKeyFrame(const ChannelState& ch, int64_t t, int64_t* timeMs) const {
        if (!ch.clip || ch.clip->frames.empty()) return nullptr;
        const testclips::Clip& clip = *ch.clip;
        const Recording* rec = nullptr;
        const std::vector<Recording> recordings = RecordingsNow(ch);
        for (const Recording& r : recordings)
            if (r.begin <= t && t < r.end) rec = &r;
        if (!rec) return nullptr;
        const int64_t frameMs = 1000 / clip.fps;
        const int64_t k = (t - rec->begin) * 1000 / frameMs;
        const auto n = static_cast<int64_t>(clip.frames.size());
        int64_t key = k % n;
        while (key > 0 && !clip.frames[static_cast<std::size_t>(key)].key) --key;
        const testclips::Frame& f = clip.frames[static_cast<std::size_t>(key)];
        if (!f.key) return nullptr;
        *timeMs = rec->begin * 1000 + (k - (k % n - key)) * frameMs;
        return &f;
    }

    // The key frame at or before the asked time of the recording that holds
    // it, as one block after the reply.
    void OnPictureCommand(const vtc::ServerCommand& c, const RecordedPictureCommand& pc) {
        Log({LoggedRequest::Picture, SessionUser(c.sessionId), pc.channel, pc.time, {}});
        RecordedPictureReply reply;
        reply.tag = pc.tag;
        std::vector<uint8_t> block;
        {
            std::lock_guard lk(mtx);
            auto it = channels.find(pc.channel);
            int64_t timeMs = 0;
            if (it == channels.end() || !it->second.clip) {
                reply.result = RECORDED_PICTURE_UNKNOWN_CHANNEL;
            } else if (const testclips::Frame* f = RecordedKeyFrame(it->second, pc.time, &timeMs)) {
                block = PictureBlock(*it->second.clip, *f, timeMs, pc.channel, pictureBlocks);
                reply.result = RECORDED_PICTURE_FOUND;
                reply.seconds = static_cast<uint32_t>(timeMs / 1000);
                reply.milliseconds = static_cast<uint16_t>(timeMs % 1000);
                reply.blockLength = static_cast<uint32_t>(block.size());
            }
        }
        std::vector<uint8_t> data(RECORDED_PICTURE_REPLY_LENGTH);
        RecordedPictureComposeReply(reply, data.data());
        if (reply.result != RECORDED_PICTURE_FOUND) return SendReply(c.replyKey, std::move(data));
        const uint32_t id = nextBlock++;
        outBlocks[id] = {c.sessionId, pc.tag, std::move(block)};
        // The block follows its reply, late as the reply is.
        SendReply(c.replyKey, std::move(data), [this, id] { Announce(id); });
    }

    // Poll thread: sends what the session's queue holds, in order, as far
    // as the transport takes it; the rest is offered again shortly.
    void FlushNotes(uint16_t session) {
        auto it = notes.find(session);
        while (server && it != notes.end() && !it->second.empty()) {
            const std::string& text = it->second.front();
            vtc::ServerNotifyRequest r{};
            r.sessionId = session;
            r.length = static_cast<uint16_t>(std::min<std::size_t>(text.size(), sizeof r.data));
            std::memcpy(r.data, text.data(), r.length);
            if (!server->ServerNotify(r)) {
                if (server->SessionState(session) != vtc::VTC_SERVER_OPEN) break;
                if (!noteTimers.count(session)) {
                    std::weak_ptr<int> w = alive;
                    noteTimers[session] = loop->Schedule(kAnnounceRetry, [this, w, session] {
                        if (w.expired()) return;
                        noteTimers.erase(session);
                        FlushNotes(session);
                    });
                }
                return;
            }
            it->second.pop_front();
        }
        if (it != notes.end()) notes.erase(it);
    }

    void Announce(uint32_t id) {
        auto it = outBlocks.find(id);
        if (it == outBlocks.end() || !server) return;
        vtc::ServerAnnounceRequest a{};
        a.sessionId = it->second.session;
        a.tag = it->second.tag;
        a.total = static_cast<uint32_t>(it->second.bytes.size());
        a.block = reinterpret_cast<uintptr_t>(it->second.bytes.data());
        a.userValue = id;
        server->ServerAnnounce(a);
    }

    // ------------------------------------------------------------ streams
    void OnStreamCommand(const vtc::ServerCommand& c) {
        const uint32_t type = Get32(c.data + 4);
        const uint32_t group = Get32(c.data + 8);
        const uint32_t userData = Get32(c.data + 12);
        const uint16_t channel = Get16(c.data + 16);
        const uint32_t playbackGroup = type == kTypePlayback ? group : 0;
        StartVideoStream(c, channel, type == kTypePlayback, playbackGroup,
                         [group, userData, channel](uint32_t result, uint16_t memoryId) {
                             return StreamReply(result, group, userData, memoryId, channel);
                         });
    }

    // A live or playback stream of `channel` answered with `reply`.
    void StartVideoStream(const vtc::ServerCommand& c, uint16_t channel, bool playback, uint32_t group,
                          ReplyFn reply) {
        const std::string user = SessionUser(c.sessionId);
        Log({LoggedRequest::Stream, user, channel, group, {}});

        std::shared_ptr<const testclips::Clip> clip;
        std::shared_ptr<const AudioTrack> audio;
        bool known = false;
        const bool tunnel = playback && channel == kTunnelChannel;
        {
            std::lock_guard lk(mtx);
            if (tunnel) {
                // A tunnel's stream carries the pictures of any channel; its
                // pace comes from the first channel's clip.
                known = tunnels.count(group) > 0;
                for (const auto& [number, ch] : channels)
                    if (!clip) clip = ch.clip;
            } else {
                auto it = channels.find(channel);
                if (it != channels.end()) {
                    clip = it->second.clip;
                    audio = it->second.audio;
                    known = true;
                }
                if (playback && !groups.count(group)) known = false;
            }
        }
        auto refuse = [&] { SendReply(c.replyKey, reply(1, 0)); };
        if (!known || !clip) return refuse();

        Stream s;
        s.id = nextStream++;
        s.session = c.sessionId;
        s.channel = channel;
        s.tunnel = tunnel;
        s.group = playback ? group : 0;
        s.replyKey = c.replyKey;
        s.reply = std::move(reply);
        s.clip = clip;
        s.audio = audio;
        s.cache = MPM_Create_Media_Cache(kStreamAudioNodes, kStreamVideoNodes);
        if (s.cache <= 0) return refuse();
        // Live video runs on whether anyone reads it; recorded video waits
        // for its reader, so that playback starts where it was asked to.
        const int orientation = s.group ? 1 : 2;
        s.writer = MPM_RegisterSession(s.cache, orientation, 2, s.id, 0);
        if (s.writer <= 0) {
            mpm_DestroyCache(s.cache);
            return refuse();
        }
        AddStreamChannel(std::move(s), orientation);
    }

    void AddStreamChannel(Stream s, int orientation) {
        const uint32_t id = s.id;
        const int cache = s.cache;
        streams.emplace(id, std::move(s));
        {
            std::lock_guard lk(mtx);
            ++activeStreams;
        }
        vtc::ServerAddChannelRequest add{};
        add.CacheID = static_cast<uint16_t>(cache);
        add.kind = 1;
        add.parameter = static_cast<uint32_t>(orientation);
        add.userValue = id;
        server->ServerAddChannel(add);
    }

    // The live stream manager's stream commands (24-byte block: u32
    // parameters 1 and 2, u32 value, u32 mask, u16 command, u16 channel),
    // answered with the block echoed, the result in the value and the
    // memory id in the channel word.
    void OnVpmCommand(const vtc::ServerCommand& c, std::size_t n) {
        std::array<uint8_t, kVpmBlock> block{};
        std::memcpy(block.data(), c.data, std::min(n, block.size()));
        const uint16_t command = Get16(block.data() + 16);
        const uint16_t channel = Get16(block.data() + 18);
        ReplyFn reply = [block](uint32_t result, uint16_t memoryId) {
            std::vector<uint8_t> out(block.begin(), block.end());
            std::memcpy(out.data() + 8, &result, 4);
            std::memcpy(out.data() + 18, &memoryId, 2);
            return out;
        };
        switch (command) {
            case kVpmStart:
            case kVpmStartMask:
                return StartVideoStream(c, channel, false, 0, std::move(reply));
            case kVpmMediaStart:
                return StartTalkback(c, channel, Get32(block.data() + 8), std::move(reply));
            case kVpmStop:
            case kVpmStopMask:
            case kVpmMediaStop: {
                // The client destroyed its link first, which usually ended
                // the stream already.
                std::vector<uint32_t> ids;
                for (const auto& [id, st] : streams)
                    if (st.session == c.sessionId && st.channel == channel &&
                        st.talkback == (command == kVpmMediaStop))
                        ids.push_back(id);
                for (uint32_t id : ids) EndStream(id);
                return SendReply(c.replyKey, reply(0, 0));
            }
            default:
                return SendReply(c.replyKey, reply(1, 0));
        }
    }

    // A talk-back stream: the client's media cache comes into one here,
    // whose audio units are kept per channel.
    void StartTalkback(const vtc::ServerCommand& c, uint16_t channel, uint32_t codec, ReplyFn reply) {
        const std::string user = SessionUser(c.sessionId);
        Log({LoggedRequest::Talkback, user, channel, codec, {}});
        bool known;
        {
            std::lock_guard lk(mtx);
            known = channels.count(channel) && !refuseTalkback;
        }
        auto refuse = [&] { SendReply(c.replyKey, reply(1, 0)); };
        if (!known) return refuse();
        Stream s;
        s.id = nextStream++;
        s.session = c.sessionId;
        s.channel = channel;
        s.replyKey = c.replyKey;
        s.reply = std::move(reply);
        s.talkback = true;
        s.cache = MPM_Create_Media_Cache(kTalkbackNodes, 1);
        if (s.cache <= 0) return refuse();
        s.reader = MPM_RegisterAudioSession(s.cache, 0, 2, 2, 1, s.id);
        if (s.reader <= 0) {
            mpm_DestroyCache(s.cache);
            return refuse();
        }
        AddStreamChannel(std::move(s), 2);
    }

    // Takes what came on a talk-back stream and looks again shortly.
    void ReadTalkback(uint32_t id) {
        auto it = streams.find(id);
        if (it == streams.end()) return;
        Stream& s = it->second;
        s.timer = 0;
        AudioBlock* b = nullptr;
        std::vector<TalkbackUnit> got;
        while (MPM_GetAudioBuffer(s.reader, &b) == 0 && b) {
            TalkbackUnit u;
            u.codec = b->mediaWord[MPM_BLOCK_WORD_CODEC];
            u.seconds = b->mediaWord[1];
            u.milliseconds = b->mediaWord[2];
            u.bytes.assign(b->dataStart, b->dataStart + b->used);
            got.push_back(std::move(u));
            MPM_RetAudioBuffer(s.reader, b);
            b = nullptr;
        }
        if (!got.empty()) {
            {
                std::lock_guard lk(mtx);
                auto& list = talkbackUnits[s.channel];
                for (auto& u : got) list.push_back(std::move(u));
            }
            cv.notify_all();
        }
        std::weak_ptr<int> w = alive;
        s.timer = loop->Schedule(kTalkbackPoll, [this, w, id] {
            if (!w.expired()) ReadTalkback(id);
        });
    }

    void OnChannelAdded(const vtc::ServerChannelAdded& e) {
        auto it = streams.find(e.userValue);
        if (it == streams.end()) return;
        Stream& s = it->second;
        if (e.status != 0) {
            SendReply(s.replyKey, s.reply(1, 0));
            EndStream(s.id);
            return;
        }
        s.memoryId = e.memoryId;
        SendReply(s.replyKey, s.reply(0, s.memoryId));
        if (s.talkback) return ReadTalkback(s.id);
        s.due = rt::GetClock().Monotonic();
        if (setup.spreadPhases) {
            // Channel c begins at the fractional part of c times the golden
            // ratio of an interval: any number of channels spread evenly.
            const auto period = std::chrono::microseconds(1000000 / std::max<int64_t>(1, s.clip->fps));
            s.due += period * ((uint64_t(s.channel) * 618034u) % 1000000u) / 1000000u;
        }
        s.audioDue = s.due;
        Feed(s.id);
    }

    // Writes the stream's next frame (when it is due) and schedules the next.
    void Feed(uint32_t id) {
        auto it = streams.find(id);
        if (it == streams.end()) return;
        Stream& s = it->second;
        s.timer = 0;
        if (s.group && !s.tunnel) {
            bool backup;
            {
                std::lock_guard lk(mtx);
                auto g = groups.find(s.group);
                backup = g != groups.end() && g->second.backup;
            }
            if (backup) return FeedBackup(s);
        }
        const testclips::Clip& clip = *s.clip;
        const auto period = std::chrono::microseconds(1000000 / clip.fps);
        const auto now = rt::GetClock().Monotonic();
        // After a long pause (a stopped clock, a busy machine, a stopped
        // process) the stream goes on with its latest frame rather than
        // bursting to catch up, and keeps its phase: streams that started
        // apart stay apart, as cameras' frame clocks do.
        if (now - s.due > 4 * period) s.due += (now - s.due) / period * period;
        int written = 0;
        while (s.due <= now) {
            // A frame is stamped with the time it was due, so a late timer
            // gives frames at their proper distance.
            if (WriteNext(s, now - s.due)) ++written;
            s.due += period;
        }
        FeedAudio(s, now);
        std::weak_ptr<int> w = alive;
        s.timer = loop->Schedule(s.due - rt::GetClock().Monotonic(), [this, w, id] {
            if (!w.expired()) Feed(id);
        });
        // Counted once the next frame is scheduled: a test that steps the
        // clock when it sees the count move never races the scheduling.
        if (written && !s.tunnel) {
            std::lock_guard lk(mtx);
            channels[s.channel].framesSent += static_cast<uint64_t>(written);
        }
        RetryDeadCaches();
    }

    // A backup group's stream: frames as fast as the cache takes them, from
    // the first key frame at or after the range's begin (inside a recording)
    // up to and including the channel's end time; a full cache is tried
    // again a moment later, and after the end nothing more is scheduled.
    void FeedBackup(Stream& s) {
        const uint32_t id = s.id;
        int64_t endMs = -1, stopMs = INT64_MAX, beginMs = 0;
        bool connected = false, stopped = false;
        std::vector<Recording> recordings;
        {
            std::lock_guard lk(mtx);
            auto g = groups.find(s.group);
            if (g == groups.end()) return;  // closed: nothing more
            auto e = g->second.ends.find(s.channel);
            if (e == g->second.ends.end() || e->second < 0) return;
            endMs = e->second * 1000;
            beginMs = g->second.begin * 1000;
            if (auto cut = backupStops.find(s.channel); cut != backupStops.end() && cut->second > 0)
                stopMs = cut->second * 1000;
            const ChannelState& ch = channels[s.channel];
            connected = ch.setup.connected;
            stopped = ch.videoStopped;
            recordings = RecordingsNow(ch);
        }
        const testclips::Clip& clip = *s.clip;
        const int64_t frameMs = 1000 / std::max<int64_t>(1, clip.fps);
        const int64_t keyMs = frameMs * std::max<int64_t>(1, clip.keyInterval);
        // The recording holding `t`, or the first after it.
        auto recordingAt = [&](int64_t t) -> const Recording* {
            const Recording* best = nullptr;
            for (const auto& r : recordings) {
                if (r.end * 1000 <= t) continue;
                if (!best || r.begin < best->begin) best = &r;
            }
            return best;
        };
        // The first key frame at or after `t` of the recording holding it.
        auto keyAtOrAfter = [&](int64_t t) -> bool {
            const Recording* r = recordingAt(t);
            if (!r) return false;
            const int64_t from = std::max(t, r->begin * 1000) - r->begin * 1000;
            const int64_t k = (from + keyMs - 1) / keyMs * keyMs;
            s.positionMs = r->begin * 1000 + k;
            s.frameIndex = static_cast<uint64_t>(k / frameMs);
            return s.positionMs < r->end * 1000;
        };
        if (s.positionMs < 0 && !keyAtOrAfter(beginMs)) return;
        if (!connected || stopped) return;
        int written = 0;
        bool blocked = false;
        while (written < 64) {
            if (s.positionMs > endMs || s.positionMs > stopMs) break;
            const Recording* r = recordingAt(s.positionMs);
            if (!r) break;
            if (s.positionMs < r->begin * 1000 || s.positionMs >= r->end * 1000) {
                // A gap between recordings: on at the next one's first key frame.
                if (!keyAtOrAfter(std::max(s.positionMs, r->begin * 1000))) break;
                continue;
            }
            const testclips::Frame& f = clip.frames[s.frameIndex % clip.frames.size()];
            if (!WriteFrame(s, f, s.positionMs, clip)) {
                blocked = true;
                break;
            }
            s.positionMs += frameMs;
            ++s.frameIndex;
            ++written;
        }
        const bool more = blocked || written == 64;
        if (more) {
            std::weak_ptr<int> w = alive;
            s.timer = loop->Schedule(blocked ? std::chrono::microseconds(1000) : std::chrono::microseconds(0),
                                     [this, w, id] {
                                         if (!w.expired()) Feed(id);
                                     });
        }
        if (written) {
            std::lock_guard lk(mtx);
            channels[s.channel].framesSent += static_cast<uint64_t>(written);
        }
        RetryDeadCaches();
    }

    // A tunnel's next asked picture: the key frame at or before its time,
    // stamped with its channel and time; none outside the recordings.
    bool WriteTunnelPicture(Stream& s) {
        std::shared_ptr<const testclips::Clip> clip;
        const testclips::Frame* frame = nullptr;
        int64_t timeMs = 0;
        uint16_t channel = 0;
        {
            std::lock_guard lk(mtx);
            auto t = tunnels.find(s.group);
            if (t == tunnels.end() || t->second.asked.empty()) return false;
            const auto [ch, time] = t->second.asked.front();
            t->second.asked.pop_front();
            auto it = channels.find(ch);
            if (it == channels.end() || !it->second.setup.connected || it->second.videoStopped) return false;
            frame = RecordedKeyFrame(it->second, time, &timeMs);
            clip = it->second.clip;
            channel = ch;
        }
        return frame && WriteFrame(s, *frame, timeMs, *clip, channel);
    }

    // A live picture drawn from the camera's position, made again only
    // when the position changed. Poll thread.
    struct PositionPicture {
        std::optional<PtzPosition> at;
        testclips::Frame frame;
    };
    std::map<uint16_t, PositionPicture> positionPictures;

    bool WritePositionPicture(Stream& s, int64_t timeMs) {
        const PtzPosition at = ptz.Position(s.channel);
        const testclips::Clip& clip = *s.clip;
        testclips::Clip shape;
        shape.codec = testclips::Codec::Mjpeg;
        // Small test clips get a picture the position can be read in.
        const bool own = clip.width >= 320 && clip.height >= 240;
        shape.width = own ? uint16_t(clip.width & ~1u) : 352;
        shape.height = own ? uint16_t(clip.height & ~1u) : 240;
        shape.fps = clip.fps;
        PositionPicture& p = positionPictures[s.channel];
        if (!p.at || !(*p.at == at) || p.frame.data.empty()) {
            p.frame.codec = testclips::Codec::Mjpeg;
            p.frame.key = true;
            p.frame.data = DrawPtzPicture(s.channel, at, shape.width, shape.height);
            p.at = at;
        }
        if (p.frame.data.empty()) return false;
        if (!WriteFrame(s, p.frame, timeMs, shape)) return false;
        ++s.frameIndex;
        return true;
    }

    // True when a frame was written. `late`: how long after its time it is written.
    bool WriteNext(Stream& s, std::chrono::microseconds late) {
        if (s.tunnel) return WriteTunnelPicture(s);
        bool connected, stopped;
        uint32_t liveStart = 0;
        std::chrono::milliseconds lag{0};
        int64_t groupTime = -1;
        uint64_t seek = 0;
        int speed = 1;
        std::vector<Recording> recordings;
        {
            std::lock_guard lk(mtx);
            auto& ch = channels[s.channel];
            connected = ch.setup.connected;
            stopped = ch.videoStopped;
            liveStart = ch.liveStart;
            lag = ch.lag;
            if (s.group) {
                auto g = groups.find(s.group);
                if (g == groups.end()) return false;
                groupTime = g->second.time;
                seek = g->second.seek;
                speed = g->second.speed;
                recordings = RecordingsNow(ch);
            }
        }
        const testclips::Clip& clip = *s.clip;
        const int64_t frameMs = 1000 / clip.fps;
        int64_t timeMs;
        if (!s.group) {
            if (!s.started) {
                s.started = true;
                s.frameIndex = liveStart;
            }
            if (!connected || stopped) {
                ++s.frameIndex;
                return false;
            }
            const rt::TimeOfDay t = rt::GetClock().Now();
            timeMs = t.sec * 1000 + t.msec - lag.count() -
                     std::chrono::duration_cast<std::chrono::milliseconds>(late).count();
            if (ptz.PositionPicture(s.channel)) return WritePositionPicture(s, timeMs);
        } else {
            if (s.positionMs < 0 || s.seek != seek) {
                // A new playback position: start at the key frame at or before it.
                s.seek = seek;
                s.positionMs = groupTime >= 0 ? groupTime * 1000 : INT64_MIN;
                s.frameIndex = UINT64_MAX;
                if (seek > 0 && s.positionMs != INT64_MIN) MPM_FlushCache(s.cache);
            }
            // Paused or stopped: the picture stays where it is.
            if (speed == 0) return false;
            // The recording that holds the position, or the next one in the
            // direction of play.
            const Recording* rec = nullptr;
            if (speed > 0 || s.positionMs == INT64_MIN) {
                for (const auto& r : recordings) {
                    if (r.end * 1000 <= s.positionMs) continue;
                    if (!rec || r.begin < rec->begin) rec = &r;
                }
            } else {
                for (const auto& r : recordings) {
                    if (r.begin * 1000 > s.positionMs) continue;
                    if (!rec || r.begin > rec->begin) rec = &r;
                }
            }
            if (!rec || !connected || stopped) return false;
            if (s.positionMs < rec->begin * 1000) s.positionMs = rec->begin * 1000;
            if (s.positionMs >= rec->end * 1000 && speed < 0) s.positionMs = rec->end * 1000 - frameMs;
            if (s.frameIndex == UINT64_MAX) {
                // Decoding starts at a key frame: at or before the position.
                uint64_t k = static_cast<uint64_t>((s.positionMs - rec->begin * 1000) / frameMs);
                k -= k % clip.keyInterval;
                s.frameIndex = k;
                s.positionMs = rec->begin * 1000 + static_cast<int64_t>(k) * frameMs;
            }
            timeMs = s.positionMs;
            if (timeMs >= rec->end * 1000) {
                // Past this recording: on to the next one.
                s.positionMs = rec->end * 1000;
                s.frameIndex = UINT64_MAX;
                return false;
            }
        }
        const testclips::Frame& f = clip.frames[s.frameIndex % clip.frames.size()];
        if (!WriteFrame(s, f, timeMs, clip))
            return false;  // recorded video waits for room; live video moves on
        if (s.group) {
            // The clip's pictures follow each other whatever the speed (a
            // decoder needs them in order); their times step by the speed.
            s.positionMs = timeMs + frameMs * speed;
            if (s.positionMs < 0) s.positionMs = 0;
            std::lock_guard lk(mtx);
            if (auto g = groups.find(s.group); g != groups.end()) g->second.shownMs = timeMs;
        }
        ++s.frameIndex;
        return true;
    }

    // Writes the audio units that are due, in a loop over the track. Sound
    // goes with video: none while the channel is lost or its video stopped;
    // a unit that finds no room is skipped (it never holds the video back).
    // A unit's time is the one before it plus its length, so the times
    // advance with the samples, skipped units included; it starts from the
    // video's clock, and starts again from it when the two are more than
    // kAudioClockSlack apart (a seek, a pause or another speed of playback).
    void FeedAudio(Stream& s, std::chrono::microseconds now) {
        if (!s.audio || s.audio->units.empty() || s.audio->unit.count() <= 0) return;
        const auto unit = std::chrono::duration_cast<std::chrono::microseconds>(s.audio->unit);
        if (now - s.audioDue > 4 * unit) {
            const auto skipped = (now - s.audioDue) / unit * unit;
            s.audioDue += skipped;
            if (s.audioTimeUs >= 0) s.audioTimeUs += skipped.count();
        }
        bool sending;
        std::chrono::milliseconds lag{0};
        {
            std::lock_guard lk(mtx);
            const ChannelState& ch = channels[s.channel];
            sending = ch.setup.connected && !ch.videoStopped;
            lag = ch.lag;
        }
        for (; s.audioDue <= now; s.audioDue += unit) {
            const std::vector<uint8_t>& bytes = s.audio->units[s.audioIndex++ % s.audio->units.size()];
            // The video's clock when the unit was due: live, the time its
            // frames are stamped with; playback, the position of its frames.
            int64_t videoUs = -1;
            if (!s.group) {
                const rt::TimeOfDay t = rt::GetClock().Now();
                videoUs = (t.sec * 1000 + t.msec - lag.count()) * 1000 - (now - s.audioDue).count();
            } else if (s.positionMs >= 0) {
                videoUs = s.positionMs * 1000;
            }
            if (videoUs >= 0 &&
                (s.audioTimeUs < 0 || std::abs(s.audioTimeUs - videoUs) > kAudioClockSlack.count()))
                s.audioTimeUs = videoUs;
            const int64_t timeUs = s.audioTimeUs;
            if (s.audioTimeUs >= 0) s.audioTimeUs += unit.count();
            AudioBlock* b = nullptr;
            if (!sending || MPM_GetAudioBuffer(s.writer, &b) != 0 || !b) continue;
            b->dataStart = b->data;
            b->used = static_cast<uint32_t>(std::min<std::size_t>(b->capacity, bytes.size()));
            b->next = b->prev = nullptr;
            std::fill(std::begin(b->mediaWord), std::end(b->mediaWord), 0u);
            b->mediaWord[MPM_BLOCK_WORD_CODEC] = s.audio->codec;
            if (timeUs >= 0) {
                b->mediaWord[MPM_AUDIO_WORD_SECONDS] = static_cast<uint32_t>(timeUs / 1'000'000);
                b->mediaWord[MPM_AUDIO_WORD_MILLIS] = static_cast<uint32_t>(timeUs / 1000 % 1000);
            }
            std::memcpy(b->dataStart, bytes.data(), b->used);
            if (MPM_RetAudioBuffer(s.writer, b) != 0) MPM_RetAudioEmptyBuffer(s.writer, b);
        }
    }

    bool WriteFrame(Stream& s, const testclips::Frame& f, int64_t timeMs, const testclips::Clip& clip,
                    uint16_t channel = 0) {
        VideoFrameRecord* rec = nullptr;
        if (MPM_GetVideoFrame(s.writer, &rec) != 0 || !rec) {
            if (!s.group) ++s.frameIndex;
            return false;
        }
        const uint32_t codec = testclips::MediaCodecOf(f.codec);
        rec->frameType = f.key ? MPM_KEY_FRAME : MEDIA_FRAME_OTHER;
        rec->totalBytes = static_cast<uint32_t>(f.data.size());
        rec->blockCount = 0;
        rec->firstBlock = nullptr;
        std::fill(std::begin(rec->mediaWord), std::end(rec->mediaWord), 0u);
        rec->mediaWord[MPM_FRAME_WORD_SECONDS] = static_cast<uint32_t>(timeMs / 1000);
        rec->mediaWord[MPM_FRAME_WORD_MILLIS] = static_cast<uint32_t>(timeMs % 1000);
        rec->mediaWord[MPM_FRAME_WORD_CHANNEL] = channel ? channel : s.channel;
        rec->mediaWord[MPM_FRAME_WORD_CODEC] = codec;
        rec->mediaWord[MPM_FRAME_WORD_WIDTH] = clip.width;
        rec->mediaWord[MPM_FRAME_WORD_HEIGHT] = clip.height;
        VideoBlock* prev = nullptr;
        for (std::size_t done = 0; done < f.data.size();) {
            VideoBlock* b = nullptr;
            if (MPM_GetVideoBuffer(s.writer, &b) != 0 || !b) {
                MPM_FreeVideoFrameBuffers(s.writer, rec);
                if (!s.group) ++s.frameIndex;
                return false;
            }
            b->dataStart = b->data;
            b->used = static_cast<uint32_t>(std::min<std::size_t>(b->capacity, f.data.size() - done));
            b->next = b->prev = nullptr;
            std::fill(std::begin(b->mediaWord), std::end(b->mediaWord), 0u);
            b->mediaWord[MPM_BLOCK_WORD_CODEC] = codec;
            std::memcpy(b->dataStart, f.data.data() + done, b->used);
            done += b->used;
            if (prev) {
                prev->next = b;
                b->prev = prev;
            } else {
                rec->firstBlock = b;
            }
            prev = b;
            ++rec->blockCount;
        }
        if (MPM_RetVideoFrame(s.writer, rec) != 0) {
            MPM_FreeVideoFrameBuffers(s.writer, rec);
            return false;
        }
        return true;
    }

    void EndStream(uint32_t id) {
        auto it = streams.find(id);
        if (it == streams.end()) return;
        Stream s = std::move(it->second);
        streams.erase(it);
        {
            std::lock_guard lk(mtx);
            --activeStreams;
        }
        if (s.timer) loop->Cancel(s.timer);
        if (s.memoryId && server) {
            vtc::ServerCloseChannelRequest close{};
            close.memoryId = s.memoryId;
            server->ServerCloseChannel(close);
        }
        if (s.writer > 0) MPM_UnregisterSession(s.writer);
        if (s.reader > 0) MPM_UnregisterAudioSession(s.reader);
        if (s.cache > 0) deadCaches.push_back(s.cache);
        RetryDeadCaches();
    }

    void RetryDeadCaches() {
        std::erase_if(deadCaches, [](int cache) { return mpm_DestroyCache(cache) == 0; });
    }

    void EndSessionStreams(uint16_t session) {
        std::vector<uint32_t> ids;
        for (const auto& [id, s] : streams)
            if (s.session == session) ids.push_back(id);
        for (uint32_t id : ids) EndStream(id);
    }

    void EndAllStreams() {
        std::vector<uint32_t> ids;
        for (const auto& [id, s] : streams) ids.push_back(id);
        for (uint32_t id : ids) EndStream(id);
    }

    // ------------------------------------------------------------ channel states
    // A channel records while one of its recordings covers now.
    // ---- playback controls (callers hold `mtx`)

    // Moves a group to the start of the first recording (of any channel)
    // after the newest picture it showed, at normal speed.
    void NextRecording(Group& g) {
        const int64_t after = g.shownMs >= 0 ? g.shownMs / 1000 : g.time;
        int64_t next = -1;
        for (const auto& [number, ch] : channels)
            for (const Recording& r : ch.setup.recordings)
                if (r.begin > after && (next < 0 || r.begin < next)) next = r.begin;
        if (next >= 0) {
            g.time = next;
            ++g.seek;
        }
        g.speed = 1;
    }

    // 20491 PLAYBACK_CONTROL: Action 0 stop, 1 pause, 2 play at Speed in
    // Direction from Time (0: where it is); speed and time 0 go to the
    // next recording.
    Reply VornPlaybackControl(const Command& c) {
        auto it = groups.find(static_cast<uint32_t>(c.Param("GroupID")));
        if (refusePlaybackControl || it == groups.end()) return Reply{1, {}, false};
        Group& g = it->second;
        const long long action = c.Param("Action"), speed = c.Param("Speed"), t = c.Param("Time");
        if (action != 2) {
            g.speed = 0;
            return Reply{0, {}, false};
        }
        if (speed == 0 && t == 0) {
            NextRecording(g);
            return Reply{0, {}, false};
        }
        g.speed =
            static_cast<int>(std::clamp<long long>(speed, 1, 32)) * (c.Param("Direction", 1) < 0 ? -1 : 1);
        if (t > 0) {
            g.time = t;
            ++g.seek;
        }
        return Reply{0, {}, false};
    }

    // "/system/playbackctrl.cgi?uid=&action=&timestamp=": action 0 stop or
    // pause, 1 play from the timestamp, 2 faster forward, 3 faster back, 4
    // the next recording. → the speed the user's playback now runs at;
    // none when refused.
    std::optional<int> PlainPlaybackControl(const fakehttp::RecordedRequest& req) {
        const int64_t uid = Number(req.QueryValue("uid").value_or(""), 0);
        auto it = uid > 0 ? groups.find(static_cast<uint32_t>(uid)) : groups.end();
        if (refusePlaybackControl || it == groups.end()) return std::nullopt;
        Group& g = it->second;
        const std::string action = req.QueryValue("action").value_or("");
        if (action == "0") {
            g.speed = 0;
        } else if (action == "1") {
            if (const int64_t at = Number(req.QueryValue("timestamp").value_or(""), 0); at > 0) {
                g.time = at;
                ++g.seek;
            }
            g.speed = 1;
        } else if (action == "2") {
            g.speed = g.speed < 2 || g.speed >= 32 ? 2 : g.speed * 2;
        } else if (action == "3") {
            g.speed = g.speed > -2 || g.speed <= -32 ? -2 : g.speed * 2;
        } else if (action == "4") {
            NextRecording(g);
        } else {
            return std::nullopt;
        }
        return g.speed;
    }

    bool RecordingNow(const ChannelState& ch) const {
        const int64_t now = rt::GetClock().Now().sec;
        if (now < ch.manualUntil) return true;
        const std::vector<Recording> recordings = RecordedBy(ch.setup.recordings, now);
        return std::any_of(recordings.begin(), recordings.end(),
                           [&](const Recording& r) { return r.begin <= now && now < r.end; });
    }

    // The plain family's channel codes, channel 1 first: 0 not connected,
    // 1 connected, 2 connected and recording.
    std::string ChannelCodes() {
        std::lock_guard lk(mtx);
        const uint16_t last = channels.empty() ? 0 : channels.rbegin()->first;
        std::string out;
        for (uint16_t n = 1; n <= last; ++n) {
            if (n > 1) out += ',';
            const auto it = channels.find(n);
            int code = 0;
            if (it != channels.end() && it->second.setup.connected) code = RecordingNow(it->second) ? 2 : 1;
            out += std::to_string(code);
        }
        return out;
    }

    // ------------------------------------------------------------ triggers, manual recording
    // Guarded by `mtx` (the callers hold it).
    // A trigger of channel `channel`: logged as an event at the recorder's
    // time; that time, or nothing when triggers are refused or the channel
    // is unknown.
    std::optional<int64_t> Trigger(uint16_t channel, int32_t type, int32_t index) {
        if (refuseTriggers || !channels.count(channel)) return std::nullopt;
        const int64_t now = rt::GetClock().Now().sec;
        events.push_back({channel, type, index, now});
        return now;
    }
    // Starts (or renews) manual recording on the listed channel numbers;
    // false when refused or a number names no channel.
    bool ManualStart(const std::vector<int64_t>& list, bool start) {
        if (refuseTriggers || list.empty()) return false;
        for (int64_t n : list)
            if (n < 1 || n > 0xFFFF || !channels.count(static_cast<uint16_t>(n))) return false;
        const int64_t until = start ? rt::GetClock().Now().sec + kManualRecordHoldSec : 0;
        for (int64_t n : list) channels[static_cast<uint16_t>(n)].manualUntil = until;
        return true;
    }
    // "1,2,3" as numbers; a part that is no number gives -1.
    static std::vector<int64_t> NumberList(const std::string& text) {
        std::vector<int64_t> out;
        std::size_t begin = 0;
        while (begin <= text.size() && !text.empty()) {
            std::size_t end = text.find(',', begin);
            if (end == std::string::npos) end = text.size();
            out.push_back(Number(text.substr(begin, end - begin), -1));
            begin = end + 1;
        }
        return out;
    }
    // The plain family's trigger and manual-recording requests; nothing for
    // other targets.
    std::optional<std::string> PlainTrigger(const fakehttp::RecordedRequest& req) {
        if (req.target.rfind("/event/cmstrigger.cgi?", 0) == 0) {
            const std::string action = req.QueryValue("action").value_or("");
            const int64_t camera = Number(req.QueryValue("camera").value_or(""), -1);
            if (camera < 1 || camera > 0xFFFF || (action != "custom" && action != "motion"))
                return "ERROR bad request\n";
            const auto at = Trigger(static_cast<uint16_t>(camera), action == "custom" ? 3002 : 2001,
                                    static_cast<int32_t>(Number(req.QueryValue("subtype").value_or("0"), 0)));
            if (!at) return "ERROR trigger refused\n";
            // A custom trigger echoes its user data for the client to find its event.
            std::string body = "OK\ntime=" + std::to_string(*at) + "\n";
            if (action == "custom") body += "userdata=" + req.QueryValue("userdata").value_or("") + "\n";
            return body;
        }
        if (req.target.rfind("/system/manualrecord.cgi?", 0) == 0) {
            if (req.QueryValue("uid").value_or("") != setup.userId || Number(setup.userId, 0) <= 0)
                return "ERROR uid\n";
            const bool start = req.QueryValue("action") == "1";
            if (!ManualStart(NumberList(req.QueryValue("camera").value_or("")), start))
                return "ERROR manual record refused\n";
            return "OK\n";
        }
        return std::nullopt;
    }

    // What the identity's answers take of the recorder, for the account
    // `user` (a known one, or "" for none). Under mtx.
    IdentityContext Identity(const std::string& user) const {
        IdentityContext c;
        c.identity = &setup.identity;
        c.name = setup.name;
        c.httpPort = httpPort;
        c.vtcPort = vtcPort;
        c.timeZone = setup.timeZone;
        c.summerTime = setup.summerTime;
        for (const auto& [number, ch] : channels) c.channels = std::max<int>(c.channels, number);
        for (const CameraSetup& cam : setup.cameras) c.channels = std::max<int>(c.channels, cam.channel);
        for (const Account& a : setup.accounts)
            if (a.user == user) c.securityLevel = a.securityLevel;
        return c;
    }

    // ------------------------------------------------------------ LAN search
    DiscoveryFacts Discovery() const {
        return {
            setup.name, setup.address, httpPort, vtcPort, setup.identity.brandName, setup.identity.modelName,
            setup.mac};
    }
    // Poll thread: binds the answer's socket and waits for searches.
    void ListenForSearches() {
        discovery = std::make_unique<rt::UdpSocket>(*loop);
        if (discovery->Bind(setup.address, setup.discoveryPort) != rt::kSuccess) {
            discovery.reset();
            return;
        }
        discoveryPort = discovery->LocalPort();
        ReceiveSearch();
    }
    void ReceiveSearch() {
        if (!discovery) return;
        discovery->ReceiveFrom(
            discoveryBuffer, sizeof discoveryBuffer,
            [this](rt::Status st, std::size_t n, const rt::Endpoint& from) {
                if (st == rt::kCancelled || !discovery) return;
                bool quiet = false;
                {
                    std::lock_guard lk(mtx);
                    quiet = silent;
                }
                if (st == rt::kSuccess && !quiet) {
                    const auto port = DiscoveryReplyPort(std::string_view(discoveryBuffer, n));
                    if (port) {
                        const std::string answer = DiscoveryAnswer(Discovery());
                        discovery->SendToNow(answer.data(), answer.size(), {from.address, *port});
                    }
                }
                ReceiveSearch();
            });
    }

    // ------------------------------------------------------------ HTTP
    void OnHttp(const fakehttp::RecordedRequest& req, fakehttp::Route& route) {
        bool isSilent;
        std::chrono::milliseconds delay;
        {
            std::lock_guard lk(mtx);
            isSilent = silent;
            delay = replyDelay;
        }
        std::string user;
        const std::string auth = req.Header("Authorization");
        if (auth.rfind("Basic ", 0) == 0) {
            if (auto decoded = rt::Base64Decode(auth.substr(6))) {
                const auto colon = decoded->find(':');
                if (colon != std::string::npos &&
                    CheckAccount(decoded->substr(0, colon), decoded->substr(colon + 1)))
                    user = decoded->substr(0, colon);
            }
        }
        Log({LoggedRequest::Http, user, 0, 0, req.method + " " + req.target});
        if (isSilent) {
            route.mode = fakehttp::Route::Mode::Silent;
            return;
        }
        route.delay = delay;
        if (req.target.rfind("/xmlcmd.cgi", 0) != 0) {
            // Another family's requests: the routes a test or user added.
            std::optional<fakehttp::Route> extra;
            {
                std::lock_guard lk(mtx);
                for (const auto& r : httpRoutes) {
                    const bool methodOk = r.method.empty() || r.method == "*" || r.method == req.method;
                    if (methodOk && req.target.rfind(r.pathPrefix, 0) == 0) {
                        extra = r;
                        break;
                    }
                }
            }
            if (!extra && req.target == kDescriptionPath) {
                route.keepOpen = false;
                route.status = 200;
                route.headers = {{"Content-Type", "text/xml"}};
                route.body = DiscoveryDescription(Discovery());
                return;
            }
            if (!extra) {
                // The plain family's identification and time-zone reading,
                // answered as its recorders do (the connection closes);
                // anything else is not here.
                route.keepOpen = false;
                route.status = 404;
                route.body = "Not Found";
                std::optional<std::string> answer;
                bool failMap = false;
                {
                    std::lock_guard lk(mtx);
                    failMap = failRecordingMaps && req.target.rfind("/system/searchpb.cgi?", 0) == 0 &&
                              req.QueryValue("starttime");
                    if (!failMap) answer = PlainTrigger(req);
                    const auto [logged, chs] = EventsAndChannels();
                    if (!failMap && !answer) answer = PlainAnswer(req, logged, chs);
                    // A workstation adding it (401 below without an account).
                    if (!failMap && !answer) answer = IdentityAnswer(Identity(user), req.target);
                }
                if (!failMap && !answer) answer = CameraSetAnswer(setup.cameras, req.target);
                if (!failMap && !answer)
                    answer = DetectCamAnswer(DetectableCameras(setup.cameras, setup.cameraSearch), req.target,
                                             req.QueryValue("ipaddr"), req.QueryValue("camera"));
                if (!failMap && !answer)
                    answer = CameraAnswer(setup.cameras, req.target, setup.identity.spelling);
                if (!failMap && !answer) answer = SearchCamAnswer(setup.cameraSearch, req.target);
                if (!failMap && !answer) answer = ptz.Plain(req.target);
                if (!failMap && !answer)
                    if (const std::optional<DetectionHttpAnswer> d = detection.Plain(req.target)) {
                        route.status = d->status;
                        route.body = d->body;
                        if (d->silent) route.mode = fakehttp::Route::Mode::Silent;
                        return;
                    }
                if (failMap) {
                    route.status = 500;
                    route.body = "Internal Server Error";
                } else if (answer) {
                    route.status = 200;
                    route.body = *answer;
                } else if (req.target == "/getgid.cgi") {
                    route.status = 200;
                    route.body = "OK\n";
                } else if (req.target.rfind("/camstatus.cgi", 0) == 0) {
                    route.status = 200;
                    route.body = "OK\n" + ChannelCodes() + "\n";
                } else if (req.target == "/system/getuid.cgi") {
                    // The user id is a playback group of its own: a playback
                    // stream names it.
                    route.status = 200;
                    route.body = "uid=" + setup.userId + "\n";
                    if (const int64_t uid = Number(setup.userId, 0); uid > 0) {
                        std::lock_guard lk(mtx);
                        groups.try_emplace(static_cast<uint32_t>(uid));
                    }
                } else if (req.target.rfind("/system/playbackctrl.cgi?", 0) == 0) {
                    std::lock_guard lk(mtx);
                    if (const auto speed = PlainPlaybackControl(req)) {
                        route.status = 200;
                        route.body = "OK\n" + std::to_string(*speed) + "\n";
                    } else {
                        route.status = 500;
                        route.body = "Internal Server Error";
                    }
                }
                if (route.status == 200 && user.empty()) {
                    route.status = 401;
                    route.headers = {{"WWW-Authenticate", "Basic realm=\"recorder\""}};
                    route.body = "Unauthorized";
                }
                return;
            }
            if (!(extra->requireAuth && user.empty())) {
                route = *extra;
                if (route.delay < delay) route.delay = delay;
                return;
            }
        }
        // Each XML command on a connection of its own, as the recorders do:
        // the device command control reads a command's answer to the close.
        route.keepOpen = false;
        if (user.empty()) {
            route.status = 401;
            route.headers = {{"WWW-Authenticate", "Basic realm=\"recorder\""}};
            route.body = "Unauthorized";
            return;
        }
        // "type=action&xml=<CMD ...>", in the body or the query, not URL-encoded.
        std::string text = req.body;
        if (text.find("xml=") == std::string::npos) text = req.target;
        const auto at = text.find("xml=");
        Command cmd;
        cmd.user = user;
        route.headers = {{"Content-Type", "text/xml"}};
        // As the recorders do, the connection closes after the answer: the
        // device command control reads a reply to its end.
        route.keepOpen = false;
        if (at == std::string::npos || !ParseCommand(text.substr(at + 4), cmd)) {
            route.body = ComposeResponse(cmd, Reply{kRetUnknownCommand, {}, false});
            return;
        }
        HoldPtzMove(cmd);
        Log({LoggedRequest::Command, user, cmd.id, 0, cmd.text});
        const Reply r = Handle(cmd);
        route.body = r.none ? std::string() : ComposeResponse(cmd, r);
    }

    // A PTZ move held back by its fault (a stop, Cont 2, is not): on this
    // connection's own thread, before the handlers' lock, so the requests
    // beside it go first.
    void HoldPtzMove(const Command& cmd) {
        std::chrono::milliseconds hold;
        {
            std::lock_guard lk(mtx);
            hold = ptzMoveDelay;
        }
        constexpr int kFirstMove = 12289, kLastMove = 12293, kStop = 2;
        if (cmd.id >= kFirstMove && cmd.id <= kLastMove && cmd.Param("Cont", 0) != kStop && hold.count() > 0)
            std::this_thread::sleep_for(hold);
    }
};

// ---------------------------------------------------------------- built-in handlers

namespace {

Reply OpenGroup(SimRecorder::Impl& m) {
    std::lock_guard lk(m.mtx);
    const uint32_t g = m.nextGroup++;
    m.groups[g] = {};
    return Reply{0, "<GroupID>" + std::to_string(g) + "</GroupID>", false};
}

// 28677: a backup group of [BeginTime, EndTime] for the channels of its
// CHList; each channel's end time is the time of its last frame in the range
// (frames lie every 1/fps s from a recording's begin, so a whole second
// inside a recording holds one), -1 when none. RET 1 for a request without
// a range or channels, and while backups are refused on purpose.
Reply BackupRange(SimRecorder::Impl& m, const Command& c) {
    pugi::xml_document doc;
    doc.load_string(c.text.c_str());
    const pugi::xml_node param = doc.child("CMD").child("Param");
    std::vector<uint16_t> chans;
    for (pugi::xml_node n : param.child("CHList").children("CH"))
        chans.push_back(static_cast<uint16_t>(n.text().as_uint()));
    const long long begin = c.Param("BeginTime"), end = c.Param("EndTime");
    std::lock_guard lk(m.mtx);
    if (m.refuseBackups || chans.empty() || end <= 0 || end < begin) return Reply{1, {}, false};
    SimRecorder::Impl::Group g;
    g.backup = true;
    g.begin = begin;
    std::string list;
    for (uint16_t ch : chans) {
        int64_t last = -1;
        if (auto it = m.channels.find(ch); it != m.channels.end())
            for (const Recording& r : SimRecorder::Impl::RecordingsNow(it->second)) {
                if (r.end <= begin || r.begin > end) continue;
                last = std::max<int64_t>(last, std::min<int64_t>(end, r.end - 1));
            }
        g.ends[ch] = last;
        list += "<CH ID=\"" + std::to_string(ch) + "\"><EndTime>" + std::to_string(last) + "</EndTime></CH>";
    }
    const uint32_t id = m.nextGroup++;
    m.groups[id] = std::move(g);
    return Reply{0, "<GroupID>" + std::to_string(id) + "</GroupID><CHList>" + list + "</CHList>", false};
}

// 28675: the recording map of channels over [BeginTime, EndTime] in SegCount
// equal segments (RecordingMap); RET 1 for a request that names no channel
// or no window, and while the recording maps fail on purpose.
Reply ChannelData(SimRecorder::Impl& m, const Command& c) {
    pugi::xml_document doc;
    doc.load_string(c.text.c_str());
    const pugi::xml_node param = doc.child("CMD").child("Param");
    std::vector<uint16_t> chans;
    for (pugi::xml_node n : param.children("CH")) chans.push_back(static_cast<uint16_t>(n.text().as_uint()));
    for (pugi::xml_node n : param.child("CHList").children("CH"))
        chans.push_back(static_cast<uint16_t>(n.text().as_uint()));
    const long long begin = c.Param("BeginTime"), end = c.Param("EndTime"), count = c.Param("SegCount");
    std::lock_guard lk(m.mtx);
    if (chans.empty() || m.failRecordingMaps || RecordingMap({}, begin, end, count).empty())
        return Reply{1, {}, false};
    std::string out =
        "<BeginTime>" + std::to_string(begin) + "</BeginTime><EndTime>" + std::to_string(end) + "</EndTime>";
    std::string list;
    long long first = 0;
    for (uint16_t ch : chans) {
        auto it = m.channels.find(ch);
        const std::vector<Recording> recordings =
            it != m.channels.end() ? SimRecorder::Impl::RecordingsNow(it->second) : std::vector<Recording>{};
        for (const Recording& r : recordings)
            if (!first || r.begin < first) first = r.begin;
        list += "<CH No=\"" + std::to_string(ch) + "\"><SegData>" +
                RecordingMap(recordings, begin, end, count) + "</SegData></CH>";
    }
    out += "<FirstTime>" + std::to_string(first) + "</FirstTime><SegCount>" + std::to_string(count) +
           "</SegCount><CHList>" + list + "</CHList>";
    return Reply{0, out, false};
}

}  // namespace

// ---------------------------------------------------------------- public members

SimRecorder::SimRecorder(RecorderSetup setup) : m(std::make_unique<Impl>(*this, std::move(setup))) {
    for (const auto& c : m->setup.channels) {
        m->channels[c.number].setup = c;
        m->channels[c.number].videoStopped = c.videoStopped;
    }
    m->events = m->setup.events;
    m->refuseLogins = m->setup.faults.refuseLogins;
    m->failRecordingMaps = m->setup.faults.failRecordingMaps;
    m->ptz.SetFailing(m->setup.faults.failPtz);
    for (const auto& [channel, ptz] : m->setup.ptz) m->ptz.SetChannel(channel, ptz);
    m->silent = m->setup.faults.silent;
    m->replyDelay = m->setup.faults.replyDelay;
    m->ptzMoveDelay = m->setup.faults.ptzMoveDelay;
    m->dropEvery = m->setup.faults.dropEvery;
    m->pictureBlocks = m->setup.faults.pictureBlocks;
    m->refuseTriggers = m->setup.faults.refuseTriggers;
    m->refusePlaybackControl = m->setup.faults.refusePlaybackControl;
    m->refuseBackups = m->setup.faults.refuseBackups;
    m->backupStops = m->setup.faults.backupStops;
    for (const auto& [id, speed] : m->setup.playbackGroups) {
        m->groups[id].speed = speed;
        m->nextGroup = std::max(m->nextGroup, id + 1);
    }
    m->refuseTalkback = m->setup.faults.refuseTalkback;
    Impl* impl = m.get();
    // 16395 EVENT_CUSTOM_SET: the trigger logged, the recorder's time answered.
    m->handlers[16395] = [impl](SimRecorder&, const Command& c) {
        std::lock_guard lk(impl->mtx);
        const auto at = impl->Trigger(static_cast<uint16_t>(std::clamp<long long>(c.Param("CH"), 0, 0xFFFF)),
                                      static_cast<int32_t>(c.Param("Type", 3002)),
                                      static_cast<int32_t>(c.Param("Index")));
        if (!at) return Reply{1, {}, false};
        return Reply{0, "<Time>" + std::to_string(*at) + "</Time>", false};
    };
    // 24579 RECORD_MANUALSTART and 24580 RECORD_MANUALSTOP: CHList/CH items.
    for (const int id : {24579, 24580}) {
        m->handlers[id] = [impl, id](SimRecorder&, const Command& c) {
            std::vector<int64_t> list;
            for (std::size_t at = c.text.find("<CH>"); at != std::string::npos;
                 at = c.text.find("<CH>", at + 4)) {
                const std::size_t end = c.text.find("</CH>", at);
                if (end == std::string::npos) break;
                list.push_back(Number(c.text.substr(at + 4, end - at - 4), -1));
            }
            std::lock_guard lk(impl->mtx);
            return Reply{impl->ManualStart(list, id == 24579) ? 0 : 1, {}, false};
        };
    }
    m->handlers[20481] = [impl](SimRecorder&, const Command&) { return OpenGroup(*impl); };
    // 22529 MEDIATUNNEL_OPEN, 22530 MEDIATUNNEL_CLOSE and 28676 (a recorded
    // picture of CH at Time asked of the tunnel; RET 1001 for a tunnel the
    // recorder does not have).
    m->handlers[22529] = [impl](SimRecorder&, const Command&) {
        std::lock_guard lk(impl->mtx);
        const uint32_t id = impl->nextTunnel++;
        impl->tunnels[id] = {};
        return Reply{0, "<TunnelID>" + std::to_string(id) + "</TunnelID>", false};
    };
    m->handlers[22530] = [impl](SimRecorder&, const Command& c) {
        std::lock_guard lk(impl->mtx);
        return Reply{impl->tunnels.erase(static_cast<uint32_t>(c.Param("TunnelID"))) ? 0 : 1, {}, false};
    };
    m->handlers[28676] = [impl](SimRecorder&, const Command& c) {
        std::lock_guard lk(impl->mtx);
        auto t = impl->tunnels.find(static_cast<uint32_t>(c.Param("TunnelID")));
        if (t == impl->tunnels.end()) return Reply{kRetUnknownCommand, {}, false};
        t->second.asked.emplace_back(static_cast<uint16_t>(c.Param("CH")), c.Param("Time"));
        return Reply{0, {}, false};
    };
    m->handlers[20482] = [impl](SimRecorder&, const Command& c) {
        std::lock_guard lk(impl->mtx);
        return Reply{impl->groups.erase(static_cast<uint32_t>(c.Param("GroupID"))) ? 0 : 1, {}, false};
    };
    auto groupKnown = [impl](SimRecorder&, const Command& c) {
        std::lock_guard lk(impl->mtx);
        return Reply{impl->groups.count(static_cast<uint32_t>(c.Param("GroupID"))) ? 0 : 1, {}, false};
    };
    m->handlers[28675] = [impl](SimRecorder&, const Command& c) { return ChannelData(*impl, c); };
    m->handlers[28677] = [impl](SimRecorder&, const Command& c) { return BackupRange(*impl, c); };
    m->handlers[28678] = [impl](SimRecorder&, const Command& c) {
        std::lock_guard lk(impl->mtx);
        auto it = impl->groups.find(static_cast<uint32_t>(c.Param("GroupID")));
        if (it == impl->groups.end() || !it->second.backup) return Reply{1, {}, false};
        impl->groups.erase(it);
        return Reply{0, {}, false};
    };
    for (int id : SimPtz::kCommandIds)
        m->handlers[id] = [impl](SimRecorder&, const Command& c) { return *impl->ptz.Xml(c); };
    for (int id : {32777, 32775, 32788, 4113})
        m->handlers[id] = [impl](SimRecorder&, const Command& c) { return *impl->detection.Xml(c); };
    // 24578 GetCHSt: every channel's connection and recording state, read
    // by the XML command layer (ID, or the first attribute, and InRecord)
    // and by the session control's poll, whose changes become its channel
    // notifications (No, RecordMode -1 not recording or 0, FPS).
    m->handlers[24578] = [impl](SimRecorder&, const Command&) {
        std::lock_guard lk(impl->mtx);
        std::string list;
        for (const auto& [number, ch] : impl->channels) {
            const bool connected = ch.setup.connected;
            const bool recording = connected && impl->RecordingNow(ch);
            const std::string n = std::to_string(number);
            const int fps = connected && !ch.videoStopped && ch.clip ? ch.clip->fps : 0;
            list += "<CH No=\"" + n + "\" ID=\"" + n + "\"><Connected>" + (connected ? "1" : "0") +
                    "</Connected><InRecord>" + (recording ? "1" : "0") + "</InRecord><RecordMode>" +
                    (recording ? "0" : "-1") + "</RecordMode><FPS>" + std::to_string(fps) + "</FPS></CH>";
        }
        return Reply{0, "<CHList>" + list + "</CHList>", false};
    };
    for (const int id : kIdentityCommandIds)
        m->handlers[id] = [impl](SimRecorder&, const Command& c) {
            std::lock_guard lk(impl->mtx);
            return *IdentityReply(impl->Identity(c.user), c);
        };
    m->handlers[24582] = [impl](SimRecorder&, const Command& c) {
        return ChannelDetailReply(impl->setup.cameras, c);
    };
    m->handlers[24581] = [impl](SimRecorder&, const Command& c) {
        return ChannelConfigReply(impl->setup.cameras, c);
    };
    // SYSTEM_RELOADCONFIG: the configuration is always current here; the
    // types asked are kept (SimDetection::Reloads).
    m->handlers[40963] = [impl](SimRecorder&, const Command& c) { return *impl->detection.Xml(c); };
    m->handlers[8193] = [impl](SimRecorder&, const Command& c) {
        return CameraDetectReply(DetectableCameras(impl->setup.cameras, impl->setup.cameraSearch), c);
    };
    m->handlers[8194] = [impl](SimRecorder&, const Command&) {
        return SearchCamReply(impl->setup.cameraSearch);
    };
    m->handlers[20486] = groupKnown;
    m->handlers[20487] = groupKnown;
    m->handlers[20491] = [impl](SimRecorder&, const Command& c) {
        std::lock_guard lk(impl->mtx);
        return impl->VornPlaybackControl(c);
    };
}

SimRecorder::~SimRecorder() {
    Stop();
}

rt::Status SimRecorder::Start(std::string* error) {
    if (m->started) return rt::kAlreadyExists;
    auto fail = [&](rt::Status st, const std::string& why) {
        if (error) *error = m->setup.name + ": " + why;
        Stop();
        return st;
    };
    // Clips first: a recorder without its video is a configuration error.
    for (const auto& [number, track] : m->setup.audio)
        if (!track.units.empty()) m->channels[number].audio = std::make_shared<const AudioTrack>(track);
    for (auto& [number, ch] : m->channels) {
        if (ch.setup.clip.empty()) continue;
        const std::string path =
            ch.setup.clip.find('/') == std::string::npos ? testclips::ClipPath(ch.setup.clip) : ch.setup.clip;
        std::string why;
        auto clip = testclips::ReadClip(path, &why);
        if (!clip) return fail(rt::kNotFound, "channel " + std::to_string(number) + ": " + why);
        ch.clip = std::make_shared<const testclips::Clip>(std::move(*clip));
    }
    m->started = true;
    // Frame records enough for the workstation's own components when they share
    // the process (the first start sizes the pools): the media receiver
    // reserves 1,024 of them, each service of the session control 1,536.
    MPM_InitMemPoolMedia(2048, 10240, 8192);
    m->poolsRef = true;
    uint16_t module = 0;
    if (vtc::VTC_Init(0, kClientSessions, 0, 0, &module) != rt::kSuccess)
        return fail(rt::kUnknown, "transport");
    m->transportRef = true;
    m->loop = vtc::VTC_Loop();
    if (!m->loop) return fail(rt::kUnknown, "transport loop");

    Impl* impl = m.get();
    ServiceHooks hooks;
    hooks.request = [impl](const std::string& user, uint32_t, const std::string& text) {
        return impl->ServiceRequest(user, text);
    };
    hooks.replyDelay = [impl] {
        std::lock_guard lk(impl->mtx);
        return impl->replyDelay;
    };
    m->services = std::make_unique<SimServices>(std::move(hooks));
    auto result = std::make_shared<rt::Status>(rt::kSuccess);
    const bool ran = m->RunOnLoop([impl, result] {
        rt::Status& st = *result;
        vtc::PostFn post = [impl](uint16_t, uint16_t id, const void* p, uint32_t n) {
            return impl->OnPost(id, p, n);
        };
        auto check = [impl](const std::string& user, const std::string& password, const std::string&) {
            const bool ok = impl->CheckAccount(user, password);
            if (!ok) impl->Log({LoggedRequest::LoginRefused, user, 0, 0, {}});
            return ok;
        };
        impl->server =
            std::make_unique<vtc::VtcServerSide>(*impl->loop, impl->setup.sessions, 0, post, check);
        st = impl->server->Listen(impl->setup.address, 0);
        if (st != rt::kSuccess) return;
        impl->relay =
            std::make_unique<SimRelay>(*impl->loop, impl->setup.address, impl->server->Port(), [impl] {
                std::lock_guard lk(impl->mtx);
                return impl->silent;
            });
        st = impl->relay->Listen(impl->setup.vtcPort);
        if (st == rt::kSuccess) impl->vtcPort = impl->relay->Port();
    });
    if (!ran) return fail(rt::kTimedOut, "the transport's poll thread did not answer");
    if (const rt::Status st = *result; st != rt::kSuccess)
        return fail(st, "cannot listen on " + m->setup.address + ":" + std::to_string(m->setup.vtcPort));

    if (m->setup.http) {
        m->http = std::make_unique<fakehttp::FakeHttpDevice>();
        fakehttp::Route all;
        all.method = "*";
        all.pathPrefix = "/";
        all.keepOpen = true;
        all.requireAuth = false;
        m->http->AddRoute(all);
        m->http->SetResponder([impl](const fakehttp::RecordedRequest& req, fakehttp::Route& route) {
            impl->OnHttp(req, route);
        });
        if (!m->http->Start(m->setup.httpPort, m->setup.address))
            return fail(rt::kAlreadyExists, "cannot listen on " + m->setup.address + ":" +
                                                std::to_string(m->setup.httpPort) + " (HTTP)");
        m->httpPort = m->http->Port();
    }
    if (m->setup.discovery) m->RunOnLoop([impl] { impl->ListenForSearches(); });
    m->Later([impl] { impl->ScheduleDrop(); });
    return rt::kSuccess;
}

void SimRecorder::Stop() {
    if (!m->started) return;
    m->started = false;
    if (m->http) m->http->Stop();
    m->http.reset();
    if (m->loop) {
        Impl* impl = m.get();
        m->RunOnLoop([impl] {
            if (impl->dropTimer) impl->loop->Cancel(impl->dropTimer);
            impl->dropTimer = 0;
            impl->relay.reset();
            impl->discovery.reset();
            impl->discoveryPort = 0;
            // Sessions end without events; their channels let go of the caches.
            impl->server.reset();
            if (impl->services) impl->services->Clear();
            impl->EndAllStreams();
            impl->outBlocks.clear();
            for (auto& [session, timer] : impl->noteTimers) impl->loop->Cancel(timer);
            impl->noteTimers.clear();
            impl->notes.clear();
            impl->RetryDeadCaches();
            impl->alive = std::make_shared<int>(0);
        });
    }
    m->loop = nullptr;
    m->services.reset();
    {
        std::lock_guard lk(m->mtx);
        m->sessions.clear();
        m->activeStreams = 0;
    }
    if (m->transportRef) vtc::VTC_Shutdown();
    m->transportRef = false;
    if (m->poolsRef) MPM_ReleaseMemPoolMedia();
    m->poolsRef = false;
    m->vtcPort = m->httpPort = 0;
}

const std::string& SimRecorder::Name() const {
    return m->setup.name;
}
const std::string& SimRecorder::Address() const {
    return m->setup.address;
}
uint16_t SimRecorder::VtcPort() const {
    return m->vtcPort;
}
uint16_t SimRecorder::HttpPort() const {
    return m->httpPort;
}

uint16_t SimRecorder::DiscoveryPort() const {
    return m->discoveryPort;
}

void SimRecorder::AddHttpRoute(fakehttp::Route route) {
    std::lock_guard lk(m->mtx);
    m->httpRoutes.push_back(std::move(route));
}

SimPtz& SimRecorder::Ptz() {
    return m->ptz;
}

SimDetection& SimRecorder::Detection() {
    return m->detection;
}

void SimRecorder::SetHandler(int commandId, Handler handler) {
    std::lock_guard lk(m->mtx);
    m->handlers[commandId] = std::move(handler);
}

int SimRecorder::Notify(const std::string& text) {
    std::vector<uint16_t> ids;
    {
        std::lock_guard lk(m->mtx);
        for (const auto& [id, user] : m->sessions) ids.push_back(id);
    }
    if (!m->loop || ids.empty()) return 0;
    Impl* impl = m.get();
    m->Later([impl, ids, text] {
        for (uint16_t id : ids) {
            impl->notes[id].push_back(text);
            impl->FlushNotes(id);
        }
    });
    return static_cast<int>(ids.size());
}

int SimRecorder::NotifyServices(uint32_t code, const std::string& text) {
    return m->services ? m->services->Notify(code, text) : 0;
}

int SimRecorder::PushEvent(const RemoteEventRecord& record) {
    uint8_t bytes[REMOTE_EVENT_RECORD_LENGTH];
    RemoteEventCompose(record, bytes);
    return Notify(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

std::size_t SimRecorder::Services() const {
    return m->services ? m->services->Services() : 0;
}

std::size_t SimRecorder::OpenSessions() const {
    std::lock_guard lk(m->mtx);
    return m->sessions.size();
}

void SimRecorder::LogEvent(const LoggedEvent& event) {
    std::lock_guard lk(m->mtx);
    m->events.push_back(event);
}

std::vector<LoggedEvent> SimRecorder::Events() const {
    std::lock_guard lk(m->mtx);
    return m->events;
}

std::size_t SimRecorder::OpenEventQueries() const {
    std::lock_guard hl(m->handlerMutex);
    return m->eventQueries.OpenQueries();
}

void SimRecorder::SetChannelConnected(uint16_t channel, bool connected) {
    std::lock_guard lk(m->mtx);
    m->channels[channel].setup.connected = connected;
}

void SimRecorder::SetRecordings(uint16_t channel, std::vector<Recording> recordings) {
    std::lock_guard lk(m->mtx);
    m->channels[channel].setup.recordings = std::move(recordings);
}

uint64_t SimRecorder::FramesSent(uint16_t channel) const {
    std::lock_guard lk(m->mtx);
    auto it = m->channels.find(channel);
    return it == m->channels.end() ? 0 : it->second.framesSent;
}

std::size_t SimRecorder::ActiveStreams() const {
    std::lock_guard lk(m->mtx);
    return m->activeStreams;
}

int64_t SimRecorder::GroupTime(uint32_t group) const {
    std::lock_guard lk(m->mtx);
    auto it = m->groups.find(group);
    return it == m->groups.end() ? -1 : it->second.time;
}

void SimRecorder::SetRefuseLogins(bool on) {
    std::lock_guard lk(m->mtx);
    m->refuseLogins = on;
}

void SimRecorder::SetFailRecordingMaps(bool on) {
    std::lock_guard lk(m->mtx);
    m->failRecordingMaps = on;
}

void SimRecorder::SetRefusePlaybackControl(bool on) {
    std::lock_guard lk(m->mtx);
    m->refusePlaybackControl = on;
}

int SimRecorder::GroupSpeed(uint32_t group) const {
    std::lock_guard lk(m->mtx);
    auto it = m->groups.find(group);
    return it == m->groups.end() ? 0 : it->second.speed;
}

void SimRecorder::SetRefuseTriggers(bool on) {
    std::lock_guard lk(m->mtx);
    m->refuseTriggers = on;
}

void SimRecorder::SetRefuseTalkback(bool on) {
    std::lock_guard lk(m->mtx);
    m->refuseTalkback = on;
}

std::vector<TalkbackUnit> SimRecorder::TalkbackUnits(uint16_t channel) const {
    std::lock_guard lk(m->mtx);
    auto it = m->talkbackUnits.find(channel);
    return it == m->talkbackUnits.end() ? std::vector<TalkbackUnit>{} : it->second;
}

bool SimRecorder::WaitForTalkback(uint16_t channel, std::size_t count,
                                  std::chrono::milliseconds limit) const {
    std::unique_lock lk(m->mtx);
    return m->cv.wait_for(lk, limit, [&] {
        auto it = m->talkbackUnits.find(channel);
        return it != m->talkbackUnits.end() && it->second.size() >= count;
    });
}

std::vector<int16_t> SimRecorder::TalkbackPcm(uint16_t channel) const {
    std::vector<int16_t> out;
    SampleDecoderState state;
    for (const TalkbackUnit& u : TalkbackUnits(channel)) {
        AudioFrameFormat f;
        const AudioBuffer buffer{u.bytes.data(), static_cast<uint32_t>(u.bytes.size()),
                                 static_cast<int>(u.codec)};
        if (AudioFrameParse(buffer, f) != 0) continue;
        const uint8_t* in = u.bytes.data() + f.headerLength;
        int left = static_cast<int>(u.bytes.size()) - f.headerLength;
        std::vector<uint8_t> pcm(static_cast<std::size_t>(left) * 16 + 64);
        const int n = AudioSampleDecode(pcm.data(), static_cast<int>(pcm.size()), f.codec, &in, &left,
                                        f.channels ? f.channels : 1, state);
        const auto* samples = reinterpret_cast<const int16_t*>(pcm.data());
        out.insert(out.end(), samples, samples + n / 2);
    }
    return out;
}

std::size_t SimRecorder::TalkbackStreams() const {
    std::size_t n = 0;
    m->RunOnLoop([&] {
        for (const auto& [id, s] : m->streams) n += s.talkback;
    });
    return n;
}

bool SimRecorder::RecordingNow(uint16_t channel) const {
    std::lock_guard lk(m->mtx);
    const auto it = m->channels.find(channel);
    return it != m->channels.end() && m->RecordingNow(it->second);
}

void SimRecorder::DropSessions() {
    if (!m->loop) return;
    Impl* impl = m.get();
    m->Later([impl] {
        if (impl->relay) impl->relay->DropAll();
    });
}

void SimRecorder::SetSilent(bool on) {
    {
        std::lock_guard lk(m->mtx);
        m->silent = on;
    }
    if (on || !m->loop) return;
    Impl* impl = m.get();
    m->Later([impl] {
        if (impl->relay) impl->relay->Resume();
    });
}

void SimRecorder::SetReplyDelay(std::chrono::milliseconds delay) {
    std::lock_guard lk(m->mtx);
    m->replyDelay = delay;
}

void SimRecorder::SetPtzMoveDelay(std::chrono::milliseconds delay) {
    std::lock_guard lk(m->mtx);
    m->ptzMoveDelay = delay;
}

void SimRecorder::SetLiveStart(uint16_t channel, uint32_t firstFrame) {
    std::lock_guard lk(m->mtx);
    m->channels[channel].liveStart = firstFrame;
}

void SimRecorder::SetLiveLag(uint16_t channel, std::chrono::milliseconds lag) {
    std::lock_guard lk(m->mtx);
    m->channels[channel].lag = lag;
}

void SimRecorder::SetVideoStopped(uint16_t channel, bool stopped) {
    std::lock_guard lk(m->mtx);
    m->channels[channel].videoStopped = stopped;
}

void SimRecorder::SetAudioTrack(uint16_t channel, AudioTrack track) {
    std::lock_guard lk(m->mtx);
    m->channels[channel].audio = std::make_shared<const AudioTrack>(std::move(track));
}

void SimRecorder::SetPictureBlocks(PictureBlocks blocks) {
    std::lock_guard lk(m->mtx);
    m->pictureBlocks = blocks;
}

void SimRecorder::SetDropEvery(std::chrono::seconds period) {
    {
        std::lock_guard lk(m->mtx);
        m->dropEvery = period;
    }
    if (!m->loop) return;
    Impl* impl = m.get();
    m->Later([impl] { impl->ScheduleDrop(); });
}

void SimRecorder::SetRefuseBackups(bool on) {
    std::lock_guard lk(m->mtx);
    m->refuseBackups = on;
}

void SimRecorder::SetBackupStop(uint16_t channel, int64_t time) {
    std::lock_guard lk(m->mtx);
    if (time > 0)
        m->backupStops[channel] = time;
    else
        m->backupStops.erase(channel);
}

std::size_t SimRecorder::BackupGroups() const {
    std::lock_guard lk(m->mtx);
    return static_cast<std::size_t>(
        std::count_if(m->groups.begin(), m->groups.end(), [](const auto& g) { return g.second.backup; }));
}

void SimRecorder::ApplyFaults(const RecorderSetup& setup) {
    SetRefuseLogins(setup.faults.refuseLogins);
    SetSilent(setup.faults.silent);
    SetReplyDelay(setup.faults.replyDelay);
    SetPtzMoveDelay(setup.faults.ptzMoveDelay);
    SetPictureBlocks(setup.faults.pictureBlocks);
    SetFailRecordingMaps(setup.faults.failRecordingMaps);
    SetRefuseTriggers(setup.faults.refuseTriggers);
    SetRefusePlaybackControl(setup.faults.refusePlaybackControl);
    SetRefuseTalkback(setup.faults.refuseTalkback);
    SetRefuseBackups(setup.faults.refuseBackups);
    {
        std::lock_guard lk(m->mtx);
        m->backupStops = setup.faults.backupStops;
    }
    m->ptz.SetFailing(setup.faults.failPtz);
    bool dropChanged;
    {
        std::lock_guard lk(m->mtx);
        dropChanged = m->dropEvery != setup.faults.dropEvery;
        for (const ChannelSetup& c : setup.channels) {
            auto it = m->channels.find(c.number);
            if (it == m->channels.end()) continue;
            it->second.setup.connected = c.connected;
            it->second.videoStopped = c.videoStopped;
        }
    }
    // An unchanged period keeps its rhythm.
    if (dropChanged) SetDropEvery(setup.faults.dropEvery);
}

std::vector<LoggedRequest> SimRecorder::Requests() const {
    std::lock_guard lk(m->mtx);
    return m->log;
}

bool SimRecorder::WaitForRequests(LoggedRequest::Kind kind, std::size_t count,
                                  std::chrono::milliseconds limit) const {
    std::unique_lock lk(m->mtx);
    return m->cv.wait_for(lk, limit, [&] {
        return static_cast<std::size_t>(std::count_if(
                   m->log.begin(), m->log.end(), [&](const LoggedRequest& e) { return e.kind == kind; })) >=
               count;
    });
}

}  // namespace simrec

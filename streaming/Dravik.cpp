#include "streaming/Dravik.h"

#include "display/PellionCtrl.h"
#include "platform/rt/Clock.h"
#include "session/media/BFC.h"
#include "streaming/AnalysisTap.h"
#include "streaming/AnalyticsDetectors.h"
#include "streaming/AnalyticsWorker.h"
#include "streaming/AviConversions.h"
#include "streaming/AviRecorder.h"
#include "streaming/FramePump.h"
#include "streaming/LossHighlights.h"
#include "streaming/MotionGrid.h"
#include "streaming/PictureDecoder.h"
#include "streaming/RecordedPictures.h"
#include "streaming/RecorderLinks.h"
#include "streaming/RecorderProbe.h"
#include "streaming/RemoteHostLinks.h"
#include "streaming/SnapshotWriter.h"
#include "streaming/StreamSource.h"
#include "streaming/Talkback.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dravik {

const char* ComponentName() noexcept {
    return "Dravik";
}

const std::array<DravikMember, 40>& DravikIds() {
    static const std::array<DravikMember, 40> ids = {{
        {1, "ConnectVideo"},      {2, "DisconnectVideo"},    {4, "SetMotionDetect"},
        {5, "MotionCell"},        {6, "StartMotionDetect"},  {7, "OpenChannelStream"},
        {11, "VideoWidth"},       {12, "VideoHeight"},       {13, "PlaybackTime"},
        {14, "DrawVideoImage"},   {16, "PlayAudio"},         {17, "AudioStatus"},
        {18, "SetMotionDisplay"}, {20, "TimeOutMSec"},       {23, "StopAllVideo"},
        {24, "TakeSnapshot"},     {25, "GetEventSnapshot"},  {26, "MotionDisplay"},
        {27, "StartRecordAVI"},   {28, "StopRecordAVI"},     {30, "RequestEventPicture"},
        {32, "PlayAudio2"},       {33, "StartConvertToAVI"}, {34, "StopConvertToAVI"},
        {36, "UTCToLocalTime"},   {37, "IsSummerTime"},      {38, "SetDatabasePath"},
        {39, "Shutdown"},         {40, "ResetEvent"},        {41, "PTZChannel"},
        {45, "MotionColumns"},    {46, "MotionRows"},        {47, "ConnectRemoteHost"},
        {48, "SetLensView"},      {49, "PTZContinuousMove"}, {50, "LensViewEnable"},
        {51, "PTZPanTiltRange"},  {52, "SetLensLayout"},     {53, "LensViewMode"},
        {55, "IsBusy"},
    }};
    return ids;
}

const char* DravikMemberName(int id) {
    for (const DravikMember& m : DravikIds())
        if (m.id == id) return m.name;
    return "";
}

namespace {

using pellion::CPellionCtrl;
using Micros = int64_t;

constexpr Micros kSecond = 1'000'000;
constexpr Micros kVideoLossUs = 5 * kSecond;
// A failed stream waits for its recorder to answer a connect before it logs
// in again; a recorder is asked at most this often, and a connect that has
// not answered within kProbeLimitUs counts as no answer.
constexpr Micros kProbeEveryUs = 5 * kSecond;
constexpr Micros kProbeLimitUs = 3 * kSecond;
constexpr int kTickMs = 100;
// While pictures flow they are handed to the tiles together, once a turn of
// this length (a little less than a display refresh).
constexpr int kDeliverMs = 10;

Micros Now() {
    return rt::GetClock().Monotonic().count();
}

enum class Phase { Connecting, Running, Failed };

// What a binding was made with (the same tile and arguments again is a no-op).
struct ConnectArgs {
    int key = 0;
    QString address;
    int httpPort = 0;
    int videoPort = 0;
    QString user;
    QString password;
    int channelId = 0;
    int mode = 0;
    int playbackId = 0;
    bool operator==(const ConnectArgs&) const = default;
};

struct Binding {
    // The tile while it lives. A QObject guard: a tile in its destructor is
    // no longer a CPellionCtrl, so nothing of it is used from there on.
    QPointer<QObject> alive;
    CPellionCtrl* raw = nullptr;  // the table's key; used only while `alive`
    CPellionCtrl* tile() const { return alive ? raw : nullptr; }
    ConnectArgs args;
    int savedChannel = -1;  // the tile's lCurrentChannel before the first connect
    int stream = 0;
    int shown = 0;  // the last status sent (0 none)
    bool connectedOnce = false;
    bool lossShown = false;
    int playbackTime = 0;
    QMetaObject::Connection destroyed;
};

struct SnapshotJob {
    int key = 0;
    QString folder;
    QString baseName;
    int count = 0;
    Micros spacing = 0;
    int next = 1;
    Micros lastTaken = 0;
    Micros deadline = 0;
    uint64_t lastStamp = ~0ull;
};

// What other threads hand to the UI thread (results, events, trace lines),
// in order and in batches: one queued call takes everything that came
// before it ran, so a burst of results wakes the UI thread once.
class UiQueue {
public:
    explicit UiQueue(QObject* receiver) : m_receiver(receiver) {}
    // Any thread.
    void Add(std::function<void()> fn) {
        {
            std::lock_guard g(m_lock);
            m_items.push_back(std::move(fn));
            if (std::exchange(m_posted, true)) return;
        }
        QMetaObject::invokeMethod(
            m_receiver, [this] { Run(); }, Qt::QueuedConnection);
    }

private:
    void Run() {
        std::vector<std::function<void()>> items;
        {
            std::lock_guard g(m_lock);
            items.swap(m_items);
            m_posted = false;
        }
        for (auto& fn : items) fn();
    }

    QObject* m_receiver;
    std::mutex m_lock;
    std::vector<std::function<void()>> m_items;
    bool m_posted = false;
};

// A recorded picture asked for, until its result is fired.
struct PictureAsked {
    int globalChannel = 0;
    int eventTime = 0;
    QString path;
};

struct Stream {
    StreamKey key;
    std::unique_ptr<StreamSource> source;
    Mailbox* box = nullptr;
    BfcSession reader{};
    bool readerOpen = false;
    bool hopeless = false;  // a playback stream without a group: never opened
    Phase phase = Phase::Connecting;
    SourceState lastSource = SourceState::Connecting;
    uint32_t runs = 0;  // the source's Runs() at the last look
    Micros phaseSince = 0;
    Micros openRetry = 0;
    Micros runningSince = 0;
    Micros lastPicture = 0;
    bool lost = false;
    // Failed and closed: the stream opens again once its recorder answers a
    // probe started after `parkedAt`, or at once for a tile connected anew.
    bool parked = false;
    Micros parkedAt = 0;
    int failures = 0;  // failed attempts since the stream last ran
    std::vector<int> bindings;
    std::vector<SnapshotJob> snapshots;
    Micros lingerUntil = 0;
    Micros secondStart = 0;
    int framesInSecond = 0;
    uint64_t bytesAtSecond = 0;
    PictureSize wanted{-1, -1};
    // The channel analysed on this stream (it keeps the stream until Shutdown).
    std::shared_ptr<AnalysisChannel> analysis;
    AnalysisTap* tap = nullptr;
    BfcCache* tappedCache = nullptr;
    // The pictures lent to tiles from the cache's blocks (Deliver), and the
    // sequence number of the last one (BFC_EMPTY none yet).
    std::vector<std::weak_ptr<pellion::LentPicture>> lent;
    uint64_t lentSequence = BFC_EMPTY;

    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ~Stream() { ReturnLent(); }

    // Tiles still showing a lent picture go on from a copy of it, and its
    // block goes back to the cache: before the reader and the cache close.
    void ReturnLent() {
        for (const auto& w : lent)
            if (const auto p = w.lock()) p->Detach();
        lent.clear();
    }
};

// A channel's motion settings and mask, set before or after its analysis stream opens.
struct MotionSetup {
    MotionSettings settings;
    MotionMask mask;
    bool started = false;
};

// An event picture asked for before the detection picture was kept.
struct EventPictureAsked {
    int requestId = 0;
    std::filesystem::path path;
    Micros deadline = 0;
};

}  // namespace

// The probe of one recorder (host, video port) that failed streams wait on.
struct RecorderAnswer {
    RecorderProbe probe;
    Micros lastStart = std::numeric_limits<Micros>::min() / 2;
    Micros answeredAt = 0;
};

struct Dravik::Impl {
    Dravik& d;
    bool pipeline = false;
    DeliveryClock clock{std::chrono::milliseconds(kDeliverMs)};
    std::map<int, Binding> bindings;
    std::unordered_map<const CPellionCtrl*, int> byTile;
    std::map<int, Stream> streams;
    std::map<std::pair<std::string, uint16_t>, RecorderAnswer> answers;
    int nextBinding = 1;
    int nextStream = 1;
    uint64_t delivered = 0;
    QTimer timer;
    SnapshotWriter writer;
    StreamSourceFactory factory = MakeTransportSource;
    UiQueue toUi;
    // Recorded pictures and remote-host links (none when the transport could not be joined).
    std::unique_ptr<RecorderLinks> links;
    std::unique_ptr<PictureDecoder> decoder;
    std::unique_ptr<RecordedPictures> pictures;
    std::unique_ptr<RemoteHostLinks> remoteHosts;
    std::map<int, PictureAsked> picturesAsked;
    int nextPicture = 1;
    int nextRemoteHost = 1;
    // Tiles' streams recorded into AVI files (made at the first recording).
    std::unique_ptr<AviRecorder> avi;
    // The one tile whose sound plays: its binding (0 none), whether its
    // stream's sound has started (it starts once the stream is open),
    // whether starting it was given up (no sound device), and its key.
    int audioBinding = 0;
    int audioStream = 0;
    bool audioStarted = false;
    bool audioGivenUp = false;
    bool audioDropsTraced = false;
    std::atomic<int> audioKey{-1};
    // Talk-back: the one binding whose channel hears the operator (0 none).
    int talkBinding = 0;
    std::unique_ptr<Talkback> talkback;
    // Motion detection: settings by channel, the analysis stream of each
    // analysed channel, the tiles whose overlay is on, pending event pictures.
    std::map<int, MotionSetup> motion;
    std::map<int, int> analysisStreams;  // GlobalChannel → stream id
    std::unique_ptr<AnalyticsWorkers> analytics;
    std::map<const CPellionCtrl*, QPointer<QObject>> overlays;
    std::map<int, std::vector<EventPictureAsked>> eventPictures;
    // Analytics: each analysed channel's checked setup, and its raised
    // object-loss regions on its live tiles.
    std::map<int, AnalyticsSetup> analyticsOf;
    LossHighlights highlights;

    explicit Impl(Dravik& owner) : d(owner), writer(&owner), toUi(&owner) {}

    void StartRecorderLinks() {
        Dravik* self = &d;
        // Their trace lines come from the transport's thread: the sink hears them on the UI thread.
        auto trace = [this, self](const std::string& line) { toUi.Add([self, line] { self->Trace(line); }); };
        links = std::make_unique<RecorderLinks>(trace, std::chrono::milliseconds(d.m_services.loginLingerMs));
        if (!links->Start()) {
            d.Trace("the session transport could not be joined: no recorded pictures, no remote hosts");
            links.reset();
            return;
        }
        decoder = std::make_unique<PictureDecoder>();
        pictures = std::make_unique<RecordedPictures>(*links, *decoder, trace, [this](int id, bool written) {
            toUi.Add([this, id, written] { PictureDone(id, written); });
        });
        remoteHosts =
            std::make_unique<RemoteHostLinks>(*links, [this, self](int id, const RemoteEventRecord& r) {
                toUi.Add([self, id, r] {
                    if (self->m_shut) return;
                    emit self->OnRemoteHostEvent(id, int(r.time), int(r.event), int(r.action),
                                                 int(r.actionChannel), int(r.actionTriggerId), int(r.channel),
                                                 int(r.reserved));
                });
            });
    }

    // The links first: once they stop, nothing of theirs calls back.
    void StopRecorderLinks() {
        if (pictures) pictures->Stop();
        if (remoteHosts) remoteHosts->Stop();
        if (links) links->Stop();
        if (decoder) decoder->Stop();
        pictures.reset();
        remoteHosts.reset();
        decoder.reset();
        links.reset();
        picturesAsked.clear();
    }

    // On the UI thread: the one result of a recorded picture.
    void PictureDone(int id, bool written) {
        auto it = picturesAsked.find(id);
        if (it == picturesAsked.end() || d.m_shut) return;
        const PictureAsked a = it->second;
        picturesAsked.erase(it);
        emit d.OnGetEventPictureResult(a.globalChannel, written ? a.path : QString(), written ? 1 : 0,
                                       a.eventTime);
    }

    Binding* BindingOf(const CPellionCtrl* tile) {
        auto it = byTile.find(tile);
        if (it == byTile.end()) return nullptr;
        auto b = bindings.find(it->second);
        return b == bindings.end() ? nullptr : &b->second;
    }
    const Binding* BindingOf(const CPellionCtrl* tile) const {
        return const_cast<Impl*>(this)->BindingOf(tile);
    }
    Stream* StreamOf(int id) {
        auto it = streams.find(id);
        return it == streams.end() ? nullptr : &it->second;
    }
    const Stream* StreamOf(int id) const { return const_cast<Impl*>(this)->StreamOf(id); }

    // ---------------------------------------------------------------- streams

    int FindOrOpenStream(const StreamKey& key) {
        for (auto& [id, s] : streams)
            if (s.key == key) {
                s.lingerUntil = 0;
                return id;
            }
        const int id = nextStream++;
        Stream& s = streams[id];
        s.key = key;
        s.phaseSince = Now();
        s.secondStart = s.phaseSince;
        if (key.playback && key.group == 0) {
            // A playback id below 1 is the recorder's refusal, reported as such.
            s.hopeless = true;
            s.phase = Phase::Failed;
            d.Trace("playback stream of channel " + std::to_string(key.channel) + " on " + key.host +
                    " without a playback group");
            return id;
        }
        s.source = factory(key);
        OpenSource(id, s);
        return id;
    }

    void OpenSource(int id, Stream& s) {
        if (!s.source->Open()) {
            s.phase = Phase::Failed;
            s.openRetry = Now() + Micros(d.m_timeOutMs) * 1000;
            d.Trace("stream of channel " + std::to_string(s.key.channel) + " on " + s.key.host + ":" +
                    std::to_string(s.key.port) + " could not be opened");
            return;
        }
        BfcCache* cache = s.source->Cache();
        s.readerOpen = BFC_OpenSession(&s.reader, cache, BFC_READER, 1) == 0;
        s.box = AttachMailbox(
            cache, &d, [this, id] { Deliver(id); }, &clock);
        s.wanted = {-1, -1};
        s.lentSequence = BFC_EMPTY;
        UpdateWanted(s);
    }

    void CloseStream(int id) {
        auto it = streams.find(id);
        if (it == streams.end()) return;
        Stream& s = it->second;
        DetachTap(s);
        s.ReturnLent();
        if (s.source && s.source->Cache()) {
            DetachMailbox(s.box, s.source->Cache());
            if (s.readerOpen) BFC_CloseSession(&s.reader);
            BFC_SetWantedSize(s.source->Cache(), 0, 0);
        }
        if (s.source) s.source->Close();
        FinishSnapshots(s);
        streams.erase(it);
    }

    // The size the stream's decoder makes: what its widest tile draws, the
    // source size while a snapshot is under way.
    void UpdateWanted(Stream& s) {
        if (!s.source || !s.source->Cache()) return;
        uint32_t sw = 0, sh = 0;
        BFC_GetSource(s.source->Cache(), &sw, &sh, nullptr);
        PictureSize want;
        bool first = true;
        if (s.snapshots.empty() && sw && sh) {
            for (int b : s.bindings) {
                const Binding* bind = bindings.count(b) ? &bindings.at(b) : nullptr;
                if (!bind || !bind->tile()) continue;
                const PictureSize t = TileTarget(*bind->tile(), int(sw), int(sh));
                want = first ? t : Widest(want, t);
                first = false;
            }
        }
        if (want.width != s.wanted.width || want.height != s.wanted.height) {
            s.wanted = want;
            BFC_SetWantedSize(s.source->Cache(), uint32_t(want.width), uint32_t(want.height));
        }
        // Tiles take pictures in the 32-bit pixels of the window surface
        // (shown without widening each pixel); a snapshot, BGR24.
        BFC_SetWantedPixelSize(s.source->Cache(), s.snapshots.empty() ? 4 : 3);
        // A stream only analysed converts no picture.
        BFC_SetPicturesWanted(s.source->Cache(), !s.analysis || !s.bindings.empty() || !s.snapshots.empty());
    }

    // ---------------------------------------------------------------- delivery

    // On the UI thread: hands the stream's newest picture to its tiles. A
    // local cache's writer fills other blocks while one is held (BFC), so
    // there the tiles keep the picture in its block, lent, until the next
    // one replaces it; the blocks of a shared cache, two for the writer in
    // another process, go back at once, the tiles keeping copies.
    void Deliver(int id) {
        Stream* s = StreamOf(id);
        if (!s || !s->readerOpen) return;
        std::shared_ptr<BfcSession> taken;
        BfcSession* reader = &s->reader;
        if (BFC_Kind(s->reader.cache) == BFC_KIND_LOCAL && BFC_BlockCount(s->reader.cache) > 2) {
            // Its own session holds the block for as long as it is lent.
            taken = std::make_shared<BfcSession>();
            if (BFC_OpenSession(taken.get(), s->reader.cache, BFC_READER, 1) != 0) return;
            reader = taken.get();
        }
        uint8_t* data = nullptr;
        uint32_t size = 0;
        if (!TakePicture(*s, reader, taken != nullptr, &data, &size)) {
            if (taken) BFC_CloseSession(taken.get());
            return;
        }
        const BfcUserData ud = *reader->userData;
        const int w = int(ud.width), h = int(ud.height), px = ud.pixelSize == 4 ? 4 : 3;
        const bool whole = data && w > 0 && h > 0 && uint64_t(w) * uint64_t(h) * uint64_t(px) <= size;
        std::shared_ptr<pellion::LentPicture> lent;
        if (taken) {
            lent = std::make_shared<pellion::LentPicture>(data, w, h, w * px, px, [taken] {
                BFC_ReleaseBuffer(taken.get(), BFC_COMMIT);
                BFC_CloseSession(taken.get());
            });
            std::erase_if(s->lent, [](const auto& p) { return p.expired(); });
            if (whole) s->lent.push_back(lent);
        }
        if (whole) {
            // Tile calls emit nothing, so the binding table cannot change here.
            for (int b : s->bindings) {
                auto it = bindings.find(b);
                CPellionCtrl* tile = it == bindings.end() ? nullptr : it->second.tile();
                if (!tile) continue;
                if (overlays.count(tile)) tile->SetMotionCells(OverlayOf(*s, int(ud.width), int(ud.height)));
                if (lent)
                    tile->DrawImage(lent);
                else
                    tile->DrawImage(data, w, h, w * px, px);
                it->second.playbackTime = int(ud.seconds);
                ++delivered;
            }
            if (px == 3) TakeSnapshots(*s, data, w, h, ud);
        }
        // A picture no tile kept goes back here.
        if (lent)
            lent.reset();
        else
            BFC_ReleaseBuffer(&s->reader, 0);
        if (!whole) return;
        s->lastPicture = Now();
        ++s->framesInSecond;
        UpdateWanted(*s);
    }

    // Takes the picture to hand to the stream's tiles into `reader`: a lent
    // picture's session goes on from the last one lent (TakeNextPicture).
    bool TakePicture(Stream& s, BfcSession* reader, bool lentSession, uint8_t** data, uint32_t* size) {
        if (!lentSession) return BFC_GetBuffer(reader, 0, BFC_READ_NEWEST, data, size) == 0;
        bool oneMore = false;
        if (!TakeNextPicture(reader, s.lentSequence, oneMore, data, size)) return false;
        if (oneMore && s.box) s.box->pending = true;  // the newer at the next turn
        return true;
    }

    // ---------------------------------------------------------------- snapshots

    void TakeSnapshots(Stream& s, const uint8_t* data, int w, int h, const BfcUserData& ud) {
        if (s.snapshots.empty()) return;
        uint32_t sw = 0, sh = 0;
        BFC_GetSource(s.source->Cache(), &sw, &sh, nullptr);
        if (sw && sh && (uint32_t(w) != sw || uint32_t(h) != sh))
            return;  // a tile-size picture still on its way
        const Micros now = Now();
        const uint64_t stamp = uint64_t(ud.seconds) * 1000 + ud.milliseconds;
        for (SnapshotJob& job : s.snapshots) {
            if (stamp == job.lastStamp || (job.lastTaken && now - job.lastTaken < job.spacing)) continue;
            SnapshotWriter::Item item;
            item.path = BitmapPath(job.folder, job.baseName + QStringLiteral("_%1").arg(job.next));
            item.width = w;
            item.height = h;
            item.bgr.assign(data, data + size_t(w) * size_t(h) * 3);
            item.done = Report(job.key, job.next, item.path);
            writer.Add(std::move(item));
            job.lastStamp = stamp;
            job.lastTaken = now;
            job.deadline = now + Micros(d.m_timeOutMs) * 1000;
            ++job.next;
        }
        std::erase_if(s.snapshots, [](const SnapshotJob& j) { return j.next > j.count; });
    }

    std::function<void(bool)> Report(int key, int index, const std::filesystem::path& path) {
        Dravik* self = &d;
        const QString p = QString::fromStdString(path.string());
        return [self, key, index, p](bool written) {
            if (!written) self->Trace("snapshot " + p.toStdString() + " not written");
            emit self->OnGetSnapshot(key, index, p);
        };
    }

    // A burst that will get no more pictures ends with the event of its last index.
    void FinishSnapshot(const SnapshotJob& job) {
        SnapshotWriter::Item item;
        item.path = BitmapPath(job.folder, job.baseName + QStringLiteral("_%1").arg(job.count));
        item.done = Report(job.key, job.count, item.path);
        d.Trace("snapshot burst " + job.baseName.toStdString() + " ended without a picture at index " +
                std::to_string(job.next));
        writer.Add(std::move(item));
    }

    void FinishSnapshots(Stream& s) {
        for (const SnapshotJob& job : s.snapshots) FinishSnapshot(job);
        s.snapshots.clear();
    }

    // ---------------------------------------------------------------- audio

    void StopAudio() {
        if (Stream* s = StreamOf(audioStream); s && s->source && audioStarted) s->source->PlayAudio(false);
        audioBinding = audioStream = 0;
        audioStarted = audioGivenUp = audioDropsTraced = false;
        audioKey = -1;
    }

    // Starts the chosen tile's sound once its stream is open.
    void StepAudio() {
        if (audioStarted && !audioDropsTraced) {
            // Frames that cannot be parsed or decoded: one line for the stream.
            const Stream* playing = StreamOf(audioStream);
            const uint64_t dropped = playing && playing->source ? playing->source->AudioFramesDropped() : 0;
            if (dropped > 0) {
                audioDropsTraced = true;
                d.Trace("sound of tile " + std::to_string(audioKey.load()) +
                        ": audio frames that cannot be parsed or decoded are dropped (" +
                        std::to_string(dropped) + " so far)");
            }
        }
        if (!audioBinding || audioStarted || audioGivenUp) return;
        Stream* s = StreamOf(audioStream);
        if (!s || !s->source || !s->source->Cache()) return;
        audioStarted = s->source->PlayAudio(true);
        if (!audioStarted) {
            audioGivenUp = true;
            d.Trace("no sound for tile " + std::to_string(audioKey.load()) +
                    ": the audio output cannot play it");
        }
    }

    // ---------------------------------------------------------------- talk-back

    void StopTalkback() {
        if (talkBinding && talkback) talkback->Stop();
        talkBinding = 0;
    }

    void SwitchTalkback(int binding, bool on) {
        if (!on) {
            if (binding && binding == talkBinding) StopTalkback();
            return;
        }
        if (!binding || binding == talkBinding) return;
        const Binding& b = bindings.at(binding);
        TalkbackTarget t;
        t.host = b.args.address.toStdString();
        t.port = static_cast<uint16_t>(b.args.videoPort);
        t.user = b.args.user.toStdString();
        t.password = b.args.password.toStdString();
        t.channel = static_cast<uint16_t>(b.args.channelId);
        if (const Stream* s = StreamOf(b.stream); s && s->source)
            t.link = s->source->AudioLink(&t.server, &t.linkChannel, &t.group);
        if (!talkback) {
            Dravik* self = &d;
            talkback = std::make_unique<Talkback>(
                [this, self](const std::string& line) { toUi.Add([self, line] { self->Trace(line); }); });
        }
        talkBinding = binding;  // one talk-back per control: a new one replaces the old
        talkback->Start(t);
    }

    // ---------------------------------------------------------------- bindings

    void Unbind(int id, bool restore) {
        auto it = bindings.find(id);
        if (it == bindings.end()) return;
        if (id == audioBinding) StopAudio();  // the sound ends with its binding
        if (id == talkBinding) StopTalkback();
        Binding b = std::move(it->second);
        bindings.erase(it);
        QObject::disconnect(b.destroyed);
        if (auto t = byTile.find(b.raw); t != byTile.end() && t->second == id) byTile.erase(t);
        if (restore && b.tile()) b.tile()->SetlCurrentChannel(b.savedChannel);
        // A recording ends with its binding: the hosts never stop one.
        if (avi) avi->Finish(id);
        // The moving cells belonged to the stream's pictures.
        if (b.tile() && overlays.count(b.raw)) b.tile()->SetMotionCells({});
        if (Stream* s = StreamOf(b.stream)) {
            // The tile keeps showing the stream's last picture from a copy:
            // the stream's block is not held by a tile it no longer feeds.
            if (const pellion::LentPicture* held = b.tile() ? b.tile()->HeldLent() : nullptr)
                for (const auto& w : s->lent)
                    if (const auto p = w.lock(); p.get() == held) p->Detach();
            std::erase(s->bindings, id);
            if (s->bindings.empty()) s->lingerUntil = Now() + Micros(d.m_services.lingerMs) * 1000;
            UpdateWanted(*s);
        }
    }

    void Notify(int bindingId, int event, int value) {
        auto it = bindings.find(bindingId);
        CPellionCtrl* tile = it == bindings.end() ? nullptr : it->second.tile();
        if (tile) tile->NotifyEvent(event, value);
    }

    void NotifyRecord(int bindingId, int event, int value) {
        auto it = bindings.find(bindingId);
        CPellionCtrl* tile = it == bindings.end() ? nullptr : it->second.tile();
        if (!tile) return;
        pellion::NotifyRecord r;
        r.v[0] = value;
        tile->NotifyEvent(event, r);
    }

    void SendStatus(int bindingId, int status) {
        auto it = bindings.find(bindingId);
        if (it == bindings.end()) return;
        it->second.shown = status;
        Notify(bindingId, 3, status);
    }

    // ---------------------------------------------------------------- motion

    // The stream's decoder feeds the channel's analysis once its cache exists.
    void AttachTap(Stream& s) {
        BfcCache* cache = s.source ? s.source->Cache() : nullptr;
        if (!s.analysis || cache == s.tappedCache) return;
        DetachTap(s);
        if (!cache) return;
        s.tap = AttachAnalysis(cache, s.analysis);
        s.tappedCache = cache;
        UpdateWanted(s);
    }

    void DetachTap(Stream& s) {
        if (!s.tap) return;
        DetachAnalysis(s.tap, s.tappedCache);
        s.tap = nullptr;
        s.tappedCache = nullptr;
    }

    // Ends a channel's analysis; its stream lingers like a tile's.
    void CloseAnalysis(int globalChannel) {
        auto it = analysisStreams.find(globalChannel);
        if (it == analysisStreams.end()) return;
        const int sid = it->second;
        analysisStreams.erase(it);
        Stream* s = StreamOf(sid);
        if (!s) return;
        DetachTap(*s);
        if (analytics) analytics->Remove(s->analysis);
        s->analysis.reset();
        analyticsOf.erase(globalChannel);
        highlights.LowerChannel(globalChannel);
        SyncHighlights();
        if (s->bindings.empty()) s->lingerUntil = Now() + Micros(d.m_services.lingerMs) * 1000;
        UpdateWanted(*s);
    }

    AnalysisChannel* ChannelOf(int globalChannel) {
        auto it = analysisStreams.find(globalChannel);
        Stream* s = it == analysisStreams.end() ? nullptr : StreamOf(it->second);
        return s ? s->analysis.get() : nullptr;
    }

    // The active cells of the stream's newest analysed picture, on the grid
    // of the source (`w` × `h` when the decoder has not said yet).
    static pellion::MotionCellOverlay OverlayOf(const Stream& s, int w, int h) {
        pellion::MotionCellOverlay o;
        if (!s.analysis) return o;
        MotionGrid grid;
        s.analysis->MotionCells(o.active, grid);
        uint32_t sw = 0, sh = 0;
        if (s.source && s.source->Cache()) BFC_GetSource(s.source->Cache(), &sw, &sh, nullptr);
        o.sourceWidth = sw ? int(sw) : w;
        o.sourceHeight = sh ? int(sh) : h;
        o.side = grid.side;
        o.columns = grid.columns;
        o.rows = grid.rows;
        return o;
    }

    // On the UI thread: a detector's event. Tiles are told after the host,
    // each found again by id (a handler may disconnect tiles).
    void MotionEventOnUi(int globalChannel, const MotionEvent& e) {
        if (d.m_shut) return;
        if (e.mode != kModeMotion) {
            AnalyticsEventOnUi(globalChannel, e);
            return;
        }
        std::vector<int> live;
        for (const auto& [id, b] : bindings)
            if (b.args.mode == 0 && b.args.key == globalChannel) live.push_back(id);
        pellion::NotifyRecord r;
        int status = kStatusNormal, id = 0;
        if (e.kind == MotionEvent::Start) {
            emit d.OnIMDetectStart(globalChannel, 1, e.time, e.triggerId);
            r.v[4] = e.time;
            id = 5;
            status = kStatusEventTrigger;
        } else {
            emit d.OnIMDetect(globalChannel, 1, e.peakPercent, e.peakTime, e.alarmPictures, e.startTime);
            // The tile's record: {-, peak, count, peak time, start time}.
            r.v[1] = e.peakPercent;
            r.v[2] = e.alarmPictures;
            r.v[3] = e.peakTime;
            r.v[4] = e.startTime;
            id = 4;
        }
        for (int b : live) {
            auto it = bindings.find(b);
            CPellionCtrl* tile = it == bindings.end() ? nullptr : it->second.tile();
            if (!tile || d.m_shut) continue;
            tile->NotifyEvent(id, r);
            it = bindings.find(b);
            tile = it == bindings.end() ? nullptr : it->second.tile();
            if (tile) tile->NotifyEvent(3, status);
        }
    }

    // An analytics start: no tile mark; a raised object-loss region is
    // highlighted on the channel's live tiles until it recovers.
    // (Raised before the host hears of it: a handler may reset it at once.)
    void AnalyticsEventOnUi(int globalChannel, const MotionEvent& e) {
        auto setup = analyticsOf.find(globalChannel);
        if (e.mode == kModeObjectLoss && setup != analyticsOf.end() && e.item >= 0 &&
            e.item < int(setup->second.regions.size()))
            highlights.Raise(globalChannel, e.item, setup->second.regions[size_t(e.item)]);
        if (e.mode == kModeObjectLossReset) highlights.Lower(globalChannel, e.item);
        emit d.OnIMDetectStart(globalChannel, e.mode, e.time, e.triggerId);
        if (!d.m_shut) SyncHighlights();
    }

    void SyncHighlights() {
        std::vector<LossHighlights::LiveTile> live;
        for (const auto& [id, b] : bindings)
            if (b.args.mode == 0 && b.tile()) live.push_back({b.args.key, b.tile()});
        highlights.Sync(live);
    }

    void WriteEventPicture(int requestId, const DetectionPicture& pic, const std::filesystem::path& path) {
        SnapshotWriter::Item item;
        item.path = path;
        item.width = pic.width;
        item.height = pic.height;
        item.toBgr = pic.toBgr;
        item.done = Report(requestId, 1, path);
        writer.Add(std::move(item));
    }

    // On the UI thread: the detection picture of the channel was kept.
    void ServeEventPictures(int globalChannel) {
        auto it = eventPictures.find(globalChannel);
        AnalysisChannel* c = ChannelOf(globalChannel);
        if (it == eventPictures.end() || !c || d.m_shut) return;
        DetectionPicture pic;
        if (!c->CopyDetectionPicture(pic)) return;
        const std::vector<EventPictureAsked> asked = std::move(it->second);
        eventPictures.erase(it);
        for (const EventPictureAsked& a : asked) WriteEventPicture(a.requestId, pic, a.path);
    }

    void DropLateEventPictures(Micros now) {
        for (auto it = eventPictures.begin(); it != eventPictures.end();) {
            std::erase_if(it->second, [&](const EventPictureAsked& a) {
                if (now < a.deadline) return false;
                d.Trace("RequestEventPicture: no picture of channel " + std::to_string(it->first) +
                        " came for " + a.path.string());
                return true;
            });
            it = it->second.empty() ? eventPictures.erase(it) : std::next(it);
        }
    }

    // ---------------------------------------------------------------- tick

    void StepStream(Stream& s, Micros now) {
        if (s.hopeless) return;
        if (s.parked) {
            StepParked(IdOf(s), s, now);
            return;
        }
        if (!s.source->Cache()) {
            if (now >= s.openRetry) {
                const int id = IdOf(s);
                OpenSource(id, s);
            }
            return;
        }
        const SourceState state = s.source->State();
        const uint32_t runs = s.source->Runs();
        switch (state) {
            case SourceState::Running:
                if (s.phase == Phase::Running && runs != s.runs) {
                    // Lost and running again since the last look: reported
                    // as a loss, and as back at the next look.
                    Fail(s, now, "lost");
                } else if (s.phase != Phase::Running) {
                    // A loss lasts until the stream's next picture.
                    s.failures = 0;
                    s.phase = Phase::Running;
                    s.phaseSince = s.runningSince = now;
                }
                break;
            case SourceState::Connecting:
                if (s.phase == Phase::Running) {
                    Fail(s, now, "lost");
                } else if (s.phase == Phase::Failed && s.lastSource != SourceState::Connecting) {
                    s.phase = Phase::Connecting;  // a new attempt
                    s.phaseSince = now;
                } else if (s.phase == Phase::Connecting &&
                           now - s.phaseSince >= Micros(d.m_timeOutMs) * 1000) {
                    Fail(s, now, "timed out");
                }
                break;
            case SourceState::Refused:
                if (s.phase != Phase::Failed) Fail(s, now, "refused");
                break;
        }
        s.lastSource = state;
        s.runs = runs;
    }

    // Live only: a stream that ran and brought no picture for 5 s is lost,
    // whether it still runs or ended with its recorder (a paused recording
    // sends nothing, so playback never is).
    static void CheckLoss(Stream& s, Micros now) {
        if (s.key.playback || s.lost || s.runningSince == 0) return;
        if (now - std::max(s.lastPicture, s.runningSince) >= kVideoLossUs) s.lost = true;
    }

    void Fail(Stream& s, Micros now, const char* why) {
        s.phase = Phase::Failed;
        s.phaseSince = now;
        d.Trace(std::string("stream of channel ") + std::to_string(s.key.channel) + " on " + s.key.host +
                ":" + std::to_string(s.key.port) + " " + why);
        Park(s, now);
    }

    // A failed stream lets go of its link: the receiver's own retries back
    // off to two minutes between logins, and logins to a recorder that is
    // away cost more than a connect. It opens again when the recorder
    // answers (StepParked) or when a tile is connected to it anew (Retry).
    void Park(Stream& s, Micros now) {
        if (!s.source || !s.source->Cache()) return;
        DetachTap(s);
        DetachMailbox(s.box, s.source->Cache());
        s.box = nullptr;
        s.ReturnLent();
        if (s.readerOpen) BFC_CloseSession(&s.reader);
        s.readerOpen = false;
        s.source->Close();
        if (IdOf(s) == audioStream) audioStarted = false;  // the sound starts again with the stream
        s.parked = true;
        s.parkedAt = now;
        ++s.failures;
    }

    void Unpark(int id, Stream& s, Micros now) {
        s.parked = false;
        s.phase = Phase::Connecting;
        s.phaseSince = now;
        s.lastSource = SourceState::Connecting;
        s.runs = 0;
        OpenSource(id, s);
    }

    // A parked stream opens once a probe of its recorder that started after
    // it failed connected; meanwhile its recorder is probed every 5 s.
    void StepParked(int id, Stream& s, Micros now) {
        RecorderAnswer& a = answers[{s.key.host, s.key.port}];
        // A stream lost while it ran tries once at once (a recorder that
        // dropped its connections is usually there).
        if (a.answeredAt > s.parkedAt || (s.failures == 1 && s.runningSince > 0)) {
            Unpark(id, s, now);
            return;
        }
        if (a.probe.Running() || now - a.lastStart < kProbeEveryUs) return;
        a.lastStart = now;
        // An address that cannot be probed is tried with a login at the same pace.
        if (!a.probe.Start(s.key.host, s.key.port, now)) a.answeredAt = now;
    }

    void StepProbes(Micros now) {
        for (auto& [recorder, a] : answers)
            if (a.probe.Step(now, kProbeLimitUs) == RecorderProbe::Result::Answered) a.answeredAt = now;
    }

    // A tile connected anew to a failed stream (the reconnect icon, a split
    // change): the stream tries again at once, whatever its recorder's probe.
    void Retry(int id) {
        Stream* s = StreamOf(id);
        if (s && s->parked) Unpark(id, *s, Now());
    }

    int IdOf(const Stream& s) const {
        for (const auto& [id, x] : streams)
            if (&x == &s) return id;
        return 0;
    }

    // Brings one binding's tile to its stream's state; may run host code.
    void StepBinding(int id) {
        auto it = bindings.find(id);
        if (it == bindings.end()) return;
        const Stream* s = StreamOf(it->second.stream);
        if (!s) return;
        if (it->second.shown == 0) {
            // Every binding starts with its attempt, however far the shared stream is.
            SendStatus(id, kStatusConnecting);
            it = bindings.find(id);
            if (it == bindings.end() || !(s = StreamOf(it->second.stream))) return;
        }
        const Phase phase = s->phase;
        const bool lost = s->lost;
        Binding& b = it->second;
        if (phase != Phase::Running) {
            // The tile of a stream that ended keeps its loss shown through
            // the attempts that follow: each status is followed by the loss
            // again, so the operator reads "Video Loss", not the old picture.
            const int status = phase == Phase::Connecting ? kStatusConnecting : kStatusFailed;
            const bool changed = b.shown != status;
            if (changed) SendStatus(id, status);
            it = bindings.find(id);
            if (it == bindings.end()) return;
            Binding& after = it->second;
            if (lost && after.connectedOnce && (changed || !after.lossShown)) {
                after.lossShown = true;
                Notify(id, 2, 0);
            }
        } else if (b.shown != kStatusConnected && b.shown != kStatusNormal && b.shown != kStatusVideoLoss) {
            if (b.shown == kStatusFailed) SendStatus(id, kStatusConnecting);
            if (!bindings.count(id)) return;
            const bool once = b.connectedOnce;
            const bool lossShown = bindings.at(id).lossShown;
            bindings.at(id).connectedOnce = true;
            // Back after a loss and still without a picture: the loss stays shown.
            SendStatus(id, !once ? kStatusConnected : lossShown ? kStatusVideoLoss : kStatusNormal);
        } else if (lost && !b.lossShown) {
            b.lossShown = true;
            Notify(id, 2, 0);
            SendStatus(id, kStatusVideoLoss);
        } else if (!lost && b.lossShown) {
            b.lossShown = false;
            Notify(id, 9, 0);
            SendStatus(id, kStatusNormal);
        }
    }

    void Tick() {
        if (avi) avi->Poll();
        const Micros now = Now();
        StepAudio();
        StepProbes(now);
        DropLateEventPictures(now);
        SyncHighlights();
        std::vector<int> ids;
        for (auto& [id, s] : streams) ids.push_back(id);
        for (int sid : ids) {
            Stream* s = StreamOf(sid);
            if (!s) continue;
            if (s->bindings.empty() && s->snapshots.empty() && !s->analysis && s->lingerUntil &&
                now >= s->lingerUntil) {
                CloseStream(sid);
                continue;
            }
            StepStream(*s, now);
            CheckLoss(*s, now);
            AttachTap(*s);
            if (s->lastPicture > s->runningSince && s->lost && now - s->lastPicture < kVideoLossUs)
                s->lost = false;
            for (SnapshotJob& job : s->snapshots)
                if (now >= job.deadline) {
                    FinishSnapshot(job);
                    job.next = job.count + 1;
                }
            std::erase_if(s->snapshots, [](const SnapshotJob& j) { return j.next > j.count; });
            UpdateWanted(*s);
            // Host code runs from here on: re-find everything by id.
            const std::vector<int> bound = s->bindings;
            for (int b : bound) StepBinding(b);
            s = StreamOf(sid);
            if (!s || now - s->secondStart < kSecond) continue;
            uint64_t bytes = 0;
            if (s->source && s->source->Cache()) BFC_GetSource(s->source->Cache(), nullptr, nullptr, &bytes);
            const Micros span = now - s->secondStart;
            const int fps = int((int64_t(s->framesInSecond) * kSecond + span / 2) / span);
            const int kbps = int(int64_t(bytes - s->bytesAtSecond) * 8 * 1000 / span);
            s->secondStart = now;
            s->framesInSecond = 0;
            s->bytesAtSecond = bytes;
            // A stream that ended shows no frame rate any more on the tiles
            // that showed it.
            const bool running = s->phase == Phase::Running;
            const std::vector<int> again = s->bindings;
            for (int b : again) {
                auto bound = bindings.find(b);
                if (bound == bindings.end() || (!running && !bound->second.connectedOnce)) continue;
                NotifyRecord(b, 0, running ? fps : 0);
                NotifyRecord(b, 1, running ? kbps : 0);
            }
        }
    }
};

// ---------------------------------------------------------------- Dravik

namespace {

// Why a stream cannot be asked for with these arguments; nullptr when it can.
// `badMode`: the caller's own refusal of its mode argument, if any.
const char* RefusedStream(const QString& address, int httpPort, int videoPort, int channelId, bool pipeline,
                          const char* badMode) {
    if (address.trimmed().isEmpty()) return "empty address";
    if (videoPort < 1 || videoPort > 65535 || httpPort < 0 || httpPort > 65535)
        return "port outside 1..65535";
    if (badMode) return badMode;
    if (channelId < 0 || channelId > 0xFFFF) return "channel id outside 0..65535";
    if (!pipeline) return "no media pipeline";
    return nullptr;
}

// A live stream of the recorder's channel (callers add playback and group).
StreamKey StreamKeyOf(const QString& address, int videoPort, const QString& user, const QString& password,
                      int channelId) {
    StreamKey k;
    k.host = address.trimmed().toLower().toStdString();
    k.port = uint16_t(videoPort);
    k.user = user.toStdString();
    k.password = password.toStdString();
    k.channel = uint16_t(channelId);
    return k;
}

}  // namespace

Dravik::Dravik(DravikServices services, QObject* parent)
    : DravikControl(parent),
      m_services(std::move(services)),
      m(std::make_unique<Impl>(*this)),
      m_zoneTime([this](const std::string& line) { Trace(line); }) {
    m->pipeline = StartPipeline(m_services.linkSlots, m_services.audioBlocks, m_services.videoBlocks,
                                m_services.frameRecords);
    if (!m->pipeline) Trace("the media pipeline did not start");
    m->StartRecorderLinks();
    m_joystick =
        std::make_unique<JoystickPtz>(m_services.ptzSink, [this](const std::string& line) { Trace(line); });
    m->timer.setInterval(kTickMs);
    connect(&m->timer, &QTimer::timeout, this, [this] { Tick(); });
    m->timer.start();
}

Dravik::~Dravik() {
    Shutdown();
}

void Dravik::Trace(const std::string& line) const {
    if (m_services.trace) m_services.trace(std::string("[Dravik] ") + line);
}

void Dravik::Tick() {
    if (m_shut) return;
    m->Tick();
    if (m_conversions) {
        // Emitted from the tick (the timer's delivery), never inside a member.
        for (const auto& [id, result] : m_conversions->Tick()) emit OnConvertToAVIResult(id, result);
    }
    if (m_joystick) m_joystick->Step();
}

int Dravik::ConnectVideo(int key, pellion::CPellionCtrl* tile, const QString& address, int httpPort,
                         int videoPort, const QString& user, const QString& password, int channelId, int mode,
                         int playbackId) {
    const char* refused =
        m_shut  ? "after shutdown"
        : !tile ? "no tile"
                : RefusedStream(address, httpPort, videoPort, channelId, m->pipeline,
                                mode == 0 || mode == 1 ? nullptr : "mode neither live nor playback");
    if (refused) {
        Trace(std::string("ConnectVideo refused: ") + refused);
        return -1;
    }
    const ConnectArgs args{key, address, httpPort, videoPort, user, password, channelId, mode, playbackId};
    int saved = tile->lCurrentChannel();
    if (Binding* b = m->BindingOf(tile)) {
        if (b->args == args) {
            // The same call after the tile's picture was cleaned (the
            // reconnect icon) asks a failed stream to try again now.
            if (!tile->HasPicture()) m->Retry(b->stream);
            return 1;
        }
        saved = b->savedChannel;
        m->Unbind(m->byTile.at(tile), false);
    }
    StreamKey k = StreamKeyOf(address, videoPort, user, password, channelId);
    k.playback = mode == 1;
    k.group = mode == 1 ? uint32_t(std::max(playbackId, 0)) : 0;
    const int streamId = m->FindOrOpenStream(k);
    m->Retry(streamId);
    const int id = m->nextBinding++;
    Binding& b = m->bindings[id];
    b.alive = tile;
    b.raw = tile;
    b.args = args;
    b.savedChannel = saved;
    b.stream = streamId;
    b.destroyed = connect(tile, &QObject::destroyed, this, [this, id] {
        if (auto it = m->bindings.find(id); it != m->bindings.end()) it->second.alive = nullptr;
        m->Unbind(id, false);
    });
    m->byTile[tile] = id;
    m->streams.at(streamId).bindings.push_back(id);
    m->UpdateWanted(m->streams.at(streamId));
    tile->SetlCurrentChannel(key);
    return 1;
}

void Dravik::DisconnectVideo(pellion::CPellionCtrl* tile) {
    if (m_shut || !tile) return;
    auto it = m->byTile.find(tile);
    if (it != m->byTile.end()) m->Unbind(it->second, true);
}

void Dravik::StopAllVideo() {
    if (m_shut) return;
    std::vector<int> ids;
    for (auto& [id, b] : m->bindings) ids.push_back(id);
    for (int id : ids) m->Unbind(id, true);
    // Analysis streams run until Shutdown.
    std::vector<int> streams;
    for (auto& [id, s] : m->streams)
        if (!s.analysis) streams.push_back(id);
    for (int id : streams) m->CloseStream(id);
}

void Dravik::Shutdown() {
    if (m_shut) return;
    m->StopAudio();
    std::vector<int> analysed;
    for (const auto& [gc, sid] : m->analysisStreams) analysed.push_back(gc);
    for (int gc : analysed) m->CloseAnalysis(gc);
    if (m->analytics) m->analytics->Stop();
    m->eventPictures.clear();
    m->highlights.Clear();
    StopAllVideo();
    if (m->talkback) m->talkback->Shutdown();  // the microphone closes before Shutdown returns
    m_shut = true;
    m->timer.stop();
    m->writer.Stop();
    m->StopRecorderLinks();
    m_joystick.reset();
    m->avi.reset();  // waits for the recordings' files to be closed
    m_conversions.reset();
    if (m->pipeline) StopPipeline();
    m->pipeline = false;
}

int Dravik::PlaybackTime(pellion::CPellionCtrl* tile) const {
    const Binding* b = m_shut ? nullptr : m->BindingOf(tile);
    return b ? b->playbackTime : 0;
}

int Dravik::VideoWidth(pellion::CPellionCtrl* tile) const {
    const Binding* b = m_shut ? nullptr : m->BindingOf(tile);
    const Stream* s = b ? m->StreamOf(b->stream) : nullptr;
    uint32_t w = 0;
    if (s && s->source && s->source->Cache()) BFC_GetSource(s->source->Cache(), &w, nullptr, nullptr);
    return int(w);
}

int Dravik::VideoHeight(pellion::CPellionCtrl* tile) const {
    const Binding* b = m_shut ? nullptr : m->BindingOf(tile);
    const Stream* s = b ? m->StreamOf(b->stream) : nullptr;
    uint32_t h = 0;
    if (s && s->source && s->source->Cache()) BFC_GetSource(s->source->Cache(), nullptr, &h, nullptr);
    return int(h);
}

int Dravik::DrawVideoImage(pellion::CPellionCtrl* tile, QPaintDevice* target, int width, int height) {
    if (m_shut || !tile || !target || width < 1 || height < 1 || !m->BindingOf(tile) || !tile->HasPicture())
        return 0;
    QImage shown(tile->size(), QImage::Format_RGB32);
    shown.fill(Qt::black);
    {
        QPainter p(&shown);
        tile->OnDraw(p, shown.rect());
    }
    QPainter p(target);
    p.drawImage(QRect(0, 0, width, height), shown);
    return 1;
}

int Dravik::IsBusy() const {
    if (m_shut) return 0;
    const Micros now = Now();
    for (const auto& [id, s] : m->streams) {
        if (s.bindings.empty() || s.hopeless || !s.source) continue;
        if (s.phase == Phase::Connecting && s.source->State() == SourceState::Connecting &&
            now - s.phaseSince < Micros(m_timeOutMs) * 1000)
            return 1;
    }
    return 0;
}

void Dravik::SetTimeOutMSec(int ms) {
    if (!m_shut) m_timeOutMs = std::clamp(ms, 100, 600000);
}

void Dravik::SetDatabasePath(const QString& path, const QString&) {
    if (!m_shut) m_databasePath = path;
}

// ---------------------------------------------------------------- audio

void Dravik::PlayAudio(pellion::CPellionCtrl* tile, bool on) {
    if (m_shut || !tile) return;
    auto it = m->byTile.find(tile);
    const int binding = it == m->byTile.end() ? 0 : it->second;
    if (!on) {
        if (binding && binding == m->audioBinding) m->StopAudio();
        return;
    }
    if (binding && binding == m->audioBinding) return;
    m->StopAudio();  // one tile at a time
    // Talk-back goes with the tile's sound: the sound moving on ends another
    // tile's, or its microphone would stay live behind an icon shown off.
    if (m->talkBinding && m->talkBinding != binding) m->StopTalkback();
    if (!binding) return;
    const Binding& b = m->bindings.at(binding);
    m->audioBinding = binding;
    m->audioStream = b.stream;
    m->audioKey = b.args.key;
    m->StepAudio();
}

void Dravik::PlayAudio2(pellion::CPellionCtrl* tile, bool on) {
    if (m_shut || !tile) return;
    auto it = m->byTile.find(tile);
    m->SwitchTalkback(it == m->byTile.end() ? 0 : it->second, on);
}

int Dravik::TalkbackSlot() const {
    return !m_shut && m->talkback ? m->talkback->Slot() : -1;
}

bool Dravik::TalkbackSettled(std::chrono::milliseconds limit) const {
    return !m->talkback || m->talkback->Settle(limit);
}

int Dravik::AudioStatus() const {
    return m_shut ? -1 : m->audioKey.load();
}

// ---------------------------------------------------------------- snapshots

void Dravik::TakeSnapshot(int key, pellion::CPellionCtrl* tile, const QString& folder, QString& baseName, int,
                          int count, int spacing) {
    if (m_shut || count < 1) return;
    SnapshotJob job;
    job.key = key;
    job.folder = folder;
    job.baseName = baseName;
    job.count = count;
    job.spacing = Micros(std::max(spacing, 0)) * 10'000;
    job.deadline = Now() + Micros(m_timeOutMs) * 1000;
    const Binding* b = m->BindingOf(tile);
    Stream* s = b ? m->StreamOf(b->stream) : nullptr;
    if (!s || !s->source || !s->source->Cache()) {
        Trace("TakeSnapshot: the tile shows no stream");
        m->FinishSnapshot(job);
        return;
    }
    s->snapshots.push_back(job);
    m->UpdateWanted(*s);
}

bool Dravik::RequestEventPicture(int requestId, int globalChannel, const QString& folder,
                                 const QString& fileName, int, int, int) {
    if (m_shut) return false;
    AnalysisChannel* c = m->ChannelOf(globalChannel);
    if (!c || !c->HadStart()) {
        Trace("RequestEventPicture: channel " + std::to_string(globalChannel) + " has no detection picture");
        return false;
    }
    const std::filesystem::path path = BitmapPath(folder, fileName + QStringLiteral("_1"));
    DetectionPicture pic;
    if (c->CopyDetectionPicture(pic)) {
        m->WriteEventPicture(requestId, pic, path);
        return true;
    }
    // The start fired; its picture is the stream's next decoded one.
    m->eventPictures[globalChannel].push_back({requestId, path, Now() + Micros(m_timeOutMs) * 1000});
    return true;
}

int Dravik::GetEventSnapshot(int globalChannel, const QString& address, int videoPort, const QString& user,
                             const QString& password, int channelId, int eventTime, const QString& folder,
                             const QString& fileName, int) {
    if (m_shut) return 0;
    const int id = m->nextPicture++;
    const std::filesystem::path path = BitmapPath(folder, fileName);
    m->picturesAsked[id] = {globalChannel, eventTime, QString::fromStdString(path.string())};
    const char* refused = nullptr;
    if (address.trimmed().isEmpty())
        refused = "empty address";
    else if (videoPort < 1 || videoPort > 65535)
        refused = "port outside 1..65535";
    else if (channelId < 0 || channelId > 0xFFFF)
        refused = "channel id outside 0..65535";
    else if (!m->pictures)
        refused = "no session transport";
    if (refused) {
        // The host waits for the result whatever happens: it follows, as a failure.
        Trace(std::string("GetEventSnapshot refused: ") + refused);
        m->toUi.Add([this, id] { m->PictureDone(id, false); });
        return 0;
    }
    RecordedPictures::Request r;
    r.id = id;
    r.login = {address.trimmed().toLower().toStdString(), uint16_t(videoPort), user.toStdString(),
               password.toStdString()};
    r.channel = uint16_t(channelId);
    r.time = uint32_t(eventTime);
    r.path = path;
    m->pictures->Add(std::move(r));
    return 0;
}

// ---------------------------------------------------------------- motion

void Dravik::SetMotionDetect(int globalChannel, int, int step, int threshold, int sensitivity, int minCells,
                             int holdOff, int maxInterval) {
    if (m_shut) return;
    MotionSettings in{step, threshold, sensitivity, minCells, holdOff, maxInterval};
    MotionDetector clamp;
    clamp.SetSettings(in);
    const MotionSettings& out = clamp.Settings();
    if (out.step != in.step || out.threshold != in.threshold || out.sensitivity != in.sensitivity ||
        out.minCells != in.minCells || out.holdOffSeconds != in.holdOffSeconds ||
        out.maxIntervalSeconds != in.maxIntervalSeconds)
        Trace("SetMotionDetect: values of channel " + std::to_string(globalChannel) +
              " outside their range were clamped (sensitivity " + std::to_string(sensitivity) + ")");
    m->motion[globalChannel].settings = out;
    if (AnalysisChannel* c = m->ChannelOf(globalChannel)) c->SetMotionSettings(out);
}

void Dravik::SetMotionCell(int& globalChannel, int row, int column, int value) {
    if (m_shut) return;
    if (!MotionMask::Inside(row, column)) {
        Trace("MotionCell: cell (" + std::to_string(row) + ", " + std::to_string(column) +
              ") outside 25 x 32 ignored");
        return;
    }
    MotionSetup& setup = m->motion[globalChannel];
    setup.mask.Set(row, column, value != 0);
    if (AnalysisChannel* c = m->ChannelOf(globalChannel)) c->SetMotionMask(setup.mask);
}

int Dravik::MotionCell(int& globalChannel, int row, int column) const {
    auto it = m->motion.find(globalChannel);
    return it != m->motion.end() && it->second.mask.Get(row, column) ? -1 : 0;
}

void Dravik::StartMotionDetect(int globalChannel) {
    if (m_shut) return;
    m->motion[globalChannel].started = true;
    if (AnalysisChannel* c = m->ChannelOf(globalChannel)) c->ArmMotion();
}

int Dravik::OpenChannelStream(int& intelligentId, int globalChannel, const QString& address, int httpPort,
                              int videoPort, const QString& user, QString& password, int channelId, int, int,
                              int detectionMode) {
    const char* refused =
        m_shut ? "after shutdown"
               : RefusedStream(
                     address, httpPort, videoPort, channelId, m->pipeline,
                     detectionMode >= 1 && detectionMode <= 3 ? nullptr : "detection mode outside 1..3");
    if (refused) {
        Trace(std::string("OpenChannelStream refused: ") + refused);
        return -1;
    }
    // A second call for the channel replaces the first.
    m->CloseAnalysis(globalChannel);
    if (!m->analytics) {
        auto sink = [this](int gc, const MotionEvent& e) {
            m->toUi.Add([this, gc, e] { m->MotionEventOnUi(gc, e); });
        };
        m->analytics = std::make_unique<AnalyticsWorkers>(sink, [] { return int(rt::GetClock().Now().sec); });
    }
    const int sid = m->FindOrOpenStream(StreamKeyOf(address, videoPort, user, password, channelId));
    Stream& s = m->streams.at(sid);
    if (s.analysis) m->CloseAnalysis(s.analysis->GlobalChannel());  // another channel on the same stream
    auto channel = std::make_shared<AnalysisChannel>(globalChannel, detectionMode);
    const MotionSetup& setup = m->motion[globalChannel];
    channel->SetMotionSettings(setup.settings);
    channel->SetMotionMask(setup.mask);
    if (setup.started) channel->ArmMotion();
    if (detectionMode & kDetectAnalytics) {
        AnalyticsSetup wanted;
        const std::string name = "OpenChannelStream: channel " + std::to_string(globalChannel) + ": ";
        if (!m_services.detectionConfig || !m_services.detectionConfig->Analytics(intelligentId, wanted))
            Trace(name + "no detection settings for intelligent id " + std::to_string(intelligentId));
        const AnalyticsSetup checked =
            CheckedSetup(wanted, [this, &name](const std::string& line) { Trace(name + line); });
        channel->SetAnalytics(checked);
        m->analyticsOf[globalChannel] = checked;
    }
    channel->SetPictureKept([this, globalChannel] {
        m->toUi.Add([this, globalChannel] { m->ServeEventPictures(globalChannel); });
    });
    s.analysis = channel;
    s.lingerUntil = 0;
    m->analytics->Add(channel);
    m->analysisStreams[globalChannel] = sid;
    m->AttachTap(s);
    m->UpdateWanted(s);
    return 1;
}

int Dravik::ResetEvent(int globalChannel, int kind, std::array<int32_t, 3>& triggerId) {
    if (m_shut) return 0;
    const std::string name = "ResetEvent(" + std::to_string(globalChannel) + ", " + std::to_string(kind) +
                             ", " + std::to_string(triggerId[0]) + "): ";
    if (kind != kResetThreat && kind != kResetObjectLoss) {
        Trace(name + "no such kind");
        return 0;
    }
    AnalysisChannel* c = m->ChannelOf(globalChannel);
    if (!c) {
        Trace(name + "the channel runs no analytics");
        return 0;
    }
    int item = -1;
    switch (c->Reset(kind, triggerId[0], &item)) {
        case AnalysisChannel::ResetResult::Unknown:
            Trace(name + "no such start on the channel");
            return 0;
        case AnalysisChannel::ResetResult::Over:
            return 0;
        case AnalysisChannel::ResetResult::Applied:
            break;
    }
    // The region's area goes with its episode.
    if (kind == kResetObjectLoss) {
        m->highlights.Lower(globalChannel, item);
        m->SyncHighlights();
    }
    return 1;
}

void Dravik::SetMotionDisplay(pellion::CPellionCtrl* tile, int show) {
    if (m_shut || !tile) return;
    if (!show) {
        if (m->overlays.erase(tile)) tile->SetMotionCells({});
        return;
    }
    if (m->overlays.count(tile)) return;
    m->overlays[tile] = tile;
    connect(tile, &QObject::destroyed, this, [this, tile] { m->overlays.erase(tile); });
}

int Dravik::MotionDisplay(pellion::CPellionCtrl* tile) const {
    auto it = m->overlays.find(tile);
    return it != m->overlays.end() && it->second ? 1 : 0;
}

int Dravik::MotionColumns(int& width, int& height) const {
    const MotionGrid g = MotionGridOf(width, height);
    return g.Valid() ? g.columns : -1;
}

int Dravik::MotionRows(int& width, int& height) const {
    const MotionGrid g = MotionGridOf(width, height);
    return g.Valid() ? g.rows : -1;
}

// ---------------------------------------------------------------- remote host, time zones

int Dravik::ConnectRemoteHost(const QString& address, int videoPort, const QString& user, QString& password) {
    if (m_shut || address.trimmed().isEmpty() || videoPort < 1 || videoPort > 65535) {
        Trace("ConnectRemoteHost refused: " +
              std::string(m_shut ? "after shutdown" : "empty address or port outside 1..65535"));
        return -1;
    }
    if (!m->remoteHosts) {
        // Without the transport the link never comes, but the id is the host's to keep.
        Trace("ConnectRemoteHost: no session transport, the link stays down");
        return m->nextRemoteHost++;
    }
    return m->remoteHosts->Connect({address.trimmed().toLower().toStdString(), uint16_t(videoPort),
                                    user.toStdString(), password.toStdString()});
}

int Dravik::UTCToLocalTime(int utcSeconds, int& zone, int& summer, int) const {
    return m_zoneTime.UtcToLocal(utcSeconds, zone, summer);
}

int Dravik::IsSummerTime(int utcSeconds, int& zone) const {
    return m_zoneTime.IsSummerTime(utcSeconds, zone);
}

// ---------------------------------------------------------------- PTZ and lens

void Dravik::SetPTZChannel(int32_t globalChannel) {
    if (m_joystick) m_joystick->SetChannel(globalChannel);
}
void Dravik::SetPtzCommandSink(IPtzCommandSink* sink) {
    if (m_joystick) m_joystick->SetSink(sink);
}
int32_t Dravik::PTZChannel() const {
    return m_joystick ? m_joystick->Channel() : -1;
}
void Dravik::SetLensViewEnable(int on) {
    if (m_joystick) m_joystick->Lens().viewEnable = on;
}
void Dravik::SetPTZPanTiltRange(const QString& range) {
    if (m_joystick) m_joystick->Lens().panTiltRange = range.toStdString();
}
void Dravik::SetPTZContinuousMove(int on) {
    if (m_joystick) m_joystick->Lens().continuousMove = on == 1 ? 1 : 0;
}
void Dravik::SetLensViewMode(int mode) {
    if (m_joystick) m_joystick->Lens().viewMode = mode == 1 || mode == 2 ? mode : 0;
}
QString Dravik::SetLensLayout(const QString& size, QString& lensText) {
    if (m_joystick) m_joystick->Lens().layoutSize = size.toStdString();
    return lensText;
}
void Dravik::SetLensView(const QString& modeName, int viewIndex, int flag0, int flag1, int flag2) {
    if (!m_joystick) return;
    LensState& lens = m_joystick->Lens();
    // ("", 0, 0, 0, 0) clears the view.
    lens.fisheyeMode = modeName.toStdString();
    lens.fisheyeView = modeName.isEmpty() ? 0 : viewIndex;
    lens.flags = (flag0 & 1) | (flag1 & 1) << 1 | (flag2 & 1) << 2;
}

// ---------------------------------------------------------------- AVI

int Dravik::StartRecordAVI(pellion::CPellionCtrl* tile, const QString& folder, const QString& name,
                           int megabytes, QString* refusal) {
    const char* refused = nullptr;
    const Binding* b = m_shut || !tile ? nullptr : m->BindingOf(tile);
    const Stream* s = b ? m->StreamOf(b->stream) : nullptr;
    const int cache = s && s->source ? s->source->ReceiveCacheId() : -1;
    if (m_shut)
        refused = "after shutdown";
    else if (!b)
        refused = "the tile shows no stream";
    else if (cache <= 0)
        refused = "the stream has no receive cache";
    else if (name.isEmpty())
        refused = "no name";
    if (refused) {
        Trace(std::string("StartRecordAVI refused: ") + refused);
        if (refusal) *refusal = QString::fromLatin1(refused);
        return 0;
    }
    if (!m->avi)
        m->avi = std::make_unique<AviRecorder>([this](const std::string& line) { Trace(line); },
                                               m_services.recorderZone);
    const int id = m->byTile.at(tile);
    std::string why;
    if (m->avi->Start(id, cache, folder.toStdString(), name.toStdString(), megabytes, s->key.host,
                      s->key.port, &why))
        return 1;
    if (refusal) *refusal = QString::fromStdString(why);
    return 0;
}
int Dravik::StopRecordAVI(pellion::CPellionCtrl* tile) {
    if (m_shut || !tile || !m->avi) return 0;
    auto it = m->byTile.find(tile);
    if (it != m->byTile.end()) m->avi->Finish(it->second);
    return 0;
}

int Dravik::RecordingFileCount() const {
    return m->avi ? int(m->avi->Started().size()) : 0;
}
std::string Dravik::RecordingFile(int i) const {
    return m->avi && i >= 0 && size_t(i) < m->avi->Started().size() ? m->avi->Started()[size_t(i)]
                                                                    : std::string();
}
bool Dravik::Recording(pellion::CPellionCtrl* tile) const {
    auto it = m->byTile.find(tile);
    return m->avi && it != m->byTile.end() && m->avi->Recording(it->second);
}
int Dravik::StartConvertToAVI(const std::array<QString, 13>& values) {
    if (m_shut) return -1;
    if (!m_conversions)
        m_conversions = std::make_unique<AviConversions>([this](const std::string& l) { Trace(l); });
    std::array<std::string, 13> v;
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = values[i].toStdString();
    return m_conversions->Start(v);
}
int Dravik::StopConvertToAVI(int id) {
    return !m_shut && m_conversions && m_conversions->Stop(id) ? 1 : 0;
}

// ---------------------------------------------------------------- tests

int Dravik::StreamCount() const {
    return int(m->streams.size());
}

uint64_t Dravik::PicturesDelivered() const {
    return m->delivered;
}

uint64_t Dravik::AnalysedPictures() const {
    uint64_t n = 0;
    for (const auto& [id, s] : m->streams)
        if (s.analysis) n += s.analysis->Analysed();
    return n;
}

std::size_t Dravik::AnalysisStateBytes() const {
    std::size_t most = 0;
    for (const auto& [id, s] : m->streams)
        if (s.analysis) most = std::max(most, s.analysis->StateBytes());
    return most;
}

int Dravik::RecordedPicturesPeak() const {
    return m->pictures ? m->pictures->PeakRunning() : 0;
}

}  // namespace dravik

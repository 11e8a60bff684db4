// The streaming control: live and playback video into tiles, statuses,
// snapshots, recorder-local time, AVI recording of a tile's stream, motion
// detection and analytics, a tile's sound, joystick PTZ; later talk-back.
//
// Hosts call its members directly on the UI thread; its events are Qt
// signals, emitted on that thread from queued deliveries (never from inside
// a member), so a handler may call back into the control.
//
// A binding belongs to the tile object, not to the key the caller passes
// (keys repeat across windows). The key is only echoed: the tile's
// lCurrentChannel is set to it on connect and given its earlier value back
// when the binding ends. Tiles showing the same (recorder, login, channel,
// group) share one stream: one login, one receive cache, one decoder; the
// stream is decoded once at the largest size one of its tiles draws (the
// source size when a tile edits regions, zooms, is larger than the source
// or a snapshot is under way), and every tile takes the same picture on the
// UI thread. The last tile leaving a stream lets it linger 3 s, so quick
// disconnect-connect cycles reuse it.
//
// Statuses reach a tile as its notifications: 3 connecting, 1 connected
// (once per binding; later returns are 5), 257 failed or lost, then a new
// attempt; for live video 2/4 when no picture came for 5 s and 9/5 when
// pictures return; once a second the frame rate (0) and the bit rate in
// kbit/s (1).
//
// Inner choices: the stream source is the system's session transport on the
// recorder's video port through the media pipeline (MPR/MEDR/VDM, behind
// StreamSource); the control's timers run off rt::GetClock() (tests step a
// manual clock) on a 100 ms UI-thread tick (it polls the transport state and
// steps statuses; pictures are handed over as they come, not on the tick);
// snapshots are written by one writer thread in request order. Recorded
// pictures and remote-host events go over the control's own logins on the
// recorder's video port (RecorderLinks), shared per (recorder, user) by
// both, on the transport's poll thread; recorded key frames are decoded and
// written on a decode worker of their own.
//
// Members whose capability comes later exist with their final signatures and
// answer their refused value. Motion detection runs on analysis streams
// (see the motion members).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "streaming/DetectionConfig.h"
#include "streaming/DravikControl.h"
#include "streaming/JoystickPtz.h"
#include "streaming/ZoneTime.h"

namespace dravik {

// The component's name as it reports itself in traces and logs.
const char* ComponentName() noexcept;

// One member of the control: its dispatch id and name (the id is the key in
// call logs and documentation).
struct DravikMember {
    int id;
    const char* name;
};
// Every member, by ascending id.
const std::array<DravikMember, 40>& DravikIds();
// The name of a dispatch id; "" for none.
const char* DravikMemberName(int id);

// Host services handed in at construction. Later capabilities add their
// interfaces here (detection settings, PTZ command sink, joystick, audio).
struct DravikServices {
    // One line per failure; nothing is traced when empty.
    std::function<void(const std::string&)> trace;
    // Media pipeline sizes of the first start in the process (the first
    // start wins): link slots (= receive caches) and media pool units.
    uint16_t linkSlots = 512;
    int audioBlocks = 4096;
    int videoBlocks = 20480;
    int frameRecords = 8192;
    // How long the last tile of a stream keeps it open (ms).
    int lingerMs = 3000;
    // How long a login of recorded pictures stays open after its last
    // fetch (ms), so that pictures asked for in a row share it.
    int loginLingerMs = 5000;
    // Which analytics an analysis stream runs, by the channel's
    // intelligent-detection id (the host's loaded settings); none: streams
    // of modes 2 and 3 run no analytics. Must outlive the control.
    const IDetectionConfig* detectionConfig = nullptr;
    // Where joystick PTZ actions go (the host's PTZ commands); none: the
    // joystick steers nothing.
    IPtzCommandSink* ptzSink = nullptr;
    // The recorder's time-zone index and summer-time flag by address and
    // video port, for the information chunk of AVI recordings (0 and 0
    // without one, or when it answers false).
    std::function<bool(const std::string& host, uint16_t port, int* zone, int* summer)> recorderZone;
};

// Connection statuses as sent to the tile (notification 3).
inline constexpr int kStatusConnected = 1;
inline constexpr int kStatusEventTrigger = 2;
inline constexpr int kStatusConnecting = 3;
inline constexpr int kStatusVideoLoss = 4;
inline constexpr int kStatusNormal = 5;
inline constexpr int kStatusFailed = 257;

class Dravik final : public DravikControl {
    Q_OBJECT

public:
    explicit Dravik(DravikServices services = {}, QObject* parent = nullptr);
    ~Dravik() override;  // Shutdown()

    // ---- live and playback video (ids 1, 2, 23, 39, 13, 11, 12, 14, 55, 20, 38)
    // 1 accepted (the tile reports what follows through its statuses), -1
    // refused: no tile, empty address, a port outside 1..65535, a mode other
    // than 0 live / 1 playback, or after Shutdown. The same tile with the
    // same arguments again changes nothing; other arguments replace its
    // binding.
    int ConnectVideo(int key, pellion::CPellionCtrl* tile, const QString& address, int httpPort,
                     int videoPort, const QString& user, const QString& password, int channelId, int mode,
                     int playbackId) override;
    void DisconnectVideo(pellion::CPellionCtrl* tile) override;
    void StopAllVideo() override;
    // Ends everything within 3 s; every member is a no-op afterwards.
    void Shutdown() override;
    // UTC seconds of the newest picture the tile was given; 0 none.
    int PlaybackTime(pellion::CPellionCtrl* tile) const override;
    // The stream's source picture size; 0 before the first picture. Read
    // from the decoder's own record, so it turns non-zero while the UI
    // thread sleeps.
    int VideoWidth(pellion::CPellionCtrl* tile) const override;
    int VideoHeight(pellion::CPellionCtrl* tile) const override;
    // Paints the tile's newest picture scaled to width × height into the
    // target before it returns; 1 drawn, 0 nothing to draw.
    int DrawVideoImage(pellion::CPellionCtrl* tile, QPaintDevice* target, int width, int height) override;
    // Non-zero while a connect attempt started within TimeOutMSec has
    // neither connected nor failed.
    int IsBusy() const override;
    int TimeOutMSec() const override { return m_timeOutMs; }
    void SetTimeOutMSec(int ms) override;
    void SetDatabasePath(const QString& path, const QString& sizes) override;
    QString DatabasePath() const override { return m_databasePath; }

    // ---- audio (ids 16, 17, 32)
    // PlayAudio(T, true) plays T's sound and stops the tile that played,
    // and another tile's talk-back with it; (T, false) stops only T.
    // AudioStatus is the key of the tile chosen (also while no sound device
    // plays it), -1 for none; the sound ends with the tile's binding.
    // Returns at once: decoding and output run on the audio output's own
    // thread.
    // PlayAudio2(T, true) speaks through T's camera (talk-back to T's
    // recorder on its video port, T's channel; one at a time, a new one
    // replaces the last); (T, false) stops it if T's. It ends with the
    // binding, StopAllVideo and Shutdown; the microphone is open only while
    // a talk-back runs. Opening runs on a thread of its own.
    void PlayAudio(pellion::CPellionCtrl* tile, bool on) override;
    void PlayAudio2(pellion::CPellionCtrl* tile, bool on) override;
    int AudioStatus() const override;

    // ---- snapshots and event pictures (ids 24, 30, 25)
    // Writes `count` pictures of the tile's stream at source size as
    // <folder>/<baseName>_<i>.bmp, at least spacing × 10 ms apart, and fires
    // OnGetSnapshot(key, i, path) for each, in order. When no picture comes
    // within TimeOutMSec the burst ends with the event of index `count`
    // (its file missing).
    void TakeSnapshot(int key, pellion::CPellionCtrl* tile, const QString& folder, QString& baseName,
                      int format, int count, int spacing) override;
    // The detection picture of a channel (see the motion members): false
    // and no event before any detection start.
    bool RequestEventPicture(int requestId, int globalChannel, const QString& folder, const QString& fileName,
                             int format, int count, int spacing) override;
    // Fetches the recorded picture of the recorder's channel at
    // `eventTime` (the key frame at or before it) over the session
    // transport on the video port and writes it as <folder>/<fileName>.bmp.
    // Exactly one OnGetEventPictureResult(globalChannel, path, 1,
    // eventTime) follows, or (globalChannel, "", 0, eventTime) on any
    // failure or when no answer came within 15 s. At most four fetches run
    // at once; the others wait in order. Fetches still under way at
    // Shutdown are dropped unreported.
    int GetEventSnapshot(int globalChannel, const QString& address, int videoPort, const QString& user,
                         const QString& password, int channelId, int eventTime, const QString& folder,
                         const QString& fileName, int reserved) override;

    // ---- motion detection and analytics (ids 4, 5, 6, 7, 40, 18, 26, 45, 46)
    // An analysis stream (OpenChannelStream, modes 1 motion, 2 analytics, 3
    // both) links the channel like a tile and shares a tile's stream of the
    // same channel (one login, one decoder); it runs until Shutdown, and a
    // second call for the channel replaces the first. The decoder's luma
    // plane of every step-th picture, at most 5 a second, goes to the
    // analysis workers (AnalyticsWorker.h: half the processors); a stream
    // only analysed converts no colour. Motion detection (MotionDetector.h)
    // runs on the channel's mask (MotionCell: 25 × 32 cells on the grid of
    // MotionColumns/MotionRows for the source size; cells outside it are
    // traced and ignored) with SetMotionDetect's values (out of range:
    // clamped and traced) and fires only after StartMotionDetect:
    // OnIMDetectStart(GC, 1, workstation UTC, trigger id 1..32767) and at the
    // interval's end OnIMDetect(GC, 1, peak %, peak time, alarm pictures,
    // start time), each followed on every live tile of key GC by the record
    // 5 and status 2, or the record 4 and status 5. RequestEventPicture
    // writes the detection picture (the first decoded picture at or after
    // the start, at source size) as <folder>/<fileName>_1.bmp and fires
    // OnGetSnapshot(requestId, 1, path); false and no event before any start
    // (a picture still to come after a start is written when it comes, or
    // traced and dropped after TimeOutMSec). SetMotionDisplay hands a tile
    // the moving cells with each picture, which it outlines when it paints.
    // Streams of modes 2 and 3 run the analytics the host's detection
    // settings turn on for the intelligent id (AnalyticsDetectors.h; bad
    // regions and lines are traced and left out) after motion detection on
    // the same picture: OnIMDetectStart(GC, mode, workstation UTC, trigger
    // id) with mode 2 THREAT, 3 OBJECT_LOSS, 4 TRIPLE_WIRE, and 5/6 when a
    // THREAT/OBJECT_LOSS recovers; no tile mark (nothing would end it), but
    // a raised object-loss region shows as a highlight area on the live
    // tiles of GC until it recovers or is reset. ResetEvent(GC, 4 or 8,
    // {trigger id, ...}) makes the episode that start raised learn its view
    // anew and re-arm, firing nothing and sending nothing to the recorder;
    // 1 applied, 0 otherwise (an unknown kind, channel or trigger id is
    // traced; an episode already over is not).
    void SetMotionDetect(int globalChannel, int reserved, int step, int threshold, int sensitivity,
                         int minCells, int holdOff, int maxInterval) override;
    void SetMotionCell(int& globalChannel, int row, int column, int value) override;
    int MotionCell(int& globalChannel, int row, int column) const override;
    void StartMotionDetect(int globalChannel) override;
    int OpenChannelStream(int& intelligentId, int globalChannel, const QString& address, int httpPort,
                          int videoPort, const QString& user, QString& password, int channelId, int reserved1,
                          int reserved2, int detectionMode) override;
    int ResetEvent(int globalChannel, int kind, std::array<int32_t, 3>& triggerId) override;
    void SetMotionDisplay(pellion::CPellionCtrl* tile, int show) override;
    int MotionDisplay(pellion::CPellionCtrl* tile) const override;
    // Motion grid of a picture size: at most 32 columns × 24 rows of square
    // cells whose side is a multiple of 16; -1 below 32 or above 8192 pixels.
    int MotionColumns(int& width, int& height) const override;
    int MotionRows(int& width, int& height) const override;

    // ---- remote-host events (id 47; OnRemoteHostEvent)
    // The next connection id (from 1) at once; -1 for an empty address or a
    // port outside 1..65535, and after Shutdown. The link logs in on its
    // own, again after a loss with the receiver's back-off, and keeps its
    // id; each event record the recorder pushes becomes OnRemoteHostEvent
    // under that id with the record's values as received. Links end with
    // Shutdown.
    int ConnectRemoteHost(const QString& address, int videoPort, const QString& user,
                          QString& password) override;
    // ---- time zones (ids 36, 37): the recorders' zone rules (ZoneTime). The
    // recorder's local seconds, summer time applied when `summer` is set
    // (`reserved` is not looked at); an unknown zone gives the input back,
    // traced once per zone number.
    int UTCToLocalTime(int utcSeconds, int& zone, int& summer, int reserved) const override;
    // 1 when the seconds lie in the zone's summer time, whatever the
    // recorder's summer-time setting (none is passed); else 0.
    int IsSummerTime(int utcSeconds, int& zone) const override;

    // ---- PTZ channel, joystick and lens views (ids 41, 48-53): a supported
    // joystick steers the PTZ channel through the host's command sink, with
    // the lens settings stored here (in any order of the calls); -1 stops a
    // moving camera and idles the joystick. The shown picture is neither
    // dewarped nor cropped.
    void SetPTZChannel(int32_t globalChannel) override;
    int32_t PTZChannel() const override;
    void SetLensViewEnable(int on) override;
    void SetPTZPanTiltRange(const QString& range) override;
    void SetPTZContinuousMove(int on) override;
    void SetLensViewMode(int mode) override;
    QString SetLensLayout(const QString& size, QString& lensText) override;
    void SetLensView(const QString& modeName, int viewIndex, int flag0, int flag1, int flag2) override;
    void SetPtzCommandSink(IPtzCommandSink* sink) override;

    // ---- AVI (ids 27, 28, 33, 34)
    // Records the tile's stream as it arrives (no re-encoding) into
    // "<folder><name>_<yyyymmddhhmmss>.avi" (local start time; further files
    // "_1", "_2", ... at `megabytes` MiB each, at a seek or a gap of the
    // stream), with the recorder's zone and summer flag from the host's
    // look-up and a digest. 1 accepted; 0 refused (no binding, no receive
    // cache yet, a folder that cannot be written, no slot free), with one
    // trace line and why in `refusal`. A second start on the tile finishes
    // the first recording.
    int StartRecordAVI(pellion::CPellionCtrl* tile, const QString& folder, const QString& name, int megabytes,
                       QString* refusal = nullptr) override;
    // Finishes the tile's recording (index and header written on the maker's
    // thread); nothing when none runs. DisconnectVideo, StopAllVideo, a
    // deleted tile and Shutdown (which waits for the files) finish it too.
    int StopRecordAVI(pellion::CPellionCtrl* tile) override;
    // Copies a recorded range of one or more channels into AVI files at
    // transfer speed, through the session control's AVI export: values in
    // order address, HTTP port, video port, user, password, channel id(s)
    // ("1" or "1,2,3"), begin, end (s since 1970), folder, name, MiB per
    // file, time zone, summer flag. → an id (1 and up), or -1 (one trace
    // line says why). OnConvertToAVIResult(id, result) ends it: 1 copied
    // whole, 0 stopped, -1 failed (AviConversions.h); files
    // "<folder><name>-CH<n>.avi".
    int StartConvertToAVI(const std::array<QString, 13>& values) override;
    // Stops a conversion, keeping its files: 1, or 0 for an unknown id.
    int StopConvertToAVI(int id) override;

    // ---- for tests and benchmarks
    // Streams open (lingering ones included).
    int StreamCount() const;
    // Pictures handed to tiles since the start.
    uint64_t PicturesDelivered() const;
    // The most recorded-picture fetches that ran at once so far.
    int RecordedPicturesPeak() const;
    // Pictures analysed on all analysis streams, and the most detector
    // state one analysed channel holds (bytes).
    uint64_t AnalysedPictures() const;
    std::size_t AnalysisStateBytes() const;
    // Runs the periodic work now (the 100 ms tick does it otherwise).
    void Tick();
    // The joystick steering (null after Shutdown).
    JoystickPtz* Joystick() const { return m_joystick.get(); }
    // The AVI files recordings started, in order, and whether the tile records.
    int RecordingFileCount() const;
    std::string RecordingFile(int i) const;
    bool Recording(pellion::CPellionCtrl* tile) const;
    // The talk-back slot of the session component open now (-1 none), and
    // a bounded wait until the talk-back has carried out what was asked.
    int TalkbackSlot() const;
    bool TalkbackSettled(std::chrono::milliseconds limit) const;

private:
    struct Impl;
    friend struct Impl;
    void Trace(const std::string& line) const;

    DravikServices m_services;
    std::unique_ptr<Impl> m;
    int m_timeOutMs = 2500;
    QString m_databasePath;
    std::unique_ptr<JoystickPtz> m_joystick;
    std::unique_ptr<class AviConversions> m_conversions;
    bool m_shut = false;
    ZoneTime m_zoneTime;
};

}  // namespace dravik

// The offline player's playback engine: turns an AVI export, a media
// database's frames or an event image into pictures for the player's window.
//
// Threads (all owned here, all ended and joined by the stop calls):
//  - AviVideoReadThread and AviAudioReadThread read the open AVI file into
//    the player's media cache at the pace that transport state and speed
//    set, measured on the injected clock (rt::GetClock() unless one is
//    handed in);
//  - PlayerDecodeThread takes the video frames of the cache (from the file's
//    readers, or from the playback time control for a database), decodes
//    them into the BGR picture and wakes the render thread; it also handles
//    the seeks;
//  - PlayerRenderThread hands each new picture with its time to the frame
//    sink (ComposePicture) and has it painted (PaintPicture).
// The UI thread calls everything else. Stop calls clear the run flags, wake
// the threads and join them: every wait inside a thread is short and checks
// its flag, so a stop returns promptly.
//
// Locks: the state lock guards positions, bases and the file; the queue lock
// the picture buffer (the decoder writes, the sink reads during
// ComposePicture); the frame lock is held around ComposePicture so the sink
// may compose under it. Frame lock before queue lock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "player/engine/PlayerState.h"

struct MediaBlock;

namespace rt {
class Clock;
class Semaphore;
}  // namespace rt
class AviExportReader;

// One decoded picture as the sink sees it: packed BGR24, rows top-down, no
// padding; valid during the call only.
struct PlayerPicture {
    const uint8_t* bgr = nullptr;
    int width = 0;
    int height = 0;
    int64_t frame = -1;  // index of an AVI file's frame, -1 otherwise
    uint32_t seconds = 0;
    uint32_t milliseconds = 0;
};

// Where pictures go: the player's video area, or a test's recorder.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Render thread (or the caller of OpenImageFile): draw the picture, the
    // on-screen text and the zoom selection into the drawing surface. Called
    // under the frame lock and the queue lock.
    virtual void ComposePicture(const PlayerPicture& picture) = 0;
    // Then paint the drawing surface into the window (no engine lock held).
    virtual void PaintPicture() = 0;
    // Decode thread: a picture of a new size came; the window lays out again.
    virtual void PictureSizeChanged(int /*width*/, int /*height*/) {}
};

// What the start-up made for the engine (the player's modules).
struct PlayerMedia {
    uint16_t playerModule = 0xFFFF;  // the player's message module
    int cacheA = -1;                 // the decode thread's media cache
    int cacheB = -1;                 // a database's input cache
    int sessionA = -1;               // the decode thread's reader session on cache A
    int16_t decoderMpeg4 = -1;
    int16_t decoderMjpeg = -1;
    int16_t decoderH264 = -1;
    bool audioOutput = false;  // the audio output runs (Audio_PlayInit)
};

// Words of the video frames the file readers put into the cache.
inline constexpr int PLAYER_FRAME_WORD_INDEX = 7;

// How long StopDatabasePlayback waits for the time control's unregister
// acknowledgement.
inline constexpr int PLAYER_UNREGISTER_WAIT_MS = 2000;

class PlayerEngine {
public:
    explicit PlayerEngine(rt::Clock* clock = nullptr);
    // Stops everything (OnExit, then both stops).
    ~PlayerEngine();
    PlayerEngine(const PlayerEngine&) = delete;
    PlayerEngine& operator=(const PlayerEngine&) = delete;

    void Attach(const PlayerMedia& media);
    const PlayerMedia& Media() const { return m_media; }
    // The sink may be set or cleared at any time (cleared before it dies).
    void SetFrameSink(FrameSink* sink);
    PlayerState& State() { return m_state; }
    const PlayerState& State() const { return m_state; }

    // Starts the render thread (at start-up).
    void StartRender();
    // Ends the decode and render threads (the Exit command).
    void OnExit();

    // Opens an AVI export and starts its readers and the decode thread,
    // stopped at frame 0, speed 1. false (with a reason) when the file does
    // not play; nothing changes then.
    bool OpenAviFile(const std::string& path, std::string* reason = nullptr);
    void StopFilePlayback();

    // Plays `channel` of the media database that `manager` serves from
    // `sec`.`msec` through the playback time control, whose owner module is
    // the player's module. false when no group or session could be made.
    bool StartDatabasePlayback(uint16_t manager, uint16_t channel, uint32_t sec, uint32_t msec);
    // Ends database playback; waits at most PLAYER_UNREGISTER_WAIT_MS for
    // the time control to let the session go.
    void StopDatabasePlayback();
    int Group() const { return m_group; }
    // Seeks the playing database to `sec`: the time control stops, and its
    // stop's acknowledgement has the decode thread go there and play on.
    void RequestDatabaseSeek(uint32_t sec);

    // Transport: a new state or speed restarts the pacing from the frame on
    // screen (bases := positions, clock base := now).
    void SetTransport(TransportState state, int speed);
    void RequestStep();
    // Seeks the file to slider position `slider` (0 to 10000) of its length.
    void RequestSeek(int slider);
    // The open file back to its first frame: positions, bases and the shown
    // frame 0 (the Stop of the main window).
    void ResetFilePosition();
    // The main window's audio switch: opens the output on the player's cache
    // at `volume` (0 to 65535, both channels) or closes it. The switch
    // holds for what is opened later: an AVI file with sound and database
    // playback open the output only while it is on (it starts on, at full
    // volume, as the window's button does).
    void SetAudioOutput(bool on, uint32_t volume);

    // Event images: reads the file and decodes it; true when it could be
    // read (whether or not it decoded). A message for the operator in
    // `error` when it could not.
    bool OpenImageFile(const std::string& path, uint16_t kind, std::string* error = nullptr);
    // Decodes one picture of `kind` (257, 259, 260) into the picture buffer;
    // true when a picture is ready.
    bool DecodeStillPicture(uint16_t kind, const uint8_t* data, int length);
    // Composes and paints the current picture again on the calling thread;
    // false when there was none to compose. `key`: whether it was decoded
    // from a key frame.
    bool RedrawPicture(bool* key = nullptr);

    // The open file (0 without one).
    uint32_t TotalFrames() const;
    uint32_t FrameRate() const;
    uint32_t AudioChunks() const;
    bool AudioReaderRunning() const { return m_audioThread.joinable(); }
    bool DecodeRunning() const { return m_decodeThread.joinable(); }
    int64_t VideoPosition() const;
    int64_t AudioPosition() const;
    // Turns of the video and audio readers so far (tests wait for them).
    uint64_t ReaderTurns() const { return m_readerTurns.load(); }
    uint64_t AudioTurns() const { return m_audioTurns.load(); }
    // The audio output instance of the open file, -1 without.
    int AudioInstance() const { return m_audioInstance; }

private:
    struct AviSource;

    void AviVideoReadThread();
    void AviAudioReadThread();
    void PlayerDecodeThread();
    void PlayerRenderThread();

    int64_t NowMs() const;
    // Waits up to `ms` real milliseconds, until `flag` is cleared or until
    // WakeAll (a transport change, a step, a seek).
    void Nap(const std::atomic<bool>& flag, int ms);
    void WakeAll();
    void Rebase();
    bool ReadVideoFrame(int64_t index, TransportState state, int speed);
    bool ReadAudioChunk(int64_t index);
    bool CommitAudio(const uint8_t* data, std::size_t length, uint16_t codec);
    bool CommitHeldGsmFrame();
    void DropHeldGsmFrame();
    void DecodeFrame(const uint8_t* data, uint32_t length, uint16_t codec, bool key, int64_t index,
                     uint32_t sec, uint32_t msec, bool single);
    int16_t DecoderOf(uint16_t codec) const;
    void HandleMessages(bool* newData);
    void StartDecodeThread();
    void StopDecodeThread();
    void ClearPicture();
    void FlushDecoders();
    void OpenAudioOutput();
    void CloseAudioOutput();

    rt::Clock* m_clock = nullptr;
    PlayerMedia m_media;
    PlayerState m_state;

    std::mutex m_sinkLock;
    FrameSink* m_sink = nullptr;

    mutable std::mutex m_stateLock;  // positions, bases, the file
    std::mutex m_queueLock;          // the picture buffer
    std::mutex m_frameLock;          // the composed picture
    std::mutex m_napLock;
    std::condition_variable m_nap;
    uint64_t m_wakes = 0;  // under m_napLock: a change ends every nap

    std::unique_ptr<AviSource> m_avi;  // under m_stateLock
    int m_writerSession = -1;
    int64_t m_videoPos = 0, m_audioPos = 0;
    int64_t m_videoBase = 0, m_audioBase = 0;
    int64_t m_clockBase = 0;
    // The second frame of a GSM block that found the cache full after the
    // first went in: it goes in before anything else (under m_stateLock).
    MediaBlock* m_gsmHeld = nullptr;

    // The picture (under m_queueLock).
    std::vector<uint8_t> m_picture;
    int m_pictureWidth = 0, m_pictureHeight = 0;
    int64_t m_pictureFrame = -1;
    bool m_pictureKey = false;
    uint32_t m_pictureSec = 0, m_pictureMsec = 0;
    std::vector<uint8_t> m_decodeBuffer;  // decode thread only

    std::atomic<bool> m_decodeRun{false}, m_videoRun{false}, m_audioRun{false}, m_renderRun{false};
    std::thread m_decodeThread, m_videoThread, m_audioThread, m_renderThread;
    std::unique_ptr<rt::Semaphore> m_renderWake;
    std::atomic<uint64_t> m_readerTurns{0}, m_audioTurns{0};

    int m_group = -1;
    uint32_t m_ptcSession = 0;
    int m_audioInstance = -1;
    bool m_audioWanted = true;
    std::atomic<uint32_t> m_audioVolume{65535};
};

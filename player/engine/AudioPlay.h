// Audio output: plays the audio of up to 48 streams at once. Each stream is
// an instance: a sound device (AudioSink) with four 16384-byte buffers, fed
// from a reader session on a media cache of the media pools (MPM.h). One
// thread, "Audio_Play_Main_Thread", serves every instance: it takes audio
// buffers from the reader sessions, turns them into 16-bit PCM (sample
// decoders of AudioSample.h; AAC, MPEG audio and GSM through the codec
// glue), fills the device buffers and queues them.
//
// Rules of one instance:
//  - a buffer goes to the device once it holds 60 ms of sound (or, at
//    rates where 60 ms would not fit, once it is full);
//  - a device starts paused, and when every queued buffer has played and
//    nothing new came it pauses again; it (re)starts only with all four
//    buffers queued (at least 0.24 s), so a stream that trickles in plays
//    in runs, not in stutters;
//  - a playing device takes input in batches: with more than half its
//    buffers queued it takes none, and it wakes the thread when half are
//    free (the pass then decodes what came meanwhile) or all are (it ran
//    dry and pauses), not at every buffer: in between the units wait in
//    the cache;
//  - a buffer of another channel count or rate first lets what is queued
//    play out, then reopens the device at the new format;
//  - the volume is a gain on every channel, applied as buffers are queued.
//
// AudioPlayer holds these rules with the sink made by an injected factory
// and is driven by Step(); the Audio_Play* functions run one process-wide
// AudioPlayer on SDL2 with its thread. Instances, once opened, are
// addressed by their number (0-47).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/rt/Thread.h"
#include "player/engine/AudioSample.h"
#include "player/engine/AudioSink.h"

struct MediaBlock;

inline constexpr int AUDIO_PLAY_INSTANCES = 48;
inline constexpr int AUDIO_PLAY_BUFFERS = 4;
inline constexpr uint32_t AUDIO_PLAY_BUFFER_BYTES = 16384;
inline constexpr uint32_t AUDIO_PLAY_FULL_VOLUME = 0xFFFF;
inline constexpr int AUDIO_PLAY_REFUSED = 255;
// The module type under which the output registers with the message framework.
inline constexpr uint16_t AUDIO_PLAY_MODULE_TYPE = 1;

// The device side of one opening of an instance: its buffers and which of
// them the device holds. Shared with the sink's Done calls, so a late Done
// of a device being closed never touches a later opening's buffers.
struct AudioPlayDevice {
    std::array<std::array<uint8_t, AUDIO_PLAY_BUFFER_BYTES>, AUDIO_PLAY_BUFFERS> buffer{};
    std::array<std::atomic<bool>, AUDIO_PLAY_BUFFERS> queued{};
    std::unique_ptr<AudioSink> sink;
    int channels = 1;
    int sampleRate = 8000;

    int FreeBuffers() const;
};

struct AudioPlayInstance {
    int readerSession = -1;  // -1: the instance is free
    bool callersSession = false;
    // The audio buffer being decoded: its entry, where decoding stands in
    // its payload and how many bytes are left.
    MediaBlock* held = nullptr;
    const uint8_t* readAt = nullptr;
    int left = 0;
    int inputCodec = 0;  // what decodes the held bytes (PCM once a glue decoder ran)
    int inputChannels = 0;
    int inputRate = 0;
    std::vector<uint8_t> gathered;  // an entry of several blocks, in one piece
    std::vector<uint8_t> pcm;       // a glue decoder's output waiting for buffers
    std::shared_ptr<AudioPlayDevice> device;
    int current = 0;  // the buffer being filled, and its fill level
    uint32_t fill = 0;
    bool inputExhausted = false;
    bool paused = false;
    int16_t mpaDecoder = -1, gsmDecoder = -1, aacDecoder = -1;
    int16_t aacConfigLength = -1;  // what the AAC decoder was opened with
    uint8_t aacConfig[sizeof(AudioFrameFormat::config)] = {};
    SampleDecoderState state;
    AudioFrameFormat format;
    uint32_t volume = AUDIO_PLAY_FULL_VOLUME;
    int deviceOpenings = 0;
    uint64_t dropped = 0;  // frames that could not be parsed or decoded
};

class AudioPlayer {
public:
    // Registers the module with the message framework (started here, as is
    // the codec glue) and makes a sink with `makeSink` for every opening.
    explicit AudioPlayer(AudioSinkFactory makeSink);
    ~AudioPlayer();  // closes every instance
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // The module id that media pools and callers send notices to; 0xFFFF
    // when the module could not be registered (nothing opens then).
    uint16_t ModuleId() const { return m_module; }

    // Opens an instance on media cache `cacheOrSession` (a reader session
    // of its own, oldest data first), or with `callersSession` set on that
    // existing reader session, which stays the caller's. → 0-47, or -1.
    int Open(int cacheOrSession, int orientation, bool callersSession);
    // → 0, or AUDIO_PLAY_REFUSED for an instance outside 0-47.
    int Close(int instance);
    int SetVolume(int instance, uint32_t volume);
    // Reopens the device at a format (bits must be 16). → 0, -1 or refused.
    int SetFormat(int instance, int channels, int sampleRate, int bits);

    // One pass of the output thread: every instance served once, then the
    // module's messages. true when anything was done.
    bool Step();
    // Blocks until a buffer played, an instance opened or a message came.
    void Wait();
    bool QuitRequested() const { return m_quit; }

    // What an instance's device holds now (for tests).
    struct View {
        bool inUse = false;
        int queued = 0;
        bool paused = false;
        int channels = 0, sampleRate = 0;
        int deviceOpenings = 0;
        uint32_t fill = 0;
        uint64_t dropped = 0;
    };
    View Inspect(int instance) const;

private:
    bool Serve(AudioPlayInstance& in);
    bool TakeInput(AudioPlayInstance& in, int number);
    void GiveBackInput(AudioPlayInstance& in);
    bool OpenDevice(AudioPlayInstance& in, int number, int channels, int sampleRate);
    bool QueueCurrent(AudioPlayInstance& in);
    void Underrun(AudioPlayInstance& in, bool wrote);
    bool DecodeWithGlue(AudioPlayInstance& in, const uint8_t* payload, int length);

    AudioSinkFactory m_makeSink;
    uint16_t m_module = 0xFFFF;
    rt::Semaphore m_wake{0, 65535};
    mutable std::mutex m_table;
    std::array<AudioPlayInstance, AUDIO_PLAY_INSTANCES> m_instances;
    // Which instances are open, read by the thread without the table lock
    // (a pass skips the free ones at no cost).
    std::array<std::atomic<bool>, AUDIO_PLAY_INSTANCES> m_open{};
    bool m_quit = false;
};

// The process-wide output on SDL2 (or on the sinks of a factory installed
// with Audio_PlaySetSinkFactory before the first start). Reference counted.
// → the module id.
uint16_t Audio_PlayInit();
void Audio_PlayExit();
// Installs the sink factory of the next start (nullptr: SDL2 again).
void Audio_PlaySetSinkFactory(AudioSinkFactory makeSink);
// -1 when the module does not run, the first argument is negative or no
// instance is free.
int Audio_PlayOpen(int cacheOrSession, int orientation, int callersSession);
int Audio_PlayClose(int instance);
int Audio_PlaySetVolume(int instance, uint32_t volume);
int Audio_PlaySetFormat(int instance, int channels, int sampleRate, int bits);
// Instances open now (for tests).
int Audio_PlayInstancesInUse();
// Frames of an instance's stream dropped since it opened because they could
// not be parsed or decoded (0 for a free instance).
uint64_t Audio_PlayFramesDropped(int instance);

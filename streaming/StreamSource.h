// Where a stream's pictures come from. A source opens (recorder, login,
// channel, group), reports how far it got, and hands out the buffer cache
// its decoder fills; the control never looks behind it, so another
// transport (RTSP for other makers' devices) can be added beside the
// session-transport one without touching the callers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct BfcCache;

namespace dravik {

// What identifies one stream: recorder, login, channel and group (0 live).
struct StreamKey {
    std::string host;  // lower-case
    uint16_t port = 0;
    std::string user;
    std::string password;
    uint16_t channel = 0;
    uint32_t group = 0;
    bool playback = false;
    bool operator==(const StreamKey&) const = default;
};

enum class SourceState {
    Connecting,  // logging in, asking for the stream, linking
    Running,     // the transfer runs
    Refused,     // the last attempt failed (the source tries again on its own)
};

class StreamSource {
public:
    virtual ~StreamSource() = default;
    // Starts the stream; false when it cannot even be asked for.
    virtual bool Open() = 0;
    // Thread-safe.
    virtual SourceState State() const = 0;
    // Thread-safe: how many times the stream started running (a loss and
    // its recovery between two looks at State() show only here).
    virtual uint32_t Runs() const { return 0; }
    // The cache the decoder fills; nullptr before Open succeeded.
    virtual BfcCache* Cache() const = 0;
    // The media cache the coded frames arrive in (a second reader records
    // them), or -1 when the source has none.
    virtual int ReceiveCacheId() const { return -1; }
    virtual void Close() = 0;
    // Starts or stops the stream's sound; false when it cannot play (not
    // open, or no sound device). Sources without sound never play.
    virtual bool PlayAudio(bool on) {
        (void)on;
        return false;
    }
    // Audio frames dropped while the sound plays: they could not be parsed
    // or decoded.
    virtual uint64_t AudioFramesDropped() const { return 0; }
    // The media player's link behind the source, whose sound's format
    // (MPR_GetAudioFormat) a talk-back to its channel follows; false when
    // the source has none.
    virtual bool AudioLink(uint32_t* server, uint16_t* channel, uint32_t* group) const {
        (void)server, (void)channel, (void)group;
        return false;
    }
};

using StreamSourceFactory = std::function<std::unique_ptr<StreamSource>(const StreamKey&)>;

// The session transport on the recorder's video port, through the media
// player (MPR), receiver (MEDR) and decode manager (VDM).
std::unique_ptr<StreamSource> MakeTransportSource(const StreamKey& key);

// Reference-counted start and stop of the media pipeline for the control.
bool StartPipeline(uint16_t linkSlots, int audioBlocks, int videoBlocks, int frameRecords);
void StopPipeline();
// Forgets the recorder entries made for streams (at the pipeline's stop).
void ForgetServers();

}  // namespace dravik

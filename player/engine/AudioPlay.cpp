/*
 * Plays cached audio through a fixed table of instances, each with a reader session, decoders and
 * an output device of its own. One thread repeats Step: Serve takes entries from the session,
 * decodes them into the device's current buffer and queues it, then Step handles messages from the
 * media pools. The table lock guards the instances between that thread and callers of Open, Close
 * and the setters. The device's Done and new audio release the wake semaphore that Wait sleeps on.
 * The Audio_Play functions share one counted player, so each Audio_PlayInit needs its own
 * Audio_PlayExit.
 */
#include "player/engine/AudioPlay.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "core/MediaWords.h"
#include "player/engine/COD.h"

namespace {

// A glue decoder's output of one payload (several MPEG audio or AAC frames).
constexpr int kAudioPlayPcmRoom = 256 * 1024;
// The bytes gathered from an entry of several blocks.
constexpr std::size_t kAudioPlayMaxEntry = 64 * 1024;
constexpr int kAudioPlayOldestFirst = 2;
// The free buffers at which a playing device wakes the thread for a batch.
constexpr int kAudioPlayBatch = AUDIO_PLAY_BUFFERS / 2;

// These codecs go through a COD decoder that takes a whole payload at once and yields PCM; the
// others are left to AudioSampleDecode, which works unit by unit straight into the device buffer.
bool AudioPlayIsGlueCodec(int codec) {
    return codec == AUDIO_CODEC_AAC || codec == AUDIO_CODEC_AAC_B || codec == AUDIO_CODEC_MPA ||
           codec == AUDIO_CODEC_MPA_B || codec == AUDIO_CODEC_GSM;
}

// Whether `fill` bytes hold at least 60 ms of sound.
bool AudioPlayLongEnough(uint32_t fill, int channels, int rate) {
    // Sound is 16-bit, so 60 ms takes 0.06 * 2 * channels * rate bytes: 960 for mono at 8000 Hz,
    // 11520 for stereo at 48000 Hz. The 64-bit products keep high rates from overflowing.
    return int64_t(fill) * 100 >= int64_t(12) * channels * rate;
}

// Scales little-endian 16-bit samples in place, rounding towards zero: at half of full volume a
// sample of -1001 becomes -500. Full volume leaves the data untouched, and so is an odd last byte.
void AudioPlayApplyGain(uint8_t* data, uint32_t bytes, uint32_t volume) {
    if (volume >= AUDIO_PLAY_FULL_VOLUME) return;
    for (uint32_t i = 0; i + 1 < bytes; i += 2) {
        const int16_t v = static_cast<int16_t>(data[i] | data[i + 1] << 8);
        const int16_t g = static_cast<int16_t>(int64_t(v) * volume / AUDIO_PLAY_FULL_VOLUME);
        data[i] = static_cast<uint8_t>(g & 0xFF);
        data[i + 1] = static_cast<uint8_t>((static_cast<uint16_t>(g) >> 8) & 0xFF);
    }
}

// Resetting the slot to -1 makes a second call harmless and marks the decoder as absent for
// DecodeWithGlue.
void AudioPlayCloseDecoder(int16_t& slot) {
    if (slot >= 0) COD_CloseVideoDecoder(slot);
    slot = -1;
}

}  // namespace

// Done clears the flags without the table lock, so the number may already have grown when the
// caller uses it.
int AudioPlayDevice::FreeBuffers() const {
    int free = 0;
    for (const auto& q : queued) free += q ? 0 : 1;
    return free;
}

AudioPlayer::AudioPlayer(AudioSinkFactory makeSink) : m_makeSink(std::move(makeSink)) {
    MCT_Create();
    COD_Init(0);
    m_module = MCT_RegisterModule(AUDIO_PLAY_MODULE_TYPE, 0, 0);
    // Ties the module's messages to the same semaphore that the devices release, so one Wait
    // covers both sources.
    if (m_module != MCT_NO_MODULE) MCT_SetModuleEvent(m_module, &m_wake);
}

AudioPlayer::~AudioPlayer() {
    // Instances close while the module is still registered, because Close refuses to work without
    // one.
    for (int i = 0; i < AUDIO_PLAY_INSTANCES; ++i) Close(i);
    if (m_module != MCT_NO_MODULE) {
        // The event is a member of this object, so the module must let go of it before the object
        // is gone.
        MCT_SetModuleEvent(m_module, nullptr);
        MCT_UnregisterModule(m_module);
    }
    COD_Shutdown();
    MCT_Destroy();
}

// Replaces the instance's device and discards samples gathered but not yet queued; held input is
// kept. On failure in.device already points at the new, unopened device, so Open clears it to free
// the slot again.
bool AudioPlayer::OpenDevice(AudioPlayInstance& in, int number, int channels, int sampleRate) {
    if (in.device && in.device->sink) in.device->sink->Close();
    auto device = std::make_shared<AudioPlayDevice>();
    device->sink = m_makeSink ? m_makeSink() : nullptr;
    device->channels = channels;
    device->sampleRate = sampleRate;
    in.device = device;
    in.current = 0;
    in.fill = 0;
    in.paused = false;
    if (!device->sink) return false;
    ++in.deviceOpenings;
    (void)number;
    // The device's Done keeps its own opening alive. It wakes the thread at
    // half the buffers free or all of them; a pass that found the cache
    // empty meanwhile is woken by the next unit instead.
    std::weak_ptr<AudioPlayDevice> weak = device;
    // The callback touches this pointer only after the weak lock succeeds, so a late Done of a
    // released device stops before it reaches the player.
    rt::Semaphore* wake = &m_wake;
    if (!device->sink->Open(channels, sampleRate, [weak, wake](int buffer) {
            const auto d = weak.lock();
            if (!d || buffer < 0 || buffer >= AUDIO_PLAY_BUFFERS) return;
            d->queued[buffer] = false;
            const int free = d->FreeBuffers();
            // Exact comparison gives one wake per threshold instead of one per buffer: with four
            // buffers, at two free and at four free, but not at one or three.
            if (free == kAudioPlayBatch || free == AUDIO_PLAY_BUFFERS) wake->Release();
        }))
        return false;
    // A device starts as one that resumes: with four buffers queued, so a
    // stream whose first units trickle in does not begin with a stutter.
    device->sink->Pause();
    in.paused = true;
    return true;
}

// With callersSession false the first argument is a cache, and the session registered here is
// unregistered by Close. With true it is a session that stays the caller's. Returns the instance
// number, or -1 when no slot, device or session is to be had.
int AudioPlayer::Open(int cacheOrSession, int orientation, bool callersSession) {
    if (m_module == MCT_NO_MODULE || cacheOrSession < 0) return -1;
    int number = -1;
    {
        std::lock_guard lk(m_table);
        for (int i = 0; i < AUDIO_PLAY_INSTANCES && number < 0; ++i)
            if (m_instances[i].readerSession == -1 && !m_instances[i].device) number = i;
        if (number < 0) return -1;
        AudioPlayInstance& in = m_instances[number];
        in = AudioPlayInstance{};
        // The real format is unknown until the first entry is parsed, so mono at 8000 Hz is
        // provisional; Serve reopens the device if the input differs.
        if (!OpenDevice(in, number, 1, 8000)) {
            if (in.device && in.device->sink) in.device->sink->Close();
            in.device.reset();
            return -1;
        }
        // These two need no stream configuration and are opened ahead. A failed open is not fatal
        // here: the slot stays negative and DecodeWithGlue rejects the entries that need it. The
        // AAC decoder waits for its configuration.
        in.mpaDecoder = COD_OpenAudioDecoder(COD_AUDIO_MPA, nullptr, 0);
        in.gsmDecoder = COD_OpenAudioDecoder(COD_AUDIO_GSM, nullptr, 0);
        in.state = SampleDecoderState{};
        int session = cacheOrSession;
        // The instance number goes along with the registration; Step reads it back from the
        // payload of the audio message to find the instance to revive.
        if (!callersSession)
            session = MPM_RegisterAudioSession(cacheOrSession, m_module, orientation, kAudioPlayOldestFirst,
                                               MP_READER, static_cast<uint32_t>(number));
        if (session <= 0) {
            in.device->sink->Close();
            // A slot counts as free only with no session and no device, so leaving the device here
            // would block the slot for good.
            in.device.reset();
            AudioPlayCloseDecoder(in.mpaDecoder);
            AudioPlayCloseDecoder(in.gsmDecoder);
            return -1;
        }
        in.readerSession = session;
        in.callersSession = callersSession;
        m_open[number] = true;
    }
    // Audio may already lie in the cache, so the thread is woken to look at once.
    m_wake.Release();
    return number;
}

// Empties the slot under the lock, then releases what it held outside it. Closing an unused
// instance returns 0, so repeated calls do no harm.
int AudioPlayer::Close(int instance) {
    if (instance < 0 || instance >= AUDIO_PLAY_INSTANCES || m_module == MCT_NO_MODULE)
        return AUDIO_PLAY_REFUSED;
    std::shared_ptr<AudioPlayDevice> device;
    int session = -1;
    bool callers = false;
    MediaBlock* held = nullptr;
    int16_t decoders[3] = {-1, -1, -1};
    {
        std::lock_guard lk(m_table);
        AudioPlayInstance& in = m_instances[instance];
        if (in.readerSession == -1) return 0;
        session = in.readerSession;
        callers = in.callersSession;
        held = in.held;
        device = std::move(in.device);
        decoders[0] = in.mpaDecoder;
        decoders[1] = in.gsmDecoder;
        decoders[2] = in.aacDecoder;
        in = AudioPlayInstance{};
        m_open[instance] = false;
        // The slot stays taken until its device is closed below.
        in.device = device;
    }
    // The device is stopped without the table lock: the other instances
    // keep playing meanwhile.
    if (device && device->sink) device->sink->Close();
    // The block goes back through the session it was read from, so this must come before the
    // session is unregistered.
    if (held) MPM_RetAudioBuffer(session, held);
    if (!callers) MPM_UnregisterAudioSession(session);
    for (int16_t& d : decoders) AudioPlayCloseDecoder(d);
    std::lock_guard lk(m_table);
    // Only now can Open hand out this slot again.
    m_instances[instance].device.reset();
    return 0;
}

int AudioPlayer::SetVolume(int instance, uint32_t volume) {
    if (instance < 0 || instance >= AUDIO_PLAY_INSTANCES || m_module == MCT_NO_MODULE)
        return AUDIO_PLAY_REFUSED;
    std::lock_guard lk(m_table);
    AudioPlayInstance& in = m_instances[instance];
    // The gain is applied when a buffer is queued, so buffers already at the device keep the old
    // volume. On an unused instance the value is ignored, though the call still returns 0.
    if (in.readerSession != -1) in.volume = std::min(volume, AUDIO_PLAY_FULL_VOLUME);
    return 0;
}

// Only 16-bit output is accepted. The device reopens at once, cutting off what it was playing, and
// the format lasts until Serve meets input of another one.
int AudioPlayer::SetFormat(int instance, int channels, int sampleRate, int bits) {
    if (instance < 0 || instance >= AUDIO_PLAY_INSTANCES || m_module == MCT_NO_MODULE)
        return AUDIO_PLAY_REFUSED;
    if (bits != 16 || channels < 1 || sampleRate <= 0) return -1;
    std::lock_guard lk(m_table);
    AudioPlayInstance& in = m_instances[instance];
    if (in.readerSession == -1) return -1;
    return OpenDevice(in, instance, channels, sampleRate) ? 0 : -1;
}

// Ends the current input. The read pointer may lie inside the block, so it is cleared together
// with it; held is null when the input is decoded PCM, and then nothing is returned to the pool.
void AudioPlayer::GiveBackInput(AudioPlayInstance& in) {
    if (in.held) MPM_RetAudioBuffer(in.readerSession, in.held);
    in.held = nullptr;
    in.readAt = nullptr;
    in.left = 0;
}

// Decodes one payload into the instance's own PCM buffer and makes that the input to read. False
// means no decoder or no usable output, and TakeInput then drops the entry.
bool AudioPlayer::DecodeWithGlue(AudioPlayInstance& in, const uint8_t* payload, int length) {
    int16_t* slot = &in.mpaDecoder;
    if (in.format.codec == AUDIO_CODEC_GSM) slot = &in.gsmDecoder;
    if (in.format.codec == AUDIO_CODEC_AAC || in.format.codec == AUDIO_CODEC_AAC_B) {
        // Opened at first use, and again whenever the stream's
        // configuration changes (compared in place: no allocation a frame).
        const int16_t length =
            std::clamp<int16_t>(in.format.configLength, 0, static_cast<int16_t>(sizeof in.aacConfig));
        if (in.aacDecoder < 0 || length != in.aacConfigLength ||
            std::memcmp(in.format.config, in.aacConfig, static_cast<std::size_t>(length)) != 0) {
            // The old decoder was set up for another configuration, so it is replaced. If the new
            // one fails to open, the negative slot causes another try at the next AAC entry.
            AudioPlayCloseDecoder(in.aacDecoder);
            in.aacDecoder =
                COD_OpenAudioDecoder(COD_AUDIO_AAC, length > 0 ? in.format.config : nullptr, length);
            std::memcpy(in.aacConfig, in.format.config, static_cast<std::size_t>(length));
            in.aacConfigLength = length;
        }
        slot = &in.aacDecoder;
    }
    if (*slot < 0) return false;
    in.pcm.resize(kAudioPlayPcmRoom);
    int bytes = kAudioPlayPcmRoom, rate = 0, channels = 0;
    if (!COD_DecodeAudio(*slot, payload, length, in.pcm.data(), &bytes, &rate, &channels) || bytes <= 0 ||
        rate <= 0 || channels <= 0)
        return false;
    in.readAt = in.pcm.data();
    in.left = bytes;
    // From here on the input is plain PCM with the channels and rate the decoder reported, which
    // may differ from those in the frame header.
    in.inputCodec = AUDIO_CODEC_PCM;
    in.inputChannels = channels;
    in.inputRate = rate;
    return true;
}

// Takes the next entry of the reader session and makes its payload the
// held input. false when the session had nothing (the instance idles until
// the media pools send word).
bool AudioPlayer::TakeInput(AudioPlayInstance& in, int number) {
    (void)number;
    // Skips entries that cannot be used, counting each as dropped, until one yields input or the
    // session is empty.
    for (;;) {
        MediaBlock* block = nullptr;
        if (MPM_GetAudioBuffer(in.readerSession, &block) != 0 || !block) {
            // Keeps Serve from asking an empty session again; Step clears it when the pools
            // announce audio.
            in.inputExhausted = true;
            return false;
        }
        const uint8_t* data = block->dataStart;
        uint32_t length = block->used;
        // An entry in a single block is read in place; one in several is copied together first,
        // since the parser needs contiguous bytes.
        if (block->next) {
            in.gathered.clear();
            // Copying stops before the block that would pass the limit: of three blocks of 30000
            // bytes, two are gathered (60000) and the third is left out, as 90000 exceeds 65536.
            for (MediaBlock* b = block; b && in.gathered.size() + b->used <= kAudioPlayMaxEntry; b = b->next)
                in.gathered.insert(in.gathered.end(), b->dataStart, b->dataStart + b->used);
            data = in.gathered.data();
            length = static_cast<uint32_t>(in.gathered.size());
        }
        in.held = block;
        AudioBuffer buffer{data, length, static_cast<int>(block->mediaWord[MPM_BLOCK_WORD_CODEC])};
        if (AudioFrameParse(buffer, in.format) != 0) {
            ++in.dropped;
            GiveBackInput(in);
            continue;
        }
        const uint8_t* payload = data + in.format.headerLength;
        const int payloadLength = in.format.payloadLength;
        if (AudioPlayIsGlueCodec(in.format.codec)) {
            const bool decoded = DecodeWithGlue(in, payload, payloadLength);
            // The payload went to the decoder whole: the entry goes back now.
            const uint8_t* pcmAt = in.readAt;
            const int pcmLeft = in.left;
            GiveBackInput(in);
            if (!decoded) {
                ++in.dropped;
                continue;
            }
            // GiveBackInput cleared the read position, so it is restored. The PCM belongs to the
            // instance, not to the block, and outlives it.
            in.readAt = pcmAt;
            in.left = pcmLeft;
            return true;
        }
        if (!AudioSampleDecodes(in.format.codec, in.format.channels) || in.format.sampleRate <= 0 ||
            payloadLength <= 0) {
            ++in.dropped;
            GiveBackInput(in);  // no decoder for it: played as silence
            continue;
        }
        // This points into the block or the gathered copy, so the entry stays held until Serve has
        // consumed it all.
        in.readAt = payload;
        in.left = payloadLength;
        in.inputCodec = in.format.codec;
        in.inputChannels = in.format.channels;
        in.inputRate = in.format.sampleRate;
        return true;
    }
}

// Hands the buffer being filled to the device and moves on to the next in the ring. The caller
// must have checked that the current buffer is not queued.
bool AudioPlayer::QueueCurrent(AudioPlayInstance& in) {
    AudioPlayDevice& d = *in.device;
    uint8_t* data = d.buffer[in.current].data();
    AudioPlayApplyGain(data, in.fill, in.volume);
    // Set before Write, because Done may come before Write returns; setting it afterwards would
    // overwrite Done's false and leave the buffer taken.
    d.queued[in.current] = true;
    if (!d.sink->Write(in.current, data, in.fill)) d.queued[in.current] = false;
    in.current = (in.current + 1) % AUDIO_PLAY_BUFFERS;
    in.fill = 0;
    return true;
}

// Pauses a device that has run dry and restarts it once all buffers are queued. In between nothing
// changes, so a slow stream does not flip between the two states.
void AudioPlayer::Underrun(AudioPlayInstance& in, bool wrote) {
    if (!in.paused && wrote) return;
    const int queued = AUDIO_PLAY_BUFFERS - in.device->FreeBuffers();
    if (queued == 0 && !in.paused) {
        in.device->sink->Pause();
        in.paused = true;
    } else if (in.paused && queued == AUDIO_PLAY_BUFFERS) {
        in.device->sink->Restart();
        in.paused = false;
    }
}

// Fills and queues buffers for one instance until the device holds the next buffer, the input runs
// out or a format change has to wait. Needs the table lock. The result tells whether another pass
// is worthwhile.
bool AudioPlayer::Serve(AudioPlayInstance& in) {
    const int number = static_cast<int>(&in - m_instances.data());
    if (in.readerSession == -1 || !in.device || !in.device->sink) return false;
    bool worked = false, wrote = false;
    // Taken once on entry, so a batch that has begun goes on after its own writes push the free
    // count below the threshold.
    const bool batch = in.device->FreeBuffers() >= kAudioPlayBatch;
    for (;;) {
        // Looked up anew on each turn, because OpenDevice below replaces the device.
        AudioPlayDevice& d = *in.device;
        if (d.queued[in.current]) break;  // the device still holds the buffer to fill
        const bool holding = in.left > 0;
        if (!holding) {
            // A playing device with more than half its buffers queued takes
            // nothing new: the units wait in the cache for the pass that the
            // Done at half wakes, which takes them as one batch (and a pass
            // that found the cache empty would be woken by every unit).
            if (!in.paused && !batch) break;
            if (in.inputExhausted || !TakeInput(in, number)) break;
            worked = true;
        }
        if (in.inputChannels != d.channels || in.inputRate != d.sampleRate) {
            // Another format: what is buffered plays out first, then the
            // device reopens.
            if (in.fill > 0) {
                wrote = QueueCurrent(in);
                continue;
            }
            if (d.FreeBuffers() < AUDIO_PLAY_BUFFERS) {
                // A paused device plays nothing out and would normally restart only with all
                // buffers queued, which cannot happen while new input waits. Without this restart
                // the old sound would stay stuck and the change would not come.
                if (in.paused) {
                    d.sink->Restart();
                    in.paused = false;
                }
                // The input stays held; the Done that frees the last buffer wakes the thread for
                // the reopening.
                break;
            }
            if (!OpenDevice(in, number, in.inputChannels, in.inputRate)) {
                GiveBackInput(in);
                break;
            }
            worked = true;
            continue;
        }
        const int room = static_cast<int>(AUDIO_PLAY_BUFFER_BYTES - in.fill);
        const uint8_t* before = in.readAt;
        // Moves the read position and the remaining length forward itself. The state carries over
        // from call to call, so a unit may follow on from the one before.
        const int produced = AudioSampleDecode(d.buffer[in.current].data() + in.fill, room, in.inputCodec,
                                               &in.readAt, &in.left, in.inputChannels, in.state);
        worked = true;
        if (produced == 0 && in.readAt == before) {
            // No room for the next unit, or nothing the decoder can use.
            if (in.fill > 0) {
                wrote = QueueCurrent(in);
            } else {
                // The buffer is empty and still nothing moved, so more room cannot help. The input
                // is given up, or the loop would not end.
                ++in.dropped;
                GiveBackInput(in);
            }
            continue;
        }
        in.fill += static_cast<uint32_t>(produced);
        if (in.left <= 0) GiveBackInput(in);
        // Short units add up across entries: at 8000 Hz mono three units of 320 bytes reach 960
        // and go out as one buffer.
        if (AudioPlayLongEnough(in.fill, d.channels, d.sampleRate)) wrote = QueueCurrent(in);
    }
    Underrun(in, wrote);
    return worked || wrote;
}

// One pass of the playing thread: serves the open instances, then empties the message queue. False
// means nothing was done and the thread may wait.
bool AudioPlayer::Step() {
    // Drained before the work, so a release during the pass survives and ends the next Wait at
    // once. Draining afterwards could lose it.
    m_wake.Drain();
    bool worked = false;
    for (int i = 0; i < AUDIO_PLAY_INSTANCES; ++i) {
        if (!m_open[i]) continue;
        {
            // Locked for one instance at a time, with a yield after it, so that callers of Open,
            // Close or SetVolume get their turn.
            std::lock_guard lk(m_table);
            worked = Serve(m_instances[i]) || worked;
        }
        std::this_thread::yield();
    }
    if (m_module == MCT_NO_MODULE) return worked;
    uint8_t payload[16];
    for (;;) {
        uint16_t length = sizeof payload, sender = 0;
        const uint16_t id = MCT_ReceiveMessage(m_module, &length, &sender, payload);
        if (id == 0) break;
        // The length goes in as the room and comes back as the message's size. An oversized
        // message is still queued, so a second receive without a buffer removes it; otherwise this
        // loop would meet it again and again.
        if (length > sizeof payload) {  // not one of ours: taken and dropped
            MCT_ReceiveMessage(m_module, nullptr, &sender, nullptr);
            length = 0;
        }
        // Messages are read after the instances were served, so the thread must make another pass
        // before it waits, or a revived instance would sit idle.
        worked = true;
        if (id == MCT_MSG_QUIT) {
            m_quit = true;
        } else if (id == MPM_MSG_AUDIO_DATA && length >= 2) {
            // Audio came for a session that had found its cache empty.
            const int number = payload[0] | payload[1] << 8;
            std::lock_guard lk(m_table);
            if (number < AUDIO_PLAY_INSTANCES) m_instances[number].inputExhausted = false;
        }
    }
    return worked;
}

// Sleeps until something releases the semaphore, and puts the release back for the drain at the
// start of Step.
void AudioPlayer::Wait() {
    m_wake.Acquire();
    m_wake.Release();  // Step takes it
}

// Copies the state under the lock, so the values belong together. A number out of range gives a
// default View.
AudioPlayer::View AudioPlayer::Inspect(int instance) const {
    View v;
    if (instance < 0 || instance >= AUDIO_PLAY_INSTANCES) return v;
    std::lock_guard lk(m_table);
    const AudioPlayInstance& in = m_instances[instance];
    v.inUse = in.readerSession != -1;
    v.paused = in.paused;
    v.deviceOpenings = in.deviceOpenings;
    v.fill = in.fill;
    v.dropped = in.dropped;
    if (in.device) {
        v.queued = AUDIO_PLAY_BUFFERS - in.device->FreeBuffers();
        v.channels = in.device->channels;
        v.sampleRate = in.device->sampleRate;
    }
    return v;
}

// ---- The process-wide output ----

namespace {

struct AudioPlayModule {
    // A module still started when the process ends (a caller that never
    // called Audio_PlayExit) keeps its thread: joining it would wait for a
    // quit that nobody sends, and the process would never end.
    ~AudioPlayModule() {
        if (!thread) return;
        static_cast<void>(thread.release());
        static_cast<void>(player.release());
    }
    // Guards the fields below, but is not held while the thread is joined.
    std::mutex lock;
    int starts = 0;
    AudioSinkFactory makeSink;
    std::unique_ptr<AudioPlayer> player;
    std::unique_ptr<rt::Thread> thread;
};

AudioPlayModule& AudioPlayGlobal() {
    static AudioPlayModule m;
    return m;
}

// The lock covers only the lookup. The pointer is valid until the last Audio_PlayExit destroys the
// player, so calls through it must have ended by then.
AudioPlayer* AudioPlayRunning() {
    AudioPlayModule& m = AudioPlayGlobal();
    std::lock_guard lk(m.lock);
    return m.player.get();
}

}  // namespace

// Takes effect when the next player is created; one already running keeps its factory. An empty
// factory selects the SDL sink.
void Audio_PlaySetSinkFactory(AudioSinkFactory makeSink) {
    AudioPlayModule& m = AudioPlayGlobal();
    std::lock_guard lk(m.lock);
    m.makeSink = std::move(makeSink);
}

uint16_t Audio_PlayInit() {
    AudioPlayModule& m = AudioPlayGlobal();
    std::lock_guard lk(m.lock);
    // Counted even when the module could not be registered, so a failed start also needs its
    // Audio_PlayExit.
    if (m.starts++ > 0) return m.player ? m.player->ModuleId() : MCT_NO_MODULE;
    m.player = std::make_unique<AudioPlayer>(m.makeSink ? m.makeSink : AudioSinkFactory(&MakeSdlAudioSink));
    AudioPlayer* player = m.player.get();
    if (player->ModuleId() == MCT_NO_MODULE) return MCT_NO_MODULE;  // nothing can reach a thread
    m.thread = std::make_unique<rt::Thread>("Audio_Play_Main_Thread", [player] {
        while (!player->QuitRequested())
            if (!player->Step() && !player->QuitRequested()) player->Wait();
    });
    return player->ModuleId();
}

void Audio_PlayExit() {
    AudioPlayModule& m = AudioPlayGlobal();
    std::unique_ptr<AudioPlayer> player;
    std::unique_ptr<rt::Thread> thread;
    {
        std::lock_guard lk(m.lock);
        // An exit without a matching start is ignored, and an earlier one of several only lowers
        // the count.
        if (m.starts == 0 || --m.starts > 0) return;
        // Moved out under the lock, so later calls find no player and are refused while the
        // shutdown goes on without the lock.
        player = std::move(m.player);
        thread = std::move(m.thread);
    }
    for (int i = 0; i < AUDIO_PLAY_INSTANCES; ++i) player->Close(i);
    if (thread) {
        // The quit message is repeated until the framework takes it.
        const uint16_t module = player->ModuleId();
        while (MCT_SendMessage(module, MCT_MSG_QUIT, 0, module, 0, 0, nullptr, 0) != MCT_OK)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The thread uses a plain pointer to the player, so it must be joined before the player is
        // destroyed.
        thread.reset();  // joins
    }
    player.reset();
}

int Audio_PlayOpen(int cacheOrSession, int orientation, int callersSession) {
    AudioPlayer* p = AudioPlayRunning();
    return p ? p->Open(cacheOrSession, orientation, callersSession != 0) : -1;
}

int Audio_PlayClose(int instance) {
    AudioPlayer* p = AudioPlayRunning();
    return p ? p->Close(instance) : AUDIO_PLAY_REFUSED;
}

int Audio_PlaySetVolume(int instance, uint32_t volume) {
    AudioPlayer* p = AudioPlayRunning();
    return p ? p->SetVolume(instance, volume) : AUDIO_PLAY_REFUSED;
}

int Audio_PlaySetFormat(int instance, int channels, int sampleRate, int bits) {
    AudioPlayer* p = AudioPlayRunning();
    return p ? p->SetFormat(instance, channels, sampleRate, bits) : AUDIO_PLAY_REFUSED;
}

// Locks anew for each instance, so the number is not a snapshot of one moment.
int Audio_PlayInstancesInUse() {
    AudioPlayer* p = AudioPlayRunning();
    int n = 0;
    for (int i = 0; p && i < AUDIO_PLAY_INSTANCES; ++i) n += p->Inspect(i).inUse ? 1 : 0;
    return n;
}

// The count belongs to the present opening: Close resets the instance, and with it the count, to
// its defaults.
uint64_t Audio_PlayFramesDropped(int instance) {
    AudioPlayer* p = AudioPlayRunning();
    return p ? p->Inspect(instance).dropped : 0;
}

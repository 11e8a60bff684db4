/*
 * Start and Stop only queue a wish under m_lock. One worker thread takes the wishes in order,
 * closes the slot it holds and, for a start, opens the next. The same condition variable wakes the
 * worker for new work and Settle when the work is done. Shutdown drops what is still queued; the
 * worker then closes its slot and ends the session before it is joined.
 */
#include "streaming/Talkback.h"

#include "session/control/APC.h"
#include "session/media/AudioFmt.h"
#include "session/media/AudioPost.h"
#include "session/media/MPR.h"

namespace dravik {

namespace {

// The format of the talk-back: the channel's own audio codec when its
// stream carries one the encoders serve, else G.711 µ-law, 8 kHz, mono.
AudioFormat FormatOf(const TalkbackTarget& t, const Talkback::Trace& trace) {
    AudioFormat f{};
    f.codec = kAudioCodecPcmu;
    f.sampleRate = 8000;
    f.channels = 1;
    AudioFrameFormat heard{};
    if (!t.link || MPR_GetAudioFormat(t.server, t.linkChannel, t.group, &heard) != 1) return f;
    AudioFormat own{};
    own.codec = static_cast<uint32_t>(heard.codec);
    own.sampleRate = static_cast<uint32_t>(heard.sampleRate);
    own.channels = heard.channels;
    own.blockSize = heard.payloadLength;
    own.reserved[0] = heard.flags[0];
    own.reserved[1] = heard.flags[1];
    own.reserved[2] = heard.tagged;
    AudioFmt_MapCodec(&own);
    AudioFmt_FillDefaults(&own);
    // Codec 150 passes without asking AudioSampleEncodes, but it too needs a positive frame size
    // below, or G.711 is sent.
    const bool encodes =
        own.codec == 150 || AudioSampleEncodes(static_cast<int>(own.codec), static_cast<int>(own.channels));
    if (!encodes ||
        AudioPost_PcmFrameBytes(own.codec, own.sampleRate, static_cast<uint16_t>(own.blockSize)) <= 0) {
        if (trace)
            trace("talk-back to channel " + std::to_string(t.channel) + ": codec " +
                  std::to_string(own.codec) + " cannot be encoded, G.711 u-law is sent");
        return f;
    }
    return own;
}

}  // namespace

// m_thread is the last member declared, so the lock, queue and flags exist before Run uses them.
Talkback::Talkback(Trace trace) : m_trace(std::move(trace)), m_thread([this] { Run(); }) {}

Talkback::~Talkback() {
    Shutdown();
}

void Talkback::Start(const TalkbackTarget& target) {
    std::lock_guard lk(m_lock);
    if (m_quit) return;
    m_queue.push_back(target);
    m_cv.notify_all();
}

void Talkback::Stop() {
    std::lock_guard lk(m_lock);
    if (m_quit) return;
    m_queue.push_back(std::nullopt);
    m_cv.notify_all();
}

void Talkback::Shutdown() {
    {
        std::lock_guard lk(m_lock);
        // A repeated call, such as the destructor's after an explicit Shutdown, finds the thread
        // joined and returns.
        if (m_quit && !m_thread.joinable()) return;
        m_quit = true;
        m_queue.clear();
        m_cv.notify_all();
    }
    if (m_thread.joinable()) m_thread.join();
}

int Talkback::Slot() const {
    std::lock_guard lk(m_lock);
    if (m_slot < 0) return -1;
    const ApcSlot now = APC_GetSlot(m_slot);
    return now.active && now.stream == m_stream ? m_slot : -1;
}

bool Talkback::Settle(std::chrono::milliseconds limit) const {
    std::unique_lock lk(m_lock);
    // An empty queue is not enough: the last wish leaves it before it is carried out, and m_busy
    // covers that time. When the limit passes first, the result is false.
    return m_cv.wait_for(lk, limit, [this] { return m_queue.empty() && !m_busy; });
}

void Talkback::Run() {
    for (;;) {
        std::optional<TalkbackTarget> next;
        {
            std::unique_lock lk(m_lock);
            m_busy = false;
            m_cv.notify_all();
            m_cv.wait(lk, [this] { return m_quit || !m_queue.empty(); });
            if (m_quit) break;
            next = m_queue.front();
            m_queue.pop_front();
            m_busy = true;
        }
        // Runs without the lock, so callers can queue meanwhile. Starts for A and then B open A,
        // close it and open B.
        Close();
        if (next) Open(*next);
    }
    Close();
    if (m_sessionStarted) APC_Shutdown();
    m_sessionStarted = false;
    std::lock_guard lk(m_lock);
    m_busy = false;
    m_cv.notify_all();
}

void Talkback::Open(const TalkbackTarget& t) {
    // After a failed init the flag stays false, so the next start tries again.
    if (!m_sessionStarted) m_sessionStarted = APC_Init(nullptr) == 0;
    const AudioFormat format = FormatOf(t, m_trace);
    const ServiceRecord service{t.host, t.port, t.user, t.password};
    const int slot = APC_OpenSlot(&service, format, t.port, t.channel, 0, false);
    if (slot < 0 && m_trace)
        m_trace("talk-back to channel " + std::to_string(t.channel) + " on " + t.host +
                " did not start: no microphone, or the sound device refused it");
    // Taken only once the slow open has returned; slot and stream change together, so Slot() never
    // compares a mixed pair.
    std::lock_guard lk(m_lock);
    m_slot = slot;
    m_stream = slot >= 0 ? APC_GetSlot(slot).stream : -1;
}

void Talkback::Close() {
    int slot, stream;
    {
        std::lock_guard lk(m_lock);
        slot = m_slot;
        stream = m_stream;
        // Forgotten before the device is closed, so Slot() already answers -1 meanwhile.
        m_slot = m_stream = -1;
    }
    // A slot the device refused was ended by the session component and may
    // serve another talk-back by now: only our own is closed.
    if (slot < 0) return;
    const ApcSlot now = APC_GetSlot(slot);
    if (now.active && now.stream == stream) APC_CloseSlot(slot);
}

}  // namespace dravik

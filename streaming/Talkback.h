// Talk-back of the streaming control: the operator's microphone to one
// channel's speaker, through the session component's talk-back slots (one
// slot at a time). Opening a slot may wait for the channel's audio format
// and for the sound device, so every start and stop runs on a thread of its
// own; the UI thread only hands over what is wanted.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace dravik {

// Where the talk-back goes and the link whose sound gives its format (none:
// G.711 µ-law, 8 kHz, mono).
struct TalkbackTarget {
    std::string host;
    uint16_t port = 0;
    std::string user;
    std::string password;
    uint16_t channel = 0;
    bool link = false;
    uint32_t server = 0;
    uint16_t linkChannel = 0;
    uint32_t group = 0;
};

class Talkback {
public:
    using Trace = std::function<void(const std::string&)>;
    explicit Talkback(Trace trace);
    ~Talkback();  // Shutdown()
    Talkback(const Talkback&) = delete;
    Talkback& operator=(const Talkback&) = delete;

    // Replaces a running talk-back by one to `target`.
    void Start(const TalkbackTarget& target);
    void Stop();
    // Stops and waits until the microphone is closed; nothing starts after it.
    void Shutdown();
    // The talk-back slot open now (-1 none); for tests and monitoring.
    int Slot() const;
    // Waits (real time, bounded) until no start or stop is pending.
    bool Settle(std::chrono::milliseconds limit) const;

private:
    void Run();
    void Open(const TalkbackTarget& target);
    void Close();

    Trace m_trace;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_cv;
    std::deque<std::optional<TalkbackTarget>> m_queue;  // nullopt: stop
    bool m_busy = false;
    bool m_quit = false;
    bool m_sessionStarted = false;  // worker thread only
    int m_slot = -1;
    int m_stream = -1;  // the slot's live stream: the slot is still ours while it holds it
    std::thread m_thread;
};

}  // namespace dravik

// Serves a framework module's messages on an I/O loop's own thread: the
// sender of a message hands it straight into the pump's own list (the
// module's sink: no payload block, queue slot or receive, and the loop
// thread may be busy with its sockets) and wakes the loop, which hands each
// message to `serve` in arrival order. A message crosses one thread (sender
// -> loop thread) instead of two (sender -> a thread waiting on the module
// -> loop thread), which a video stream pays once per frame. The lists keep
// their memory from turn to turn: a message costs no allocation.
//
// Start() attaches to the module (and takes what was queued before);
// Stop() detaches, after which no new turn is posted and messages stay in
// the module's queue. Destroy the pump only once the loop no longer runs its
// posted functions.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "platform/rt/IoLoop.h"

namespace vtc {

class ModulePump {
public:
    using Serve = std::function<void(uint16_t id, uint16_t sender, std::span<const uint8_t> payload)>;

    // `bufferBytes`: the longest payload taken; a longer one is dropped
    // with a log line.
    ModulePump(rt::IoLoop& loop, uint16_t module, std::size_t bufferBytes, Serve serve);
    ~ModulePump();
    ModulePump(const ModulePump&) = delete;
    ModulePump& operator=(const ModulePump&) = delete;

    void Start();
    void Stop();

private:
    // Messages in arrival order, their payloads side by side in one buffer.
    struct List {
        struct Entry {
            uint16_t id, sender;
            uint32_t at, length;  // of the payload in `bytes`
        };
        std::vector<Entry> entries;
        std::vector<uint8_t> bytes;
        void Add(uint16_t id, uint16_t sender, const void* payload, uint32_t length);
        void Clear();
    };

    static bool OnMessage(void* self, uint16_t id, uint16_t sender, const void* payload, uint32_t length);
    // Under m_mutex: what the module's queue holds, into m_taken.
    void TakeQueued();
    void PostTurn();
    void Turn();

    rt::IoLoop& m_loop;
    const uint16_t m_module;
    Serve m_serve;
    std::mutex m_mutex;             // m_taken, and taking off the module's queue
    std::vector<uint8_t> m_buffer;  // under m_mutex: a queued message's payload
    List m_taken;                   // under m_mutex
    List m_serving;                 // the loop thread's: the turn's messages
    std::atomic<bool> m_running{false}, m_posted{false};
};

}  // namespace vtc

// Serves a framework module's queue on an I/O loop's own thread: the sender
// of a message takes it off the module's queue at once (the module's queue
// is short and the loop thread may be busy with its sockets) into the
// pump's own list, and wakes the loop, which hands each message to `serve`
// in arrival order. A message crosses one thread (sender -> loop thread)
// instead of two (sender -> a thread waiting on the module -> loop thread),
// which a video stream pays once per frame.
//
// Start() attaches to the module (and takes what was queued before);
// Stop() detaches, after which no new turn is posted. Destroy the pump only
// once the loop no longer runs its posted functions.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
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
    struct Taken {
        uint16_t id;
        uint16_t sender;
        std::vector<uint8_t> payload;
    };

    static void OnQueued(void* self);
    void Take();
    void PostTurn();
    void Turn();

    rt::IoLoop& m_loop;
    const uint16_t m_module;
    Serve m_serve;
    std::mutex m_mutex;             // taking off the module's queue, m_taken
    std::vector<uint8_t> m_buffer;  // under m_mutex
    std::deque<Taken> m_taken;      // under m_mutex, oldest first
    std::atomic<bool> m_running{false}, m_posted{false};
};

}  // namespace vtc

#include "session/transport/VtcModulePump.h"

#include "core/LOG.h"
#include "core/MCT.h"

namespace vtc {

ModulePump::ModulePump(rt::IoLoop& loop, uint16_t module, std::size_t bufferBytes, Serve serve)
    : m_loop(loop), m_module(module), m_serve(std::move(serve)), m_buffer(bufferBytes) {}

ModulePump::~ModulePump() {
    Stop();
}

void ModulePump::Start() {
    m_running = true;
    m_posted = false;
    MCT_SetModuleHook(m_module, &ModulePump::OnQueued, this);
    Take();  // messages queued before the hook was attached
}

void ModulePump::Stop() {
    if (!m_running.exchange(false)) return;
    // Once this returns no sender is inside the hook.
    MCT_SetModuleHook(m_module, nullptr, nullptr);
}

// On the sender's thread, once its message is queued.
void ModulePump::OnQueued(void* self) {
    static_cast<ModulePump*>(self)->Take();
}

// Any thread: moves what the module's queue holds into m_taken, in the
// queue's order (one taker at a time), and makes sure a turn will serve it.
void ModulePump::Take() {
    {
        std::lock_guard lk(m_mutex);
        for (;;) {
            uint16_t length = static_cast<uint16_t>(m_buffer.size());
            uint16_t sender = 0;
            const uint16_t id = MCT_ReceiveMessage(m_module, &length, &sender, m_buffer.data());
            if (id == 0) break;
            if (length > m_buffer.size()) {
                // The framework keeps a message too long for the buffer queued
                // for a larger one: take it out without its payload.
                MCT_ReceiveMessage(m_module, nullptr, nullptr, nullptr);
                LOG_Print("[VTC] message 0x%04X of %u bytes from module %u dropped: longer than %u bytes", id,
                          static_cast<unsigned>(length), static_cast<unsigned>(sender),
                          static_cast<unsigned>(m_buffer.size()));
                continue;
            }
            m_taken.push_back(
                {id, sender, std::vector<uint8_t>(m_buffer.begin(), m_buffer.begin() + length)});
        }
        if (m_taken.empty()) return;
    }
    PostTurn();
}

// One turn posted however many messages arrive before it runs.
void ModulePump::PostTurn() {
    if (m_posted.exchange(true)) return;
    m_loop.Post([this] { Turn(); });
}

void ModulePump::Turn() {
    if (!m_running) return;
    m_posted = false;
    std::deque<Taken> batch;
    {
        std::lock_guard lk(m_mutex);
        batch.swap(m_taken);
    }
    for (const Taken& t : batch) {
        m_serve(t.id, t.sender, std::span<const uint8_t>(t.payload.data(), t.payload.size()));
        if (!m_running) return;
    }
}

}  // namespace vtc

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
    {
        // Held while the sink is attached and the queue emptied: a message
        // sent meanwhile waits for it, so it joins the list after the ones
        // queued before.
        std::lock_guard lk(m_mutex);
        MCT_SetModuleSink(m_module, &ModulePump::OnMessage, this);
        TakeQueued();
        if (m_taken.entries.empty()) return;
    }
    PostTurn();
}

void ModulePump::Stop() {
    if (!m_running.exchange(false)) return;
    // Once this returns no sender is inside the sink.
    MCT_SetModuleSink(m_module, nullptr, nullptr);
}

void ModulePump::List::Add(uint16_t id, uint16_t sender, const void* payload, uint32_t length) {
    const auto at = static_cast<uint32_t>(bytes.size());
    if (length) {
        const auto* p = static_cast<const uint8_t*>(payload);
        bytes.insert(bytes.end(), p, p + length);
    }
    entries.push_back({id, sender, at, length});
}

void ModulePump::List::Clear() {
    entries.clear();
    bytes.clear();
}

namespace {
void LogDropped(uint16_t id, std::size_t length, uint16_t sender, std::size_t limit) {
    LOG_Print("[VTC] message 0x%04X of %u bytes from module %u dropped: longer than %u bytes", id,
              static_cast<unsigned>(length), static_cast<unsigned>(sender), static_cast<unsigned>(limit));
}
}  // namespace

// On the sender's thread.
bool ModulePump::OnMessage(void* self, uint16_t id, uint16_t sender, const void* payload, uint32_t length) {
    auto* pump = static_cast<ModulePump*>(self);
    if (length > pump->m_buffer.size()) {
        LogDropped(id, length, sender, pump->m_buffer.size());
        return true;
    }
    {
        std::lock_guard lk(pump->m_mutex);
        pump->m_taken.Add(id, sender, payload, length);
    }
    pump->PostTurn();
    return true;
}

void ModulePump::TakeQueued() {
    for (;;) {
        uint16_t length = static_cast<uint16_t>(m_buffer.size());
        uint16_t sender = 0;
        const uint16_t id = MCT_ReceiveMessage(m_module, &length, &sender, m_buffer.data());
        if (id == 0) break;
        if (length > m_buffer.size()) {
            // The framework keeps a message too long for the buffer queued
            // for a larger one: take it out without its payload.
            MCT_ReceiveMessage(m_module, nullptr, nullptr, nullptr);
            LogDropped(id, length, sender, m_buffer.size());
            continue;
        }
        m_taken.Add(id, sender, m_buffer.data(), length);
    }
}

// One turn posted however many messages arrive before it runs.
void ModulePump::PostTurn() {
    if (m_posted.exchange(true)) return;
    m_loop.Post([this] { Turn(); });
}

void ModulePump::Turn() {
    if (!m_running) return;
    m_posted = false;
    {
        std::lock_guard lk(m_mutex);
        std::swap(m_serving, m_taken);
    }
    for (const List::Entry& e : m_serving.entries) {
        m_serve(e.id, e.sender, std::span<const uint8_t>(m_serving.bytes.data() + e.at, e.length));
        if (!m_running) break;
    }
    m_serving.Clear();
}

}  // namespace vtc

/*
 * Turns 16-byte setup commands into media channels and passes XML text over them. An open command
 * ties a session to a connection number; a later one creates the cache and media session behind
 * its channel, and the answer waits until OnChannelAdded brings the MemoryID. From then on Serve
 * reads requests from the send halves and writes each non-empty reply to the receive half with the
 * same connection number. Entries leave m_channels through End, which gives back what they hold.
 * There is no lock, so calls must come from one thread.
 */
#include "tools/simrec/SimServiceLinks.h"

#include <algorithm>
#include <cstring>

#include "core/MPM.h"
#include "core/MPM_Frame.h"

namespace simrec {

namespace {

constexpr uint32_t kSetupMagic = 0xA002;
constexpr uint16_t kOpenChannel = 17;
constexpr int kHalfReceive = 0;
constexpr std::size_t kHeader = 12;
constexpr uint32_t kKindRequest = 1, kKindReply = 2, kKindNotify = 3;
// Messages a half's cache holds at once (their blocks come from the pools).
constexpr int kChannelNodes = 16;

}  // namespace

SimServiceLinks::~SimServiceLinks() {
    // The m_host callbacks run from here for channels still held, so whatever they refer to must
    // outlive this object.
    EndAll();
}

void SimServiceLinks::SetupReply(uint32_t replyKey, const uint16_t words[6], uint16_t argument) {
    std::vector<uint8_t> d(16);
    uint16_t w[6];
    std::memcpy(w, words, sizeof w);
    w[1] = argument;
    std::memcpy(d.data(), &kSetupMagic, 4);
    std::memcpy(d.data() + 4, w, sizeof w);
    m_host.reply(replyKey, std::move(d));
}

bool SimServiceLinks::OnCommand(const vtc::ServerCommand& c) {
    uint32_t magic = 0;
    // Four bytes of magic and six 16-bit words make exactly 16, so after this test both copies
    // stay within the data.
    if (c.length != 16) return false;
    std::memcpy(&magic, c.data, 4);
    if (magic != kSetupMagic) return false;
    uint16_t w[6];
    std::memcpy(w, c.data + 4, sizeof w);
    const int half = w[4] == kHalfReceive ? kHalfReceive : 1;
    if (w[0] == kOpenChannel) {
        // The receive half opens first and numbers the connection; the send
        // half comes with that number.
        const uint16_t connection = half == kHalfReceive ? ++m_nextConnection : w[1];
        // With m_nextConnection starting at 0x40, the first receive half is given 0x41, and its
        // send half sends 0x41 back, so both sessions map to one number.
        m_connectionOf[c.sessionId] = connection;
        SetupReply(c.replyKey, w, connection);
        return true;
    }
    Channel ch;
    ch.connection = m_connectionOf.count(c.sessionId) ? m_connectionOf[c.sessionId] : 0;
    ch.half = half;
    ch.session = c.sessionId;
    ch.replyKey = c.replyKey;
    std::memcpy(ch.words, w, sizeof w);
    ch.cache = MPM_Create_Media_Cache(0, kChannelNodes);
    if (ch.cache <= 0) {
        SetupReply(c.replyKey, w, 0);
        return true;
    }
    // The recorder writes the receive half and reads the send half.
    ch.mediaSession = MPM_RegisterSession(ch.cache, 1, half == kHalfReceive ? 2 : 1, 0, 0);
    if (ch.mediaSession <= 0) {
        m_host.dropCache(ch.cache);
        SetupReply(c.replyKey, w, 0);
        return true;
    }
    const uint32_t key = kUserBit | m_nextKey++;
    // Stored before addChannel is called, so that OnChannelAdded finds the entry by its key even
    // if the event comes at once. The first key is 0x80000001.
    m_channels[key] = ch;
    vtc::ServerAddChannelRequest add{};
    add.CacheID = static_cast<uint16_t>(ch.cache);
    add.kind = 1;
    add.parameter = 1;
    add.userValue = key;
    m_host.addChannel(add);
    return true;
}

bool SimServiceLinks::OnChannelAdded(const vtc::ServerChannelAdded& e) {
    if (!(e.userValue & kUserBit)) return false;
    auto it = m_channels.find(e.userValue);
    if (it == m_channels.end()) return true;
    Channel& ch = it->second;
    if (e.status != 0) {
        SetupReply(ch.replyKey, ch.words, 0);
        End(e.userValue);
        return true;
    }
    ch.memoryId = e.memoryId;
    SetupReply(ch.replyKey, ch.words, e.memoryId);
    return true;
}

bool SimServiceLinks::OnChannelClosed(uint32_t userValue) {
    if (!(userValue & kUserBit)) return false;
    if (auto it = m_channels.find(userValue); it != m_channels.end()) {
        it->second.memoryId = 0;  // the client closed it: nothing to close here
        End(userValue);
    }
    return true;
}

void SimServiceLinks::OnSessionClosed(uint16_t session) {
    m_connectionOf.erase(session);
    // End erases from m_channels, so the keys are gathered first; erasing inside the loop would
    // invalidate its iterator.
    std::vector<uint32_t> keys;
    for (const auto& [key, ch] : m_channels)
        if (ch.session == session) keys.push_back(key);
    for (uint32_t key : keys) End(key);
}

void SimServiceLinks::EndAll() {
    while (!m_channels.empty()) End(m_channels.begin()->first);
    m_connectionOf.clear();
}

void SimServiceLinks::End(uint32_t key) {
    auto it = m_channels.find(key);
    if (it == m_channels.end()) return;
    // A copy, since the entry is erased before the callbacks run: a nested End for the same key
    // then finds nothing and releases nothing twice.
    const Channel ch = it->second;
    m_channels.erase(it);
    if (ch.memoryId) m_host.closeChannel(ch.memoryId);
    if (ch.mediaSession > 0) MPM_UnregisterSession(ch.mediaSession);
    if (ch.cache > 0) m_host.dropCache(ch.cache);
}

SimServiceLinks::Channel* SimServiceLinks::ReceiveHalf(uint16_t connection) {
    for (auto& [key, ch] : m_channels)
        if (ch.connection == connection && ch.half == kHalfReceive && ch.memoryId) return &ch;
    return nullptr;
}

bool SimServiceLinks::Write(const Channel& to, uint32_t kind, uint32_t tag, const std::string& text) {
    std::string all(kHeader, '\0');
    const uint32_t words[3] = {kind, tag, 0};
    std::memcpy(all.data(), words, sizeof words);
    all += text;
    return MPM_WriteVideoFrame(to.mediaSession, all.data(), static_cast<uint32_t>(all.size())) == 0;
}

bool SimServiceLinks::Serve() {
    struct Request {
        uint16_t connection, session;
        uint32_t tag;
        std::string text;
    };
    std::vector<Request> got;
    for (const auto& [key, ch] : m_channels) {
        if (ch.half == kHalfReceive || !ch.memoryId) continue;
        VideoFrameRecord* f = nullptr;
        while (MPM_GetVideoFrame(ch.mediaSession, &f) == 0 && f) {
            std::string all;
            for (VideoBlock* b = f->firstBlock; b; b = b->next)
                all.append(reinterpret_cast<const char*>(b->dataStart), b->used);
            // The text is already copied, so the frame goes back before the checks below, and a
            // block they reject is returned too.
            MPM_RetVideoFrame(ch.mediaSession, f);
            f = nullptr;
            if (all.size() < kHeader) continue;
            uint32_t w[2];
            std::memcpy(w, all.data(), sizeof w);
            if (w[0] != kKindRequest) continue;
            // The text ends at its terminating zero.
            const char* text = all.data() + kHeader;
            got.push_back(
                {ch.connection, ch.session, w[1], std::string(text, strnlen(text, all.size() - kHeader))});
        }
    }
    // Replies are made after the walk over m_channels, so a request callback that ends channels
    // cannot disturb it. The receive half is looked up anew for each reply.
    for (const Request& r : got) {
        const std::string reply = m_host.request(r.session, r.text);
        if (reply.empty()) continue;
        if (const Channel* to = ReceiveHalf(r.connection)) Write(*to, kKindReply, r.tag, reply);
    }
    return !got.empty();
}

// Counts the receive halves whose write succeeded: with three set up and one write failing, the
// result is 2.
int SimServiceLinks::Notify(uint32_t code, const std::string& text) {
    int n = 0;
    for (const auto& [key, ch] : m_channels)
        if (ch.half == kHalfReceive && ch.memoryId) n += Write(ch, kKindNotify, code, text) ? 1 : 0;
    return n;
}

}  // namespace simrec

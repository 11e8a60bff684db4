/*
 * Sets up service halves from the poll thread's calls and serves their text from a thread of its
 * own. OnCommand records a half, then gives it a cache and asks for its channel; OnChannelAdded
 * answers with the MemoryID. Run reads requests off the send halves, gets replies from the hooks
 * and queues them in m_out, where Notify puts its notifications too; Run alone writes that queue
 * out, finding receive halves by connection number. m_m guards the halves, the queue and the
 * caches waiting to be destroyed, and Run lets go of it while the hooks work.
 */
#include "tools/simrec/SimServices.h"

#include <algorithm>
#include <cstring>

#include "core/MPM.h"
#include "core/MPM_Frame.h"
#include "platform/rt/Clock.h"
#include "session/transport/VtcServer.h"

namespace simrec {

namespace {

using namespace std::chrono_literals;

constexpr uint16_t kOpenChannel = 17, kReceiveMemory = 18, kSendMemory = 19;
constexpr int kHalfReceive = 0;
constexpr std::size_t kHeader = 12;
constexpr int kCacheBlocks = 64;
constexpr auto kPass = 2ms;  // how often the requests are looked at

}  // namespace

SimServices::SimServices(ServiceHooks hooks) : m_hooks(std::move(hooks)) {
    m_thread = std::thread([this] { Run(); });
}

SimServices::~SimServices() {
    {
        std::lock_guard lk(m_m);
        m_running = false;
    }
    m_cv.notify_all();
    m_thread.join();
}

void SimServices::Reply(vtc::VtcServerSide& server, uint32_t replyKey, const uint16_t words[6],
                        uint16_t argument) {
    vtc::ServerReplyRequest r{};
    r.replyKey = replyKey;
    r.length = 16;
    uint16_t w[6];
    std::memcpy(w, words, sizeof w);
    w[1] = argument;
    std::memcpy(r.data, &kServiceSetupMagic, 4);
    std::memcpy(r.data + 4, w, sizeof w);
    server.ServerReply(r);
}

bool SimServices::OnCommand(vtc::VtcServerSide& server, const vtc::ServerCommand& c,
                            const std::string& user) {
    uint32_t magic = 0;
    if (c.length != 16) return false;
    std::memcpy(&magic, c.data, 4);
    if (magic != kServiceSetupMagic) return false;
    uint16_t w[6];
    std::memcpy(w, c.data + 4, sizeof w);
    const uint16_t command = w[0];
    const int half = w[4] == kHalfReceive ? 0 : 1;
    std::lock_guard lk(m_m);
    if (command == kOpenChannel) {
        // The receive half opens first and gets the service's number; the
        // send half names it.
        const uint16_t connection = half == kHalfReceive ? m_nextConnection++ : w[1];
        Half h;
        h.session = c.sessionId;
        h.connection = connection;
        h.half = half;
        h.user = user;
        // A repeated open of the session's half starts it afresh.
        for (auto it = m_halves.begin(); it != m_halves.end();) {
            if (it->second.session == c.sessionId) {
                Release(it->second);
                it = m_halves.erase(it);
            } else {
                ++it;
            }
        }
        // A fresh key for each open, the first being 0x80000001, keeps late channel events of a
        // replaced half from reaching the new one.
        m_halves[0x80000000u | ++m_nextHalf] = h;
        Reply(server, c.replyKey, w, connection);
        m_cv.notify_all();
        return true;
    }
    if (command != kReceiveMemory && command != kSendMemory) return true;  // not answered
    for (auto& [value, h] : m_halves) {
        // Commands 18 and 19 are treated alike, as a session has one half at most and that half's
        // own role counts. A half that already has a cache is passed over, so a repeated command
        // adds no second channel.
        if (h.session != c.sessionId || h.cache > 0) continue;
        h.cache = MPM_Create_Media_Cache(0, kCacheBlocks);
        // The recorder writes what the control's receive half reads, and
        // reads what its send half writes.
        h.mpmSession =
            h.cache > 0 ? MPM_RegisterSession(h.cache, 1, h.half == kHalfReceive ? 2 : 1, 0, 0) : -1;
        if (h.mpmSession <= 0) {
            Release(h);
            return true;
        }
        // The answer needs the MemoryID, which comes later with OnChannelAdded, so the key and the
        // words are kept here. The userValue leads back to this half.
        h.replyKey = c.replyKey;
        std::memcpy(h.words, w, sizeof w);
        vtc::ServerAddChannelRequest add{};
        add.CacheID = static_cast<uint16_t>(h.cache);
        add.kind = 1;
        add.parameter = 1;
        add.userValue = value;
        server.ServerAddChannel(add);
        return true;
    }
    return true;
}

void SimServices::OnChannelAdded(vtc::VtcServerSide& server, const vtc::ServerChannelAdded& e) {
    std::lock_guard lk(m_m);
    auto it = m_halves.find(e.userValue);
    if (it == m_halves.end()) return;
    Half& h = it->second;
    // The entry stays in the map with its cache at -1, so another MemoryID command on the session
    // can try again; no answer is sent for this one.
    if (e.status != 0) {
        Release(h);  // the control's supervision opens the service again
        return;
    }
    h.memoryId = e.memoryId;
    Reply(server, h.replyKey, h.words, h.memoryId);
}

void SimServices::OnChannelClosed(uint32_t userValue) {
    std::lock_guard lk(m_m);
    auto it = m_halves.find(userValue);
    if (it == m_halves.end()) return;
    Release(it->second);
    m_halves.erase(it);
}

void SimServices::OnSessionClosed(uint16_t session) {
    std::lock_guard lk(m_m);
    for (auto it = m_halves.begin(); it != m_halves.end();) {
        if (it->second.session == session) {
            Release(it->second);
            it = m_halves.erase(it);
        } else {
            ++it;
        }
    }
}

void SimServices::Clear() {
    std::lock_guard lk(m_m);
    for (auto& [value, h] : m_halves) Release(h);
    m_halves.clear();
    m_out.clear();
    // The listening side is gone, and its channels with it.
    std::erase_if(m_deadCaches, [](int cache) { return mpm_DestroyCache(cache) == 0; });
}

// Unregisters the session before destroying the cache. A cache that cannot be destroyed yet is
// kept in m_deadCaches, and Run tries again on later passes. Setting both numbers to -1 makes a
// second call for the same half release nothing more.
void SimServices::Release(Half& h) {
    if (h.mpmSession > 0) MPM_UnregisterSession(h.mpmSession);
    if (h.cache > 0 && mpm_DestroyCache(h.cache) != 0) m_deadCaches.push_back(h.cache);
    h.mpmSession = h.cache = -1;
    h.memoryId = 0;
}

bool SimServices::Write(const Half& h, uint32_t kind, uint32_t tag, const std::string& text) {
    VideoFrameRecord* f = nullptr;
    // A half whose session writes is handed a frame to fill here, whereas on a send half the same
    // call yields a received one.
    if (MPM_GetVideoFrame(h.mpmSession, &f) != 0 || !f) return false;
    std::string all(kHeader, '\0');
    const uint32_t words[3] = {kind, tag, 0};
    std::memcpy(all.data(), words, sizeof words);
    all += text;
    f->frameType = MPM_KEY_FRAME;  // every block stands alone
    f->firstBlock = nullptr;
    f->blockCount = 0;
    f->totalBytes = static_cast<uint32_t>(all.size());
    std::fill(std::begin(f->mediaWord), std::end(f->mediaWord), 0u);
    VideoBlock* tail = nullptr;
    // The text is spread over as many blocks as it needs: with a capacity of 1024, 2488 characters
    // and the header make 2500 bytes, in blocks of 1024, 1024 and 452.
    for (std::size_t done = 0; done < all.size();) {
        VideoBlock* b = nullptr;
        if (MPM_GetVideoBuffer(h.mpmSession, &b) != 0 || !b) {
            // The frame is given up whole when blocks run out midway; Run keeps the entry queued
            // and builds it again on a later pass.
            MPM_FreeVideoFrameBuffers(h.mpmSession, f);
            return false;
        }
        b->dataStart = b->data;
        b->used = static_cast<uint32_t>(std::min<std::size_t>(b->capacity, all.size() - done));
        std::memcpy(b->data, all.data() + done, b->used);
        std::fill(std::begin(b->mediaWord), std::end(b->mediaWord), 0u);
        done += b->used;
        b->next = nullptr;
        b->prev = tail;
        (tail ? tail->next : f->firstBlock) = b;
        tail = b;
        ++f->blockCount;
    }
    return MPM_RetVideoFrame(h.mpmSession, f) == 0;
}

int SimServices::Notify(uint32_t code, const std::string& text) {
    int n = 0;
    {
        std::lock_guard lk(m_m);
        const auto now = rt::GetClock().Monotonic();
        for (const auto& [value, h] : m_halves)
            if (h.half == kHalfReceive && h.memoryId) {
                // Queued rather than written, so a notification stays behind earlier replies to
                // the same service, and only Run's thread writes to the channels. The count is
                // therefore of notifications queued.
                m_out.push_back({h.connection, kServiceNotify, code, text, now});
                ++n;
            }
    }
    m_cv.notify_all();
    return n;
}

// A receive half counts when a ready send half has its connection number: with 0x40 ready on both
// sides and 0x41 only on the receive side, the result is 1.
std::size_t SimServices::Services() const {
    std::lock_guard lk(m_m);
    std::size_t n = 0;
    for (const auto& [value, rx] : m_halves) {
        if (rx.half != kHalfReceive || !rx.memoryId) continue;
        for (const auto& [v, tx] : m_halves)
            n += tx.half != kHalfReceive && tx.memoryId && tx.connection == rx.connection;
    }
    return n;
}

void SimServices::Run() {
    struct Request {
        uint16_t connection;
        std::string user;
        uint32_t tag;
        std::string text;
    };
    std::unique_lock lk(m_m);
    while (m_running) {
        // The control's requests, off every send half.
        std::vector<Request> requests;
        for (auto& [value, h] : m_halves) {
            if (h.half == kHalfReceive || h.mpmSession <= 0) continue;
            VideoFrameRecord* f = nullptr;
            while (MPM_GetVideoFrame(h.mpmSession, &f) == 0 && f) {
                std::string all;
                for (VideoBlock* b = f->firstBlock; b; b = b->next)
                    all.append(reinterpret_cast<const char*>(b->dataStart), b->used);
                MPM_RetVideoFrame(h.mpmSession, f);
                if (all.size() < kHeader) continue;
                uint32_t words[2];
                std::memcpy(words, all.data(), sizeof words);
                if (words[0] != kServiceRequest) continue;
                std::string text = all.substr(kHeader);
                while (!text.empty() && text.back() == '\0') text.pop_back();
                // The request holds copies instead of a pointer to the half, which may be erased
                // while the lock is released below.
                requests.push_back({h.connection, h.user, words[1], std::move(text)});
            }
        }
        if (!requests.empty()) {
            // The hooks may be slow or call Notify, which takes m_m; holding it here would stall
            // the poll thread or deadlock.
            lk.unlock();
            const auto delay = m_hooks.replyDelay ? m_hooks.replyDelay() : 0ms;
            std::vector<Outgoing> replies;
            for (const Request& r : requests) {
                std::string reply = m_hooks.request ? m_hooks.request(r.user, r.tag, r.text) : std::string();
                if (!reply.empty())
                    replies.push_back({r.connection, kServiceReply, r.tag, std::move(reply),
                                       rt::GetClock().Monotonic() + delay});
            }
            lk.lock();
            for (auto& r : replies) m_out.push_back(std::move(r));
        }
        // Replies and notifications that are due, in order per service.
        const auto now = rt::GetClock().Monotonic();
        std::vector<uint16_t> blocked;
        for (auto it = m_out.begin(); it != m_out.end();) {
            // An entry that must wait holds back the later ones of its connection. With a 50 ms
            // delay, a notification queued just after a reply is due at once but still goes out
            // after it; other services are not held up.
            if (std::find(blocked.begin(), blocked.end(), it->connection) != blocked.end() || it->due > now) {
                blocked.push_back(it->connection);
                ++it;
                continue;
            }
            const Half* rx = nullptr;
            for (const auto& [value, h] : m_halves)
                if (h.half == kHalfReceive && h.connection == it->connection && h.memoryId) rx = &h;
            if (!rx) {
                it = m_out.erase(it);  // the service is gone
                continue;
            }
            if (!Write(*rx, it->kind, it->tag, it->text)) {
                blocked.push_back(it->connection);  // no room now
                ++it;
                continue;
            }
            it = m_out.erase(it);
        }
        // Retries what Release could not destroy. While a cache is left, the thread keeps passing
        // every 2 ms instead of sleeping until notified.
        std::erase_if(m_deadCaches, [](int cache) { return mpm_DestroyCache(cache) == 0; });
        // Requests are looked for while a service is set up; otherwise the
        // thread sleeps until one is.
        if (m_halves.empty() && m_out.empty() && m_deadCaches.empty())
            m_cv.wait(lk);
        else
            m_cv.wait_for(lk, kPass);
    }
}

}  // namespace simrec

// A stand-in CGI engine on camera control's engine seam: a module of the
// message framework that takes each group request and camera
// initialisation, records what it was asked, lets the test fill the answer's
// slots and answers with a final reply (at once, or when the test lets the
// held answers go).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "devicecmd/CgiTypes.h"
#include "session/camera/CAMCTRL.h"

namespace camctrltest {

using namespace std::chrono_literals;

// Waits (real time, at most 5 s) until `done` holds.
template <class Pred>
bool WaitFor(Pred done) {
    // The deadline is fixed once on the steady clock, so a change of the system time can't stretch
    // or cut the wait.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(2ms);
    // Asked once more after the loop, so a condition that came true during the last sleep still
    // counts. `done` therefore runs again after it has held and must bear being repeated.
    return done();
}

// One request as the engine received it.
struct SentRequest {
    // A camera initialisation sets only the mode, always 3, and the video channel; the other
    // members keep these defaults.
    int type = 0, group = 0, mode = 0, video = 0, brand = 0;
    // Own copies taken before the answer function runs, so they show what was asked even when the
    // answer overwrites the same slots.
    std::array<std::string, tamblet::kGroupItemCount> slots;
    bool buffer = false;
    int size = 0;
};

// m_lock guards the answer, the hold flag, the held replies and the record of requests. The
// module's handler captures `this`, so the object can't be copied and has to outlive its
// registration.
class FakeCgiEngine {
public:
    // Fills the answer's slots → the engine status of the reply.
    using Answer = std::function<int(tamblet::GroupRequest&)>;

    FakeCgiEngine() {
        MCT_Create();
        m_module = MCT_RegisterModule(
            tamblet::kCgiModuleType, 0, 0,
            [this](uint32_t idv, uint16_t, uint32_t sd, const void* payload, uint32_t length) {
                OnMessage(static_cast<uint16_t>(idv & 0xFFFF), static_cast<uint16_t>(sd & 0xFFFF), payload,
                          length);
            });
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and can't
        // be used in a constructor.
        EXPECT_NE(m_module, MCT_NO_MODULE);
        CamCgiEngine e;
        e.init = [](const int*, int) { return 0; };
        e.deinit = [] {};
        // Reads the member through `this` at each call, so camera control must lose this engine
        // before the object ends.
        e.moduleId = [this] { return m_module; };
        e.cancel = [](uint16_t, uint16_t) {};
        CAMCTRL_SetCgiEngine(e);
    }
    ~FakeCgiEngine() {
        // The seam is emptied first, while the module still exists; then the constructor's other
        // steps are undone in reverse.
        CAMCTRL_SetCgiEngine({});
        MCT_UnregisterModule(m_module);
        MCT_Destroy();
    }
    FakeCgiEngine(const FakeCgiEngine&) = delete;
    FakeCgiEngine& operator=(const FakeCgiEngine&) = delete;

    void SetAnswer(Answer a) {
        std::lock_guard lk(m_lock);
        // A request that has already taken its copy of the old function still finishes with it.
        m_answer = std::move(a);
    }
    // Held answers wait for LetGo.
    void Hold(bool hold) {
        std::lock_guard lk(m_lock);
        // Turning the hold off affects later messages only; replies already held stay until LetGo.
        m_hold = hold;
    }
    // The list is swapped out under the lock and sent after it is released, so a message that a
    // reply sets off can enter OnMessage without waiting on this call. With nothing held it does
    // nothing.
    void LetGo() {
        std::vector<Held> held;
        {
            std::lock_guard lk(m_lock);
            held.swap(m_held);
        }
        for (const Held& h : held) Reply(h);
    }
    std::vector<SentRequest> Sent() {
        std::lock_guard lk(m_lock);
        return m_sent;
    }
    void Clear() {
        std::lock_guard lk(m_lock);
        // Held replies are left alone, and WaitSent counts from zero again.
        m_sent.clear();
    }
    bool WaitSent(std::size_t n) {
        return WaitFor([&] { return Sent().size() >= n; });
    }

private:
    // A reply with its destination, ready to send. For a group request it carries the request's
    // address as a plain number and owns nothing.
    struct Held {
        uint16_t to, id;
        tamblet::EngineReply reply;
    };
    void Reply(const Held& h) { MCT_SendMessage(m_module, h.id, 0, h.to, 0, 0, &h.reply, sizeof h.reply); }
    // Turns one message into a record and a reply. The lock is taken twice for short spells and is
    // never held while the answer function or Reply runs.
    void OnMessage(uint16_t id, uint16_t sender, const void* payload, uint32_t length) {
        Held h{sender, 0, {}};
        SentRequest s;
        // The payload of a group request is a pointer to the request, not the request itself,
        // hence the length check; memcpy reads it without relying on the payload's alignment.
        if (id == tamblet::kMsgGroupRequest && length == sizeof(void*)) {
            CamRequest* r;
            std::memcpy(&r, payload, sizeof r);
            tamblet::GroupRequest& g = r->group;
            s.type = r->type, s.group = g.groupId, s.mode = g.setFlag, s.video = g.videoId;
            s.brand = g.brand;
            for (int i = 0; i < tamblet::kGroupItemCount; ++i) s.slots[i] = g.items[i];
            s.buffer = g.replyBuffer != nullptr, s.size = g.replySize;
            Answer answer;
            {
                std::lock_guard lk(m_lock);
                // Copied so that it runs unlocked: an answer function may call Sent or SetAnswer
                // without deadlock.
                answer = m_answer;
            }
            h.id = tamblet::kMsgGroupFinalReply;
            h.reply.status = answer ? answer(g) : 0;
            // The request's address goes back as the record, which tells the receiver which
            // request this reply ends.
            h.reply.record = reinterpret_cast<uintptr_t>(r);
        } else if (id == tamblet::kMsgCameraInitRequest && length == sizeof(tamblet::CameraInitRequest)) {
            tamblet::CameraInitRequest init;
            std::memcpy(&init, payload, sizeof init);
            s.mode = 3, s.video = init.channel;
            h.id = tamblet::kMsgCameraInitFinalReply;
            h.reply.value = static_cast<uintptr_t>(init.tag);
        } else {
            // Anything else, or a payload of the wrong length, is neither recorded nor answered.
            return;
        }
        bool hold;
        {
            std::lock_guard lk(m_lock);
            // Recorded after the answer function has run, and in the same locked step as the hold
            // decision. Once WaitSent sees a request under Hold, its reply is already in the list
            // and LetGo will find it.
            m_sent.push_back(s);
            hold = m_hold;
            if (hold) m_held.push_back(h);
        }
        if (!hold) Reply(h);
    }

    uint16_t m_module = MCT_NO_MODULE;
    std::mutex m_lock;
    Answer m_answer;
    bool m_hold = false;
    std::vector<Held> m_held;
    std::vector<SentRequest> m_sent;
};

}  // namespace camctrltest

// A stand-in for a window's device requests in the recorder dialogs' logic
// tests: it keeps what was sent and the test answers it; nothing is
// answered inside Send, as the runner's contract says.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "common/command/DeviceRequestRunner.h"

namespace recorderstest {

class ScriptedRequests final : public DeviceRequests {
public:
    struct Sent {
        Id id = 0;
        ModuleCGI::Target to;
        DeviceRequest request;
        Then then;
        bool ended = false;
    };
    Id Send(const ModuleCGI::Target& to, const DeviceRequest& request, Then then) override {
        sent.push_back({next, to, request, std::move(then)});
        mostOpen = std::max(mostOpen, Open());
        return next++;
    }
    bool Cancel(Id id) override {
        for (Sent& s : sent)
            if (s.id == id && !s.ended && s.request.access == DeviceRequest::Access::Read) {
                End(s, {DeviceOutcome::Cancelled, {}});
                return true;
            }
        return false;
    }
    std::size_t Open() const {
        return static_cast<std::size_t>(
            std::count_if(sent.begin(), sent.end(), [](const Sent& s) { return !s.ended; }));
    }
    // Answers the open requests, oldest first (or newest first), until none is left.
    void AnswerAll(const std::function<DeviceReply(const DeviceRequest&)>& reply, bool newestFirst = false) {
        for (;;) {
            Sent* open = nullptr;
            for (Sent& s : sent)
                if (!s.ended && (!open || newestFirst)) open = &s;
            if (!open) return;
            End(*open, reply(open->request));
        }
    }
    void End(Sent& s, DeviceReply r) {
        s.ended = true;
        Then then = s.then;
        then(r);
    }
    void Reset() {
        sent.clear();
        mostOpen = 0;
    }

    std::vector<Sent> sent;
    std::size_t mostOpen = 0;
    Id next = 1;
};

}  // namespace recorderstest

// The overview's host-name look-ups through the asynchronous resolver of
// the session component (session/dns, the same look-up its transport
// uses): never waits. The answer is handed to the UI thread through `post`
// and runs there; a look-up still open when the resolver goes is cancelled
// and its continuation never runs.
#pragma once

#include "client/overview/OverViewLogic.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace overview {

class DnsNameResolver final : public NameResolver {
public:
    // Runs a function on the UI thread later; callable from any thread.
    using PostFn = std::function<void(std::function<void()>)>;

    explicit DnsNameResolver(PostFn post);
    ~DnsNameResolver() override;
    DnsNameResolver(const DnsNameResolver&) = delete;
    DnsNameResolver& operator=(const DnsNameResolver&) = delete;

    void Resolve(const std::string& name, std::function<void(const std::string& address)> done) override;

private:
    struct Open {
        void* query = nullptr;
        uintptr_t token = 0;
    };
    PostFn m_post;
    bool m_started = false;
    uint64_t m_next = 0;
    // Look-ups whose answer has not reached the UI thread (UI thread only).
    std::map<uint64_t, Open> m_open;
    // Dropped first on destruction: continuations already posted see it gone.
    std::shared_ptr<DnsNameResolver*> m_self;
};

}  // namespace overview

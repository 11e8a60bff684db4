#include "client/overview/DnsNameResolver.h"

#include "session/dns/DNS.h"
#include "session/transport/VtcClient.h"

namespace overview {

DnsNameResolver::DnsNameResolver(PostFn post)
    : m_post(std::move(post)), m_self(std::make_shared<DnsNameResolver*>(this)) {}

DnsNameResolver::~DnsNameResolver() {
    m_self.reset();
    const vtc::Resolver dns = vtc::VtcDnsResolver();
    for (const auto& [id, open] : m_open)
        if (open.query) dns.cancel(open.query, open.token);
    if (m_started) dns::DNS_Shutdown();
}

void DnsNameResolver::Resolve(const std::string& name, std::function<void(const std::string& address)> done) {
    // The module reads the name servers when it starts; a start that failed
    // is tried again with the next look-up.
    if (!m_started) m_started = dns::DNS_Init() == 0;
    const uint64_t id = ++m_next;
    std::weak_ptr<DnsNameResolver*> self = m_self;
    auto finish = [self, id, done](const std::string& address) {
        const std::shared_ptr<DnsNameResolver*> alive = self.lock();
        if (!alive) return;
        (*alive)->m_open.erase(id);
        done(address);
    };
    if (!m_started) {
        m_post([finish] { finish(""); });
        return;
    }
    Open open;
    const PostFn post = m_post;
    // The answer may come on the resolver's thread, or inside start from its
    // cache: either way it only travels on to the UI thread from here.
    const int status = vtc::VtcDnsResolver().start(
        name,
        [post, finish](int st, const std::string& address) {
            post([finish, st, address] { finish(st == 0 ? address : std::string()); });
        },
        &open.query, &open.token);
    if (status != 0) {
        m_post([finish] { finish(""); });
        return;
    }
    m_open[id] = open;
}

}  // namespace overview

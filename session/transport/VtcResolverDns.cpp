// The client side's look-ups through the DNS module.
#include <arpa/inet.h>

#include <atomic>

#include "session/dns/DNS.h"
#include "session/transport/VtcClient.h"

namespace vtc {

Resolver VtcDnsResolver() {
    Resolver r;
    r.start = [](const std::string& name, Resolver::Done done, void** query, uintptr_t* token) {
        // Each look-up gets its own token as its user data, so that a cancel
        // names exactly the look-up it means.
        static std::atomic<uintptr_t> next{1};
        const uintptr_t t = next++;
        *token = t;
        dns::DnsQueryRecord* record = nullptr;
        const int st =
            dns::DNS_Query(name, &record, reinterpret_cast<void*>(t),
                           [done = std::move(done)](void*, int status, const dns::DnsAddressResult* result) {
                               if (status == 0 && result && result->addrCount) {
                                   char text[INET_ADDRSTRLEN] = {};
                                   inet_ntop(AF_INET, &result->addr[0], text, sizeof text);
                                   done(0, text);
                               } else {
                                   done(status ? status : dns::DNS_STATUS_NO_ANSWER, std::string());
                               }
                           });
        *query = record;
        return st;
    };
    r.cancel = [](void* query, uintptr_t token) {
        dns::DNS_CancelQuery(static_cast<dns::DnsQueryRecord*>(query), reinterpret_cast<void*>(token));
    };
    return r;
}

}  // namespace vtc

#include "common/command/PendingCallbacks.h"

#include <map>

namespace PendingCallbacks {

namespace {

// UI thread only, like the pending tables.
std::map<std::string, Done>& Callbacks() {
    static std::map<std::string, Done> callbacks;
    return callbacks;
}

constexpr const char* kPrefix = "callback#";

}  // namespace

std::string Register(Done done) {
    static uint64_t next = 0;
    std::string kind = kPrefix + std::to_string(++next);
    Callbacks()[kind] = std::move(done);
    return kind;
}

bool Has(const std::string& kind) {
    return kind.starts_with(kPrefix) && Callbacks().contains(kind);
}

bool Complete(const std::string& kind, int32_t status, const std::string& reply) {
    if (!Has(kind)) return false;
    auto it = Callbacks().find(kind);
    Done done = std::move(it->second);
    Callbacks().erase(it);
    if (done) done(status, reply);
    return true;
}

void Forget(const std::string& kind) {
    Callbacks().erase(kind);
}

}  // namespace PendingCallbacks

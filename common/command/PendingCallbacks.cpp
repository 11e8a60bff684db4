#include "common/command/PendingCallbacks.h"

#include <map>

namespace PendingCallbacks {

namespace {

// UI thread only, like the pending tables.
struct PendingCallback {
    Done done;
    int32_t groupItem = 0;
};

std::map<std::string, PendingCallback>& Callbacks() {
    static std::map<std::string, PendingCallback> callbacks;
    return callbacks;
}

constexpr const char* kPrefix = "callback#";

}  // namespace

std::string Register(Done done, int32_t groupItem) {
    static uint64_t next = 0;
    std::string kind = kPrefix + std::to_string(++next);
    Callbacks()[kind] = {std::move(done), groupItem};
    return kind;
}

bool Has(const std::string& kind) {
    return kind.starts_with(kPrefix) && Callbacks().contains(kind);
}

int32_t GroupItem(const std::string& kind) {
    if (!Has(kind)) return 0;
    return Callbacks().find(kind)->second.groupItem;
}

bool Complete(const std::string& kind, int32_t status, const std::string& reply) {
    if (!Has(kind)) return false;
    auto it = Callbacks().find(kind);
    Done done = std::move(it->second.done);
    Callbacks().erase(it);
    if (done) done(status, reply);
    return true;
}

void Forget(const std::string& kind) {
    Callbacks().erase(kind);
}

}  // namespace PendingCallbacks

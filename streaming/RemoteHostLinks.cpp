#include "streaming/RemoteHostLinks.h"

#include <vector>

namespace dravik {

namespace {

struct Link final : LoginUser {
    Link(int i, const RemoteHostLinks::Report* r, const std::atomic<bool>* s)
        : id(i), report(r), stopped(s) {}
    void OnNotify(std::span<const uint8_t> data) override {
        RemoteEventRecord record;
        if (*stopped || !RemoteEventParse(data.data(), data.size(), &record)) return;
        if (*report) (*report)(id, record);
    }
    int id;
    const RemoteHostLinks::Report* report;
    const std::atomic<bool>* stopped;
};

}  // namespace

// Lives on the poll thread (Connect only posts to it).
struct RemoteHostLinks::Core {
    Core(RecorderLinks& l, Report r) : links(l), report(std::move(r)) {}
    RecorderLinks& links;
    Report report;
    std::atomic<bool> stopped{false};
    std::vector<std::unique_ptr<Link>> all;
};

RemoteHostLinks::RemoteHostLinks(RecorderLinks& links, Report report)
    : m(std::make_shared<Core>(links, std::move(report))) {}

RemoteHostLinks::~RemoteHostLinks() {
    Stop();
}

int RemoteHostLinks::Connect(const LoginKey& key) {
    const int id = m_nextId++;
    std::weak_ptr<Core> w = m;
    m->links.Post([w, id, key] {
        auto c = w.lock();
        if (!c || c->stopped) return;
        c->all.push_back(std::make_unique<Link>(id, &c->report, &c->stopped));
        c->links.Attach(key, c->all.back().get(), true);
    });
    return id;
}

void RemoteHostLinks::Stop() {
    m->stopped = true;
}

}  // namespace dravik

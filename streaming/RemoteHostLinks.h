// Remote-host links: recorders that push their own events (camera motion,
// digital inputs, custom triggers) to the workstation over a login of
// their own on the video port.
//
// Connect hands out the next id at once (from 1, never reused in the life
// of the links) and leaves the rest to the poll thread: the link logs in,
// again after every failure or loss with the receiver's back-off, and
// keeps its id throughout. Every notification of the login that is one
// event record (RemoteEvent.h) is reported under the id with its values as
// received; other notifications are not records and are passed over.
// Links end only with Stop.
//
// Threads: Connect from any thread; `report` runs on the poll thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "session/media/RemoteEvent.h"
#include "streaming/RecorderLinks.h"

namespace dravik {

class RemoteHostLinks {
public:
    using Report = std::function<void(int id, const RemoteEventRecord& record)>;

    RemoteHostLinks(RecorderLinks& links, Report report);
    ~RemoteHostLinks();
    RemoteHostLinks(const RemoteHostLinks&) = delete;
    RemoteHostLinks& operator=(const RemoteHostLinks&) = delete;

    int Connect(const LoginKey& key);
    void Stop();

private:
    struct Core;
    std::shared_ptr<Core> m;
    std::atomic<int> m_nextId{1};
};

}  // namespace dravik

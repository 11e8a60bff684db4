#include "common/command/DeviceRequestRunner.h"

#include <algorithm>
#include <exception>

#include "common/command/Module_XML.h"
#include "common/runtime/Module_Log.h"
#include "platform/rt/Clock.h"

namespace {

using std::chrono::microseconds;

microseconds RunnerNow() {
    return rt::GetClock().Monotonic();
}

}  // namespace

DeviceRequest DeviceRequest::Cgi(std::string path, int32_t timeoutSec, Access access) {
    DeviceRequest r;
    r.carrier = Carrier::Cgi;
    r.text = std::move(path);
    r.timeoutSec = timeoutSec;
    r.access = access;
    return r;
}

DeviceRequest DeviceRequest::Xml(std::string xmlCommand, Access access) {
    DeviceRequest r;
    r.carrier = Carrier::Xml;
    r.text = std::move(xmlCommand);
    r.timeoutSec = kXmlTimeoutSec;
    r.access = access;
    return r;
}

DeviceRequest DeviceRequest::Group(int32_t group, int32_t videoId, int32_t itemCount, int32_t timeoutSec) {
    DeviceRequest r;
    r.carrier = Carrier::Group;
    r.timeoutSec = timeoutSec;
    r.access = Access::Read;
    r.group = group;
    r.videoId = videoId;
    r.itemCount = itemCount;
    return r;
}

DeviceRequest DeviceRequest::GroupSet(int32_t group, int32_t videoId,
                                      std::vector<std::pair<int32_t, std::string>> items,
                                      int32_t timeoutSec) {
    DeviceRequest r = Group(group, videoId, 0, timeoutSec);
    r.access = Access::Write;
    r.setItems = std::move(items);
    return r;
}

DeviceRequestRunner::DeviceRequestRunner(std::function<Control*()> control) : m_control(std::move(control)) {}

DeviceRequestRunner::~DeviceRequestRunner() {
    Control* ctrl = m_control ? m_control() : nullptr;
    if (!ctrl) return;
    // Replies already in go back; a request still under way cannot be
    // released (the control keeps writing into it).
    std::vector<Abandoned> handles = m_abandoned;
    for (const Request& r : m_pending) handles.push_back({r.pool, r.handle});
    for (const Abandoned& a : handles)
        if (ctrl->HandleStateOf(a.pool, a.handle) == kStateReplyReady)
            ctrl->ReleaseHandleID(a.pool, a.handle);
}

DeviceRequests::Id DeviceRequestRunner::Send(const ModuleCGI::Target& to, const DeviceRequest& request,
                                             Then then) {
    Request r;
    r.id = m_next++;
    if (m_next == 0) m_next = 1;
    r.carrier = request.carrier;
    r.access = request.access;
    r.pool = request.carrier == DeviceRequest::Carrier::Group ? kGroupPool : kTransmitPool;
    r.itemCount = request.itemCount;
    r.address = to.ip + ":" + std::to_string(to.httpPort);
    r.started = RunnerNow();
    r.deadline = r.started + std::chrono::seconds(request.timeoutSec + kMarginSec);
    r.then = std::move(then);

    Control* ctrl = m_control ? m_control() : nullptr;
    int32_t h = -1;
    if (ctrl) {
        // The request copies the time-out when it is made: the control's own
        // setting comes back at once, for whoever sends next.
        const int32_t before = ctrl->CGITimeout();
        ctrl->CGITimeout(request.timeoutSec);
        try {
            if (request.carrier == DeviceRequest::Carrier::Cgi)
                h = ctrl->GeneralCGI(to.ip, to.httpPort, to.user, to.password, to.brand, request.text, "",
                                     "-", 0, 1);
            else if (request.carrier == DeviceRequest::Carrier::Group &&
                     request.access == DeviceRequest::Access::Write) {
                h = ctrl->GetNewHandleID(kGroupPool);
                if (h >= 0) {
                    for (const auto& [item, value] : request.setItems) ctrl->SetCgiItemValue(h, item, value);
                    const int32_t sent = ctrl->SetGroupCgi(h, to.ip, to.httpPort, to.user, to.password,
                                                           to.brand, request.videoId, request.group, 0);
                    if (sent < 0) {
                        ctrl->ReleaseHandleID(kGroupPool, h);
                        h = sent;
                    }
                }
            } else if (request.carrier == DeviceRequest::Carrier::Group)
                h = ctrl->GetCGIGroupCommand(to.ip, to.httpPort, to.user, to.password, to.brand,
                                             request.group, request.videoId, 0, 1);
            else
                h = ctrl->GetCGITransmitCommand(to.ip, to.httpPort, to.user, to.password, to.brand,
                                                Module_XML::TransmitBody(request.text), 0, 1);
        } catch (...) {
            h = -1;
        }
        ctrl->CGITimeout(before);
    }
    const Id id = r.id;
    if (h < 0) {
        DeviceReply refused{DeviceOutcome::Refused, {}};
        refused.code = h;
        m_ended.push_back({std::move(r.then), std::move(refused)});
        return id;
    }
    // The control handed out a handle the runner still counts as busy: it
    // freed it without telling (an event that went elsewhere), so that
    // request ended without a reply.
    if (auto old = FindHandle(r.pool, h); old != m_pending.end()) End(old, {DeviceOutcome::Failed, {}});
    m_abandoned.erase(std::remove(m_abandoned.begin(), m_abandoned.end(), Abandoned{r.pool, h}),
                      m_abandoned.end());
    r.handle = h;
    m_pending.push_back(std::move(r));
    return id;
}

bool DeviceRequestRunner::Cancel(Id id) {
    auto it = std::find_if(m_pending.begin(), m_pending.end(), [id](const Request& r) { return r.id == id; });
    if (it == m_pending.end() || it->access != DeviceRequest::Access::Read) return false;
    m_abandoned.push_back({it->pool, it->handle});
    Then then = std::move(it->then);
    m_pending.erase(it);
    if (then) then({DeviceOutcome::Cancelled, {}});
    return true;
}

bool DeviceRequestRunner::TransmitCommandReceive(int32_t handle, int32_t status) {
    return Receive(kTransmitPool, handle, status);
}

bool DeviceRequestRunner::GroupCommandReceive(int32_t handle, int32_t status) {
    return Receive(kGroupPool, handle, status);
}

bool DeviceRequestRunner::Receive(int32_t pool, int32_t handle, int32_t status) {
    Control* ctrl = m_control ? m_control() : nullptr;
    if (auto it = FindHandle(pool, handle); it != m_pending.end()) {
        DeviceReply reply;
        if (status >= 0) {
            reply = ctrl ? Collect(*ctrl, *it) : DeviceReply{};
        } else {
            reply.code = status;
            if (status == kStatusUnauthorised)
                reply.outcome = DeviceOutcome::Unauthorised;
            else if (status == kStatusTimedOut)
                reply.outcome = DeviceOutcome::TimedOut;
        }
        End(it, std::move(reply));
        return true;
    }
    auto a = std::find(m_abandoned.begin(), m_abandoned.end(), Abandoned{pool, handle});
    if (a == m_abandoned.end()) return false;
    // A request given up earlier is finished now: a failed one's handle is
    // already free.
    m_abandoned.erase(a);
    if (status >= 0 && ctrl) ctrl->ReleaseHandleID(pool, handle);
    return true;
}

void DeviceRequestRunner::Step() {
    Control* ctrl = m_control ? m_control() : nullptr;
    const microseconds now = RunnerNow();
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        auto next = std::next(it);
        const int32_t state = ctrl ? ctrl->HandleStateOf(it->pool, it->handle) : kStateFree;
        if (state == kStateReplyReady) {
            // Its event went elsewhere (or none was fired): the reply is in all the same.
            End(it, Collect(*ctrl, *it));
        } else if (state == kStateFree) {
            End(it, {DeviceOutcome::Failed, {}});
        } else if (now >= it->deadline) {
            m_abandoned.push_back({it->pool, it->handle});
            DeviceReply late{DeviceOutcome::TimedOut, {}};
            late.code = kStatusTimedOut;
            End(it, std::move(late));
        }
        it = next;
    }
    for (auto a = m_abandoned.begin(); a != m_abandoned.end();) {
        const int32_t state = ctrl ? ctrl->HandleStateOf(a->pool, a->handle) : kStateFree;
        if (state == kStateReplyReady) ctrl->ReleaseHandleID(a->pool, a->handle);
        a = state == kStateReplyReady || state == kStateFree ? m_abandoned.erase(a) : std::next(a);
    }
    // The ones ended until now; what a continuation adds waits for the next
    // step (a flow that retries a refused request at once cannot spin here).
    std::vector<Ended> batch;
    batch.swap(m_ended);
    for (Ended& e : batch) {
        if (!e.then) continue;
        try {
            e.then(e.reply);
        } catch (const std::exception& ex) {
            Module_Log::LogSave(Module_Log::kAppTitle, Module_Log::kLogSys, "", "DeviceRequestRunner - Step",
                                ex.what());
        }
    }
}

std::vector<DeviceRequestRunner::Waiting> DeviceRequestRunner::WaitingRequests() const {
    const microseconds now = RunnerNow();
    std::vector<Waiting> out;
    for (const Request& r : m_pending) out.push_back(ViewOf(r, now));
    return out;
}

bool DeviceRequestRunner::Find(Id id, Waiting& out) const {
    for (const Request& r : m_pending) {
        if (r.id != id) continue;
        out = ViewOf(r, RunnerNow());
        return true;
    }
    return false;
}

std::list<DeviceRequestRunner::Request>::iterator DeviceRequestRunner::FindHandle(int32_t pool,
                                                                                  int32_t handle) {
    return std::find_if(m_pending.begin(), m_pending.end(),
                        [pool, handle](const Request& r) { return r.pool == pool && r.handle == handle; });
}

DeviceReply DeviceRequestRunner::Collect(Control& ctrl, const Request& r) {
    if (r.carrier == DeviceRequest::Carrier::Group) {
        DeviceReply reply{DeviceOutcome::Reply, {}};
        reply.items.reserve(static_cast<std::size_t>(std::max(r.itemCount, 0)));
        for (int32_t i = 0; i < r.itemCount; ++i) reply.items.push_back(ctrl.GetGroupItemValue(r.handle, i));
        ctrl.ReleaseHandleID(kGroupPool, r.handle);
        return reply;
    }
    std::string text = r.carrier == DeviceRequest::Carrier::Cgi
                           ? ModuleCGI::CleanReply(ctrl.GetGeneralCGIReturn(r.handle), false)
                           : ctrl.GetTransmitItemValue(r.handle);
    ctrl.ReleaseHandleID(kTransmitPool, r.handle);
    if (text.size() > kMaxReplyBytes) return {DeviceOutcome::Failed, {}};
    return {DeviceOutcome::Reply, std::move(text)};
}

void DeviceRequestRunner::End(std::list<Request>::iterator it, DeviceReply reply) {
    m_ended.push_back({std::move(it->then), std::move(reply)});
    m_pending.erase(it);
}

DeviceRequestRunner::Waiting DeviceRequestRunner::ViewOf(const Request& r, microseconds now) const {
    Waiting w;
    w.id = r.id;
    w.address = r.address;
    w.elapsedSec = std::chrono::duration_cast<std::chrono::seconds>(now - r.started).count();
    w.cancellable = r.access == DeviceRequest::Access::Read;
    return w;
}

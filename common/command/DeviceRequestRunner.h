// The windows' requests to devices: plain CGI requests, XML commands and
// group commands of the brand templates to an explicit device (address, HTTP port, account, brand; a device
// being added is in no recorder slot yet), several at once, each with its own time-out and its own
// continuation. A window never waits for a device: it sends, keeps painting, and its flow takes its next step
// in the continuation.
//
//   DeviceRequests& requests = ...;  // the host's runner, or a page's RequestScope
//   requests.Send(to, ModuleCGI::GetFWVersionRequest(), [this](const DeviceReply& r) {
//       if (!r.Ok()) return ShowNoAnswer();
//       ... r.text ...
//   });
//
// The contract:
// - Thread: every member runs on the UI thread (the component host's), and
//   so does every continuation. Nothing here blocks or runs an event loop.
// - Send() never runs the continuation itself. Each request goes out at once
//   without waiting on the device command control (its time-out set for that
//   send alone) and keeps its handle. The host hands the control's completion
//   events to TransmitCommandReceive() and GroupCommandReceive() before its
//   own handling.
// - Each continuation runs exactly once, from Step() (the host's 100 ms
//   tick) or from Cancel(), in the order the requests ended. It may send new
//   requests and cancel others. The outcome says how it ended; the reply
//   text is empty for every outcome but Reply, and `code` holds the
//   control's status for the ends the control chose (Refused, Failed,
//   Unauthorised, its TimedOut):
//     Reply         the device answered: a CGI request's body (empty for
//                   exactly "ERROR"; an answer other than 200 OK comes as
//                   "[ERROR]" and the whole answer, so a 401 is seen), an
//                   XML command's GetTransmitItemValue text, a group
//                   command's items (GetGroupItemValue 0 .. itemCount - 1)
//     Refused       not taken by the control (ends at the next Step())
//     Failed        ended by the control without a reply, or a reply of
//                   more than kMaxReplyBytes
//     Unauthorised  ended by the control as refused by the device's account
//     TimedOut      the control's time-out (the request's), or, should the
//                   control not end it, kMarginSec later by Step()
//     Cancelled     a read given up through Cancel(): "no reply"
// - Handles: a finished request's handle goes back to the control when its
//   reply has been read; one given up (time-out, Cancel) goes back as soon
//   as the control finishes it. None is left behind.
// - Cancel() takes reads only: a write, once sent, may act on the device,
//   so its flow waits for its outcome (the busy indicator shows progress).
// - Destruction drops the continuations still due (none runs) and gives
//   back every handle whose reply is in.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "common/command/DeviceRequest.h"
#include "common/command/ModuleCGI.h"

// What a flow asks of devices: the runner itself, or a window's scope that
// also shows the wait (common/ui/RequestScope.h). Tests hand flows a fake.
class DeviceRequests {
public:
    using Id = uint32_t;  // 0 is never a request
    using Then = std::function<void(const DeviceReply&)>;

    virtual ~DeviceRequests() = default;
    virtual Id Send(const ModuleCGI::Target& to, const DeviceRequest& request, Then then) = 0;
    // Ends a read still waiting, its continuation run at once with
    // Cancelled; false for a write, or a request that already ended.
    virtual bool Cancel(Id id) = 0;
};

class DeviceRequestRunner final : public DeviceRequests {
public:
    // The device command control as the runner uses it (the members of
    // tamblet::CTamblet2Ctrl of the same names). ControlOf adapts the real one.
    class Control {
    public:
        virtual ~Control() = default;
        virtual int32_t CGITimeout() const = 0;
        virtual void CGITimeout(int32_t seconds) = 0;
        virtual int32_t GeneralCGI(const std::string& ip, int32_t port, const std::string& user,
                                   const std::string& password, int32_t brand, const std::string& path,
                                   const std::string& command, const std::string& userData, int32_t blocking,
                                   int32_t post) = 0;
        virtual int32_t GetCGITransmitCommand(const std::string& ip, int32_t port, const std::string& user,
                                              const std::string& password, int32_t brand,
                                              const std::string& body, int32_t blocking,
                                              int32_t handleReturn) = 0;
        virtual std::string GetGeneralCGIReturn(int32_t handle) const = 0;
        virtual std::string GetTransmitItemValue(int32_t handle) const = 0;
        virtual int32_t ReleaseHandleID(int32_t mode, int32_t handle) = 0;
        virtual int32_t HandleStateOf(int32_t mode, int32_t handle) const = 0;
        // Group commands; a control without them refuses every one.
        virtual int32_t GetCGIGroupCommand(const std::string& /*ip*/, int32_t /*port*/,
                                           const std::string& /*user*/, const std::string& /*password*/,
                                           int32_t /*brand*/, int32_t /*group*/, int32_t /*videoId*/,
                                           int32_t /*blocking*/, int32_t /*handleReturn*/) {
            return -1;
        }
        virtual std::string GetGroupItemValue(int32_t /*handle*/, int32_t /*item*/) const { return {}; }
        // Group sets; a control without them refuses every one.
        virtual int32_t GetNewHandleID(int32_t /*mode*/) { return -1; }
        virtual int32_t SetCgiItemValue(int32_t /*handle*/, int32_t /*item*/, const std::string& /*value*/) {
            return -1;
        }
        virtual int32_t SetGroupCgi(int32_t /*handle*/, const std::string& /*ip*/, int32_t /*port*/,
                                    const std::string& /*user*/, const std::string& /*password*/,
                                    int32_t /*brand*/, int32_t /*videoId*/, int32_t /*group*/,
                                    int32_t /*mode*/) {
            return -1;
        }
    };
    template <class Ctrl>
    class ControlOf;

    // What a request waiting shows: to which device, since when.
    struct Waiting {
        Id id = 0;
        std::string address;  // "address:port"
        int64_t elapsedSec = 0;
        bool cancellable = false;  // a read
    };

    static constexpr int32_t kMarginSec = 5;
    static constexpr std::size_t kMaxReplyBytes = 64 * 1024;
    // The control's pools (group commands; transmit and general requests),
    // its slot states and the statuses of its completion event.
    static constexpr int32_t kGroupPool = 0;
    static constexpr int32_t kTransmitPool = 1;
    static constexpr int32_t kStateFree = 0;
    static constexpr int32_t kStateReplyReady = 3;
    static constexpr int32_t kStatusUnauthorised = -162;
    static constexpr int32_t kStatusTimedOut = -163;

    // control: the device command control of the moment, nullptr while there
    // is none (every request is then refused). Time runs on rt::GetClock().
    explicit DeviceRequestRunner(std::function<Control*()> control);
    ~DeviceRequestRunner() override;
    DeviceRequestRunner(const DeviceRequestRunner&) = delete;
    DeviceRequestRunner& operator=(const DeviceRequestRunner&) = delete;

    Id Send(const ModuleCGI::Target& to, const DeviceRequest& request, Then then) override;
    bool Cancel(Id id) override;

    // The control's completion event of a transmit or general request
    // (forwarded by the host before its own handling): true when the handle
    // is one of the runner's, which then reads and releases it.
    bool TransmitCommandReceive(int32_t handle, int32_t status);
    // The same for a group command's completion event.
    bool GroupCommandReceive(int32_t handle, int32_t status);
    // The host's tick, after the components' ticks: completes what the
    // control finished, ends what ran past its bound, runs the continuations.
    void Step();

    // The requests still waiting, oldest first; one of them by id (false
    // once it ended).
    std::vector<Waiting> WaitingRequests() const;
    bool Find(Id id, Waiting& out) const;
    // Requests whose continuation has not run yet.
    std::size_t Pending() const { return m_pending.size() + m_ended.size(); }

private:
    struct Request {
        Id id = 0;
        DeviceRequest::Carrier carrier = DeviceRequest::Carrier::Cgi;
        DeviceRequest::Access access = DeviceRequest::Access::Read;
        std::string address;
        int32_t pool = kTransmitPool;
        int32_t handle = -1;
        int32_t itemCount = 0;
        std::chrono::microseconds started{0};
        std::chrono::microseconds deadline{0};
        Then then;
    };
    struct Ended {
        Then then;
        DeviceReply reply;
    };
    // A handle given up while the control still works on it.
    struct Abandoned {
        int32_t pool;
        int32_t handle;
        bool operator==(const Abandoned&) const = default;
    };

    std::list<Request>::iterator FindHandle(int32_t pool, int32_t handle);
    bool Receive(int32_t pool, int32_t handle, int32_t status);
    // Reads and releases the reply of a finished request.
    DeviceReply Collect(Control& ctrl, const Request& r);
    void End(std::list<Request>::iterator it, DeviceReply reply);
    Waiting ViewOf(const Request& r, std::chrono::microseconds now) const;

    std::function<Control*()> m_control;
    std::list<Request> m_pending;
    std::vector<Ended> m_ended;  // ended, continuation not yet run
    std::vector<Abandoned> m_abandoned;
    Id m_next = 1;
};

// The runner's view of a real device command control.
template <class Ctrl>
class DeviceRequestRunner::ControlOf final : public DeviceRequestRunner::Control {
public:
    explicit ControlOf(Ctrl& ctrl) : m_c(ctrl) {}
    int32_t CGITimeout() const override { return m_c.CGITimeout(); }
    void CGITimeout(int32_t seconds) override { m_c.CGITimeout(seconds); }
    int32_t GeneralCGI(const std::string& ip, int32_t port, const std::string& user,
                       const std::string& password, int32_t brand, const std::string& path,
                       const std::string& command, const std::string& userData, int32_t blocking,
                       int32_t post) override {
        return m_c.GeneralCGI(ip, port, user, password, brand, path, command, userData, blocking, post);
    }
    int32_t GetCGITransmitCommand(const std::string& ip, int32_t port, const std::string& user,
                                  const std::string& password, int32_t brand, const std::string& body,
                                  int32_t blocking, int32_t handleReturn) override {
        return m_c.GetCGITransmitCommand(ip, port, user, password, brand, body, blocking, handleReturn);
    }
    std::string GetGeneralCGIReturn(int32_t h) const override { return m_c.GetGeneralCGIReturn(h); }
    std::string GetTransmitItemValue(int32_t h) const override { return m_c.GetTransmitItemValue(h); }
    int32_t ReleaseHandleID(int32_t mode, int32_t h) override { return m_c.ReleaseHandleID(mode, h); }
    int32_t HandleStateOf(int32_t mode, int32_t h) const override { return m_c.HandleStateOf(mode, h); }
    int32_t GetCGIGroupCommand(const std::string& ip, int32_t port, const std::string& user,
                               const std::string& password, int32_t brand, int32_t group, int32_t videoId,
                               int32_t blocking, int32_t handleReturn) override {
        return m_c.GetCGIGroupCommand(ip, port, user, password, brand, group, videoId, blocking,
                                      handleReturn);
    }
    std::string GetGroupItemValue(int32_t h, int32_t item) const override {
        return m_c.GetGroupItemValue(h, item);
    }
    int32_t GetNewHandleID(int32_t mode) override { return m_c.GetNewHandleID(mode); }
    int32_t SetCgiItemValue(int32_t h, int32_t item, const std::string& value) override {
        return m_c.SetCgiItemValue(h, item, value);
    }
    int32_t SetGroupCgi(int32_t h, const std::string& ip, int32_t port, const std::string& user,
                        const std::string& password, int32_t brand, int32_t videoId, int32_t group,
                        int32_t mode) override {
        return m_c.SetGroupCgi(h, ip, port, user, password, brand, videoId, group, mode);
    }

private:
    Ctrl& m_c;
};

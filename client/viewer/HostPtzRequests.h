// The PTZ panel's requests over the component host's device command
// control. Each request goes out without waiting and keeps its handle; the
// form's timer calls Poll(), which completes the requests whose handle has
// its reply (read, handle released, continuation run) and fails those that
// lost their handle or ran past their bound: the request's own time-out (the
// control's for XML and group requests) plus a margin. Commands sent
// without waiting are not followed; a group write's handle is given back
// once it completed. While the host holds stand-ins every request fails at
// once (in the next Poll).
//
// Everything runs on the UI thread; continuations run inside Poll() only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <string>

#include "client/viewer/PtzController.h"
#include "client/viewer/PtzPanel.h"
#include "common/host/HostPtzCommandControl.h"

namespace tamblet {
class CTamblet2Ctrl;
}

namespace mainviewer {

class HostPtzRequests final : public PtzRequests {
public:
    using ControlFn = std::function<tamblet::CTamblet2Ctrl*()>;
    static constexpr int32_t kMarginSec = 10;

    // control: the host's device command control, nullptr while none; by
    // default the component host's. Bounds run on rt::GetClock().
    explicit HostPtzRequests(ControlFn control = {});
    ~HostPtzRequests() override;

    void Query(int16_t rec, const std::string& xml, Done done) override;
    void Command(int16_t rec, const std::string& xml) override;
    void ReadGroupItem(int16_t rec, int32_t group, int32_t videoId, int32_t item, Done done) override;
    void WriteGroupItem(int16_t rec, int32_t group, int32_t videoId, int32_t item,
                        const std::string& value) override;
    void Cgi(int16_t rec, const std::string& path, int32_t timeoutSec, Done done) override;

    void Poll();
    std::size_t Pending() const { return m_pending.size(); }

private:
    enum class Kind : uint8_t { Transmit, Cgi, GroupRead, GroupWrite };
    struct Request {
        Kind kind;
        int32_t handle;
        int32_t item;
        std::chrono::microseconds deadline;
        Done done;
    };
    void Keep(Kind kind, int32_t handle, int32_t item, int32_t timeoutSec, Done done);

    ControlFn m_control;
    std::list<Request> m_pending;
};

// The PTZ commands' device command control, shared with the setup program.
using ::HostPtzCommandControl;

}  // namespace mainviewer

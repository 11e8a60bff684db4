// Channel status requests to recorders, shared by the windows that ask for
// them (the side panel's status page, the recorder overview): at most one
// request outstanding per recorder and window. Each request holds an entry
// of the pending transmit table whose kind is the window's tag; while that
// entry still holds the request's handle, the recorder is not asked again,
// so a silent recorder has one request outstanding, never a pile. The
// entry is freed when the request completes, fails or times out, and the
// next ask goes out.
//
// A plain-family recorder is asked "/camstatus.cgi" with the user data
// "<tag>,<recorder index>-0" (its answer comes back through the service
// window's reply routing by that tag); a Vorn-family recorder GetCHSt (its
// reply reaches the store through the command layer's parser).
//
// Runs on the UI thread.
#pragma once

#include "common/command/ModuleCGI.h"

#include <array>
#include <cstdint>
#include <string>

namespace mainviewer {

// How a recorder is asked for its channel states.
enum class StatusFamily : uint8_t { CamStatus, GetCHSt };

inline constexpr const char* kCamStatusPath = "/camstatus.cgi";
inline constexpr int32_t kCamStatusTimeoutSec = 2;

// The device command control as the requests use it (tamblet's members).
class StatusTransport {
public:
    virtual ~StatusTransport() = default;
    // ModuleCGI::SendGeneralCGI: the handle as decimal text, empty when refused.
    virtual std::string SendGeneralCGI(const ModuleCGI::Target& to, const std::string& path,
                                       const std::string& command, int32_t& timeoutSec,
                                       const std::string& userData, int32_t blocking, int32_t post,
                                       bool removeErrorMarks) = 0;
    // _DTamblet2.GetCGITransmitCommand: the handle, negative when refused.
    virtual int32_t GetCGITransmitCommand(const ModuleCGI::Target& to, int32_t brand,
                                          const std::string& command, int32_t blocking,
                                          int32_t handleReturn) = 0;
};

class StatusRequests {
public:
    // tag: the pending entries' kind and the plain request's user-data tag.
    explicit StatusRequests(std::string tag) : m_tag(std::move(tag)) {}

    const std::string& Tag() const { return m_tag; }
    // "<tag>,<slot>-0".
    std::string UserData(int16_t slot) const;
    // True while the last request to `slot` is outstanding.
    bool Pending(int16_t slot) const;

    enum class Outcome : uint8_t { Sent, StillPending };
    // Asks recorder `slot` at `to` (its address may differ from the
    // configured one, a resolved host name). Throws std::runtime_error when
    // the slot is out of range or the control refuses the request.
    Outcome Send(StatusTransport& transport, int16_t slot, StatusFamily family, const ModuleCGI::Target& to);

private:
    struct Ticket {
        int16_t entry = -1;
        int32_t handle = -1;
    };
    std::string m_tag;
    std::array<Ticket, 16> m_pending{};
};

}  // namespace mainviewer

// The channel status requests' transport over the component host's device
// command control; refuses every request while the host holds stand-ins
// instead of the real components.
#pragma once

#include "client/viewer/ChannelStatusPanel.h"

namespace mainviewer {

class HostStatusTransport final : public StatusTransport {
public:
    std::string SendGeneralCGI(const ModuleCGI::Target& to, const std::string& path,
                               const std::string& command, int32_t& timeoutSec, const std::string& userData,
                               int32_t blocking, int32_t post, bool removeErrorMarks) override;
    int32_t GetCGITransmitCommand(const ModuleCGI::Target& to, int32_t brand, const std::string& command,
                                  int32_t blocking, int32_t handleReturn) override;
};

}  // namespace mainviewer

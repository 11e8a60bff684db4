// The device command component: HTTP CGI requests and XML commands to recorders and cameras.
#pragma once

namespace tamblet {

// The component's name as it reports itself in traces and logs.
const char* ComponentName() noexcept;

}  // namespace tamblet

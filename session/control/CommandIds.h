// The XML command ids of the recorders that the session control sends,
// polls or answers for a camera.
#pragma once

inline constexpr int MAP_GETPICTURE = 4099;
inline constexpr int SYSTEM_GETSERVICEINFO = 4100;
inline constexpr int SERVICE_LOGIN = 4107;
inline constexpr int MAP_SETPICTURE = 4111;
inline constexpr int EVENTQUERY_LIST = 16389;
inline constexpr int CONFIG_GETCHANNELLIST = 24577;
inline constexpr int RECORD_MANUALSTART = 24579;
inline constexpr int RECORD_MANUALSTOP = 24580;
inline constexpr int SYSTEM_GETDEVICEINFO = 40965;

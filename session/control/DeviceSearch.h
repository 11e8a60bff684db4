// The control's LAN device search: starts a search of the discovery
// engine and reports the devices found as one "DeviceList" text (record
// 13087, fired as OnSearchDeviceResult).
//
// The engine is process-wide: each control holds one reference from its
// first search until it is destroyed. A search's end is matched to its
// control through a process-wide owner map, so the end of a search whose
// control has gone is released and not reported.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "discovery/SearchTypes.h"
#include "session/control/MemberPort.h"

namespace veskor {
struct SearchContext;
}

inline constexpr uint16_t kRecSearchDeviceResult = 13087;
inline constexpr std::size_t kDeviceListMax = 256000;

// The "DeviceList" text of the records (a device of type 8 only when its
// port type is 1), without prolog, followed by a newline; empty when it
// would not fit into 256,000 bytes.
std::string DeviceListXml(const std::vector<veskor::SearchDeviceRecord>& records);

class DeviceSearch {
public:
    explicit DeviceSearch(MemberPort& port) : m_port(port) {}
    ~DeviceSearch() { Release(); }
    DeviceSearch(const DeviceSearch&) = delete;
    DeviceSearch& operator=(const DeviceSearch&) = delete;

    // → 1 started; -30 a search of this control runs; -1 no device type of
    // the bits 4, 8, 16, or a negative time-out; -5 the engine did not start it.
    long SearchDevice(long deviceType, long timeoutSec);
    // Forgets a running search and drops the engine reference (the
    // control's end).
    void Release();

private:
    void SearchDeviceResultCallBack(veskor::SearchContext* key, uint16_t total);

    MemberPort& m_port;
    veskor::SearchContext* m_key = nullptr;  // under the owner lock
    bool m_engineRef = false;
};

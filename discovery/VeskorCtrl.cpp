#include "discovery/VeskorCtrl.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "platform/rt/Clock.h"

namespace veskor {

namespace {

using namespace std::chrono_literals;

constexpr auto kServiceEventAfter = 13s;
constexpr auto kBlockingLimit = 13s;

// Shared by every instance: the blocking search's state and the table of
// the last asynchronous search.
struct SharedState {
    std::mutex m;
    std::condition_variable blockingDone;
    SearchKey blockingKey = nullptr;
    bool blockingFinished = false;
    int32_t blockingCount = -1;

    std::array<SearchDeviceRecord, kMaxResults> ServiceResults{};
    int32_t serviceCount = 0;
    // Put aside by the engine thread, published by Tick().
    std::array<SearchDeviceRecord, kMaxResults> pending{};
    int32_t pendingCount = 0;
    bool pendingReady = false;
};

SharedState& Shared() {
    static SharedState s;
    return s;
}

void BlockingSearchDone(SearchKey key, uint16_t total, uint16_t, uint16_t) {
    auto& s = Shared();
    {
        std::lock_guard lock(s.m);
        s.blockingCount = total;
        s.blockingFinished = true;
    }
    SEARCH_Stop(key);
    s.blockingDone.notify_all();
}

void ServiceSearchDone(SearchKey key, uint16_t total, uint16_t, uint16_t) {
    auto& s = Shared();
    {
        std::lock_guard lock(s.m);
        s.pendingCount = total;
        int n = std::min<int>(total, kMaxResults);
        for (int i = 0; i < n; ++i) {
            if (SEARCH_GetResult(key, i, &s.pending[i]) != 0) s.pending[i] = SearchDeviceRecord{};
        }
        s.pendingReady = true;
    }
    SEARCH_Stop(key);
}

}  // namespace

uint32_t SearchModeMask(int32_t mode) noexcept {
    static constexpr uint32_t kMasks[] = {1, 7, 4, 5, 2, 8, 16, 24, 28, 32};
    return mode >= 0 && mode < 10 ? kMasks[mode] : 0;
}

std::string MacText(const uint8_t (&mac)[6]) {
    char text[18];
    std::snprintf(text, sizeof text, "%.2x-%.2x-%.2x-%.2x-%.2x-%.2x", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    return text;
}

VeskorCtrl::VeskorCtrl() {
    TakeEngine();
}

VeskorCtrl::~VeskorCtrl() {
    SearchDestroy();
}

void VeskorCtrl::TakeEngine() {
    if (m_engineMark) return;
    SEARCH_Create();
    m_engineMark = true;
}

int32_t VeskorCtrl::SearchDestroy() {
    if (!m_engineMark) return 1;
    auto& s = Shared();
    SearchKey blocking = nullptr;
    {
        std::lock_guard lock(s.m);
        blocking = s.blockingKey;
    }
    if (blocking) SEARCH_Stop(blocking);
    if (hSearchKey) SEARCH_Stop(hSearchKey);
    SEARCH_Destroy();
    m_engineMark = false;
    m_serviceTimer = false;
    return 1;
}

int32_t VeskorCtrl::StartSearch(int32_t) {
    m_resultMode = ResultMode::Blocking;
    TakeEngine();
    auto& s = Shared();
    {
        std::lock_guard lock(s.m);
        s.blockingFinished = false;
        s.blockingCount = -1;
    }
    SearchKey key = nullptr;
    if (SEARCH_Start(&key, kBlockingTimeoutSeconds, BlockingSearchDone, SearchModeMask(m_mode)) != 0)
        return -1;
    auto& clock = rt::GetClock();
    const auto start = clock.Monotonic();
    std::unique_lock lock(s.m);
    s.blockingKey = key;
    for (;;) {
        if (s.blockingFinished) return s.blockingCount;
        auto elapsed = clock.Monotonic() - start;
        if (elapsed >= kBlockingLimit) return -1;
        if (m_progress) {
            int step = static_cast<int>(std::min<int64_t>(kProgressSteps, elapsed / 1s));
            lock.unlock();
            m_progress(step);
            lock.lock();
            if (s.blockingFinished) continue;
        }
        s.blockingDone.wait_for(lock, std::chrono::milliseconds(kProgressIntervalMs));
    }
}

int32_t VeskorCtrl::StartSearchService() {
    m_resultMode = ResultMode::Service;
    TakeEngine();
    {
        auto& s = Shared();
        std::lock_guard lock(s.m);
        s.pendingReady = false;
    }
    SearchKey key = nullptr;
    if (SEARCH_Start(&key, kServiceTimeoutSeconds, ServiceSearchDone, SearchModeMask(m_mode)) != 0) {
        return kServiceBusy;
    }
    hSearchKey = key;
    m_serviceTimer = true;
    m_serviceStart = rt::GetClock().Monotonic();
    return 1;
}

void VeskorCtrl::Tick() {
    if (!m_serviceTimer) return;
    if (rt::GetClock().Monotonic() - m_serviceStart < kServiceEventAfter) return;
    int32_t count = 0;
    {
        auto& s = Shared();
        std::lock_guard lock(s.m);
        if (!s.pendingReady) return;  // the search has not ended yet: a later tick fires
        s.pendingReady = false;
        s.serviceCount = s.pendingCount;
        int n = std::min<int>(s.pendingCount, kMaxResults);
        std::copy_n(s.pending.begin(), n, s.ServiceResults.begin());
        count = s.serviceCount;
    }
    m_serviceTimer = false;
    if (m_sink) m_sink->ReceiveDevice(count);
}

int32_t VeskorCtrl::ServiceDeviceCount() const {
    auto& s = Shared();
    std::lock_guard lock(s.m);
    return s.serviceCount;
}

bool VeskorCtrl::BlockingRecord(int32_t i, SearchDeviceRecord& out) const {
    auto& s = Shared();
    SearchKey key = nullptr;
    {
        std::lock_guard lock(s.m);
        if (i < 0 || i >= s.blockingCount) return false;
        key = s.blockingKey;
    }
    return SEARCH_GetResult(key, i, &out) == 0;
}

bool VeskorCtrl::TableRecord(int32_t i, SearchDeviceRecord& out) const {
    auto& s = Shared();
    std::lock_guard lock(s.m);
    if (i < 0 || i >= std::min<int32_t>(s.serviceCount, kMaxResults)) return false;
    out = s.ServiceResults[i];
    return true;
}

bool VeskorCtrl::Record(From from, int32_t i, SearchDeviceRecord& out) const {
    switch (from) {
        case From::Table:
            return TableRecord(i, out);
        case From::Blocking:
            return BlockingRecord(i, out);
        case From::ResultMode:
            break;
    }
    return m_resultMode == ResultMode::Blocking ? BlockingRecord(i, out) : TableRecord(i, out);
}

template <std::size_t N>
std::string VeskorCtrl::Text(From from, int32_t i, char (SearchDeviceRecord::*field)[N]) const {
    SearchDeviceRecord r{};
    return Record(from, i, r) ? std::string(FieldText(r.*field)) : std::string();
}

template <class Field>
int32_t VeskorCtrl::Number(From from, int32_t i, Field SearchDeviceRecord::*field) const {
    SearchDeviceRecord r{};
    return Record(from, i, r) ? static_cast<int32_t>(r.*field) : 0;
}

std::string VeskorCtrl::GetIPAdd(int32_t DeviceID) const {
    return Text(From::ResultMode, DeviceID, &SearchDeviceRecord::address);
}

std::string VeskorCtrl::GetNetMask(int32_t DeviceID) const {
    return Text(From::ResultMode, DeviceID, &SearchDeviceRecord::netMask);
}

std::string VeskorCtrl::GetMAC(int32_t DeviceID) const {
    SearchDeviceRecord r{};
    return Record(From::ResultMode, DeviceID, r) ? MacText(r.hardwareAddress) : std::string();
}

std::string VeskorCtrl::GetManufactory(int32_t DeviceID) const {
    return Text(From::Table, DeviceID, &SearchDeviceRecord::manufacturer);
}

std::string VeskorCtrl::GetModel(int32_t DeviceID) const {
    return Text(From::Table, DeviceID, &SearchDeviceRecord::model);
}

int32_t VeskorCtrl::GetHttpPort(int32_t DeviceID) const {
    return Number(From::Table, DeviceID, &SearchDeviceRecord::httpPort);
}

int32_t VeskorCtrl::GetDeviceType(int32_t DeviceID) const {
    return Number(From::Table, DeviceID, &SearchDeviceRecord::deviceType);
}

std::string VeskorCtrl::GetManufactoryEx(int32_t DeviceID) const {
    return Text(From::Blocking, DeviceID, &SearchDeviceRecord::manufacturer);
}

std::string VeskorCtrl::GetModelEx(int32_t DeviceID) const {
    return Text(From::Blocking, DeviceID, &SearchDeviceRecord::model);
}

int32_t VeskorCtrl::GetHttpPortEx(int32_t DeviceID) const {
    return Number(From::Blocking, DeviceID, &SearchDeviceRecord::httpPort);
}

int32_t VeskorCtrl::GetDeviceTypeEx(int32_t DeviceID) const {
    return Number(From::Blocking, DeviceID, &SearchDeviceRecord::deviceType);
}

std::string VeskorCtrl::GetDeviceName(int32_t DeviceID) const {
    return Text(From::Blocking, DeviceID, &SearchDeviceRecord::deviceName);
}

int32_t VeskorCtrl::GetBrandCode(int32_t DeviceID) const {
    return Number(From::Blocking, DeviceID, &SearchDeviceRecord::brandCode);
}

int32_t VeskorCtrl::GetPortType(int32_t DeviceID) const {
    return Number(From::Blocking, DeviceID, &SearchDeviceRecord::portType);
}

void VeskorCtrl::CleanAllPortType() {
    SEARCH_ClearTypes();
}

int32_t VeskorCtrl::AddPortType(int32_t PortType) {
    SEARCH_AddType(static_cast<uint16_t>(PortType));
    return 1;
}

}  // namespace veskor

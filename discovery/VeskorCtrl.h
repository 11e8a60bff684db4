// The discovery control: turns the discovery engine into the two searches
// the programs use.
//
//   blocking      n = ctrl.StartSearch(0);      returns when the search has
//                 ended (at most 13 s on the clock), calling the progress
//                 callback (0..12) at least every kProgressIntervalMs; -1 at
//                 once when the engine is busy. Read with the "Ex" getters,
//                 GetIPAdd, GetNetMask and GetMAC.
//   asynchronous  ctrl.StartSearchService() → 1 started, 100 busy; the host
//                 calls Tick() about once a second; from the 13th second on
//                 the first Tick at which the search has ended publishes its
//                 results to the shared table and fires ReceiveDevice(count).
//                 Read with the getters without "Ex".
//
// Every member, Tick() and the events run on the host's thread. The engine's
// thread only puts the finished search's records aside.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "discovery/SearchEngine.h"

namespace veskor {

inline constexpr int kProgressIntervalMs = 100;
inline constexpr int kProgressSteps = 12;  // the bar runs 0..12; the search ends by the 13th second
inline constexpr int32_t kBlockingTimeoutSeconds = 6;
inline constexpr int32_t kServiceTimeoutSeconds = 12;
inline constexpr int32_t kServiceBusy = 100;

// The control's events.
class IVeskorCtrlEvents {
public:
    virtual ~IVeskorCtrlEvents() = default;
    virtual void ReceiveDevice(int32_t DeviceCount) = 0;
};

// The engine's device-type mask of a SearchDeviceMode (0 for unknown modes).
uint32_t SearchModeMask(int32_t mode) noexcept;

// "%.2x-%.2x-%.2x-%.2x-%.2x-%.2x"
std::string MacText(const uint8_t (&mac)[6]);

class VeskorCtrl {
public:
    VeskorCtrl();   // takes an engine reference
    ~VeskorCtrl();  // as SearchDestroy
    VeskorCtrl(const VeskorCtrl&) = delete;
    VeskorCtrl& operator=(const VeskorCtrl&) = delete;

    void SetEventSink(IVeskorCtrlEvents* sink) noexcept { m_sink = sink; }
    // Called with the progress step (0..12) while StartSearch waits.
    void SetProgressCallback(std::function<void(int step)> progress) { m_progress = std::move(progress); }
    // The host's one-second timer.
    void Tick();

    // ---- the interface's members, in its order
    int32_t StartSearch(int32_t lBrand);
    std::string GetIPAdd(int32_t DeviceID) const;
    int32_t SearchDestroy();
    std::string GetNetMask(int32_t DeviceID) const;
    std::string GetManufactory(int32_t DeviceID) const;
    std::string GetModel(int32_t DeviceID) const;
    int32_t GetHttpPort(int32_t DeviceID) const;
    int32_t GetDeviceType(int32_t DeviceID) const;
    std::string GetManufactoryEx(int32_t DeviceID) const;
    std::string GetModelEx(int32_t DeviceID) const;
    int32_t GetHttpPortEx(int32_t DeviceID) const;
    int32_t GetDeviceTypeEx(int32_t DeviceID) const;
    std::string GetMAC(int32_t DeviceID) const;
    int32_t SearchDeviceMode() const noexcept { return m_mode; }
    void SearchDeviceMode(int32_t mode) noexcept { m_mode = mode; }
    int32_t StartSearchService();
    std::string GetDeviceName(int32_t DeviceID) const;
    int32_t GetBrandCode(int32_t DeviceID) const;
    int32_t PortTypeCount() const noexcept { return m_portTypeCount; }
    void PortTypeCount(int32_t count) noexcept { m_portTypeCount = count; }
    int32_t GetPortType(int32_t DeviceID) const;
    void CleanAllPortType();
    int32_t AddPortType(int32_t PortType);
    void ClearServiceHandle() noexcept { hSearchKey = nullptr; }

    // The count the last ReceiveDevice carried (diagnostics and tests).
    int32_t ServiceDeviceCount() const;

private:
    enum class ResultMode { Blocking, Service };

    void TakeEngine();
    // Blocking result i or table record i; false when there is none.
    bool BlockingRecord(int32_t i, SearchDeviceRecord& out) const;
    bool TableRecord(int32_t i, SearchDeviceRecord& out) const;
    // Where a getter reads: the table, the blocking results, or as the
    // last search's kind says.
    enum class From { ResultMode, Table, Blocking };
    bool Record(From from, int32_t i, SearchDeviceRecord& out) const;
    template <std::size_t N>
    std::string Text(From from, int32_t i, char (SearchDeviceRecord::*field)[N]) const;
    template <class Field>
    int32_t Number(From from, int32_t i, Field SearchDeviceRecord::*field) const;

    IVeskorCtrlEvents* m_sink = nullptr;
    std::function<void(int)> m_progress;
    ResultMode m_resultMode = ResultMode::Blocking;
    bool m_engineMark = false;
    SearchKey hSearchKey = nullptr;  // the asynchronous search's handle
    bool m_serviceTimer = false;
    std::chrono::microseconds m_serviceStart{0};
    int32_t m_mode = 0;
    int32_t m_portTypeCount = 0;
};

}  // namespace veskor

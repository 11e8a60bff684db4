#include "session/control/DeviceSearch.h"

#include <pugixml.hpp>

#include <cstring>
#include <map>
#include <mutex>
#include <sstream>

#include "discovery/SearchEngine.h"

namespace {

// Which control started a search (SearchOwnerMap and its lock).
std::mutex SearchOwnerLock;
std::map<veskor::SearchContext*, DeviceSearch*> SearchOwnerMap;

}  // namespace

std::string DeviceListXml(const std::vector<veskor::SearchDeviceRecord>& records) {
    pugi::xml_document doc;
    pugi::xml_node list = doc.append_child("DeviceList");
    for (const veskor::SearchDeviceRecord& r : records) {
        if (r.deviceType == 8 && r.portType != 1) continue;
        pugi::xml_node d = list.append_child("Device");
        d.append_child("IP").text().set(std::string(veskor::FieldText(r.address)).c_str());
        d.append_child("Port").text().set(static_cast<unsigned>(r.httpPort));
        d.append_child("Manufacturer").text().set(std::string(veskor::FieldText(r.manufacturer)).c_str());
        d.append_child("Model").text().set(std::string(veskor::FieldText(r.model)).c_str());
        d.append_child("DeviceType").text().set(r.deviceType);
        d.append_child("DeviceName").text().set(std::string(veskor::FieldText(r.deviceName)).c_str());
    }
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration | pugi::format_no_empty_element_tags);
    std::string text = out.str() + "\n";
    return text.size() < kDeviceListMax ? text : std::string();
}

long DeviceSearch::SearchDevice(long deviceType, long timeoutSec) {
    {
        std::lock_guard lk(SearchOwnerLock);
        if (m_key) return -30;
    }
    if ((deviceType & (4 | 8 | 16)) == 0 || timeoutSec < 0) return -1;
    if (!m_engineRef) {
        if (veskor::SEARCH_Create() != 0) return -5;
        m_engineRef = true;
    }
    veskor::SEARCH_ClearTypes();
    veskor::SEARCH_AddType(0);
    veskor::SEARCH_AddType(1);
    // The owner lock is held until the search is recorded: its end waits for that.
    std::lock_guard lk(SearchOwnerLock);
    veskor::SearchKey key = nullptr;
    const int r = veskor::SEARCH_Start(
        &key, static_cast<int32_t>(timeoutSec),
        [](veskor::SearchKey k, uint16_t total, uint16_t, uint16_t) {
            std::lock_guard lk(SearchOwnerLock);
            auto it = SearchOwnerMap.find(k);
            if (it == SearchOwnerMap.end()) {
                veskor::SEARCH_Stop(k);
                return;
            }
            it->second->SearchDeviceResultCallBack(k, total);
        },
        static_cast<uint32_t>(deviceType), veskor::SearchTable::Session);
    if (r != 0 || !key) return -5;
    m_key = key;
    SearchOwnerMap[key] = this;
    return 1;
}

// The engine's thread, with the owner lock held.
void DeviceSearch::SearchDeviceResultCallBack(veskor::SearchContext* key, uint16_t total) {
    std::vector<veskor::SearchDeviceRecord> records;
    for (int i = 0; i < total; ++i) {
        veskor::SearchDeviceRecord r;
        if (veskor::SEARCH_GetResult(key, i, &r) != 0) break;
        records.push_back(r);
    }
    const std::string text = DeviceListXml(records);
    std::vector<uint8_t> record(4 + text.size() + 1, 0);
    std::memcpy(record.data() + 4, text.data(), text.size());
    m_port.Post(kRecSearchDeviceResult, record.data(), static_cast<uint32_t>(4 + text.size()));
    veskor::SEARCH_Stop(key);
    m_key = nullptr;
    SearchOwnerMap.erase(key);
}

void DeviceSearch::Release() {
    {
        std::lock_guard lk(SearchOwnerLock);
        if (m_key) {
            auto it = SearchOwnerMap.find(m_key);
            if (it != SearchOwnerMap.end() && it->second == this) SearchOwnerMap.erase(it);
            m_key = nullptr;
        }
    }
    if (m_engineRef) veskor::SEARCH_Destroy();
    m_engineRef = false;
}

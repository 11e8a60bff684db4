#include "discovery/SearchLists.h"

#include <cstring>
#include <initializer_list>
#include <string_view>

#include "core/DeviceIdentity.h"

namespace veskor {

namespace {

bool SameAddress(const SearchDeviceRecord& a, const SearchDeviceRecord& b) noexcept {
    return std::strncmp(a.address, b.address, sizeof a.address) == 0;
}

bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> names) noexcept {
    for (auto n : names) {
        if (text == n) return true;
    }
    return false;
}

// Removes UPnP record i: the last one moves into its place.
void RemoveUpnp(SearchLists& lists, uint16_t i) noexcept {
    --lists.upnpCount;
    if (i != lists.upnpCount) lists.UpnpResults[i] = lists.UpnpResults[lists.upnpCount];
}

template <class Keep>
void FilterUpnp(SearchLists& lists, Keep keep) noexcept {
    for (uint16_t i = 0; i < lists.upnpCount;) {
        if (keep(lists.UpnpResults[i].record)) {
            ++i;
        } else {
            RemoveUpnp(lists, i);  // the moved record is examined at the same place
        }
    }
}

void Translate(SearchDeviceRecord& r) noexcept {
    TranslateDeviceIdentity(r.manufacturer, sizeof r.manufacturer, r.model, sizeof r.model);
}

void MergeUpnpInto(SearchDeviceRecord& u, const SearchDeviceRecord& p) noexcept {
    auto maker = FieldText(u.manufacturer);
    bool takeModel = IsOneOf(maker, {"Hunt_OEM", "AXIS", "AVTECH", "Etrovision"}) ||
                     (maker == "Edimax" && u.model[0] == '\0');
    if (takeModel && p.model[0] != '\0') std::memcpy(u.model, p.model, sizeof u.model);
    bool takeMaker = IsOneOf(maker, {"Hunt_OEM", "AXIS", "Edimax", "Pixord"}) ||
                     (maker == "Etrovision" && u.model[0] == '\0');
    if (takeMaker && p.manufacturer[0] != '\0')
        std::memcpy(u.manufacturer, p.manufacturer, sizeof u.manufacturer);
    if (u.brandCode == 0 && p.brandCode != 0) u.brandCode = p.brandCode;
}

}  // namespace

void AddProbeResult(SearchLists& lists, const SearchDeviceRecord& record) noexcept {
    for (uint16_t i = 0; i < lists.probeCount; ++i) {
        auto& stored = lists.ProbeResults[i];
        if (!SameAddress(stored, record)) continue;
        if (std::strncmp(stored.manufacturer, "Pixord", 6) == 0 &&
            std::strncmp(record.manufacturer, "Pixord", 6) != 0) {
            std::memcpy(stored.manufacturer, record.manufacturer, sizeof stored.manufacturer);
        }
        if (stored.brandCode == 0 && record.brandCode != 0) stored.brandCode = record.brandCode;
        return;
    }
    if (lists.probeCount < kMaxResults) lists.ProbeResults[lists.probeCount++] = record;
}

bool AddUpnpResult(SearchLists& lists, const UpnpRecord& record) noexcept {
    if (lists.upnpCount >= kMaxResults) return false;
    lists.UpnpResults[lists.upnpCount++] = record;
    return true;
}

uint16_t FinaliseSearch(SearchLists& lists, uint32_t mask,
                        const uint16_t (&portTypes)[kPortTypeSlots]) noexcept {
    for (uint16_t i = 0; i < lists.probeCount; ++i) {
        auto& u = lists.ProbeResults[i];
        // A moved-in UPnP record is examined at the same place too, so a
        // second description of the same address is merged, not listed apart.
        for (uint16_t j = 0; j < lists.upnpCount;) {
            if (!SameAddress(u, lists.UpnpResults[j].record)) {
                ++j;
                continue;
            }
            MergeUpnpInto(u, lists.UpnpResults[j].record);
            RemoveUpnp(lists, j);
        }
    }
    for (uint16_t i = 0; i < lists.probeCount; ++i) Translate(lists.ProbeResults[i]);
    if (mask != kMaskEverything) {
        FilterUpnp(lists, [mask](const SearchDeviceRecord& r) {
            return (static_cast<uint32_t>(r.deviceType) & mask) != 0;
        });
    }
    for (uint16_t i = 0; i < lists.upnpCount; ++i) Translate(lists.UpnpResults[i].record);
    const uint16_t devices = lists.upnpCount;
    for (uint16_t j = 0; j < devices; ++j) {
        for (std::size_t k = 0; k < kPortTypeSlots && lists.UpnpResults[j].pairs.types[k] != 0; ++k) {
            UpnpRecord copy = lists.UpnpResults[j];
            copy.record.portType = copy.pairs.types[k];
            copy.record.httpPort = copy.pairs.ports[k];
            AddUpnpResult(lists, copy);
        }
    }
    FilterUpnp(lists, [&portTypes](const SearchDeviceRecord& r) {
        for (uint16_t t : portTypes) {
            if (t != kFreePortType && t == r.portType) return true;
        }
        return false;
    });
    return static_cast<uint16_t>(lists.upnpCount + lists.probeCount);
}

int ReadResult(SearchLists& lists, uint16_t total, int index, SearchDeviceRecord& out) noexcept {
    if (index < 0 || index >= total) return 1;
    SearchDeviceRecord* stored = nullptr;
    if (index < lists.upnpCount) {
        stored = &lists.UpnpResults[index].record;
    } else if (index - lists.upnpCount < lists.probeCount) {
        stored = &lists.ProbeResults[index - lists.upnpCount];
    } else {
        return 1;
    }
    if (stored->fetched == 0) stored->fetched = 1;
    out = *stored;
    std::size_t n = FieldText(out.manufacturer).size();
    while (n > 0 && out.manufacturer[n - 1] == ' ') out.manufacturer[--n] = '\0';
    return 0;
}

void ClearPortTypes(uint16_t (&portTypes)[kPortTypeSlots]) noexcept {
    for (auto& t : portTypes) t = kFreePortType;
}

void AddPortType(uint16_t (&portTypes)[kPortTypeSlots], uint16_t type) noexcept {
    for (uint16_t t : portTypes) {
        if (t == type) return;
    }
    for (auto& t : portTypes) {
        if (t == kFreePortType) {
            t = type;
            return;
        }
    }
}

}  // namespace veskor

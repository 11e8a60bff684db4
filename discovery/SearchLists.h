// The result lists of one search and the plain steps on them: adding a
// probe reply (merged by address), finalising (merge with the UPnP list,
// identity translation, device-type and port filters, port expansion) and
// reading result i. No sockets, no threads: the engine calls these on its
// thread, tests call them directly.
#pragma once

#include <array>
#include <cstdint>

#include "discovery/SearchTypes.h"

namespace veskor {

struct SearchLists {
    std::array<SearchDeviceRecord, kMaxResults> ProbeResults{};  // the brand sub-searches' records
    uint16_t probeCount = 0;
    std::array<UpnpRecord, kMaxResults> UpnpResults{};  // the SSDP part's records with their ports
    uint16_t upnpCount = 0;

    void Clear() noexcept {
        probeCount = 0;
        upnpCount = 0;
    }
};

// Adds a brand sub-search record. A new address is appended (dropped when
// the list is full); for a known one only a "Pixord" maker name gives way to
// another maker's and a missing brand code is filled in.
void AddProbeResult(SearchLists& lists, const SearchDeviceRecord& record) noexcept;

// Appends a UPnP record; false (dropped) when the list is full.
bool AddUpnpResult(SearchLists& lists, const UpnpRecord& record) noexcept;

// Merges, translates, filters and expands; returns the total
// (UPnP records first, then the probe records).
uint16_t FinaliseSearch(SearchLists& lists, uint32_t mask,
                        const uint16_t (&portTypes)[kPortTypeSlots]) noexcept;

// Result `index` of a finalised search: 0 copied (the stored record is
// marked fetched; the copy's maker name loses its trailing blanks), 1 when
// index is not below the total.
int ReadResult(SearchLists& lists, uint16_t total, int index, SearchDeviceRecord& out) noexcept;

// The port-type list: SEARCH_ClearTypes and SEARCH_AddType on a plain array.
void ClearPortTypes(uint16_t (&portTypes)[kPortTypeSlots]) noexcept;
void AddPortType(uint16_t (&portTypes)[kPortTypeSlots], uint16_t type) noexcept;

}  // namespace veskor

// Look-ups in the recorder list g_DeviceArray, in the Vorn-family session
// table and in the recorder table: the start-up uses them to build the list
// without duplicates, the recording-index synchronisation to pick the next
// recorder, count recorders per family, build channel lists and record reply
// times, and the reply parsers to find their session entry.
//
// Every search is a linear scan from position 0; the first match wins and
// text comparisons are exact.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "common/runtime/DeviceArray.h"

namespace Module_PublicFunction {

// Position of the first item for which matches(item) holds, or -1.
template <class Range, class Pred>
int16_t FirstMatch(const Range& items, Pred matches) {
    int16_t position = 0;
    for (const auto& item : items) {
        if (matches(item)) return position;
        ++position;
    }
    return -1;
}

// Position in the session table of the first entry whose iZelmIndex equals
// the recorder index; -1 when none does or the table is empty.
template <class VornTable>
int16_t GetVornConnectionHandle(const VornTable& sessions, int16_t iZelmIndex) {
    return FirstMatch(sessions, [&](const auto& entry) { return entry.iZelmIndex == iZelmIndex; });
}

// Position in a session entry's channel list of the first item whose channel
// (read by channelOf, e.g. a pointer to the channel member) equals iChannel;
// -1 when none does.
template <class ChannelList, class ChannelOf>
int16_t SearchSyncStructtureIndex(const ChannelList& channels, int16_t iChannel, ChannelOf channelOf) {
    return FirstMatch(channels, [&](const auto& item) { return std::invoke(channelOf, item) == iChannel; });
}

// True when an entry of g_DeviceArray has this address, HTTP port and device
// type.
bool ExistNVRInNVRArray(const std::string& sIP, int32_t lHttpPort, const std::string& sDeviceType);

// Position in g_DeviceArray of the first entry of the recorder index; -1
// when none has it (never another recorder's entry).
int16_t GetMyDeveiceArrayIndex(int16_t iZelmIndex);

// Entries of g_DeviceArray, free ones included, of the plain family
// (selector 0) or of every other device type (any other selector).
int16_t GetZelmCount(int16_t iSelector);

// The next plain-family recorder for the recording-index synchronisation:
// the recorder index picked among the reachable plain-family entries (see the
// source for the rule), or -1. zelmAlive: the reachable flags by recorder
// index (g_ZelmAlive); an index outside it counts as unreachable.
int16_t GetSmallBeginTimeForZelm(int32_t lBound, std::span<const int16_t> zelmAlive);

// The first entry of the family (selector 0: plain, any other: Vorn) with
// the recorder index; nullptr when none matches.
DeviceArrayItem* FindDeviceArrayEntry(int16_t iSelector, int16_t iZelmIndex);

// Stores lTime as lReturnTime of the first entry of the family (selector 0:
// plain, any other: Vorn) with the recorder index; nothing when none matches.
void SetDeviceArrayReturnTime(int16_t iSelector, int16_t iZelmIndex, int32_t lTime);

// The comma list (1-based channel numbers, no trailing comma) of at most N
// configured channels of one recorder for a new recording-index command.
// sCHList is the pending command's channel list (empty: all channels); it
// loses one trailing comma. iMaxChannel and channelHasAddress describe the
// recorder: its channel count and whether channel index 0..63 has an address.
// A part of sCHList that is not a channel number 1..64 ends the list there,
// and what was collected is returned as it stands, each number followed by a
// comma.
std::string GetIn4CHList(int16_t iMaxChannel, const std::function<bool(int16_t)>& channelHasAddress,
                         std::string& sCHList, int16_t N);

}  // namespace Module_PublicFunction

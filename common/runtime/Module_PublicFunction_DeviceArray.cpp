#include "common/runtime/Module_PublicFunction_DeviceArray.h"

#include "common/runtime/DeviceArray.h"
#include "common/runtime/DeviceFamily.h"
#include "common/runtime/Module_Log.h"

#include <charconv>
#include <exception>
#include <string_view>

namespace Module_PublicFunction {

namespace {

bool IsPlainFamily(const std::string& type) {
    return DeviceFamilyOf(type) == DeviceFamily::Plain;
}
bool IsVornFamily(const std::string& type) {
    return DeviceFamilyOf(type) == DeviceFamily::Vorn;
}

constexpr int16_t kMaxChannels = 64;

// A channel number as a part of a channel list holds it: digits, with blanks
// allowed around them. 0 when the part is not a number.
int ChannelNumberOf(std::string_view part) {
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || ec != std::errc() || end != part.data() + part.size()) return 0;
    return value;
}

void DropTrailingComma(std::string& list) {
    if (!list.empty() && list.back() == ',') list.pop_back();
}

}  // namespace

bool ExistNVRInNVRArray(const std::string& sIP, int32_t lHttpPort, const std::string& sDeviceType) {
    try {
        return FirstMatch(g_DeviceArray, [&](const DeviceArrayItem& d) {
                   return d.sIP == sIP && d.lHttpPort == lHttpPort && d.sDeviceType == sDeviceType;
               }) >= 0;
    } catch (const std::exception& e) {
        Module_Log::LogError("Module_PublicFunction - ExistNVRInNVRArray", e.what());
        return false;
    }
}

int16_t GetMyDeveiceArrayIndex(int16_t iZelmIndex) {
    return FirstMatch(g_DeviceArray, [&](const DeviceArrayItem& d) { return d.iZelmIndex == iZelmIndex; });
}

int16_t GetZelmCount(int16_t iSelector) {
    int16_t plain = 0;
    int16_t other = 0;
    for (const DeviceArrayItem& d : g_DeviceArray) {
        if (IsPlainFamily(d.sDeviceType))
            ++plain;
        else
            ++other;
    }
    return iSelector == 0 ? plain : other;
}

int16_t GetSmallBeginTimeForZelm(int32_t lBound, std::span<const int16_t> zelmAlive) {
    // Among the reachable plain-family recorders, each one picked longer ago
    // than the running bound is taken, and its last reply time becomes the
    // bound; the last one taken wins. The caller stamps the pick time, so the
    // recorders take turns.
    int16_t result = -1;
    int32_t bound = lBound;
    if (g_DeviceArray.empty() || g_DeviceArray.front().iZelmIndex == -1) return -1;
    for (const DeviceArrayItem& d : g_DeviceArray) {
        const bool alive = d.iZelmIndex >= 0 && static_cast<std::size_t>(d.iZelmIndex) < zelmAlive.size() &&
                           zelmAlive[static_cast<std::size_t>(d.iZelmIndex)] != 0;
        if (!alive || !IsPlainFamily(d.sDeviceType)) continue;
        if (d.lSyncPickTime < bound) {
            result = d.iZelmIndex;
            bound = d.lReturnTime;
        }
    }
    return result;
}

DeviceArrayItem* FindDeviceArrayEntry(int16_t iSelector, int16_t iZelmIndex) {
    for (DeviceArrayItem& d : g_DeviceArray) {
        const bool family = iSelector == 0 ? IsPlainFamily(d.sDeviceType) : IsVornFamily(d.sDeviceType);
        if (family && d.iZelmIndex == iZelmIndex) return &d;
    }
    return nullptr;
}

void SetDeviceArrayReturnTime(int16_t iSelector, int16_t iZelmIndex, int32_t lTime) {
    if (DeviceArrayItem* d = FindDeviceArrayEntry(iSelector, iZelmIndex)) d->lReturnTime = lTime;
}

std::string GetIn4CHList(int16_t iMaxChannel, const std::function<bool(int16_t)>& channelHasAddress,
                         std::string& sCHList, int16_t N) {
    std::string result;
    int16_t collected = 0;
    const auto take = [&](std::string_view number, int16_t channelIndex) {
        // The address is looked at for every channel, even once N are in.
        if (channelHasAddress(channelIndex) && collected < N) {
            result.append(number);
            result += ',';
            ++collected;
        }
    };
    if (!sCHList.empty()) {
        DropTrailingComma(sCHList);
        std::string_view rest = sCHList;
        while (true) {
            const std::size_t comma = rest.find(',');
            const std::string_view part = rest.substr(0, comma);
            const int channel = ChannelNumberOf(part);
            if (channel < 1 || channel > kMaxChannels) return result;
            take(part, static_cast<int16_t>(channel - 1));
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    } else {
        for (int16_t i = 0; i < iMaxChannel; ++i) {
            if (i >= kMaxChannels) return result;
            take(std::to_string(i + 1), i);
        }
    }
    DropTrailingComma(result);
    return result;
}

}  // namespace Module_PublicFunction

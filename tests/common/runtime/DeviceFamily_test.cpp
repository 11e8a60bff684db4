/*
 * Checks the mapping from device type text to family, where anything but an exact match gives
 * None.
 */
#include "common/runtime/DeviceFamily.h"

#include <gtest/gtest.h>

#include <utility>

TEST(DeviceFamily, TheDeviceTypeAloneDecidesComparedExactly) {
    // Near misses matter here: other case, a trailing blank and one extra digit must all fall to
    // None.
    const std::pair<const char*, DeviceFamily> cases[] = {
        {"Zelm", DeviceFamily::Plain},      {"Zelm300", DeviceFamily::Plain},
        {"CaddowVorn", DeviceFamily::Vorn}, {"Zelm740", DeviceFamily::Vorn},
        {"zelm", DeviceFamily::None},       {"Zelm ", DeviceFamily::None},
        {"Zelm7400", DeviceFamily::None},   {"caddowvorn", DeviceFamily::None},
        {"", DeviceFamily::None},
    };
    for (const auto& [type, family] : cases) EXPECT_EQ(DeviceFamilyOf(type), family) << '"' << type << '"';
}

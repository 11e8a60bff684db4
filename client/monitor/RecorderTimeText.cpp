#include "client/monitor/RecorderTimeText.h"

#include "client/service/RecorderTimeZones.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_PublicFunction_Time.h"
#include "streaming/DravikControl.h"

#include <stdexcept>

namespace eventmonitor {

namespace {

std::string RecorderTimeGeneralDate(int64_t seconds) {
    return Module_PublicFunction::GeneralDateText({seconds});
}

}  // namespace

std::string RecorderLocalTimeText(dravik::DravikControl& dravik, int recIndex, int32_t utc) {
    return RecorderLocalTimeText(dravik, recIndex, utc, &RecorderTimeGeneralDate);
}

std::string RecorderLocalTimeText(dravik::DravikControl& dravik, int recIndex, int32_t utc,
                                  DateTimeFormat format) {
    if (recIndex < 0 || size_t(recIndex) >= g_ZelmInfo.size())
        throw std::out_of_range("recorder slot " + std::to_string(recIndex + 1) + " does not exist");
    const ZelmInfo& z = g_ZelmInfo[size_t(recIndex)];
    const size_t r = size_t(recIndex);
    if (z.sZelm_DeviceType == kVornDeviceType) return format(int64_t(utc) + g_ZelmTimeOffset[r]);
    int zone = z.iZelm_TimeZoneNum;
    int summer = g_ZelmSummerTime[r];
    const int local = dravik.UTCToLocalTime(utc, zone, summer, 1);
    std::string text = format(local);
    zone = z.iZelm_TimeZoneNum;
    if (dravik.IsSummerTime(utc, zone) == 1) text += kSummerMark;
    return text;
}

std::string WorkstationTimeText(const Convert2LocalTimeFn& convert2LocalTime, int32_t utc) {
    if (!convert2LocalTime) throw std::logic_error("no session component to convert the time");
    return Module_PublicFunction::ConverStringtoTimeFormat(convert2LocalTime(utc));
}

}  // namespace eventmonitor

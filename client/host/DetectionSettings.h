// The streaming control's source of analytics settings in the main client:
// the intelligent-detection settings, object-loss regions and trip-wire
// lines the start-up loaded (g_DetectSetting, g_ObjectLossROI,
// g_TripwireLine), read by a channel's intelligent-detection id when the
// control opens the channel's analysis stream.
#pragma once

#include "streaming/DetectionConfig.h"

class LoadedDetectionSettings final : public dravik::IDetectionConfig {
public:
    // The recorder slot with an address and its first channel slot that
    // carry the id (the loaders' rule) give the switches and sensitivities;
    // the regions and lines are the entries of the lists whose channel
    // carries the id, in list order. False for -1 or an id no such channel
    // carries.
    bool Analytics(int intelligentId, dravik::AnalyticsSetup& out) const override;
};

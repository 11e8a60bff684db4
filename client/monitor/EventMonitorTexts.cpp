#include "client/monitor/EventMonitorTexts.h"

#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

namespace eventmonitor {

namespace {

std::string T(int32_t n) {
    return Module_PublicFunction::GetLangText(n);
}

}  // namespace

std::array<std::string, kEventColumns> EventListHeaders() {
    return {T(174), T(175), "NVR " + T(176), T(177), "Zelm" + T(178), T(179),
            T(180), T(181), "Zelm" + T(182), T(183), std::string()};
}

std::array<std::string, kDetailRows> DetailLabels() {
    return {"NVR NO. :", "NVR " + T(160), "NVR " + T(161), T(162), T(163), T(164), T(165), T(166), T(167)};
}

std::string TitleText(bool searchPanel) {
    return T(searchPanel ? kTitleSearchText : kTitleLiveText);
}

std::vector<std::string> EventTypeItems() {
    std::vector<std::string> items;
    for (const int32_t n : kEventTypeTexts) items.push_back(T(n));
    return items;
}

std::vector<std::string> RecorderListItems() {
    std::vector<std::string> items;
    for (size_t r = 0; r < g_ZelmInfo.size(); ++r) {
        const ZelmInfo& z = g_ZelmInfo[r];
        if (z.sZelm_IP.empty()) continue;
        items.push_back(std::to_string(r + 1) + " : " + z.sZelm_Name);
    }
    return items;
}

std::string FitOptionCaption(const std::string& text, int16_t keepEnd, int32_t controlWidthPx,
                             const Module_PublicFunction::TextMeasurer& measure) {
    return Module_PublicFunction::CutText(text, keepEnd, controlWidthPx - kOptionBoxPx, measure);
}

}  // namespace eventmonitor

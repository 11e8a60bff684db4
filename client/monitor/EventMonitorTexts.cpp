#include "client/monitor/EventMonitorTexts.h"

#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

namespace eventmonitor {

namespace {

std::string MonitorText(int32_t n) {
    return Module_PublicFunction::GetLangText(n);
}

}  // namespace

std::array<std::string, kEventColumns> EventListHeaders() {
    return {MonitorText(174),
            MonitorText(175),
            "NVR " + MonitorText(176),
            MonitorText(177),
            "Zelm" + MonitorText(178),
            MonitorText(179),
            MonitorText(180),
            MonitorText(181),
            "Zelm" + MonitorText(182),
            MonitorText(183),
            std::string()};
}

std::array<std::string, kDetailRows> DetailLabels() {
    return {"NVR NO. :",      "NVR " + MonitorText(160), "NVR " + MonitorText(161),
            MonitorText(162), MonitorText(163),          MonitorText(164),
            MonitorText(165), MonitorText(166),          MonitorText(167)};
}

std::string TitleText(bool searchPanel) {
    return MonitorText(searchPanel ? kTitleSearchText : kTitleLiveText);
}

std::vector<std::string> EventTypeItems() {
    std::vector<std::string> items;
    for (const int32_t n : kEventTypeTexts) items.push_back(MonitorText(n));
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

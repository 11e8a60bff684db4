#include "core/DeviceIdentity.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct IdentityRule {
    int type;  // 0 model pairs, 1 manufacturer (and model pairs), 2 model prefix, 3 contains, 4 model
               // prefixes
    bool on;
    const char* lookFor;
    const char* setTo;
    std::vector<const char*> models;     // to look for (type 0, 1); prefixes (type 4)
    std::vector<const char*> newModels;  // paired; empty: unchanged
    const char* prefix = nullptr;        // type 2
    const char* newPrefix = nullptr;
};

const std::vector<IdentityRule>& Rules() {
    static const std::vector<IdentityRule> rules = {
        {1,
         false,
         "Alinking",
         "VISIONxIP",
         {"ALC-9122P", "ALC-9211", "ALC-9211w", "ALC-9351", "ALC-9552", "ALC-9553", "UNC-9612", "ALC-9751",
          "ALC-9751w", "ALC-9852", "ALC-9852w", "ALC-9152", "ALC-9652", "ALC-9551"},
         {"VxIP 9122", "VxIP 9211", "VxIP 9211w", "VxIP 9351", "VxIP 9552", "VxIP 9553", "VxIP 9612",
          "VxIP 9751", "VxIP 9751w", "VxIP 9852", "VxIP 9852w", "VxIP 9152", "VxIP 9652", "VxIP 9551"}},
        {0,
         true,
         "LVLO",
         "LevelOne",
         {"FD6111V", "FD6121V", "IP7135", "IP7137", "PT7135", "PT7137", "FD7131", "EM7100", "SD7151",
          "IP7142", "SD73X3", "FD7141", "IP8161", "VS8102", "PZ71X1", "PZ71X2"},
         {"FCS-3000", "FCS-3000", "FCS-1030 V2.0", "WCS-2030 V3.0", "FCS-1060", "WCS-2060", "FCS-3021",
          "FCS-5030", "FCS-4010", "FCS-5011", "FCS-4020", "FCS-3041", "FCS-1151", "FCS-7111", "FCS-1040",
          "WCS-2040"}},
        {0,
         true,
         "SECN",
         "ABUS",
         {"PT7133", "PT7134", "IP7133", "IP7134", "VS7100", "IP7158", "IP7159", "IP7151", "IP7152", "PT7135"},
         {"TV7240", "TV7230", "TV7203", "TV7204", "TV7206", "TV7220", "TV7221", "TV7222", "TV7223",
          "TV7240"}},
        {1,
         true,
         "VVTK",
         "Vivotek",
         {"IP7160", "IZ7151", "IP7251", "IP7154", "IP7153", "IP7152", "IP7151", "IP7130", "IP7139",
          "IP7138", "IP7132", "IP7131", "IP7134", "IP7133", "IP7137", "IP7135", "PZ71x2", "PZ71x1",
          "PZ7152", "PZ7151", "PZ7132", "PZ7131", "PT7137", "PT7135", "SD73x3", "SD7151", "FD7141",
          "FD7132", "FD7131", "FD7130", "IP7142", "IP7330", "IP7161"},
         {}},
        {0, true, "TOBA", "Toshiba", {"FD7131", "IP7142", "PT7162"}, {"IK-WD01A", "IK-WB70A", "IK-WB16A-W"}},
        {0,
         true,
         "CLSS",
         "Cisco Small Business",
         {"PZ7151", "FD7131", "IP7142"},
         {"PVC300", "VC220", "VC240"}},
        {0, true, "ACTi_OEM", "Shany", {"AMU9110"}, {"SNC-1069Z36"}},
        {2, false, "ArecontVision", "Futer", {}, {}, "AV", "FV"},
        {0, true, "Etrovision", "IP Surveillance", {"CAMERA", "NVS", "IPCAMERA", "VIDEOSERVER"}, {}},
        {0,
         true,
         "Etrovision",
         "Micronet",
         {"SP5561HDC", "SP5561HVM", "SP5561HVC", "SP5562HSM", "SP5571HDC", "SP5572HDC", "SP5573HDC",
          "SP5574HDC", "SP5575HDC", "SP5581HDC", "SP5583HVM", "SP5711HD", "SP5711HDA", "SP5553HDC",
          "SP5554HDC"},
         {}},
        {0,
         true,
         "FITIVISION",
         "Micronet",
         {"SP5511W", "SP5511", "SP5521W", "SP5521", "SP5531W", "SP5531"},
         {}},
        {4, true, "DynaColor", "PLANET", {"ICA-"}, {}},
        {4, true, "DynaColor", "LevelOne", {"FCS-"}, {}},
        {4, true, "DynaColor", "CP PLUS", {"CP-"}, {}},
        {4, true, "Edimax", "Planex", {"CS-"}, {}},
        {0, true, "PLNX", "Planex", {"PT7137"}, {"CS-WMV02G"}},
        {4, true, "3S", "PRIME", {"IM-"}, {}},
        {4, true, "Edimax", "Micronet", {"SP"}, {}},
        {3, true, "VVPS", "Vivotek", {}, {}},
        {3, true, "OEM", "Network Camera", {}, {}},
        {3, false, "Network Camera", "MySmartVideo", {}, {}},
    };
    return rules;
}

void Set(char* text, std::size_t capacity, std::string_view value) {
    if (!text || capacity == 0) return;
    std::memset(text, 0, capacity);
    std::memcpy(text, value.data(), std::min(value.size(), capacity - 1));
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

int TranslateDeviceIdentity(char* manufacturer, std::size_t manufacturerCapacity, char* model,
                            std::size_t modelCapacity) {
    if (!manufacturer || !model || manufacturerCapacity == 0 || modelCapacity == 0) return 0;
    for (const IdentityRule& r : Rules()) {
        if (!r.on) continue;
        const std::string maker(manufacturer, strnlen(manufacturer, manufacturerCapacity));
        const std::string name(model, strnlen(model, modelCapacity));
        auto pairedModel = [&]() -> int {
            for (std::size_t i = 0; i < r.models.size(); ++i)
                if (name == r.models[i]) return static_cast<int>(i);
            return -1;
        };
        auto setModel = [&](int i) {
            if (static_cast<std::size_t>(i) < r.newModels.size()) Set(model, modelCapacity, r.newModels[i]);
        };
        switch (r.type) {
            case 0:
                if (StartsWith(maker, r.lookFor)) {
                    if (int i = pairedModel(); i >= 0) {
                        Set(manufacturer, manufacturerCapacity, r.setTo);
                        setModel(i);
                        return 0;
                    }
                }
                break;
            case 1:
                if (StartsWith(maker, r.lookFor)) {
                    Set(manufacturer, manufacturerCapacity, r.setTo);
                    if (int i = pairedModel(); i >= 0) {
                        setModel(i);
                        return 0;
                    }
                }
                break;
            case 2:
                if (StartsWith(maker, r.lookFor)) {
                    Set(manufacturer, manufacturerCapacity, r.setTo);
                    if (std::size_t at = name.find(r.prefix); at != std::string::npos) {
                        std::string changed = name;
                        changed.replace(at, std::strlen(r.prefix), r.newPrefix);
                        Set(model, modelCapacity, changed);
                    }
                }
                break;
            case 3:
                if (maker.find(r.lookFor) != std::string::npos)
                    Set(manufacturer, manufacturerCapacity, r.setTo);
                break;
            case 4:
                if (StartsWith(maker, r.lookFor))
                    for (const char* prefix : r.models)
                        if (StartsWith(name, prefix)) {
                            Set(manufacturer, manufacturerCapacity, r.setTo);
                            break;
                        }
                break;
            default:
                break;
        }
    }
    return 0;
}

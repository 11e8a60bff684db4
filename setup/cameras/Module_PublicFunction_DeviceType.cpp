#include "setup/cameras/Module_PublicFunction_DeviceType.h"

#include "setup/cameras/Module_OEM_Brontal.h"

namespace Module_PublicFunction {

std::string GetsDeviceType(const std::string& type, int16_t code) {
    std::string result;
    if (type == "Zelm") result = "Zelm";
    if (type == "CaddowVorn") result = "CaddowVorn";
    if (type == "Zelm740") result = "Zelm740";
    if (type.empty()) result = "Zelm";
    if (type == "CaddowVorn" && code == 5) result = "Zelm740";
    for (const std::string& model : g_ZelmModelList)
        if (type.find(model) != std::string::npos) result = "Zelm";
    for (const std::string& model : g_Zelm740ModelList)
        if (type.find(model) != std::string::npos) result = "Zelm740";
    return result;
}

}  // namespace Module_PublicFunction

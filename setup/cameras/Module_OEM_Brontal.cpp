#include "setup/cameras/Module_OEM_Brontal.h"

#include "common/runtime/StateReset.h"

namespace {

template <std::size_t N>
std::vector<std::string> ModelCodeList(const std::array<const char*, N>& codes) {
    return std::vector<std::string>(codes.begin(), codes.end());
}

const StateReset::Group kModelListReset([] { Module_OEM_Brontal::InitDeviceTypeLists(); });

}  // namespace

std::vector<std::string> g_ZelmModelList = ModelCodeList(Module_OEM_Brontal::kZelmModelCodes);
std::vector<std::string> g_Zelm740ModelList = ModelCodeList(Module_OEM_Brontal::kZelm740ModelCodes);

namespace Module_OEM_Brontal {

void InitDeviceTypeLists() {
    g_ZelmModelList = ModelCodeList(kZelmModelCodes);
    g_Zelm740ModelList = ModelCodeList(kZelm740ModelCodes);
}

}  // namespace Module_OEM_Brontal

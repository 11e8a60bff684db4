// Working copies of their own for the add flow's tests: recorder slots,
// their Vorn part, detection settings, e-map groups and icons, on the heap
// (the records are large).
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "setup/recorders/AddZelmProbe.h"

struct AddZelmTestCopies {
    AddZelmProbe::Copies Copies() { return {zelm.get(), vorn.get(), detect.get(), &groups, icons.get()}; }

    std::unique_ptr<ZelmInfoArray> zelm = std::make_unique<ZelmInfoArray>();
    std::unique_ptr<VornInfoArray> vorn = std::make_unique<VornInfoArray>();
    std::unique_ptr<std::array<DetectSettingInfo, 16>> detect =
        std::make_unique<std::array<DetectSettingInfo, 16>>();
    std::vector<EMapGroupInfo> groups;
    std::unique_ptr<std::array<EMapIconInfo, 16>> icons = std::make_unique<std::array<EMapIconInfo, 16>>();
};

#include "core/DeviceIdentity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(DeviceIdentity, RebadgedCamerasGetTheirSellersNames) {
    struct Case {
        const char *maker, *model, *newMaker, *newModel;
    } cases[] = {
        {"VVTK", "IP7142", "Vivotek", "IP7142"},       // type 1, model kept
        {"VVTK", "XX1", "Vivotek", "XX1"},             // type 1 without a model: the maker alone
        {"DynaColor", "CP-100", "CP PLUS", "CP-100"},  // type 4 by model prefix
        {"DynaColor", "ZZ-1", "DynaColor", "ZZ-1"},
        {"LVLO", "IP7137", "LevelOne", "WCS-2030 V3.0"},  // type 0 pair
        {"LVLO", "IP9999", "LVLO", "IP9999"},             // type 0 needs the model
        {"SECN", "PT7135", "ABUS", "TV7240"},
        {"Alinking", "ALC-9211", "Alinking", "ALC-9211"},  // rule off
        {"ArecontVision", "AV1300", "ArecontVision", "AV1300"},
        {"Big OEM Cam", "M1", "Network Camera", "M1"},  // type 3: contains
        {"Etrovision", "NVS", "IP Surveillance", "NVS"},
        {"Edimax", "SP-1", "Micronet", "SP-1"},
    };
    for (const Case& c : cases) {
        char maker[256] = {}, model[256] = {};
        std::strcpy(maker, c.maker);
        std::strcpy(model, c.model);
        EXPECT_EQ(TranslateDeviceIdentity(maker, sizeof maker, model, sizeof model), 0);
        EXPECT_STREQ(maker, c.newMaker) << c.maker << " " << c.model;
        EXPECT_STREQ(model, c.newModel) << c.maker << " " << c.model;
    }
    // A short field keeps what fits, terminated.
    char maker[5] = "CLSS", model[64] = "PZ7151";
    TranslateDeviceIdentity(maker, sizeof maker, model, sizeof model);
    EXPECT_STREQ(maker, "Cisc");
    EXPECT_STREQ(model, "PVC300");
}

}  // namespace

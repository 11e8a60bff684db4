// The device type of a reported type text and model code, with the model
// code lists as the program holds them from its start.
#include <gtest/gtest.h>

#include "setup/cameras/Module_OEM_Brontal.h"
#include "setup/cameras/Module_PublicFunction_DeviceType.h"

using Module_PublicFunction::GetsDeviceType;

TEST(DeviceTypeTest, ReportedTypesMapToTheSystemsDeviceTypes) {
    const struct {
        const char* type;
        int16_t code;
        const char* result;
    } cases[] = {
        {"", 0, "Zelm"},
        {"", 5, "Zelm"},
        {"Zelm", 3, "Zelm"},
        {"CaddowVorn", 4, "CaddowVorn"},
        {"CaddowVorn", 5, "Zelm740"},
        {"Zelm740", 0, "Zelm740"},
        {"Zelm300", 0, "Zelm"},
        {"xZelm4y", 0, "Zelm740"},
        {"Zelm3Zelm7", 0, "Zelm740"},
        {"zelm", 0, ""},
        {"ZELM300", 0, ""},
        {"   ", 0, ""},
        {" Zelm", 0, ""},
        {"OtherRecorder", 5, ""},
    };
    for (const auto& k : cases)
        EXPECT_EQ(GetsDeviceType(k.type, k.code), k.result) << "\"" << k.type << "\" " << k.code;
}

TEST(DeviceTypeTest, ModelListsHoldTheirCodesBeforeAndAfterTheStartUpFillsThem) {
    const std::vector<std::string> plain{"Zelm3"}, vorn{"Zelm7", "Zelm4"};
    EXPECT_EQ(g_ZelmModelList, plain);
    EXPECT_EQ(g_Zelm740ModelList, vorn);
    g_Zelm740ModelList.clear();
    EXPECT_EQ(GetsDeviceType("Zelm400", 0), "");
    Module_OEM_Brontal::InitDeviceTypeLists();
    Module_OEM_Brontal::InitDeviceTypeLists();
    EXPECT_EQ(g_ZelmModelList, plain);
    EXPECT_EQ(g_Zelm740ModelList, vorn);
    EXPECT_EQ(GetsDeviceType("Zelm400", 0), "Zelm740");
}

#include "common/runtime/Module_Parameter.h"

#include <gtest/gtest.h>

TEST(EventTypeTable, SixteenFixedEntriesInRecorderOrder) {
    g_EventType = {EventTypeItem{99, "left over"}};
    Module_Parameter::InitEventTypeTable();
    ASSERT_EQ(g_EventType.size(), 16u);
    const int16_t codes[] = {1,    2,    3,    2001, 2002, 2003, 2004, 2005,
                             2006, 4001, 2007, 2008, 2009, 2011, 4101, 3002};
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(g_EventType[i].Code, codes[i]) << i;
    EXPECT_EQ(g_EventType[2].Name, "DI change state");
    EXPECT_EQ(g_EventType[14].Code, Module_Parameter::kManualEventTrigger);
    EXPECT_EQ(g_EventType[14].Name, "manual event trigger");
    EXPECT_EQ(g_EventType[15].Name, "Custom Event");

    int asked = 0;
    for (const auto& type : g_EventType) asked += type.Code != Module_Parameter::kManualEventTrigger;
    EXPECT_EQ(asked, 15);

    Module_Parameter::InitEventTypeTable();
    EXPECT_EQ(g_EventType.size(), 16u);
}

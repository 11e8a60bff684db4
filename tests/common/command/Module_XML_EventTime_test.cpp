// The reply to a forwarded custom trigger moves the logged event to the
// recorder's own time, in the real event-log table.
#include <gtest/gtest.h>

#include "common/command/Module_PublicFunction_XmlResponse.h"
#include "common/command/Module_XML.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "tests/common/config/EventLogTest.h"

using testsupport::EventLogTest;
using Strings = std::vector<std::string>;

TEST_F(EventLogTest, CustomTriggerReplyMovesTheLoggedEvent) {
    // Position and number differ on purpose: the user data names position 2 and channel index 4,
    // while the logged row holds the recorder number 3 and the channel 5 stored there.
    g_ZelmInfo[2].iZelm_Num = 3;
    g_ZelmInfo[2].iSub_Channel[4] = 5;
    Add({.mode = "CUSTOM", .zelm = 3, .ch = 5, .time = 100, .trigger = 42});
    auto reply = [](const std::string& userData, const std::string& time, const std::string& ret = "0") {
        return "<RESPONSE TYPE=\"CMD\" ID=\"16395\" RET=\"" + ret + "\"><UserData>" + userData +
               "</UserData>" + time + "</RESPONSE>";
    };
    const std::string ud = "EVENT_CUSTOM_SET,2,4,42,100";
    // Each refused reply breaks one thing: the result code, the missing time, the missing last
    // field of the user data, the channel index 64, or a time that is no number.
    EXPECT_FALSE(Module_XML::Parser_GetCUSTOMEVENTTIME_XML(reply(ud, "<Time>200</Time>", "3")));
    EXPECT_FALSE(Module_XML::Parser_GetCUSTOMEVENTTIME_XML(reply(ud, "")))
        << "without the recorder's time the row keeps its time";
    EXPECT_FALSE(
        Module_XML::Parser_GetCUSTOMEVENTTIME_XML(reply("EVENT_CUSTOM_SET,2,4,42", "<Time>200</Time>")));
    EXPECT_FALSE(
        Module_XML::Parser_GetCUSTOMEVENTTIME_XML(reply("EVENT_CUSTOM_SET,2,64,42,100", "<Time>200</Time>")));
    EXPECT_FALSE(Module_XML::Parser_GetCUSTOMEVENTTIME_XML(reply(ud, "<Time>x</Time>")));
    EXPECT_EQ(Column("TimeStamp"), Strings{"100"});
    // The good reply takes the general entry point, so the routing of ID 16395 is checked too.
    Module_PublicFunction::VornControlCOM_OnResponse(0, reply(ud, "<Time>200</Time>"));
    EXPECT_EQ(Column("TimeStamp"), Strings{"200"});
    // The table is global, so the entry is cleared for later tests.
    g_ZelmInfo[2] = ZelmInfo{};
}

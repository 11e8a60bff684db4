// What the simulated recorder says of itself to a workstation that adds it:
// the plain answers of both families from the set-up, faulty texts as
// written, and the three XML replies.
#include "tools/simrec/SimIdentity.h"

#include <gtest/gtest.h>

#include "tools/simrec/SimRecorder.h"

namespace {

simrec::IdentityContext SimIdentityContext(const simrec::IdentitySetup& id) {
    simrec::IdentityContext c;
    c.identity = &id;
    c.name = "rec-a";
    c.httpPort = 8080;
    c.vtcPort = 9877;
    c.timeZone = "20";
    c.summerTime = "1";
    c.channels = 4;
    c.securityLevel = 3;
    return c;
}

std::string SimIdentityAnswer(const simrec::IdentitySetup& id, const std::string& target) {
    return simrec::IdentityAnswer(SimIdentityContext(id), target).value_or("<none>");
}

TEST(SimIdentity, ThePlainAnswersComeFromTheSetUp) {
    simrec::IdentitySetup vorn;
    EXPECT_EQ(SimIdentityAnswer(vorn, "/login.cgi"), "securitylevel=3\n");
    EXPECT_EQ(SimIdentityAnswer(vorn, "/getfwver.cgi"), "OK\nname=1.0.0.30026804\n");
    EXPECT_EQ(SimIdentityAnswer(vorn, "/param.cgi?action=get&group=zelm.network"),
              "zelm.network.streamingport=9877\n");
    const std::string cap = SimIdentityAnswer(vorn, "/getdevicecapability.cgi");
    for (const char* line : {"maxchannelsupport=4\n", "maxhdsupport=1\n", "cmssupport=1\n",
                             "devicetype=CaddowVorn\n", "customevent=1\n", "modelname=SIM-NVR\n"})
        EXPECT_NE(cap.find(line), std::string::npos) << line << cap;
    EXPECT_EQ(SimIdentityAnswer(vorn, "/getgid.cgi"), "<none>");

    simrec::IdentitySetup plain;
    plain.family = simrec::Family::Plain;
    plain.channelCount = "abc";
    plain.modelName = "NVR-401";
    plain.cms = false;
    plain.crlf = true;
    const std::string faulty = SimIdentityAnswer(plain, "/getdevicecapability.cgi");
    for (const char* line :
         {"maxchannelsupport=abc\r\n", "modelname=NVR-401\r\n", "cmssupport=0\r\n", "devicetype=Zelm\r\n"})
        EXPECT_NE(faulty.find(line), std::string::npos) << line << faulty;
    EXPECT_EQ(SimIdentityAnswer(plain, "/getfwver.cgi"), "OK\r\nname=1.0.0.30026804\r\n");
}

TEST(SimIdentity, TheXmlRepliesComeFromTheSetUp) {
    simrec::IdentitySetup id;
    id.cmdVersion = "1.3";
    const auto reply = [&](const char* text) {
        simrec::Command cmd;
        EXPECT_TRUE(simrec::ParseCommand(text, cmd)) << text;
        return simrec::IdentityReply(SimIdentityContext(id), cmd);
    };
    const auto service = reply("<CMD ID=\"4100\"><UserData>u</UserData><Param></Param></CMD>");
    ASSERT_TRUE(service);
    EXPECT_EQ(service->ret, 0);
    EXPECT_EQ(service->elements,
              "<Name>rec-a</Name><HTTPPort>8080</HTTPPort><Port>9877</Port><DSTEnable>1</DSTEnable>"
              "<TimeZone>20</TimeZone>");
    const auto device = reply("<CMD ID=\"40965\" />");
    ASSERT_TRUE(device);
    EXPECT_NE(device->elements.find("<CMDVersion>1.3</CMDVersion>"), std::string::npos) << device->elements;
    EXPECT_NE(device->elements.find("<DeviceType>CaddowVorn</DeviceType><MaxChSupport>4</MaxChSupport>"),
              std::string::npos);
    const auto time = reply("<CMD ID=\"35844\"></CMD>");
    ASSERT_TRUE(time);
    EXPECT_EQ(time->elements, "<TimeZone>20</TimeZone><SummerTime>1</SummerTime>");
    EXPECT_FALSE(reply("<CMD ID=\"24582\"></CMD>"));
}

}  // namespace

// What the simulated recorder says of itself to a workstation that adds it:
// the plain answers of both families from the set-up, faulty texts as
// written, and the three XML replies.
#include "tools/simrec/SimIdentity.h"

#include <gtest/gtest.h>

#include "tools/simrec/SimRecorder.h"

namespace {

// Stands in for what a running recorder would supply. The context keeps a pointer to id, so id has
// to outlive it; the callers here use the context within one expression.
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
    // A target without an answer becomes a visible marker, so a test can compare it as text and a
    // failure message shows it plainly.
    return simrec::IdentityAnswer(SimIdentityContext(id), target).value_or("<none>");
}

TEST(SimIdentity, ThePlainAnswersComeFromTheSetUp) {
    // A default set-up belongs to the Vorn family, uses bare line feeds and the Named spelling.
    simrec::IdentitySetup vorn;
    // The level comes from the context, not from the set-up. This answer and the parameter answers
    // have no leading "OK" line, while the firmware answer has one.
    EXPECT_EQ(SimIdentityAnswer(vorn, "/login.cgi"), "securitylevel=3\n");
    EXPECT_EQ(SimIdentityAnswer(vorn, "/getfwver.cgi"), "OK\nname=1.0.0.30026804\n");
    EXPECT_EQ(SimIdentityAnswer(vorn, "/param.cgi?action=get&group=zelm.network"),
              "zelm.network.StreamingPort=9877\n");
    EXPECT_EQ(SimIdentityAnswer(vorn, "/param.cgi?action=get&group=zelm.time"),
              "zelm.time.SummerTime=1\nzelm.time.TimeZone=20\n");
    const std::string cap = SimIdentityAnswer(vorn, "/getdevicecapability.cgi");
    // The lines are searched for one at a time, so their order and any further lines are left
    // open. The channel count 4 is the context's number, since the set-up gives none.
    for (const char* line : {"MaxChannelSupport=4\n", "MaxHDSupport=1\n", "CMSSupport=1\n",
                             "DeviceType=CaddowVorn\n", "CustomEvent=1\n", "ModelName=SIM-NVR\n"})
        EXPECT_NE(cap.find(line), std::string::npos) << line << cap;
    EXPECT_EQ(SimIdentityAnswer(vorn, "/getgid.cgi"), "<none>");

    simrec::IdentitySetup plain;
    plain.family = simrec::Family::Plain;
    // A count given in the set-up wins over the 4 of the context and is not checked for being a
    // number.
    plain.channelCount = "abc";
    plain.modelName = "NVR-401";
    plain.cms = false;
    plain.crlf = true;
    const std::string faulty = SimIdentityAnswer(plain, "/getdevicecapability.cgi");
    for (const char* line :
         {"MaxChannelSupport=abc\r\n", "ModelName=NVR-401\r\n", "CMSSupport=0\r\n", "DeviceType=Zelm\r\n"})
        EXPECT_NE(faulty.find(line), std::string::npos) << line << faulty;
    // The line-end setting reaches the "OK" line too, not just the items after it.
    EXPECT_EQ(SimIdentityAnswer(plain, "/getfwver.cgi"), "OK\r\nname=1.0.0.30026804\r\n");
}

// The item names in each spelling; the values, the login's and the
// firmware's answers as they are.
TEST(SimIdentity, TheItemNamesGoOutInTheRecordersSpelling) {
    simrec::IdentitySetup id;
    id.modelName = "Sim-NVR";
    // The capability texts hold two lines in a row, so they also fix that the model name comes
    // directly before the channel count. In the Mixed spelling the letters alternate, starting
    // with a capital for each key, and the value "Sim-NVR" has to stay untouched.
    const struct {
        simrec::Spelling spelling;
        const char* capability;
        const char* time;
    } cases[] = {
        {simrec::Spelling::Named, "ModelName=Sim-NVR\nMaxChannelSupport=4\n",
         "zelm.time.SummerTime=1\nzelm.time.TimeZone=20\n"},
        {simrec::Spelling::Lower, "modelname=Sim-NVR\nmaxchannelsupport=4\n",
         "zelm.time.summertime=1\nzelm.time.timezone=20\n"},
        {simrec::Spelling::Mixed, "MoDeLnAmE=Sim-NVR\nMaXcHaNnElSuPpOrT=4\n",
         "ZeLm.TiMe.SuMmErTiMe=1\nZeLm.TiMe.TiMeZoNe=20\n"},
    };
    for (const auto& c : cases) {
        // The helper builds a new context from id on each call, so changing the field is enough.
        id.spelling = c.spelling;
        SCOPED_TRACE(c.time);
        EXPECT_NE(SimIdentityAnswer(id, "/getdevicecapability.cgi").find(c.capability), std::string::npos)
            << SimIdentityAnswer(id, "/getdevicecapability.cgi");
        EXPECT_EQ(SimIdentityAnswer(id, "/param.cgi?action=get&group=zelm.time"), c.time);
        EXPECT_EQ(SimIdentityAnswer(id, "/login.cgi"), "securitylevel=3\n");
        EXPECT_EQ(SimIdentityAnswer(id, "/getfwver.cgi"), "OK\nname=1.0.0.30026804\n");
    }
    // A dot or an underscore does not take a turn in the alternation, nor does it restart it: the
    // C after the underscore is the seventh letter and upper case, the c after "12." is the eighth
    // and lower case.
    EXPECT_EQ(simrec::SpelledKey(simrec::Spelling::Mixed, "camera_c12.channel.ip"), "CaMeRa_C12.cHaNnEl.Ip");
}

TEST(SimIdentity, TheXmlRepliesComeFromTheSetUp) {
    simrec::IdentitySetup id;
    id.cmdVersion = "1.3";
    // Goes through the real parser, so the forms of the command text are covered as well. The
    // check inside is an EXPECT because ASSERT needs a function that returns void.
    const auto reply = [&](const char* text) {
        simrec::Command cmd;
        EXPECT_TRUE(simrec::ParseCommand(text, cmd)) << text;
        return simrec::IdentityReply(SimIdentityContext(id), cmd);
    };
    const auto service = reply("<CMD ID=\"4100\"><UserData>u</UserData><Param></Param></CMD>");
    ASSERT_TRUE(service);
    EXPECT_EQ(service->ret, 0);
    // DSTEnable is the summer time value of the context under another name; command 35844 sends
    // the same value as SummerTime and after the time zone.
    EXPECT_EQ(service->elements,
              "<Name>rec-a</Name><HTTPPort>8080</HTTPPort><Port>9877</Port><DSTEnable>1</DSTEnable>"
              "<TimeZone>20</TimeZone>");
    // The self-closing form without a Param element has to parse too.
    const auto device = reply("<CMD ID=\"40965\" />");
    ASSERT_TRUE(device);
    EXPECT_NE(device->elements.find("<CMDVersion>1.3</CMDVersion>"), std::string::npos) << device->elements;
    EXPECT_NE(device->elements.find("<DeviceType>CaddowVorn</DeviceType><MaxChSupport>4</MaxChSupport>"),
              std::string::npos);
    const auto time = reply("<CMD ID=\"35844\"></CMD>");
    ASSERT_TRUE(time);
    EXPECT_EQ(time->elements, "<TimeZone>20</TimeZone><SummerTime>1</SummerTime>");
    // The command parses, but it is not one that the identity replies cover, so the optional comes
    // back empty.
    EXPECT_FALSE(reply("<CMD ID=\"24582\"></CMD>"));
}

}  // namespace

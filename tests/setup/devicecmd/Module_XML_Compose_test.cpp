// The setup program's configuration commands, byte for byte, and each one
// sent through the device command control to the fake HTTP device.
#include <gtest/gtest.h>

#include <chrono>

#include "common/command/Module_XML.h"
#include "common/command/XmlCommandSend.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "devicecmd/CTamblet2Ctrl.h"
#include "devicecmd/CgiEngine.h"
#include "setup/devicecmd/Module_XML.h"
#include "tools/fakehttp/FakeHttpDevice.h"

using namespace Module_XML;

namespace {

// One command under test: a label for failure output, the text the composer returned and the text
// it must equal. An empty expected text means the composer must refuse and return nothing.
struct Golden {
    const char* what;
    std::string text;
    std::string expected;
};

// The composers read global recorder records, so these are reset on both sides of each test;
// Cases() then fills them with the same values whenever it is called.
class SetupComposeTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_ZelmInfo = {};
        SetupRecords::Reset();
    }
    void TearDown() override {
        g_ZelmInfo = {};
        SetupRecords::Reset();
    }

    // Fills the records of recorder index 1 and composes every text on the spot, so the returned
    // list no longer depends on the globals. The composers take zero-based indexes for recorders
    // and channels held in records, while the XML carries channel numbers starting at 1.
    std::vector<Golden> Cases() {
        ChannelConfigItem cam;
        cam.iCH = 3;
        // The space tests the name's percent encoding: it must come out as Front%20door.
        cam.sName = "Front door";
        cam.sIP = "10.0.0.7";
        cam.lHTTPPort = 80;
        cam.sUserName = "admin";
        // Holds three characters that would break the XML if written raw; the expected text has
        // them as &amp;, &lt; and &quot;.
        cam.sPassword = "p&ss<\"x";
        cam.iVideoNumber = 1;
        cam.iBrandCode = 2;
        cam.lStartConfig = 1;
        cam.sMACAddress = "00:11:22:33:44:55";
        cam.lRtspPort = 554;
        cam.sAudioFMT = "g711";
        cam.sSize = "1920x1080";
        cam.sFMT = "h264";
        cam.iFPS = 7;
        cam.iQuality = 3;
        cam.iRateControl = 1;
        cam.iBitrate = 9;
        cam.iGOP = 30;

        ZelmInfo& z = g_ZelmInfo[1];
        // Sets how many entries the motion detection command lists: four, for channels 1 to 4,
        // including those without any action.
        z.iZelm_Maxchannel = 4;
        // Channel index 2 is channel 3 in the command, which is why Set_PresetList_XML(1, 2) is
        // expected to write CH 3.
        ChannelPresetInfo& p = z.Preset[2];
        p.iPresetNo = {1, 2, 3};
        p.sPresetName = {"Gate", "Yard", "Hall"};
        // Only Gate is expected in the preset command. Yard shares its position 3 but has 1 as its
        // second value, and Hall has 0 there but position 4.
        p.iPresetPos = {3, 3, 4};
        p.iPresetValue2 = {0, 1, 0};
        // The flag is stored as -1 for true, yet the command must say PTZABS="1".
        p.bPTZABS[0] = -1;
        p.sPan[0] = "10";
        p.sTilt[0] = "20";
        p.sZoom[0] = "1";
        p.sFocus[0] = "5";
        // The values follow the order of the attributes in the Action element, from CH to
        // PresetDest. The second row has distinct values near its end, so swapped fields show up:
        // 2, 3, 1, 10, 4 become Preset 2, DigitalOutID 3, DigitalOutState 1, DODuration 10 and
        // PresetDest 4. Channel 2's action is on and channel 3's is off; the motion detection case
        // accordingly expects CameraEnable 1 for channel 2 and 0 for channel 3. Recorder index 2
        // gets no list, so its action command must be empty.
        g_ChannelEventActions[1] = {{2, 2001, 1, 4, 1, 0, 0, 0, 0, 0, 0},
                                    {3, 2001, 1, 5, 0, 1, 2, 3, 1, 10, 4}};

        // Spacing such as ActionGroup ="1", the line ends after each action and the differing
        // UserData texts are part of the expected bytes, so they must not be tidied. The detail
        // command takes a start index and a count: (0, 3) lists channels 1, 2 and 3, (0, 0) an
        // empty list, while a start of -1 makes the second argument the single channel, here 5. A
        // tour keeps the order of its comma list, so "1,4,2" yields presets 1, 4, 2, each with
        // dwell time 10.
        return {
            {"camera", Get_Channel_ADD_XML(cam),
             R"(<CMD ID="24581"><UserData>Caddow Feltmark</UserData><Param><CH>3</CH><Name>Front%20door</Name>)"
             R"(<IP>10.0.0.7</IP><HTTPPort>80</HTTPPort><UserName>admin</UserName><Password>p&amp;ss&lt;&quot;x</Password>)"
             R"(<VideoNumber>1</VideoNumber><BrandCode>2</BrandCode><Model></Model><MACAddress>00:11:22:33:44:55</MACAddress>)"
             R"(<RtspPort>554</RtspPort><StartConfig>1</StartConfig><Video><FMT>h264</FMT><Size>1920x1080</Size><FPS>7</FPS>)"
             R"(<Quality>3</Quality><RateControl>1</RateControl><Bitrate>9</Bitrate><GOP>30</GOP><LensMode></LensMode>)"
             R"(<LeftDisplayMode></LeftDisplayMode><RightDisplayMode></RightDisplayMode></Video><Audio><FMT>g711</FMT>)"
             R"(</Audio></Param></CMD>)"},
            {"remove", Get_Channel_Remove_XML(12),
             R"(<CMD ID="24581"><UserData>CONFIG_AP</UserData><Param><CH>12</CH></Param></CMD>)"},
            {"details 1..3", Get_Init_ChannelDetail_XML(0, 3),
             R"(<CMD ID="24582"><UserData>Caddow Feltmark</UserData><Param><CHList><CH>1</CH><CH>2</CH><CH>3</CH></CHList></Param></CMD>)"},
            {"detail 5", Get_Init_ChannelDetail_XML(-1, 5),
             R"(<CMD ID="24582"><UserData>Caddow Feltmark</UserData><Param><CHList><CH>5</CH></CHList></Param></CMD>)"},
            {"no details", Get_Init_ChannelDetail_XML(0, 0),
             R"(<CMD ID="24582"><UserData>Caddow Feltmark</UserData><Param><CHList></CHList></Param></CMD>)"},
            {"detect", DetecRemoteChannelXML("10.0.0.9", 80, "root", "a&b", 0),
             R"(<CMD ID="8193"><Param><IP>10.0.0.9</IP><HTTPPort>80</HTTPPort><UserName>root</UserName>)"
             R"(<Password>a&amp;b</Password><VideoNumber>0</VideoNumber></Param></CMD>)"},
            {"service", Get_ServiceInfo_XML(),
             R"(<CMD ID="4100"><UserData>Caddow Feltmark</UserData><Param></Param></CMD>)"},
            {"time", Get_TimeSetting_XML(), R"(<CMD ID="35844"></CMD>)"},
            {"reload", Reload_Config_XML(5), R"(<CMD ID="40963"><Param><Type>5</Type></Param></CMD>)"},
            {"tour", Set_PresetSEQLIST_XML(3, "1,4,2", 10),
             R"(<CMD ID="32859"><UserData>Caddow Feltmark</UserData><Param><CHList><CH ID="3"><SeqList><Seq ID="1">)"
             R"(<PresetList><Preset ID="1" DwellTime="10"/><Preset ID="4" DwellTime="10"/><Preset ID="2" DwellTime="10"/>)"
             R"(</PresetList></Seq></SeqList></CH></CHList></Param></CMD>)"},
            {"empty tour", Set_PresetSEQLIST_XML(3, "", 10),
             R"(<CMD ID="32859"><UserData>Caddow Feltmark</UserData><Param><CHList><CH ID="3"><SeqList><Seq ID="1">)"
             R"(<PresetList></PresetList></Seq></SeqList></CH></CHList></Param></CMD>)"},
            {"presets of channel 3", Set_PresetList_XML(1, 2),
             R"(<CMD ID="32814"><UserData>Caddow Feltmark</UserData><Param><CH>3</CH><PresetList>)"
             R"(<Preset Name="Gate" PTZABS="1" Pan="10" Tilt="20" Zoom="1" Focus="5">1</Preset></PresetList></Param></CMD>)"},
            {"presets, recorder out of range", Set_PresetList_XML(16, 2), ""},
            {"event actions", Compose_CHEventAct_XML(1),
             "<CMD ID=\"32775\"><Param><ActionList>"
             "<Action CH=\"2\" Event=\"2001\" ActionGroup =\"1\" TriggerID =\"4\" Enable = \"1\" DigitalOut "
             "=\"0\" "
             "Preset =\"0\" DigitalOutID =\"0\" DigitalOutState =\"0\" DODuration = \"0\" "
             "PresetDest=\"0\"/>\r\n"
             "<Action CH=\"3\" Event=\"2001\" ActionGroup =\"1\" TriggerID =\"5\" Enable = \"0\" DigitalOut "
             "=\"1\" "
             "Preset =\"2\" DigitalOutID =\"3\" DigitalOutState =\"1\" DODuration = \"10\" "
             "PresetDest=\"4\"/>\r\n"
             "</ActionList></Param></CMD>"},
            {"actions never read", Compose_CHEventAct_XML(2), ""},
            {"motion detection", Compose_SetInteliInfo_XML(1),
             "<CMD ID=\"32788\"><Param><MotionDetectList>"
             "<MotionDetect CH=\"1\" Enable=\"0\" CameraEnable =\"0\" AlarmInterval =\"0\" AlarmLevel = "
             "\"0\" "
             "History =\"0\" Sensitivity=\"0\"/>\r\n"
             "<MotionDetect CH=\"2\" Enable=\"0\" CameraEnable =\"1\" AlarmInterval =\"0\" AlarmLevel = "
             "\"0\" "
             "History =\"0\" Sensitivity=\"0\"/>\r\n"
             "<MotionDetect CH=\"3\" Enable=\"0\" CameraEnable =\"0\" AlarmInterval =\"0\" AlarmLevel = "
             "\"0\" "
             "History =\"0\" Sensitivity=\"0\"/>\r\n"
             "<MotionDetect CH=\"4\" Enable=\"0\" CameraEnable =\"0\" AlarmInterval =\"0\" AlarmLevel = "
             "\"0\" "
             "History =\"0\" Sensitivity=\"0\"/>\r\n"
             "</MotionDetectList></Param></CMD>"},
        };
    }
};

}  // namespace

TEST_F(SetupComposeTest, CommandTextsAreExact) {
    // EXPECT rather than ASSERT lets the loop go on, so one run names every command whose text
    // differs.
    for (const Golden& g : Cases()) EXPECT_EQ(g.text, g.expected) << g.what;
}

TEST_F(SetupComposeTest, EveryCommandArrivesAtTheRecorderByteForByte) {
    fakehttp::FakeHttpDevice device;
    // The device must be running before its port is read for the target below.
    ASSERT_TRUE(device.Start());
    device.SetCredentials("admin", "pw");
    // Answers each command with RET="0", the reply that CheckSendRequestRet turns into 1 further
    // down.
    device.AddRoute({"POST", "/xmlcmd.cgi", 200, {}, R"(<RESPONSE TYPE="CMD" ID="0" RET="0"/>)"});
    tamblet::CGI_SetDiagnostics(false);
    tamblet::CTamblet2Ctrl ctrl;
    ctrl.CGITimeout(60);
    // The control has to be initialised before the first send; without it the rest of the test
    // would mean nothing, hence the ASSERT.
    ASSERT_EQ(ctrl.InitCGI(), tamblet::kTbSuccess);
    XmlCommandSend::Target to{"127.0.0.1", device.Port(), "admin", "pw"};
    std::vector<std::string> sent;
    for (const Golden& g : Cases()) {
        // Two of the sixteen cases compose nothing, so fourteen commands go out. What was sent is
        // therefore collected separately instead of comparing against the case list.
        if (g.expected.empty()) continue;
        // Blocking mode brings each reply back before the next command starts, so the device
        // records the requests in the order of the list.
        XmlCommandSend::Result r =
            XmlCommandSend::Send(ctrl, to, TransmitBody(g.text), XmlCommandSend::SendMode::Blocking);
        EXPECT_EQ(CheckSendRequestRet(r.sReply), 1) << g.what;
        // Keeps the body as TransmitBody makes it, since that and not the composed text is what
        // must arrive.
        sent.push_back(TransmitBody(g.text));
    }
    ctrl.DestroyCGI();
    tamblet::CGI_SetDiagnostics(true);
    std::vector<fakehttp::RecordedRequest> requests = device.Requests();
    // A lost or repeated request fails here, and stopping at once keeps the loop below from
    // indexing past the end of a shorter list.
    ASSERT_EQ(requests.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(requests[i].body, sent[i]);
}

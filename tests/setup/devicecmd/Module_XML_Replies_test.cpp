// The setup program's reply readers: the examples of the recorder replies,
// entity-escaped values, and hostile or refused replies that must leave the
// records as they were.
#include <gtest/gtest.h>

#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "setup/devicecmd/Module_XML.h"
#include "tests/support/DeepXml.h"

using namespace Module_XML;

namespace {

// Wraps the children in the envelope the readers expect. RET defaults to "0", the accepted reply;
// a test passes another code to play a refusal. The children go in as raw text, so a test that
// wants an escaped value writes the entities itself.
std::string Reply(const std::string& children, const std::string& ret = "0") {
    return "<RESPONSE TYPE=\"CMD\" ID=\"1\" RET=\"" + ret + "\">" + children + "</RESPONSE>";
}

// gtest builds a new fixture object for each test, so zelm_ and vorn_ start fresh by themselves.
// The g_ records are globals that outlive a test, which is why the reset runs before and after: a
// test neither inherits values nor leaves some behind.
class SetupReplyTest : public ::testing::Test {
protected:
    void SetUp() override { SetupRecords::Reset(); }
    void TearDown() override { SetupRecords::Reset(); }
    // Return values are dropped on purpose, because callers look at the records afterwards. The
    // slots matter to those checks: detection writes to slot 1 and event actions to slot 2, while
    // the detail reader picks its slot from the channel number in the reply.
    void RunEveryReader(const std::string& r) {
        Load_ChannelDetailInfo_XML(r, zelm_, vorn_);
        Load_ChannelDetectInfo_XML(r, zelm_, vorn_, 1);
        Load_GetRetCode_XML(r);
        Load_SearchCAMList_XML(r);
        Load_ServiceInfo_XML(r);
        Load_TimeSetting_XML(r);
        Load_PresetABS_XML(r);
        Load_CHEventAct_XML(r, 2);
        LoadCameraEventSetting(r);
        Load_DeviceInfo_XML(r);
    }
    ZelmInfo zelm_;
    VornInfo vorn_;
};

}  // namespace

TEST_F(SetupReplyTest, ServiceAndTimeSettings) {
    // UserData is no field of the record and is passed over. The flag DSTEnable arrives as -1 for
    // true and is stored as that number, not turned into 1.
    EXPECT_EQ(
        Load_ServiceInfo_XML(Reply("<UserData>x</UserData><Name>Office &amp;amp; Hall</Name><IP>1.2.3.4</IP>"
                                   "<HTTPPort>8080</HTTPPort><Port>5000</Port><DSTEnable>-1</DSTEnable>"
                                   "<TimeZone>21</TimeZone>")),
        1);
    EXPECT_EQ(g_ServiceInfo.sName, "Office & Hall") << "the parser restores one level, the reader the second";
    EXPECT_EQ(g_ServiceInfo.lHTTPPort, 8080);
    EXPECT_EQ(g_ServiceInfo.lPort, 5000);
    EXPECT_EQ(g_ServiceInfo.bDSTEnable, -1);
    EXPECT_EQ(g_ServiceInfo.lTimeZone, 21);
    // A reply may carry a single field: missing elements are no error, and the result is still 1.
    EXPECT_EQ(Load_ServiceInfo_XML(Reply("<DSTEnable>0</DSTEnable>")), 1);
    EXPECT_EQ(g_ServiceInfo.bDSTEnable, 0);

    // The time reader shares g_ServiceInfo with the service reader, so the zone 21 from above
    // becomes 30 here.
    EXPECT_EQ(Load_TimeSetting_XML(Reply("<Time>1</Time><TimeZone>30</TimeZone><SummerTime>1</SummerTime>")),
              1);
    EXPECT_EQ(g_ServiceInfo.lTimeZone, 30);
    EXPECT_EQ(g_ServiceInfo.iSummerTime, 1);
    // "GMT+8" is not a whole number, so the reader gives -1 at that element. Zone 30 stays, and
    // SummerTime, which follows it in the reply, is not reached.
    EXPECT_EQ(Load_TimeSetting_XML(Reply("<TimeZone>GMT+8</TimeZone><SummerTime>0</SummerTime>")), -1);
    EXPECT_EQ(g_ServiceInfo.lTimeZone, 30);
    EXPECT_EQ(g_ServiceInfo.iSummerTime, 1) << "not read after the error";
    EXPECT_EQ(Load_TimeSetting_XML(Reply("<TimeZone>5</TimeZone>", "3")), -1);
    EXPECT_EQ(g_ServiceInfo.lTimeZone, 30) << "a refused reply changes nothing";
    // The results tell failures apart: 1 is read, -1 is a refused reply or a bad value, and 0 is
    // text that is no XML document.
    EXPECT_EQ(Load_TimeSetting_XML("[ERROR]"), 0);
}

TEST_F(SetupReplyTest, PresetPositionDeviceInformationAndReturnCodes) {
    PresetPosition p =
        Load_PresetABS_XML(Reply("<CH>2</CH><Pan>10</Pan><Tilt>20</Tilt><Zoom>1</Zoom><Focus>5</Focus>"));
    EXPECT_EQ(p.sPan + "," + p.sTilt + "," + p.sZoom + "," + p.sFocus, "10,20,1,5");
    // Elements are taken in document order, so the bad channel number in the middle splits the
    // reply: Pan before it is kept, Tilt after it is not.
    p = Load_PresetABS_XML(Reply("<Pan>10</Pan><CH>x</CH><Tilt>20</Tilt>"));
    EXPECT_EQ(p.sPan, "10");
    EXPECT_EQ(p.sTilt, "") << "stops at the channel that is no number";
    // This reader returns the position by value and has no result code; a refusal shows as empty
    // texts.
    EXPECT_EQ(Load_PresetABS_XML(Reply("<Pan>10</Pan>", "1")).sPan, "");

    EXPECT_EQ(Load_DeviceInfo_XML(
                  Reply("<Brand>B</Brand><Model>A &amp;amp; B</Model><MaxChSupport>16</MaxChSupport>"
                        "<CMDVersion>1.4</CMDVersion><InputPort>4</InputPort><OutputPort>2</OutputPort>")),
              1);
    EXPECT_EQ(g_DeviceInfo.Model, "A & B");
    EXPECT_EQ(g_DeviceInfo.MaxChSupport, 16);
    EXPECT_EQ(g_DeviceInfo.OutputPort, 2);
    // 16 was accepted above, but 99999 is beyond what the reader takes for the channel count and
    // makes the whole call answer -1.
    EXPECT_EQ(Load_DeviceInfo_XML(Reply("<MaxChSupport>99999</MaxChSupport>")), -1);
    EXPECT_EQ(Load_DeviceInfo_XML(Reply("<Model>X</Model>", "2")), -1);
    // Checked after two failing calls: the refused reply carried the model X, and the record still
    // holds the earlier one.
    EXPECT_EQ(g_DeviceInfo.Model, "A & B");

    EXPECT_EQ(Load_GetRetCode_XML(Reply("")), 0);
    // A readable Code element wins over the RET attribute, so -120 is returned and not 3. On the
    // next line the code is unreadable and the attribute's 3 is the fallback. Text that does not
    // parse gives -1.
    EXPECT_EQ(Load_GetRetCode_XML(Reply("<Code>-120</Code>", "3")), -120);
    EXPECT_EQ(Load_GetRetCode_XML(Reply("<Code>bad</Code>", "3")), 3);
    EXPECT_EQ(Load_GetRetCode_XML("not xml"), -1);
}

TEST_F(SetupReplyTest, EventActionsAndCameraMotion) {
    // The second child is not an Action. It still takes a place in the result, so positions in the
    // stored list match positions in the reply.
    const std::string two =
        R"(<ActionList><Action CH="2" Event="2001" Enable="1" TriggerID="4"/><Other/></ActionList>)";
    EXPECT_EQ(Load_CHEventAct_XML(Reply(two), 3), 1);
    ASSERT_EQ(g_ChannelEventActions[3].size(), 2u);
    EXPECT_EQ(g_ChannelEventActions[3][0].Event, 2001);
    EXPECT_EQ(g_ChannelEventActions[3][0].TriggerID, 4);
    EXPECT_EQ(g_ChannelEventActions[3][1].CH, 0) << "a child of another name stays empty";
    // An empty list has its own result, 2, and does not clear the slot: the two actions read
    // before are still there. Code that treats every positive result as "list replaced" would be
    // wrong here.
    EXPECT_EQ(Load_CHEventAct_XML(Reply("<ActionList></ActionList>"), 3), 2);
    EXPECT_EQ(g_ChannelEventActions[3].size(), 2u);
    EXPECT_EQ(Load_CHEventAct_XML(Reply(two, "1"), 3), -1);
    // The same good reply fails for slot 16, so the slot number is checked before anything is
    // stored.
    EXPECT_EQ(Load_CHEventAct_XML(Reply(two), 16), -1);
    EXPECT_EQ(Load_CHEventAct_XML(Reply(R"(<ActionList><Action CH="x"/></ActionList>)"), 3), -1);
    EXPECT_EQ(Load_CHEventAct_XML("", 3), 0);

    // Every action of a long list is kept, so the next save writes them all back.
    std::string many = "<ActionList>";
    // Channel numbers run from 1 to 64 and start again. The last round has i = 1099, and 1099 % 64
    // + 1 = 12, the same as the 1100 % 64 expected below.
    for (int i = 0; i < 1100; ++i)
        many += "<Action CH=\"" + std::to_string(i % 64 + 1) + "\" Event=\"2001\"/>";
    // The new list replaces the old one: 1100 entries, not 1102 with the two from before.
    EXPECT_EQ(Load_CHEventAct_XML(Reply(many + "</ActionList>"), 3), 1);
    ASSERT_EQ(g_ChannelEventActions[3].size(), 1100u);
    EXPECT_EQ(g_ChannelEventActions[3].back().CH, 1100 % 64);
    const std::string saved = Compose_CHEventAct_XML(3);
    std::size_t written = 0;
    // The blank after "<Action" keeps the enclosing ActionList tag out of the count. Stepping `at`
    // forward by one after each hit stops find from returning the same place again.
    for (std::size_t at = 0; (at = saved.find("<Action ", at)) != std::string::npos; ++at) ++written;
    EXPECT_EQ(written, 1100u);

    // Four channels cover the cases: motion reported by 1 and 3, a plain 0 for 2, and no attribute
    // at all for 4.
    const std::string chs =
        R"(<CHList><CH ID="1" MDRet="1" DIRet="0"/><CH ID="2" MDRet="0"/><CH ID="3" MDRet="1"/>)"
        R"(<CH ID="4"/></CHList>)";
    EXPECT_EQ(LoadCameraEventSetting(Reply(chs)), "1,3")
        << "a channel without MDRet takes nothing from the one before";
    EXPECT_EQ(LoadCameraEventSetting(Reply(chs, "5")), "");
}

TEST_F(SetupReplyTest, CameraSearchList) {
    const std::string device =
        "<Device><IP>10.0.0.5</IP><HTTPPort>80</HTTPPort><Model>M</Model>"
        "<DeviceType>3</DeviceType><MACAddress>aa</MACAddress></Device>";
    // The device text is used twice and gives two entries, so equal cameras are not merged.
    EXPECT_EQ(Load_SearchCAMList_XML(Reply(device + device)), 1);
    ASSERT_EQ(g_SearchCamList.size(), 2u);
    EXPECT_EQ(g_SearchCamList[1].sIP, "10.0.0.5");
    EXPECT_EQ(g_SearchCamList[1].lHTTPPort, 80);
    EXPECT_EQ(g_SearchCamList[1].iDeviceType, 3);
    // The list is rebuilt by each successful read, hence 2 entries and not 4. UserData takes the
    // first of them and leaves it blank, which pushes the real camera to index 1.
    EXPECT_EQ(Load_SearchCAMList_XML(Reply("<UserData>u</UserData>" + device)), 1);
    ASSERT_EQ(g_SearchCamList.size(), 2u);
    EXPECT_EQ(g_SearchCamList[0].sIP, "");
    // A reply without children succeeds and still leaves one entry, so a size of 1 does not prove
    // that a camera was found.
    EXPECT_EQ(Load_SearchCAMList_XML(Reply("")), 1);
    EXPECT_EQ(g_SearchCamList.size(), 1u);
    // A refused reply keeps the previous list.
    EXPECT_EQ(Load_SearchCAMList_XML(Reply(device, "4")), -1);
    EXPECT_EQ(g_SearchCamList.size(), 1u);
}

TEST_F(SetupReplyTest, ChannelDetailsFillTheirChannelSlots) {
    // The values come in several encodings: the name is percent-encoded, the password is escaped
    // twice and the format list is separated by blanks. The mpeg4 sizes stand before the jpeg ones
    // on purpose, to show that their order in the reply does not decide where they are stored.
    const std::string ch1 =
        R"(<CH No="1"><Name>Front%20door</Name><IP>10.0.0.7</IP><HTTPPort>80</HTTPPort><System><UserName>u</UserName>)"
        R"(<Password>p&amp;amp;w</Password><Model>M1</Model><NumberVideo>2</NumberVideo><BrandCode>1</BrandCode></System>)"
        R"(<Video><FMT>h264</FMT><FPS>30</FPS><FMTList>jpeg mpeg4 h264</FMTList>)"
        R"(<SizeList FMT="mpeg4" QualityLower="1" QualityUpper="5" RateControl="1"><S FPSLower="1" FPSUpper="30">640x480</S>)"
        R"(<S FPSLower="1" FPSUpper="25">320x240</S></SizeList><SizeList FMT="jpeg"/>)"
        R"(<LensModeList><M>180</M><M>360</M><M>Wall</M></LensModeList></Video>)"
        R"(<Audio><CapAudioIn>1</CapAudioIn><CapAudioOut>1</CapAudioOut></Audio>)"
        R"(<PTZ><PTZEnable>1</PTZEnable><SpeedLower>1</SpeedLower><SpeedUpper>8</SpeedUpper><SpeedStep>1</SpeedStep>)"
        R"(<Move>7</Move></PTZ></CH>)";
    const std::string ch2 =
        R"(<CH No="2"><PTZ><SpeedStep>2</SpeedStep></PTZ><Audio><CapAudioIn>0</CapAudioIn>)"
        R"(<CapAudioOut>1</CapAudioOut></Audio></CH>)";
    // The No attribute is one-based and the slots are zero-based, so channel 1 fills index 0 and
    // channel 2 fills index 1.
    EXPECT_EQ(Load_ChannelDetailInfo_XML(Reply("<CHList>" + ch1 + ch2 + "</CHList>"), zelm_, vorn_), 1);
    EXPECT_EQ(zelm_.iSub_ChannelID[0], 1);
    EXPECT_EQ(zelm_.sSub_CH_Name[0], "Front door");
    EXPECT_EQ(zelm_.sSub_CH_Password[0], "p&w");
    EXPECT_EQ(vorn_.sCH_Vorn_Model[0], "M1");
    EXPECT_EQ(zelm_.iSub_CH_VideoIDCount[0], 2);
    EXPECT_EQ(zelm_.sCH_FMTList[0], "jpeg,mpeg4,h264");
    EXPECT_EQ(vorn_.sCH_Vorn_LensModeList[0], "180,360,Wall");
    // Channel 1 has audio in and out, channel 2 only out, and both store 2: an output capability
    // of 1 decides the value whether or not there is an input.
    EXPECT_EQ(zelm_.iSub_CH_Audio[0], 2);
    EXPECT_EQ(zelm_.iSub_CH_Audio[1], 2);
    // Lower limit, upper limit and step are joined in that order.
    EXPECT_EQ(zelm_.sCH_PTZ_Speed_Range[0], "1,8,1");
    EXPECT_EQ(zelm_.sCH_PTZ_Speed_Range[1], "")
        << "a speed step alone is no range, nor are channel 1's speeds";
    EXPECT_EQ(zelm_.sCH_PTZ_PanTilt_Range[0], "7");
    EXPECT_EQ(zelm_.bSub_CH_PTZ[0], -1);
    const VornStreamInfo& s = vorn_.Stream[0];
    // Size lists are stored by format: jpeg at 0, mpeg4 at 1, h264 at 2. The vectors inside run
    // parallel to the sizes, so 640x480 goes with 30 and 320x240 with 25.
    EXPECT_EQ(s.sResolutionList[1], "640x480,320x240");
    EXPECT_EQ(s.iQualityLower[1], 1);
    EXPECT_EQ(s.iQualityUpper[1], 5);
    EXPECT_EQ(s.bRateControlCap[1], -1);
    EXPECT_EQ(s.FPS[1].Upper, (std::vector<int16_t>{30, 25}));
    // No size states a BPSLower, and each missing limit is stored as 0 to keep the vector as long
    // as the size list.
    EXPECT_EQ(s.BPS[1].Lower, (std::vector<int16_t>{0, 0}));
    EXPECT_EQ(s.FPS[0].Lower, std::vector<int16_t>{-1}) << "a format without sizes";
    // The three formats are joined by semicolons, empty ones included. jpeg and h264 have no
    // sizes, which leaves a semicolon at either end.
    EXPECT_EQ(zelm_.sCH_ResolutionList[0], ";640x480,320x240;");
}

TEST_F(SetupReplyTest, ChannelDetailsRefuseHostileReplies) {
    const std::string named = R"(<Name>X</Name>)";
    EXPECT_EQ(Load_ChannelDetailInfo_XML(Reply("<CHList><CH No=\"1\">" + named + "</CH></CHList>", "2"),
                                         zelm_, vorn_),
              0);
    // An empty channel list gives 0, but a reply with no list at all gives 1. A RESPONSE without a
    // RET attribute is treated like a refusal.
    EXPECT_EQ(Load_ChannelDetailInfo_XML(Reply("<CHList></CHList>"), zelm_, vorn_), 0);
    EXPECT_EQ(Load_ChannelDetailInfo_XML(Reply(""), zelm_, vorn_), 1);
    EXPECT_EQ(Load_ChannelDetailInfo_XML("<RESPONSE TYPE=\"CMD\" ID=\"1\"/>", zelm_, vorn_), 0);
    // Channels without a usable number are skipped, never written elsewhere.
    EXPECT_EQ(Load_ChannelDetailInfo_XML(Reply("<CHList><CH No=\"x\">" + named + "</CH><CH>" + named +
                                               "</CH><CH No=\"65\">" + named + "</CH><CH No=\"0\">" + named +
                                               "</CH><CH No=\"-3\">" + named + "</CH></CHList>"),
                                         zelm_, vorn_),
              1);
    // Also covers the refused reply at the top of this test, which carried the same name X for
    // channel 1.
    for (const std::string& name : zelm_.sSub_CH_Name) EXPECT_EQ(name, "");
    EXPECT_EQ(zelm_.iSub_ChannelID[0], 0);
}

TEST_F(SetupReplyTest, CameraDetectionFillsOneSlot) {
    const std::string video =
        "<Video><CurrentSettingsList><E><FMT>h264</FMT><Size>1280x720</Size><GOP>30</GOP><FPS>25</FPS></E>"
        "<E><FMT>mjpeg</FMT><GOP>0</GOP><RateControl>cbr</RateControl></E></CurrentSettingsList>"
        "<SizeList FMT=\"jpeg\" QualityLower=\"2\"><S FPSUpper=\"15\">640x480</S><S>320x240</S></SizeList>"
        "<SizeList FMT=\"h264\"/><LensModeList><M>180</M></LensModeList></Video>";
    // A value the reader would not produce by itself, so that the check below can tell "kept" from
    // "written anew".
    vorn_.Stream[4].FPS[2].Upper = {9};
    // The target slot comes from the last argument. The reply has no channel element around its
    // content and no channel number.
    EXPECT_EQ(
        Load_ChannelDetectInfo_XML(Reply("<System><UserName>a&amp;amp;b</UserName><Model>M</Model></System>" +
                                         video + "<PTZ><Zoom>1</Zoom><MoveCont>1</MoveCont></PTZ>"),
                                   zelm_, vorn_, 4),
        1);
    const VornStreamInfo& s = vorn_.Stream[4];
    EXPECT_EQ(zelm_.sSub_CH_UserName[4], "a&amp;b") << "detection texts are taken as parsed";
    EXPECT_EQ(vorn_.sCH_Vorn_Model[4], "M");
    // Current settings are stored by their position in the reply, so h264 is at 0 here, while the
    // size lists below are stored by format and have h264 at 2.
    EXPECT_EQ(s.sFMT[0], "h264");
    EXPECT_EQ(s.iFrameRate[0], 25);
    // A GOP above zero sets the flag to -1 and a GOP of 0 clears it. The third stream has no entry
    // and shows the values set before the entries are read.
    EXPECT_EQ(s.bGOPCap[0], -1);
    EXPECT_EQ(s.bGOPCap[1], 0);
    EXPECT_EQ(s.bGOPCap[2], -1) << "kept from the start of Video";
    EXPECT_EQ(s.sFMT[2], "");
    EXPECT_EQ(s.iFrameRate[2], -1);
    EXPECT_EQ(s.sRateControl[1], "cbr");
    EXPECT_EQ(s.sResolutionList[0], "640x480,320x240");
    EXPECT_EQ(s.FPS[0].Upper, (std::vector<int16_t>{15, 0}));
    EXPECT_EQ(s.iQualityLower[0], 2);
    // The h264 list has no sizes: its resolution text is empty and its limits stay. The detail
    // reader differs and stores a single -1 in that case.
    EXPECT_EQ(s.sResolutionList[2], "");
    EXPECT_EQ(s.FPS[2].Upper, std::vector<int16_t>{9}) << "a list without sizes keeps the limits";
    EXPECT_EQ(vorn_.sCH_Vorn_LensModeList[4], "180");
    EXPECT_EQ(zelm_.iCH_PTZ_ZoomContCap[4], 1);
    EXPECT_EQ(zelm_.iCH_PTZ_MoveContCap[4], 0) << "no element sets the move capability";
    EXPECT_EQ(zelm_.iSub_ChannelID[4], 0);

    // For a refused reply the element's text is the result if it is a number. With child elements
    // in place of a number the next call gives 0, and the user name stays as it was.
    EXPECT_EQ(Load_ChannelDetectInfo_XML("<RESPONSE TYPE=\"CMD\" ID=\"8193\" RET=\"3\">-5</RESPONSE>", zelm_,
                                         vorn_, 4),
              -5);
    EXPECT_EQ(
        Load_ChannelDetectInfo_XML(Reply("<System><UserName>z</UserName></System>", "3"), zelm_, vorn_, 4),
        0);
    EXPECT_EQ(zelm_.sSub_CH_UserName[4], "a&amp;b");
    // A slot of 64 is answered with 1 here, unlike the event reader, which reports -1 for its slot
    // 16.
    EXPECT_EQ(Load_ChannelDetectInfo_XML(Reply("<System><UserName>z</UserName></System>"), zelm_, vorn_, 64),
              1);
    EXPECT_EQ(Load_ChannelDetectInfo_XML(Reply(""), zelm_, vorn_, 4), 1);
    EXPECT_EQ(Load_ChannelDetectInfo_XML("", zelm_, vorn_, 4), 0);
}

TEST_F(SetupReplyTest, ReadersSurviveTruncatedReplies) {
    // One reply with something for many of the readers, so that cuts fall inside attributes,
    // entities, nested lists and closing tags of each kind.
    const std::string sample = Reply(
        R"(<CHList><CH No="2"><Name>A%20b</Name><System><UserName>u</UserName><NumberVideo>2</NumberVideo></System>)"
        R"(<Video><SizeList FMT="mpeg4" QualityLower="1"><S FPSLower="1" BPSUpper="9">640x480</S></SizeList>)"
        R"(<CurrentSettingsList><E><FMT>h264</FMT><GOP>3</GOP></E></CurrentSettingsList></Video>)"
        R"(<PTZ><SpeedStep>2</SpeedStep></PTZ></CH></CHList><ActionList><Action CH="1" Event="2001"/></ActionList>)"
        R"(<Device><IP>1.2.3.4</IP></Device><TimeZone>3</TimeZone><Pan>1</Pan><CH>1</CH>)");
    // The loop includes the full length. That last round is a whole reply and gives the name
    // checked below; without it the test would also pass if nothing were ever read.
    for (std::size_t n = 0; n <= sample.size(); ++n) RunEveryReader(sample.substr(0, n));
    EXPECT_EQ(zelm_.sSub_CH_Name[1], "A b");
    EXPECT_LE(g_SearchCamList.size(), kMaxSearchCameras);
}

// A reply nested far deeper than any recorder sends is no document to any
// reader: each gives its neutral result and no record changes.
TEST_F(SetupReplyTest, DeeplyNestedRepliesAreRefused) {
    const std::string deep =
        Reply("<CHList><CH No=\"1\"><Name>" + testsupport::DeepXml(testsupport::kHostileDepth) +
              "</Name></CH></CHList>");
    // Set to a known text first, so that clearing the record would show as well as overwriting it.
    g_ServiceInfo.sName = "kept";
    RunEveryReader(deep);
    EXPECT_EQ(Load_ChannelDetailInfo_XML(deep, zelm_, vorn_), 0);
    EXPECT_EQ(Load_GetRetCode_XML(deep), -1);
    EXPECT_EQ(Load_ServiceInfo_XML(deep), 0);
    EXPECT_EQ(g_ServiceInfo.sName, "kept");
    EXPECT_EQ(zelm_.sSub_CH_Name[0], "");
    // The same shape with a nesting of 8 is accepted, which shows that the depth caused the
    // refusal above and not an element inside a name.
    EXPECT_EQ(Load_ChannelDetailInfo_XML(
                  Reply("<CHList><CH No=\"1\"><Name>" + testsupport::DeepXml(8) + "</Name></CH></CHList>"),
                  zelm_, vorn_),
              1);
    EXPECT_EQ(zelm_.sSub_CH_Name[0], "x");
}

// Every command text the main client sends to Vorn-family recorders, byte
// for byte.
#include <gtest/gtest.h>

#include "common/command/Module_XML.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/VornControl.h"

using namespace Module_XML;

namespace {

struct Golden {
    const char* what;
    std::string text;
    std::string expected;
};

class ComposeTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_ZelmInfo = {};
        VornControl::ResetMyVornControl();
    }
    void TearDown() override {
        g_ZelmInfo = {};
        VornControl::ResetMyVornControl();
    }
};

}  // namespace

TEST_F(ComposeTest, CommandTextsAreExact) {
    RecSyncItem sync;
    sync.sCHList = "2,3";
    sync.lBeginTime = 100;
    sync.lEndTime = 200;
    sync.iSegCount = 360;
    g_ZelmInfo[2].sSub_CH_Name[0] = "Gate";
    g_ZelmInfo[2].sSub_CH_Name[2] = "Yard";
    g_ZelmInfo[2].sSub_CH_Name[3] = "Hall";
    const std::string chList = "<CH>0</CH>", types = "<Type>2001</Type><Type>3002</Type>";

    const Golden cases[] = {
        {"open query", Compose_OpenEventQueryID_XML(3),
         R"(<CMD ID="16385"><UserData>EVENTQUERY_OPEN,3</UserData></CMD>)"},
        {"close query", Compose_CloseEventQueryID_XML(3, 7),
         R"(<CMD ID="16386"><UserData>EVENTQUERY_CLOSE,3</UserData><Param><QueryID>7</QueryID></Param></CMD>)"},
        {"search", Compose_GetSearchEventList_XML(3, 7, 1000, 2000, chList, types, 30),
         R"(<CMD ID="16387"><UserData>EVENTQUERY_SEARCH,3</UserData><Param><Order>0</Order><QueryID>7</QueryID>)"
         R"(<BeginTime>1000</BeginTime><EndTime>2000</EndTime><CHList><CH>0</CH></CHList>)"
         R"(<TypeList><Type>2001</Type><Type>3002</Type></TypeList><Count>30</Count></Param></CMD>)"},
        {"next page", Compose_GetNextEventList_XML(3, 7, 30),
         R"(<CMD ID="16388"><UserData>EVENTQUERY_NEXT,3</UserData><Param><QueryID>7</QueryID><Count>30</Count></Param></CMD>)"},
        {"search without id, condition 0", Get_Init_Search_XML(3, 1000, 2000, chList, types, 30, 0),
         R"(<CMD ID="16394"><UserData>EVENTQUERY_NOID,3</UserData><Param><Order>1</Order><BeginTime>1000</BeginTime>)"
         R"(<EndTime>2000</EndTime><CHList><CH>0</CH></CHList><TypeList><Type>2001</Type><Type>3002</Type></TypeList>)"
         R"(<Count>30</Count><Condition>0</Condition><CurrentTime>0</CurrentTime><CurrentCH>0</CurrentCH>)"
         R"(<CurrentType>0</CurrentType><CurrentIndex>0</CurrentIndex></Param></CMD>)"},
        {"custom trigger", Compose_EventCustomSet_XML(1, 5, 6, "77", "3", "1700000000"),
         R"(<CMD ID="16395" ><UserData>EVENT_CUSTOM_SET,1,5,3,1700000000</UserData><Param><CH>6</CH>)"
         R"(<Type>3002</Type><Index>77</Index></Param></CMD>)"},
        {"playback open", Compose_PlaybackOpen_XML(),
         R"(<CMD ID="20481" ><Param><KeepAlive>0</KeepAlive></Param></CMD>)"},
        {"playback channel", Compose_PlaybackSetChannel_XML(12, 3),
         R"(<CMD ID="20486" ><Param><GroupID>12</GroupID><CH>3</CH></Param></CMD>)"},
        {"playback channel list", Compose_PlaybackSetChannelList_XML(12, {3, 4}),
         R"(<CMD ID="20486" ><Param><GroupID>12</GroupID><CHList><CH>3</CH><CH>4</CH></CHList></Param></CMD>)"},
        {"playback close", Compose_PlaybackClose_XML(12),
         R"(<CMD ID="20482" ><Param><GroupID>12</GroupID></Param></CMD>)"},
        {"playback control", Compose_PlaybackControl_XML(12, 2, -1, 4, 1262304000),
         R"(<CMD ID="20491"><Param><GroupID>12</GroupID><Action>2</Action><Direction>-1</Direction>)"
         R"(<Speed>4</Speed><Time>1262304000</Time></Param></CMD>)"},
        {"segments, list form", Compose_GetChannelDataOfMediaDatabase_PB_XML(0, "<CH>3</CH>", 10, 20, 24),
         R"(<CMD ID="28675"><UserData>DATABASE_GETCHANNELDATA,Caddow Feltmark</UserData><Param>)"
         R"(<CHList><CH>3</CH></CHList><BeginTime>10</BeginTime><EndTime>20</EndTime><SegCount>24</SegCount></Param></CMD>)"},
        {"segments, bare form", Compose_GetChannelDataOfMediaDatabase_PB_XML(-1, "<CH>3</CH>", 10, 20, 360),
         R"(<CMD ID="28675"><UserData>DATABASE_GETCHANNELDATA,Caddow Feltmark</UserData><Param>)"
         R"(<CH>3</CH><BeginTime>10</BeginTime><EndTime>20</EndTime><SegCount>360</SegCount></Param></CMD>)"},
        {"move", Get_PTZ_XML_String(PTZ_MOVE, 3, 1, 5, 1, ""),
         R"(<CMD ID="12289"><Param><CH>3</CH><Direction>1</Direction><Speed>5</Speed><Cont>1</Cont></Param></CMD>)"},
        {"move with target", Get_PTZ_XML_String(PTZ_MOVE, 3, 1, 5, 1, "left"),
         R"(<CMD ID="12289"><Param><CH>3</CH><Target>left</Target><Direction>1</Direction><Speed>5</Speed>)"
         R"(<Cont>1</Cont></Param></CMD>)"},
        {"target escaped", Get_PTZ_XML_String(PTZ_ZOOM, 1, 0, 1, 0, "a<b&\"c"),
         R"(<CMD ID="12290"><Param><CH>1</CH><Target>a&lt;b&amp;&quot;c</Target><Direction>0</Direction>)"
         R"(<Speed>1</Speed><Cont>0</Cont></Param></CMD>)"},
        {"go to preset", Compose_GotoPreset_XML(2, 4, 3),
         R"(<CMD ID="12294" ><UserData>Caddow Feltmark</UserData><Param><CH>2</CH><Preset>4</Preset><Speed>3</Speed></Param></CMD>)"},
        {"preset list", Compose_GetPresetList_XML(2),
         R"(<CMD ID="4101" ><UserData>Caddow Feltmark</UserData><Param><CH>2</CH></Param></CMD>)"},
        {"preset sequence", Compose_GetPresetSeq_XML(2),
         R"(<CMD ID="32858" ><Param><CHList><CH>2</CH></CHList></Param></CMD>)"},
        {"patrol status", Compose_GetPresetSeqStatus_XML(0, 4),
         R"(<CMD ID="12299"><Param><CH>4</CH></Param></CMD>)"},
        {"sequence status", Compose_GetPresetSeqStatus_XML(1, 4),
         R"(<CMD ID="12307"><Param><CHList><CH>4</CH></CHList></Param></CMD>)"},
        {"start patrol", Compose_StartPatrol_XML(4, {"1:Gate", "2:", "5:Door", "7"}),
         R"(<CMD ID="12295"><Param><CH>4</CH><Time>5</Time><PresetList><Preset>1</Preset><Preset>5</Preset></PresetList></Param></CMD>)"},
        {"stop patrol", Compose_StopPatrol_XML(4), R"(<CMD ID="12296"><Param><CH>4</CH></Param></CMD>)"},
        {"start sequence", Compose_StartSeq_XML(4),
         R"(<CMD ID="12305"><Param><CH>4</CH><Seq>1</Seq></Param></CMD>)"},
        {"stop sequence", Compose_StopSeq_XML(4), R"(<CMD ID="12306"><Param><CH>4</CH></Param></CMD>)"},
        {"fisheye query", Compose_GetFishEyeMode_XML(4),
         R"(<CMD ID="12302"><UserData>Caddow Feltmark</UserData><Param><CH>4</CH></Param></CMD>)"},
        {"fisheye mode", Compose_SetFishEyeMode_XML(4, "quad_source"),
         R"(<CMD ID="12303"><Param><CH>4</CH><Mode4FishEye>quad_source</Mode4FishEye></Param></CMD>)"},
        {"channel info", Compose_GetChannelInfoOfMediaDatabase_XML(2, 4),
         R"(<CMD ID="28680"><UserData>GetChannelInfo,2</UserData><Param><CHList><CH>1</CH><CH>3</CH><CH>4</CH></CHList></Param></CMD>)"},
        {"channel info, recorder out of range", Compose_GetChannelInfoOfMediaDatabase_XML(16, 4), ""},
        {"manual start", Compose_ManualRecord_XML(0, "1,,5", true),
         R"(<CMD ID="24579"><UserData>0</UserData><Param><CHList><CH>1</CH><CH>5</CH></CHList></Param></CMD>)"},
        {"manual stop", Compose_ManualRecord_XML(3, "2", false),
         R"(<CMD ID="24580"><UserData>3</UserData><Param><CHList><CH>2</CH></CHList></Param></CMD>)"},
        {"recording index, bare", Compose_GetRecSync_XML(0, sync, "CaddowVorn", "RecSync"),
         R"(type=action&xml=<CMD ID="28675"><UserData>RecSync</UserData><Param><CH>2</CH><CH>3</CH>)"
         R"(<BeginTime>100</BeginTime><EndTime>200</EndTime><SegCount>360</SegCount></Param></CMD>)"},
        {"recording index, list", Compose_GetRecSync_XML(0, sync, "Zelm740", "RecSync"),
         R"(type=action&xml=<CMD ID="28675"><UserData>RecSync</UserData><Param><CHList><CH>2</CH><CH>3</CH></CHList>)"
         R"(<BeginTime>100</BeginTime><EndTime>200</EndTime><SegCount>360</SegCount></Param></CMD>)"},
        {"channel status", Compose_GetChannelStatus_XML(5),
         R"(<CMD ID="24578"><UserData>GetCHSt,5</UserData><Param></Param></CMD>)"},
        {"body", TransmitBody("<CMD ID=\"1\"></CMD>"), R"(type=action&xml=<CMD ID="1"></CMD>)"},
        {"bare channel list", TranslateToXMLFormat("1,,3", "CaddowVorn"), "<CH>1</CH><CH>3</CH>"},
        {"channel list", TranslateToXMLFormat("1,,3", "Zelm740"), "<CHList><CH>1</CH><CH>3</CH></CHList>"},
        {"untrimmed parts", TranslateToXMLFormat("1, 2", "Zelm740"),
         "<CHList><CH>1</CH><CH> 2</CH></CHList>"},
        {"empty list", TranslateToXMLFormat("", "Zelm740"), "<CHList></CHList>"},
        {"empty bare list", TranslateToXMLFormat("", "CaddowVorn"), ""},
    };
    for (const Golden& g : cases) EXPECT_EQ(g.text, g.expected) << g.what;
}

TEST_F(ComposeTest, SearchWithoutIdContinuesFromTheSessionsEvents) {
    g_MyVornControl[0].iZelmIndex = 3;
    auto& events = g_MyVornControl[0].EventItems;
    events = {{2, 2001, 5, 1000}, {4, 3002, 9, 1500}};
    const std::string tail = "</Param></CMD>";
    std::string first = Get_Init_Search_XML(3, 0, 1, "", "", 30, 1);
    std::string last = Get_Init_Search_XML(3, 0, 1, "", "", 30, 2);
    EXPECT_NE(first.find("<Condition>1</Condition><CurrentTime>1000</CurrentTime><CurrentCH>2</CurrentCH>"
                         "<CurrentType>2001</CurrentType><CurrentIndex>5</CurrentIndex>" +
                         tail),
              std::string::npos)
        << first;
    EXPECT_NE(
        last.find("<CurrentTime>1500</CurrentTime><CurrentCH>4</CurrentCH><CurrentType>3002</CurrentType>"
                  "<CurrentIndex>9</CurrentIndex>" +
                  tail),
        std::string::npos)
        << last;
    // An empty list continues from its placeholder; a recorder without a
    // session gets no text.
    events.assign(1, VornEventItem{});
    EXPECT_NE(Get_Init_Search_XML(3, 0, 1, "", "", 30, 2).find("<CurrentCH>-1</CurrentCH>"),
              std::string::npos);
    EXPECT_EQ(Get_Init_Search_XML(4, 0, 1, "", "", 30, 2), "");
}

TEST_F(ComposeTest, PlaybackControlValuesFollowTheWindowsControl) {
    struct Case {
        int16_t control, speed;
        int32_t time;
        PlaybackControlValues want;
    } cases[] = {
        {0, -4, 50, {2, -1, 4, 50}}, {1, 2, 50, {0, 1, 2, 50}}, {2, 2, 50, {2, 1, 2, 50}},
        {3, 2, 50, {1, 1, 2, 50}},   {4, 8, 50, {2, 1, 8, 50}}, {5, 2, 50, {2, 1, 0, 0}},
        {6, 2, 50, {0, 0, 2, 50}},
    };
    for (const Case& c : cases) {
        PlaybackControlValues v = PlaybackControlFor(c.control, c.speed, c.time);
        EXPECT_EQ(v.action, c.want.action) << c.control;
        EXPECT_EQ(v.direction, c.want.direction) << c.control;
        EXPECT_EQ(v.speed, c.want.speed) << c.control;
        EXPECT_EQ(v.time, c.want.time) << c.control;
    }
}

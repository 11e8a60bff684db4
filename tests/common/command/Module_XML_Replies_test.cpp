// The reply parsers of the recorder command layer: what each reads from a
// RESPONSE document and writes into the recorder and session tables, and
// what a refused, foreign or hostile reply leaves alone.
#include <gtest/gtest.h>

#include "common/command/Module_PublicFunction_XmlResponse.h"
#include "common/command/Module_XML.h"
#include "tests/common/command/CommandTest.h"

using namespace Module_XML;

namespace {

class XmlReplyTest : public testsupport::CommandTest {};

// TYPE, ID and RET stand in this order because the ID is taken from the second attribute. The
// order of the children counts as well: several parsers act only when UserData comes first.
std::string Reply(int id, const std::string& children, const std::string& ret = "0") {
    return "<RESPONSE TYPE=\"CMD\" ID=\"" + std::to_string(id) + "\" RET=\"" + ret + "\">" + children +
           "</RESPONSE>";
}

// Channels repeat 1, 2, 3, 4, times rise by one and indexes start at 0, so Events(5, 2000) ends
// with channel 1, time 2004 and index 4.
std::string Events(int n, int firstTime = 1000) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "<Event CH=\"" + std::to_string(i % 4 + 1) + "\" Time=\"" + std::to_string(firstTime + i) +
             "\" Type=\"2001\" Index=\"" + std::to_string(i) + "\"/>";
    return s;
}

}  // namespace

// ---------------------------------------------------------------- framing

TEST_F(XmlReplyTest, ReplyIdAndResultCodeAreReadByPositionAndName) {
    // The id is what Load_XML_RESPONSE returns, sendRet what CheckSendRequestRet makes of RET: 0
    // becomes 1, other codes pass through, a missing or unreadable code gives -1, and 70000, too
    // large for 16 bits, gives 0.
    struct Case {
        std::string reply;
        int32_t id;
        int16_t sendRet;
    } cases[] = {
        {R"(<RESPONSE TYPE="CMD" ID="16385" RET="0"/>)", 16385, 1},
        {R"(<RESPONSE TYPE="CMD" ID="4101" RET="5"/>)", 4101, 5},
        {R"(<RESPONSE TYPE="CMD" ID="4101" RET="-1"/>)", 4101, -1},
        {R"(<RESPONSE RET="0" ID="16385"/>)", 16385, 1},  // ID second: still found
        {R"(<RESPONSE ID="16385" RET="3"/>)", 3, 3},      // ID first: the second attribute is RET
        {R"(<RESPONSE TYPE="CMD" ID="4101"/>)", 4101, -1},
        {R"(<RESPONSE TYPE="CMD" ID="4101" RET="70000"/>)", 4101, 0},
        {R"(<RESPONSE TYPE="CMD" ID="4101" RET="x"/>)", 4101, -1},
        {"", 0, -1},
        {"-3", 0, -1},
        {R"([ERROR]<RESPONSE TYPE="CMD" ID="4101" RET="0"/>)", 0, -1},
        {R"(<RESPONSE TYPE="CMD" ID="4101" RET="0"/><RESPONSE/>)", 0, -1},
        {R"(<RESPONSE TYPE="CMD" ID="41)", 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Module_PublicFunction::Load_XML_RESPONSE(c.reply), c.id) << c.reply;
        EXPECT_EQ(CheckSendRequestRet(c.reply), c.sendRet) << c.reply;
    }
    // This has to stand before the next three calls, which do write to the log.
    EXPECT_EQ(LogText(), "") << "a text that is no XML logs nothing";
    // XML without a usable ID gives -1, unlike the 0 for a text that is no XML.
    EXPECT_EQ(Module_PublicFunction::Load_XML_RESPONSE("<OTHER/>"), -1);
    EXPECT_EQ(Module_PublicFunction::Load_XML_RESPONSE("<RESPONSE TYPE=\"CMD\"/>"), -1);
    EXPECT_EQ(Module_PublicFunction::Load_XML_RESPONSE("<RESPONSE TYPE=\"CMD\" ID=\"x\"/>"), -1);
    std::string log = LogText();
    EXPECT_NE(log.find("Module_PublicFunction - Load_XML_RESPONSE"), std::string::npos) << log;
}

TEST_F(XmlReplyTest, FilterAndRoutingKey) {
    // The doubly written quote ends as a plain quote because the quote entity is replaced after
    // the ampersand entity; the entity for the greater-than sign is not replaced at all.
    std::string text = "a&amp;quot;b &gt; &amp;lt;";
    // "&lt;" is replaced before "&amp;", so a doubly written "<" stays "&lt;".
    EXPECT_EQ(XMLFilter(text, 0), "a\"b &gt; &lt;");
    EXPECT_EQ(text, "a\"b &gt; &lt;") << "the text passed in is changed too";

    // The key is the user data up to the first comma, or all of it when there is none. With two
    // UserData elements the last one counts, and without any the key is empty.
    EXPECT_EQ(GetUserData(Reply(24578, "<UserData>GetCHSt,3</UserData>")), "GetCHSt");
    EXPECT_EQ(GetUserData(Reply(28675, "<UserData>RecSync</UserData>")), "RecSync");
    EXPECT_EQ(GetUserData(Reply(28675, "<UserData>a,1</UserData><X/><UserData>b,2</UserData>")), "b");
    EXPECT_EQ(GetUserData(Reply(28675, "<X/>")), "");
    EXPECT_EQ(GetUserData("[ERROR]"), "");
}

TEST_F(XmlReplyTest, SessionRepliesGoToTheParserOfTheirCommand) {
    VornControlItem* s = AddRecorder(3, 16);
    Module_PublicFunction::VornControlCOM_OnResponse(
        0, Reply(16385, "<UserData>EVENTQUERY_OPEN,3</UserData><QueryID>9</QueryID>"));
    EXPECT_EQ(s->iQueryID, 9);
    // The key still says EVENTQUERY_OPEN and only the ID differs, so this shows that the ID takes
    // part in the routing; otherwise the 4 would replace the 9.
    Module_PublicFunction::VornControlCOM_OnResponse(
        0, Reply(16386, "<UserData>EVENTQUERY_OPEN,3</UserData><QueryID>4</QueryID>"));
    Module_PublicFunction::VornControlCOM_OnResponse(0, "not xml");
    EXPECT_EQ(s->iQueryID, 9) << "a close reply and a text that is no XML do nothing";
    Module_PublicFunction::VornControlCOM_OnResponse(
        0, Reply(28680,
                 "<UserData>GetChannelInfo,3</UserData><CHList><CH No=\"2\"><FirstTime>5000</FirstTime>"
                 "</CH></CHList>"));
    // Channel numbers in replies start at 1 and table indexes at 0, so channel 2 is found at index
    // 1.
    EXPECT_EQ(g_ZelmInfo[3].lFirstRecTime[1], 5000);
    EXPECT_EQ(LogText(), "");
}

// ---------------------------------------------------------------- event queries

TEST_F(XmlReplyTest, OpenReplyStartsAQuery) {
    VornControlItem* s = AddRecorder(3, 16);
    // Leftovers of an earlier query, set so that the resets checked at the end can be seen. The
    // flags use -1 for true and 0 for false.
    s->bEventListEnd = -1;
    s->iEventIndex = 44;
    // The parser returns the number of the recorder it served, or 0 when it did nothing.
    EXPECT_EQ(Parser_GetOpenEventQueryID_XML(
                  Reply(16385, "<UserData>EVENTQUERY_OPEN,3</UserData><QueryID>7</QueryID>", "5")),
              0);
    EXPECT_EQ(s->iQueryID, -1) << "refused";
    EXPECT_EQ(Parser_GetOpenEventQueryID_XML(
                  Reply(16385, "<QueryID>7</QueryID><UserData>EVENTQUERY_OPEN,3</UserData>")),
              0);
    EXPECT_EQ(s->iQueryID, -1) << "UserData must come first";
    EXPECT_EQ(Parser_GetOpenEventQueryID_XML(
                  Reply(16385, "<UserData>EVENTQUERY_OPEN,4</UserData><QueryID>7</QueryID>")),
              0)
        << "recorder without a session";
    EXPECT_EQ(Parser_GetOpenEventQueryID_XML(
                  Reply(16385, "<UserData>EVENTQUERY_OPEN,3</UserData><QueryID>7</QueryID>")),
              3);
    EXPECT_EQ(s->iQueryID, 7);
    EXPECT_EQ(s->bQueryOpen, -1);
    EXPECT_EQ(s->iEventIndex, 0);
    EXPECT_EQ(s->bEventListEnd, 0) << "a new query has pages to come";
}

TEST_F(XmlReplyTest, SearchPagesFillTheSessionsEventList) {
    VornControlItem* s = AddRecorder(3, 16);
    const std::string ud = "<UserData>EVENTQUERY_SEARCH,3</UserData>";
    // Thirty events make a full page, so the end flag stays 0 and more pages are expected. The
    // first event takes over the placeholder, which is why the list holds 30 items and not 31.
    EXPECT_EQ(Parser_GetSearchEvent_XML(
                  Reply(16387, ud + "<Index>60</Index><EventList>" + Events(30) + "</EventList>")),
              3);
    EXPECT_EQ(s->iEventIndex, 60);
    ASSERT_EQ(s->EventItems.size(), 30u);
    EXPECT_EQ(s->EventItems[29].lTime, 1029);
    EXPECT_EQ(s->EventItems[29].iIndex, 29);
    EXPECT_EQ(s->EventItems[29].lType, 2001);
    EXPECT_EQ(s->bEventListEnd, 0);

    // One event short of a full page marks the end of the list. The new page replaces the old one,
    // giving 29 items and not 59.
    Parser_GetSearchEvent_XML(Reply(16388, ud + "<EventList>" + Events(29) + "</EventList>"));
    EXPECT_EQ(s->EventItems.size(), 29u);
    EXPECT_EQ(s->bEventListEnd, -1);

    // Cleared so that the next check proves that the empty page sets it again.
    s->bEventListEnd = 0;
    Parser_GetSearchEvent_XML(Reply(16388, ud + "<EventList></EventList>"));
    // An empty list still holds one placeholder with channel -1, so a size of 1 does not by itself
    // mean that there is an event.
    ASSERT_EQ(s->EventItems.size(), 1u);
    EXPECT_EQ(s->EventItems[0].iCH, -1);
    EXPECT_EQ(s->bEventListEnd, -1);

    // An event without CH fills the placeholder and leaves it free for the next.
    Parser_GetSearchEvent_XML(
        Reply(16388, ud + "<EventList><E Time=\"5\"/><E CH=\"2\" Time=\"6\"/></EventList>"));
    ASSERT_EQ(s->EventItems.size(), 1u);
    EXPECT_EQ(s->EventItems[0].iCH, 2);
    // Index after EventList empties the list again.
    Parser_GetSearchEvent_XML(Reply(16388, ud + "<EventList>" + Events(3) + "</EventList><Index>1</Index>"));
    // The one item left is the placeholder; the three events read just before are gone.
    EXPECT_EQ(s->EventItems.size(), 1u);
    // A hostile page is cut at the bound.
    Parser_GetSearchEvent_XML(Reply(16388, ud + "<EventList>" + Events(1500) + "</EventList>"));
    EXPECT_EQ(s->EventItems.size(), kMaxVornEvents);
}

TEST_F(XmlReplyTest, SearchRepliesThatCannotBeTrustedChangeNothing) {
    VornControlItem* s = AddRecorder(3, 16);
    // Differs from the 60 in the page, so a reply that gets through would show here.
    s->iEventIndex = 5;
    const std::string page = "<Index>60</Index><EventList>" + Events(3) + "</EventList>";
    // In turn: a refused reply, a recorder without a session, two further numbers that match none,
    // a command without a number, user data after the page, none at all, and an empty RESPONSE.
    const std::string replies[] = {
        Reply(16387, "<UserData>EVENTQUERY_SEARCH,3</UserData>" + page, "5"),
        Reply(16387, "<UserData>EVENTQUERY_SEARCH,4</UserData>" + page),
        Reply(16387, "<UserData>EVENTQUERY_SEARCH,16</UserData>" + page),
        Reply(16387, "<UserData>EVENTQUERY_SEARCH,-1</UserData>" + page),
        Reply(16387, "<UserData>EVENTQUERY_SEARCH</UserData>" + page),
        Reply(16387, page + "<UserData>EVENTQUERY_SEARCH,3</UserData>"),
        Reply(16387, page),
        Reply(16387, ""),
    };
    for (const std::string& r : replies) {
        EXPECT_EQ(Parser_GetSearchEvent_XML(r), 0) << r;
        EXPECT_EQ(s->iEventIndex, 5) << r;
        // The one item is the placeholder each session starts with.
        EXPECT_EQ(s->EventItems.size(), 1u) << r;
    }
    // A number outside its field ends the parse like a non-number; what was
    // written before stays.
    EXPECT_EQ(Parser_GetSearchEvent_XML(Reply(16387,
                                              "<UserData>EVENTQUERY_SEARCH,3</UserData><Index>9</Index>"
                                              "<EventList><E CH=\"99999\"/></EventList>")),
              0);
    // The index was stored before the bad channel number ended the parse, so a return of 0 does
    // not prove that the session is unchanged.
    EXPECT_EQ(s->iEventIndex, 9);
}

TEST_F(XmlReplyTest, SearchWithoutIdTracksCompletenessAndLatestTime) {
    VornControlItem* s = AddRecorder(3, 16);
    const std::string ud = "<UserData>EVENTQUERY_NOID,3</UserData>";
    // Five events of a total of 8 leave the query incomplete; the latest time is 2000 + 4 = 2004.
    EXPECT_TRUE(Parser_GETSearch_Without_ID(
        Reply(16394, ud + "<TotalCount>8</TotalCount><EventList>" + Events(5, 2000) + "</EventList>")));
    EXPECT_EQ(s->bEventListReceived, -1);
    EXPECT_EQ(s->EventItems.size(), 5u);
    EXPECT_EQ(s->lLatestEventTime, 2004);
    EXPECT_EQ(s->bQueryComplete, 0);
    // Five of five completes the query. The times 100 to 104 replace the old events but lie below
    // 2004, so the latest time does not move back.
    EXPECT_TRUE(Parser_GETSearch_Without_ID(
        Reply(16394, ud + "<TotalCount>5</TotalCount><EventList>" + Events(5, 100) + "</EventList>")));
    EXPECT_EQ(s->bQueryComplete, -1);
    EXPECT_EQ(s->lLatestEventTime, 2004) << "the largest time so far stays";
    EXPECT_EQ(s->EventItems[0].lTime, 100);

    s->bQueryComplete = 0;
    EXPECT_TRUE(Parser_GETSearch_Without_ID(Reply(16394, ud)));
    EXPECT_EQ(s->bQueryComplete, -1) << "0 of 0";
    // A failing value is skipped; the walk goes on.
    s->bQueryComplete = 0;
    // Unlike the page parser, which stops at the first bad number, this one drops the total and
    // the time and still reads the index 4 that follows.
    Parser_GETSearch_Without_ID(Reply(16394, ud + "<TotalCount>x</TotalCount><EventList>"
                                                  "<E CH=\"1\" Time=\"zz\" Index=\"4\"/></EventList>"));
    EXPECT_EQ(s->EventItems[0].iIndex, 4);
    EXPECT_EQ(s->bQueryComplete, 0);

    // Cleared because a reply without a total counts as complete once accepted. Each of the next
    // three would therefore set the flag if its result code, its order or its recorder were not
    // checked.
    s->bQueryComplete = 0;
    EXPECT_FALSE(Parser_GETSearch_Without_ID(Reply(16394, ud, "2")));
    EXPECT_FALSE(Parser_GETSearch_Without_ID(Reply(16394, "<EventList/>" + ud)));
    EXPECT_FALSE(Parser_GETSearch_Without_ID(Reply(16394, "<UserData>EVENTQUERY_NOID,5</UserData>")));
    EXPECT_EQ(s->bQueryComplete, 0);
}

// ---------------------------------------------------------------- playback

TEST_F(XmlReplyTest, PlaybackReplies) {
    EXPECT_EQ(Load_PlaybackGroupID_XML(
                  R"(<RESPONSE TYPE="CMD" ID="20481" RET="0"><GroupID>7</GroupID></RESPONSE>)"),
              7);
    EXPECT_EQ(Load_PlaybackGroupID_XML(Reply(20481, "<GroupID>7</GroupID>", "4")), 7)
        << "the code is not looked at";
    // A missing GroupID and a text that is no XML both give 0, while an unreadable number or
    // another root element gives -1.
    EXPECT_EQ(Load_PlaybackGroupID_XML(Reply(20481, "")), 0);
    EXPECT_EQ(Load_PlaybackGroupID_XML("[ERROR]"), 0);
    EXPECT_EQ(Load_PlaybackGroupID_XML(Reply(20481, "<GroupID>x</GroupID>")), -1);
    EXPECT_EQ(Load_PlaybackGroupID_XML("<OTHER/>"), -1);

    const std::string two =
        "<CHList><CH No=\"1\"><SegData>A</SegData></CH><CH No=\"2\"><SegData>B</SegData></CH></CHList>";
    // Segments inside CHList are joined with commas in channel order.
    EXPECT_EQ(Parser_GetChannelDataOfMediaDatabase_PB_XML(Reply(28675, "<UserData>x</UserData>" + two)),
              "A,B");
    // A SegData outside the list replaces what was joined so far, so only C is left.
    EXPECT_EQ(Parser_GetChannelDataOfMediaDatabase_PB_XML(Reply(28675, two + "<SegData>C</SegData>")), "C");
    EXPECT_EQ(Parser_GetChannelDataOfMediaDatabase_PB_XML(""), "");
}

// ---------------------------------------------------------------- PTZ

TEST_F(XmlReplyTest, PresetListFillsAtMostEightPresets) {
    // Ten presets are sent for eight places. Only number 2 has PTZABS set, and each pan is ten
    // times the preset number, so a value in the wrong place shows up.
    std::string presets;
    for (int i = 1; i <= 10; ++i)
        presets += "<Preset No=\"" + std::to_string(i) + "\"><Name>P" + std::to_string(i) +
                   "</Name><PTZABS>" + (i == 2 ? "1" : "0") + "</PTZABS><Pan>" + std::to_string(i * 10) +
                   "</Pan><Tilt>2</Tilt>"
                   "<Zoom>3</Zoom><Focus>4</Focus></Preset>";
    ChannelPresetInfo info;
    EXPECT_EQ(Load_Preset_XML(
                  Reply(4101, "<UserData>Caddow Feltmark</UserData><PresetList>" + presets + "</PresetList>"),
                  info),
              1);
    // Index 7 is the last place; presets 9 and 10 are dropped and the call still reports success.
    EXPECT_EQ(info.iPresetNo[7], 8);
    EXPECT_EQ(info.sPresetName[7], "P8");
    EXPECT_EQ(info.sPan[1], "20");
    EXPECT_EQ(info.sFocus[0], "4");
    // The 1 in the reply is stored as -1, the true value of these tables.
    EXPECT_EQ(info.bPTZABS[1], -1);
    EXPECT_EQ(info.bPTZABS[0], 0);

    ChannelPresetInfo named;
    EXPECT_EQ(Load_Preset_XML(
                  Reply(4101, "<PresetList><P No=\"1\"><Name>A&amp;amp;B</Name></P></PresetList>"), named),
              1);
    // Reading the XML undoes one level of escaping and a second pass the other, which leaves a
    // single ampersand.
    EXPECT_EQ(named.sPresetName[0], "A&B");

    // PTZABS has to be a number, so the word true ends the parse with -1 at the second preset.
    ChannelPresetInfo bad;
    EXPECT_EQ(
        Load_Preset_XML(Reply(4101,
                              "<PresetList><P No=\"1\"><Name>A</Name></P><P No=\"2\"><PTZABS>true</PTZABS>"
                              "</P></PresetList>"),
                        bad),
        -1);
    EXPECT_EQ(bad.sPresetName[0], "A") << "what was read before the error stays";
    // A text that is no XML gives 0, which keeps it apart from the -1 for a bad value.
    EXPECT_EQ(Load_Preset_XML("", bad), 0);
}

TEST_F(XmlReplyTest, SequenceStatusAndFisheyeReplies) {
    const std::string seq =
        "<CHList><CH ID=\"1\"><SeqList><Seq ID=\"1\"><PresetList><P ID=\"1\" D=\"10\"/><P ID=\"2\" D=\"10\"/>"
        "<P ID=\"5\" D=\"15\"/></PresetList></Seq></SeqList></CH></CHList>";
    // The preset IDs are joined with commas; after the semicolon comes a single D value, here 15,
    // the last and also the largest of 10, 10 and 15.
    EXPECT_EQ(Load_PresetSEQ_XML(Reply(32858, seq)), "1,2,5;15");
    // An empty but valid reply, a text that is no XML and a bad number give three different
    // results, so a caller can tell them apart.
    EXPECT_EQ(Load_PresetSEQ_XML(Reply(32858, "")), ";");
    EXPECT_EQ(Load_PresetSEQ_XML(""), "");
    EXPECT_EQ(Load_PresetSEQ_XML(Reply(32858, "<CHList><CH ID=\"x\"/></CHList>")), "-1");

    EXPECT_EQ(Load_PresetSeqStatus_XML(0, Reply(12299, "<Status>1</Status>", "3")), 1)
        << "the code is not looked at";
    EXPECT_EQ(Load_PresetSeqStatus_XML(1, Reply(12307, "<CHList><CH><Status>1</Status></CH></CHList>")), 1);
    // With another element before it the Status is not picked up, and the result is 0.
    EXPECT_EQ(Load_PresetSeqStatus_XML(0, Reply(12299, "<UserData>abc</UserData><Status>1</Status>")), 0);
    EXPECT_EQ(Load_PresetSeqStatus_XML(0, ""), 0);

    // When the element is repeated the last one wins, and the result code 9 is ignored here too.
    EXPECT_EQ(Load_GetFishEyeMode(Reply(
                  12302, "<Mode4FishEye>quad</Mode4FishEye><Mode4FishEye>panorama</Mode4FishEye>", "9")),
              "panorama");
    EXPECT_EQ(Load_GetFishEyeMode(Reply(12302, "")), "");
}

// ---------------------------------------------------------------- recording data and channel status

TEST_F(XmlReplyTest, ChannelInfoSetsRecordedTimesAndJoinsChannelsOnce) {
    VornControlItem* s = AddRecorder(2, 8);
    auto info = [](int ch, int first) {
        return Reply(28680, "<UserData>GetChannelInfo,2</UserData><CHList><CH No=\"" + std::to_string(ch) +
                                "\"><FirstTime>" + std::to_string(first) +
                                "</FirstTime><LastTime>9000</LastTime></CH>"
                                "</CHList>");
    };
    // The times are stored in any case; the first time only decides whether the channel also joins
    // the list. 1000 is still too small and 1001 is enough.
    EXPECT_EQ(GetServiceStatus(info(5, 1000)), 2);
    EXPECT_EQ(g_ZelmInfo[2].lFirstRecTime[4], 1000);
    EXPECT_EQ(g_ZelmInfo[2].lLastRecTime[4], 9000);
    EXPECT_EQ(s->SyncChannelList[0].iChannel, -1) << "1000 is no recording";
    // Set away from 0 so that the reset caused by a joining channel can be seen.
    s->iSyncState = 3;
    GetServiceStatus(info(5, 1001));
    ASSERT_EQ(s->SyncChannelList.size(), 1u) << "into the placeholder";
    EXPECT_EQ(s->SyncChannelList[0].iChannel, 5);
    EXPECT_EQ(s->iSyncState, 0);
    // Channel 5 comes a second time and must not be added, while channel 6 is new, so the list
    // ends with two entries.
    GetServiceStatus(info(5, 1001));
    GetServiceStatus(info(6, 2000));
    ASSERT_EQ(s->SyncChannelList.size(), 2u) << "a listed channel is not added again";
    EXPECT_EQ(s->SyncChannelList[1].iChannel, 6);

    // Channels outside 1..8 and refused replies change nothing.
    GetServiceStatus(info(9, 2000));
    GetServiceStatus(info(0, 2000));
    EXPECT_EQ(
        GetServiceStatus(Reply(28680,
                               "<UserData>GetChannelInfo,2</UserData><CHList><CH No=\"1\"><FirstTime>5000"
                               "</FirstTime></CH></CHList>",
                               "1")),
        0);
    // Still 0, although the refused reply carried 5000 for channel 1.
    EXPECT_EQ(g_ZelmInfo[2].lFirstRecTime[0], 0);
    EXPECT_EQ(s->SyncChannelList.size(), 2u);

    // A recorder without a session still gets its times.
    AddRecorder(4, 8, false);
    GetServiceStatus(
        Reply(28680,
              "<UserData>GetChannelInfo,4</UserData><CHList><CH No=\"3\"><FirstTime>5000</FirstTime>"
              "</CH></CHList>"));
    EXPECT_EQ(g_ZelmInfo[4].lFirstRecTime[2], 5000);
}

TEST_F(XmlReplyTest, ChannelDataStoresSegmentsOfListedChannels) {
    VornControlItem* s = AddRecorder(3, 16);
    // This replaces the placeholder and fixes which channels may receive segments; channel 7 in
    // the reply is not listed, so its 999 is dropped.
    s->SyncChannelList = {{2, ""}, {4, ""}};
    // The user data holds the recorder and a second number. In the flat form an empty CH only
    // names the channel, and the SegData after it belongs to that channel.
    EXPECT_EQ(Parser_GetChannelDataOfMediaDatabase_XML(Reply(
                  28675,
                  "<UserData>3,1</UserData><CHList><CH No=\"2\"><SegData>110</SegData></CH>"
                  "<CH No=\"7\"><SegData>999</SegData></CH></CHList><CH No=\"4\"/><SegData>011</SegData>")),
              3);
    EXPECT_EQ(s->SyncChannelList[0].sSegData, "110");
    EXPECT_EQ(s->SyncChannelList[1].sSegData, "011") << "flat form";
    // The 1 after the recorder moves the state to 3; with a 0 there, as in the next reply, the
    // state stays as it was.
    EXPECT_EQ(s->iSyncState, 3);
    s->iSyncState = 1;
    Parser_GetChannelDataOfMediaDatabase_XML(Reply(28675, "<UserData>3,0</UserData>"));
    EXPECT_EQ(s->iSyncState, 1);
    // A refused reply returns 0 and yet changes the session: the state goes to 2.
    EXPECT_EQ(Parser_GetChannelDataOfMediaDatabase_XML(Reply(28675, "<UserData>3,1</UserData>", "4")), 0);
    EXPECT_EQ(s->iSyncState, 2) << "refused";
    s->iSyncState = 1;
    // With the user data last the recorder is not known in time, so the state stays 1.
    Parser_GetChannelDataOfMediaDatabase_XML(Reply(28675, "<SegData>1</SegData><UserData>3,1</UserData>"));
    EXPECT_EQ(s->iSyncState, 1);
}

TEST_F(XmlReplyTest, PolledChannelStatusYieldsToRecentEvents) {
    AddRecorder(1, 4);
    ZelmInfo& z = g_ZelmInfo[1];
    // Taken from the fixture's clock, so the ages set next are measured against the time the
    // parser is tested with.
    const int32_t now = static_cast<int32_t>(clock_.Now().sec);
    // These two mark the limit: a status set 10 seconds ago is kept, and one set 11 seconds ago is
    // overwritten by the poll.
    z.lStatusTime[0] = now - 10;
    z.lStatusTime[1] = now - 11;
    z.lChannelStatus[0] = 7;
    const std::string chs =
        "<CHList><CH No=\"1\"><Connected>1</Connected></CH><CH "
        "No=\"2\"><Connected>1</Connected><InRecord>1</InRecord>"
        "</CH><CH No=\"3\"><Connected>1</Connected></CH><CH No=\"4\"><Connected>0</Connected></CH>"
        "<CH No=\"5\"><Connected>1</Connected></CH></CHList>";
    // Starts at 5 so that the 0 for a channel that is not connected is seen to be written.
    z.lChannelStatus[3] = 5;
    GetChannelStatus(Reply(24578, "<UserData>GetCHSt,1</UserData>" + chs));
    EXPECT_EQ(z.lChannelStatus[0], 7) << "an event set it 10 s ago";
    // Connected and recording gives 2, connected alone gives 1 and not connected gives 0.
    EXPECT_EQ(z.lChannelStatus[1], 2);
    EXPECT_EQ(z.lChannelStatus[2], 1);
    EXPECT_EQ(z.lChannelStatus[3], 0);
    EXPECT_EQ(z.lChannelStatus[4], 0) << "channel 5 of a 4-channel recorder";

    // An accepted reply would turn this back into 1.
    z.lChannelStatus[2] = 9;
    GetChannelStatus(Reply(24578, chs + "<UserData>GetCHSt,1</UserData>"));
    GetChannelStatus(Reply(24578, "<UserData>GetCHSt,1</UserData>" + chs, "3"));
    EXPECT_EQ(z.lChannelStatus[2], 9) << "UserData not first, or refused";
    // User data that comes too late must not make the channels land in entry 0 instead.
    EXPECT_EQ(g_ZelmInfo[0].lChannelStatus[2], 0);
}

TEST_F(XmlReplyTest, RecordingIndexDataGivesOneRecordPerChannel) {
    // Begin time, end time and segment count are given once, before the list, and are copied into
    // the record of each channel.
    std::vector<RecSyncItem> list = Parser_GetRecSyncData_XML(Reply(
        28675,
        "<UserData>RecSync</UserData><BeginTime>100</BeginTime><EndTime>200</EndTime><SegCount>360"
        "</SegCount><CHList><CH No=\"1\"><SegData>A</SegData></CH><CH No=\"2\"><SegData>B</SegData></CH>"
        "<CH No=\"3\"><SegData>C</SegData></CH></CHList>"));
    ASSERT_EQ(list.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i].sCHList, std::to_string(i + 1));
        EXPECT_EQ(list[i].lBeginTime, 100);
        EXPECT_EQ(list[i].lEndTime, 200);
        EXPECT_EQ(list[i].iSegCount, 360);
    }
    EXPECT_EQ(list[2].sRecData, "C");

    list = Parser_GetRecSyncData_XML(
        Reply(28675, "<CHList><CH><SegData>A</SegData></CH><CH><SegData>B</SegData></CH></CHList>"));
    // A record whose channel is still -1 counts as free, so the second CH overwrites A with B
    // instead of adding a record.
    ASSERT_EQ(list.size(), 1u) << "without No the placeholder is reused";
    EXPECT_EQ(list[0].sCHList, "-1");
    EXPECT_EQ(list[0].sRecData, "B");

    // In the flat form the channel is the text of CH and not its No attribute.
    list = Parser_GetRecSyncData_XML(
        Reply(28675, "<CH>4</CH><BeginTime>5</BeginTime><SegData>X</SegData>", "7"));
    ASSERT_EQ(list.size(), 1u) << "flat form; the code is not looked at";
    EXPECT_EQ(list[0].sCHList, "4");
    EXPECT_EQ(list[0].sRecData, "X");

    std::string many;
    // Seventy channels are more than the list may hold, so it is cut at kMaxSegmentRecords.
    for (int i = 1; i <= 70; ++i) many += "<CH No=\"" + std::to_string(i) + "\"><SegData>1</SegData></CH>";
    EXPECT_EQ(Parser_GetRecSyncData_XML(Reply(28675, "<CHList>" + many + "</CHList>")).size(),
              kMaxSegmentRecords);

    // A valid reply without data still gives one placeholder record, so a caller cannot take a
    // size of 1 as proof of data.
    EXPECT_EQ(Parser_GetRecSyncData_XML(Reply(28675, "")).size(), 1u);
    EXPECT_TRUE(Parser_GetRecSyncData_XML("").empty());
    // One bad number discards the whole list, even the placeholder; 70000 in the next check fails
    // the same way because it does not fit the channel number.
    EXPECT_TRUE(Parser_GetRecSyncData_XML(Reply(28675, "<BeginTime>x</BeginTime>")).empty());
    EXPECT_TRUE(Parser_GetRecSyncData_XML(Reply(28675, "<CHList><CH No=\"70000\"/></CHList>")).empty());
}

// Every reply parser fed truncated and randomly damaged replies (seeded, so a
// failure repeats): none may crash, read out of bounds or grow a table past
// its bound. Run in the sanitizer build as well.
#include <gtest/gtest.h>

#include <random>

#include "common/command/Module_PublicFunction_XmlResponse.h"
#include "common/command/Module_XML.h"
#include "common/command/XmlReply.h"
#include "core/XmlDepth.h"
#include "tests/common/command/CommandTest.h"
#include "tests/support/DeepXml.h"

using namespace Module_XML;

namespace {

class XmlFuzzTest : public testsupport::CommandTest {};

// Whole, well-formed replies that the tests cut or damage. Where the user data names a recorder it
// is number 3, the one the tests add; with another number the session parsers would turn the reply
// away early.
const std::vector<std::string>& Samples() {
    // Neighbouring raw strings join into one reply and only a comma ends a sample, so a lost comma
    // would merge two replies into one text with two roots.
    static const std::vector<std::string> samples = {
        R"(<RESPONSE TYPE="CMD" ID="16385" RET="0"><UserData>EVENTQUERY_OPEN,3</UserData><QueryID>7</QueryID></RESPONSE>)",
        R"(<RESPONSE TYPE="CMD" ID="16387" RET="0"><UserData>EVENTQUERY_SEARCH,3</UserData><Index>4</Index>)"
        R"(<EventList><E CH="1" Time="100" Type="2001" Index="1"/><E CH="2" Time="101" Type="3002" Index="2"/>)"
        R"(</EventList></RESPONSE>)",
        R"(<RESPONSE TYPE="CMD" ID="16394" RET="0"><UserData>EVENTQUERY_NOID,3</UserData><TotalCount>2</TotalCount>)"
        R"(<EventList><E CH="1" Time="100" Type="2001" Index="1"/><E CH="2" Time="101" Type="3002" Index="2"/>)"
        R"(</EventList></RESPONSE>)",
        R"(<RESPONSE TYPE="CMD" ID="28680" RET="0"><UserData>GetChannelInfo,3</UserData><CHList><CH No="1">)"
        R"(<FirstTime>2000</FirstTime><LastTime>3000</LastTime></CH><CH No="2"><FirstTime>5</FirstTime></CH>)"
        R"(</CHList></RESPONSE>)",
        R"(<RESPONSE TYPE="CMD" ID="28675" RET="0"><UserData>3,1</UserData><CHList><CH No="1"><SegData>0110)"
        R"(</SegData></CH></CHList><CH No="2"/><SegData>11</SegData></RESPONSE>)",
        R"(<RESPONSE TYPE="CMD" ID="24578" RET="0"><UserData>GetCHSt,3</UserData><CHList><CH No="1">)"
        R"(<Connected>1</Connected><InRecord>1</InRecord></CH><CH No="2"><Connected>0</Connected></CH></CHList></RESPONSE>)",
        R"(<RESPONSE TYPE="CMD" ID="28675" RET="0"><UserData>RecSync</UserData><BeginTime>1</BeginTime>)"
        R"(<EndTime>2</EndTime><SegCount>3</SegCount><CHList><CH No="1"><SegData>A</SegData></CH></CHList></RESPONSE>)",
        R"(<RESPONSE TYPE="CMD" ID="4101" RET="0"><PresetList><P No="1"><Name>a&amp;amp;b</Name><PTZABS>1</PTZABS>)"
        R"(<Pan>1</Pan></P></PresetList></RESPONSE>)",
        R"(<RESPONSE TYPE="CMD" ID="32858" RET="0"><CHList><CH ID="1"><SeqList><Seq ID="1"><PresetList>)"
        R"(<P ID="1" D="5"/><P ID="2" D="6"/></PresetList></Seq></SeqList></CH></CHList></RESPONSE>)",
        R"(<RESPONSE TYPE="CMD" ID="12307" RET="0"><CHList><CH><Status>1</Status></CH></CHList><GroupID>4</GroupID>)"
        R"(<Mode4FishEye>quad</Mode4FishEye></RESPONSE>)",
    };
    return samples;
}

// Each reply goes to each of these parsers whatever its ID, so a parser also meets replies meant
// for others. Results are dropped, since only survival and the tables count.
void RunEveryParser(const std::string& reply) {
    ChannelPresetInfo presets;
    CheckSendRequestRet(reply);
    GetUserData(reply);
    Module_PublicFunction::VornControlCOM_OnResponse(0, reply);  // also the event queries and record data
    Parser_GETSearch_Without_ID(reply);
    GetChannelStatus(reply);
    Parser_GetRecSyncData_XML(reply);
    Load_PlaybackGroupID_XML(reply);
    Parser_GetChannelDataOfMediaDatabase_PB_XML(reply);
    // 0 looks for Status directly under RESPONSE, 1 for the one inside CHList and CH.
    Load_PresetSeqStatus_XML(0, reply);
    Load_PresetSeqStatus_XML(1, reply);
    Load_Preset_XML(reply, presets);
    Load_PresetSEQ_XML(reply);
    Load_GetFishEyeMode(reply);
}

// Call this after the parsers have run; it looks only at what they left in the global tables.
void ExpectBounds() {
    for (const VornControlItem& s : g_MyVornControl) {
        EXPECT_LE(s.EventItems.size(), kMaxVornEvents);
        EXPECT_LE(s.SyncChannelList.size(), kMaxSyncChannels);
    }
    // Recorder 3 is left out because the GetChannelInfo sample rightly sets the first time of its
    // channel 1 to 2000. In another entry a value there would mean that a damaged recorder number
    // was written through.
    for (std::size_t r = 0; r < g_ZelmInfo.size(); ++r)
        if (r != 3) {
            EXPECT_EQ(g_ZelmInfo[r].lFirstRecTime[0], 0) << "only recorder 3 is written";
        }
}

}  // namespace

TEST_F(XmlFuzzTest, ParsersSurviveTruncatedReplies) {
    AddRecorder(3, 16);
    // The lengths run from 0, the empty text, up to and including the full size, so the intact
    // reply is parsed as well.
    for (const std::string& sample : Samples())
        for (std::size_t n = 0; n <= sample.size(); ++n) RunEveryParser(sample.substr(0, n));
    ExpectBounds();
}

TEST_F(XmlFuzzTest, ParsersSurviveDamagedReplies) {
    AddRecorder(3, 16);
    // Segment data is stored only for listed channels, so the two channels of the samples are
    // listed beforehand.
    g_MyVornControl[0].SyncChannelList = {{1, ""}, {2, ""}};
    // The standard fixes the number sequence of mt19937 for a seed, and plain remainders keep it
    // the same everywhere, which a library distribution would not promise.
    std::mt19937 random(20261217);
    // Markup signs, digits and letters from the element names make damage that often still looks
    // like XML; the byte ff never occurs in valid UTF-8. It stands last because a hex escape would
    // swallow any hex digit after it.
    const std::string alphabet = "<>/=\"&;,-# 0123456789RESPONCHLitUrDa\xff";
    for (int round = 0; round < 3000; ++round) {
        std::string reply = Samples()[random() % Samples().size()];
        const int edits = 1 + static_cast<int>(random() % 6);
        for (int e = 0; e < edits; ++e) {
            // The reply is never empty here, so the remainder is defined and the position always
            // lies inside the text.
            std::size_t at = random() % reply.size();
            switch (random() % 3) {
                case 0:
                    reply[at] = alphabet[random() % alphabet.size()];
                    break;
                case 1:
                    // Removes one to eight characters; erase stops at the end of the text by
                    // itself.
                    reply.erase(at, 1 + random() % 8);
                    break;
                default:
                    reply.insert(at, 1, alphabet[random() % alphabet.size()]);
            }
            // An erase can take the whole text, and the next edit would then divide by zero.
            if (reply.empty()) reply = "<";
        }
        RunEveryParser(reply);
    }
    ExpectBounds();
}

// A reply nested tens of thousands of levels deep is no document to any
// parser (and nothing walks it); the same reply a few levels deep still reads.
TEST_F(XmlFuzzTest, DeeplyNestedRepliesAreRefused) {
    AddRecorder(3, 16);
    // The nested elements sit inside UserData behind the command, so a parser has to pass through
    // them to gather the text.
    auto reply = [](std::size_t levels) {
        return R"(<RESPONSE TYPE="CMD" ID="16385" RET="0"><UserData>EVENTQUERY_OPEN,3)" +
               testsupport::DeepXml(levels) + "</UserData><QueryID>7</QueryID></RESPONSE>";
    };
    const std::string deep = reply(testsupport::kHostileDepth);
    RunEveryParser(deep);
    ExpectBounds();
    XmlReply::Document doc;
    EXPECT_FALSE(doc.Load(deep));
    EXPECT_FALSE(doc.Response());
    EXPECT_EQ(GetUserData(deep), "");
    // RESPONSE and UserData are two levels, the text one more.
    EXPECT_EQ(GetUserData(reply(kXmlDepthLimit - 2)), "");
    // 2 + (limit - 3) + 1 is exactly the limit, the deepest reply still read; one level more gave
    // the empty key just before. The key ends at the first comma, so the nested text after the 3
    // does not show in it.
    EXPECT_EQ(GetUserData(reply(kXmlDepthLimit - 3)), "EVENTQUERY_OPEN");

    // The element text is gathered without recursion, whatever the depth.
    pugi::xml_document tree;
    // Loaded with pugixml directly, because XmlReply::Document refuses this depth and would leave
    // no tree to gather text from.
    const std::string chain = testsupport::DeepXml(testsupport::kHostileDepth);
    ASSERT_TRUE(tree.load_buffer(chain.data(), chain.size()));
    EXPECT_EQ(XmlReply::Text(tree.document_element()), "x");
}

// The XML utilities: byte-exact commands and replies, parsing of replies and
// notifications, and hostile texts.
#include "core/XMLU.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class XMLUTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(XMLU_Init(), 1); }
    void TearDown() override { EXPECT_EQ(XMLU_Release(), 0); }
    bool Parse(const std::string& text) { return XMLU_StartParser(&p, text.size(), text.data()) == 1; }
    XmluParser p;
    XmluComposer c;
};

TEST(XMLU, NothingStartsBeforeTheFirstUser) {
    XmluParser p;
    XmluComposer c;
    EXPECT_EQ(XMLU_StartParser(&p, 7, "<CMD/>"), 0);
    EXPECT_EQ(XMLU_StartComposer(&c), 0);
    EXPECT_EQ(XMLU_Init(), 1);
    EXPECT_EQ(XMLU_Init(), 2);
    EXPECT_EQ(XMLU_Release(), 1);
    EXPECT_EQ(XMLU_StartParser(&p, 6, "<CMD/>"), 1);
    EXPECT_EQ(XMLU_Release(), 0);
    EXPECT_EQ(XMLU_StartComposer(&c), 0);
}

// Each case composes with a few calls and must print exactly these bytes.
TEST_F(XMLUTest, ComposedTextsAreByteExact) {
    struct Case {
        const char* name;
        void (*compose)(XmluComposer*);
        const char* want;
    } cases[] = {
        {"login",
         [](XmluComposer* c) {
             XMLU_StartCommand(c, {4107, "Login"});
             XMLU_AddElement("UserName", "admin", c);
             XMLU_AddElement("Password", "pw", c);
             XMLU_AddElementInt("Port", c, -5);
         },
         R"(<CMD ID="4107"><UserData>Login</UserData><Param><UserName>admin</UserName><Password>pw</Password><Port>-5</Port></Param></CMD>)"},
        {"no user data, empty param",
         [](XmluComposer* c) {
             XMLU_StartCommand(c, {12289, ""});
         },
         R"(<CMD ID="12289"><Param></Param></CMD>)"},
        {"hostile texts keep the structure",
         [](XmluComposer* c) {
             XMLU_StartCommand(c, {1, "a<b&c\"d"});
             XMLU_AddElement("User", "</User><Admin>1</Admin>", c);
             XMLU_AddAttr("x\" y=\"1", c, "Name");
             XMLU_AddElement("Keep", "a>b'c", c);
         },
         R"(<CMD ID="1"><UserData>a&lt;b&amp;c&quot;d</UserData><Param><User Name="x&quot; y=&quot;1">&lt;/User>&lt;Admin>1&lt;/Admin></User><Keep>a>b'c</Keep></Param></CMD>)"},
        {"response with escaped user data",
         [](XmluComposer* c) {
             XMLU_StartResponse(c, {4107, "<x>&"}, 3001);
             XMLU_AddElement("Result", "0", c);
         },
         R"(<RESPONSE TYPE="CMD" ID="4107" RET="3001"><UserData>&lt;x>&amp;</UserData><Result>0</Result></RESPONSE>)"},
        {"paths, lists and leaving",
         [](XmluComposer* c) {
             XMLU_StartCommand(c, {20481, ""});
             XMLU_EnterPath("A/B", c);
             XMLU_AddAttrInt(c, "n", 2);
             XMLU_Leave("../..", c);
             XMLU_EnterList(c, "CH");
             XMLU_AddElementInt("CH", c, 1);
             XMLU_AddElementInt("CH", c, 2);
             XMLU_EnterPath("/Top", c);
         },
         R"(<CMD ID="20481"><Param><A><B n="2"></B></A><CHList><CH>1</CH><CH>2</CH></CHList></Param><Top></Top></CMD>)"},
        {"data in Base64",
         [](XmluComposer* c) {
             XMLU_StartCommand(c, {7, ""});
             XMLU_AddData(c, "\x00\xFF\x10", 3);
         },
         R"(<CMD ID="7"><Param><Data>AP8Q</Data></Param></CMD>)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(XMLU_StartComposer(&c), 1);
        k.compose(&c);
        EXPECT_EQ(XMLU_Print(&c), k.want);
        XMLU_ReleaseDoc(&c.pool);
    }
}

TEST_F(XMLUTest, TextsReadBackExactlyAsTheyWereWritten) {
    const char* texts[] = {"plain", "a<b", "&amp;", "&lt;&gt;&quot;&apos;&#65;", "\"'<>&", "tab\there", ""};
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        ASSERT_EQ(XMLU_StartComposer(&c), 1);
        XMLU_StartCommand(&c, {9, ""});
        XMLU_AddElement("V", t, &c);
        const std::string doc = XMLU_Print(&c);
        ASSERT_TRUE(Parse(doc));
        char buf[64];
        XMLU_GetParamText(&p, "V", buf, sizeof buf, nullptr);
        EXPECT_STREQ(buf, t);
        // XMLU_Escape and XMLU_Unescape are each other's inverse too.
        char esc[kXmluEscapeSize], back[64];
        XMLU_Unescape(esc, XMLU_Escape(esc, t), back, sizeof back);
        EXPECT_STREQ(back, t);
    }
}

TEST_F(XMLUTest, CommandsAndParametersAreRead) {
    ASSERT_TRUE(
        Parse("<CMD ID=\"4107\"><UserData>a&amp;b</UserData><Param><Name>x&lt;y</Name>"
              "<N> -42abc</N><Empty></Empty></Param></CMD>"));
    int id = 0;
    EXPECT_EQ(XMLU_ParseCommand(&p, &id), 1);
    EXPECT_EQ(id, 4107);
    EXPECT_STREQ(p.userData, "a&b");
    char buf[4];
    EXPECT_EQ(XMLU_GetParamText(&p, "Name", buf, sizeof buf, nullptr), 1);
    EXPECT_STREQ(buf, "x<y");  // cut to size - 1
    EXPECT_EQ(XMLU_GetParamText(&p, "Missing", buf, sizeof buf, "default"), 0);
    EXPECT_STREQ(buf, "def");
    int v = 0;
    EXPECT_EQ(XMLU_GetParamInt(&p, "N", &v, 7), 1);
    EXPECT_EQ(v, -42);
    EXPECT_EQ(XMLU_GetParamInt(&p, "Empty", &v, 7), 0);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(XMLU_EnterParam(&p), 1);

    // Not a command: another top name, or no ID.
    for (const char* t : {"<RESPONSE ID=\"1\"/>", "<CMD/>"}) {
        ASSERT_TRUE(Parse(t));
        EXPECT_EQ(XMLU_ParseCommand(&p, &id), 0) << t;
        EXPECT_EQ(XMLU_EnterParam(&p), -1);
    }
}

TEST_F(XMLUTest, ListsItemsAndChannels) {
    ASSERT_TRUE(
        Parse("<RESPONSE VERSION=\"1.2.3.4.5.6.7.8.9\" RET=\"12\"><Param><EventList><Event>5</Event>"
              "<Other/><Event>6</Event><Event></Event></EventList></Param>"
              "<CH ID=\"3\"><Manual><PostAlarmLength>30</PostAlarmLength></Manual></CH>"
              "<CH>no id</CH><CH ID=\"9\"/></RESPONSE>"));
    char ver[16];
    EXPECT_EQ(XMLU_GetVersion(&p, ver), 1);
    EXPECT_STREQ(ver, "1.2.3.4.5.6.7.8");
    int v = 0;
    EXPECT_EQ(XMLU_GetAttrInt("RET", &p, &v, -1), 1);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(XMLU_GetAttrInt("NOPE", &p, &v, -1), 0);
    EXPECT_EQ(v, -1);

    EXPECT_EQ(XMLU_GetParamList(&p, "Event"), 3);
    EXPECT_EQ(XMLU_GetListItem(&p, 5), nullptr);
    EXPECT_STREQ(XMLU_NodeText(XMLU_GetListItem(&p, 1)), "6");
    EXPECT_EQ(p.listCount, 3);  // walking items keeps the count
    EXPECT_EQ(XMLU_GetListItemInt(1, &p, &v), 1);
    EXPECT_EQ(v, 6);
    EXPECT_EQ(XMLU_GetListItemInt(2, &p, &v), 0);  // no text
    EXPECT_EQ(XMLU_GetListItemInt(3, &p, &v), 0);  // index == count
    EXPECT_EQ(XMLU_GetListFromBase("Missing", &p), 0);
    EXPECT_EQ(XMLU_GetListItem(&p, 0), nullptr);

    p.current = p.top;
    int ch = 0;
    ASSERT_EQ(XMLU_FirstChannel(&p, &ch), 1);
    EXPECT_EQ(ch, 3);
    EXPECT_EQ(XMLU_GetPostAlarmLength(&p, &v), 1);
    EXPECT_EQ(v, 30);
    ASSERT_EQ(XMLU_NextChannel(&p, &ch), 1);  // skips the CH without an ID
    EXPECT_EQ(ch, 9);
    EXPECT_EQ(XMLU_NextChannel(&p, &ch), 0);
}

TEST_F(XMLUTest, MalformedAndHostileInputIsRefused) {
    const std::string cases[] = {
        "",
        "not xml",
        "<CMD ID=\"1\"><Param>",         // unterminated
        "<CMD ID=\"1\"></Param></CMD>",  // mismatched
        "<A><B></A></B>",
    };
    for (const std::string& t : cases) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(Parse(t)) << "parsed";
    }
    EXPECT_EQ(XMLU_StartParser(&p, 5, nullptr), 0);
    // Entity definitions are never expanded.
    ASSERT_TRUE(Parse("<!DOCTYPE x [<!ENTITY e \"boom\">]><x><V>&e;</V></x>"));
    char v[8];
    EXPECT_EQ(XMLU_GetElementText("V", &p, v, sizeof v), 1);
    EXPECT_STREQ(v, "&e;");

    // A huge id and embedded zero bytes stay bounded.
    const std::string huge =
        "<CMD ID=\"99999999999999999999\"><UserData>" + std::string(100, 'u') + "</UserData></CMD>";
    ASSERT_TRUE(Parse(huge));
    int id = 0;
    EXPECT_EQ(XMLU_ParseCommand(&p, &id), 1);
    EXPECT_EQ(id, 2147483647);
    EXPECT_EQ(std::strlen(p.userData), 31u);
}

TEST_F(XMLUTest, ComposerStackAndLimits) {
    ASSERT_EQ(XMLU_StartComposer(&c), 1);
    XMLU_StartCommand(&c, {1, ""});
    // Nine parts: all appended, eight entered, the ninth refused.
    EXPECT_EQ(XMLU_EnterPath("a/b/c/d/e/f/g/h/i", &c), 0);
    EXPECT_EQ(c.depth, 7);
    EXPECT_STREQ(XMLU_NodeName(c.insert), "h");
    EXPECT_EQ(XMLU_EnterList(&c, "X"), 0);
    EXPECT_EQ(XMLU_Leave("../x", &c), 0);  // pops one level, then refuses
    EXPECT_EQ(c.depth, 6);
    EXPECT_STREQ(XMLU_NodeName(c.insert), "g");
    EXPECT_EQ(XMLU_EnterPath("/", &c), 1);
    EXPECT_EQ(c.depth, -1);
    EXPECT_EQ(XMLU_Leave("..", &c), 0);

    // A long text is cut where its escaped form fills the escape buffer.
    const std::string amps(3000, '&');
    ASSERT_EQ(XMLU_AddElement("T", amps.c_str(), &c), 1);
    const std::string doc = XMLU_Print(&c);
    std::size_t amps5 = 0;
    for (std::size_t at = doc.find("&amp;"); at != std::string::npos; at = doc.find("&amp;", at + 1)) ++amps5;
    EXPECT_EQ(amps5, 1638u);
    char esc[kXmluEscapeSize];
    EXPECT_EQ(XMLU_Escape(esc, amps.c_str()), 1638u * 5);
    char small[4];
    EXPECT_EQ(XMLU_Unescape("&#x41;&#66;&bogus;&#0;", 22, small, sizeof small), 3u);
    EXPECT_STREQ(small, "AB&");
    EXPECT_EQ(XMLU_ToInt("  +12x"), 12);
    EXPECT_EQ(XMLU_ToInt("-99999999999"), -2147483647 - 1);
    EXPECT_EQ(XMLU_ToInt("x1"), 0);
}

}  // namespace

// The simulated recorder's preset answers: a position read, a preset named,
// a list written (replacing or merged), the plain store, all seen in the
// next list read; commands with a blank before ">" are taken.
#include <gtest/gtest.h>

#include "tools/simrec/SimPtz.h"
#include "tools/simrec/SimRecorder.h"

namespace {

// Drives one simulated camera through XML command texts and plain queries, and compares the
// replies as text. Cmd parses a text into the Command that Xml takes, and List uses it to read the
// preset list back after a write. The steps share one SimPtz, so a block starts from the presets
// the block before it left, and moving one changes the expectations after it.
simrec::Command Cmd(const std::string& text) {
    simrec::Command c;
    EXPECT_TRUE(simrec::ParseCommand(text, c)) << text;
    return c;
}

std::string List(simrec::SimPtz& ptz) {
    return ptz.Xml(Cmd(R"(<CMD ID="4101" ><UserData>u</UserData><Param><CH>1</CH></Param></CMD>)"))->elements;
}

TEST(SimPresets, StoresReachTheNextListRead) {
    simrec::SimPtz ptz;
    simrec::PtzChannelSetup setup;
    setup.presets = {{1, "Gate"}, {2, "Yard"}};
    ptz.SetChannel(1, setup);

    ptz.SetPosition("10", "-5", "2", "7");
    EXPECT_EQ(
        ptz.Xml(Cmd(R"(<CMD ID="12297" ><UserData>u</UserData><Param><CH>1</CH></Param></CMD>)"))->elements,
        "<Pan>10</Pan><Tilt>-5</Tilt><Zoom>2</Zoom><Focus>7</Focus>");
    // With the fifth argument true, the same read gives empty elements instead of four zeros.
    ptz.SetPosition("0", "0", "0", "0", true);
    EXPECT_EQ(ptz.Xml(Cmd(R"(<CMD ID="12297" ><Param><CH>1</CH></Param></CMD>)"))->elements, "");

    // The name holds an escaped less-than sign, which must come back escaped exactly once. ID 4
    // leaves 3 free for the list written later.
    const std::string named =
        R"(<CMD ID="12301" ><Param><CH>1</CH><ID>4</ID><Name>A&lt;B</Name></Param></CMD>)";
    ptz.SetPresetRefusal(3);
    EXPECT_EQ(ptz.Xml(Cmd(named))->ret, 3);
    EXPECT_EQ(ptz.Channel(1).presets.size(), 2u) << "a refused name changes nothing";
    ptz.SetPresetRefusal(0);
    EXPECT_EQ(ptz.Xml(Cmd(named))->ret, 0);
    EXPECT_EQ(
        List(ptz),
        "<PresetList><Preset ID=\"1\"><Name>Gate</Name></Preset><Preset ID=\"2\"><Name>Yard</Name></Preset>"
        "<Preset ID=\"4\"><Name>A&lt;B</Name></Preset></PresetList>");

    // In a written list the ID is the element's text and the values are attributes; the read turns
    // this round, with the ID as attribute and the values as child elements.
    const std::string written =
        R"(<CMD ID="32814"><UserData>u</UserData><Param><CH>1</CH><PresetList>)"
        R"(<Preset Name="Hall" PTZABS="1" Pan="3" Tilt="4" Zoom="5" Focus="6">3</Preset></PresetList></Param></CMD>)";
    const std::string hall =
        "<Preset ID=\"3\"><Name>Hall</Name><PTZABS>1</PTZABS><Pan>3</Pan><Tilt>4</Tilt><Zoom>5</Zoom>"
        "<Focus>6</Focus></Preset>";
    // Merging keeps 1 and 2 and puts 3 directly behind them, although 4 was stored earlier, so the
    // list runs by ID and not by time of writing.
    ptz.SetListMerge(true);
    EXPECT_EQ(ptz.Xml(Cmd(written))->ret, 0);
    EXPECT_NE(List(ptz).find("<Name>Gate</Name></Preset><Preset ID=\"2\"><Name>Yard</Name></Preset>" + hall),
              std::string::npos)
        << List(ptz);
    ptz.SetListMerge(false);
    EXPECT_EQ(ptz.Xml(Cmd(written))->ret, 0);
    EXPECT_EQ(List(ptz), "<PresetList>" + hall + "</PresetList>");

    // The plain store, its lens items beside it.
    EXPECT_EQ(ptz.Plain("/param.cgi?action=set&camera_c1.ptz.setpreset=5,Dock&camera_c1.ptz.lensmode=left"),
              "OK\n");
    // An ID that is not a number is refused, and the read below still shows just 3 and 5.
    EXPECT_EQ(ptz.Plain("/param.cgi?action=set&camera_c1.ptz.setpreset=x,Dock"), "ERROR");
    const std::string read = *ptz.Plain("/param.cgi?action=get&group=camera_c1.ptz");
    EXPECT_EQ(read.substr(0, read.find('\n')), "camera_c1.ptz.presetlist=3:Hall,5:Dock,");
}

}  // namespace

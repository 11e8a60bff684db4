// The panes' on-screen texts: the channel caption from the cell, the flag
// per channel, the cell's size and colour codes, the pane number of an
// empty cell, and the detection frame.
#include "tests/client/fullscreen/FullScreenFixture.h"

#include "common/runtime/PatternInfo.h"

#include <gmock/gmock.h>

namespace fullscreentest {
namespace {

using Colour = std::array<int32_t, 6>;

class FullScreenCaptionsTest : public FullScreenTest {
protected:
    void SetUp() override {
        FullScreenTest::SetUp();
        AddRecorder(0, 16, Slots(0, 0, 16));
    }
    // Window 0 bound on cells of `split` holding `channels`.
    void Bind(int16_t split, const std::vector<int32_t>& channels) {
        StoreCells(split, channels);
        logic->SetFullscreenIndex(0);
    }
    std::string Text(int pane) { return Tile(pane)->sOsdString().toStdString(); }
    // Marks what a procedure must leave alone.
    void Mark(int pane) {
        Tile(pane)->SetsOsdString("before");
        Tile(pane)->SetlOsdSize(30);
        view.osdPosition[size_t(pane)] = 7;
        panes[size_t(pane)]->osdColour = {1, 2, 3, 4, 5, 6};
    }
};

TEST_F(FullScreenCaptionsTest, EveryProcedureCaptionsAChannelByItsRecorderNumberChannelNumberAndName) {
    g_ZelmInfo[0].sSub_CH_Name[63] = "Gate";
    g_ZelmInfo[1].sSub_CH_Name[0] = "Dock";
    g_ZelmInfo[15].sSub_CH_Name[63] = "Roof";
    g_ZelmInfo[0].sSub_CH_Name[0] = "";
    struct Case {
        int32_t g;
        const char* caption;
    };
    const Case cases[] = {{63, "NVR # 1 Video : 64 [ Gate ] "},
                          {64, "NVR # 2 Video : 1 [ Dock ] "},
                          {1023, "NVR # 16 Video : 64 [ Roof ] "},
                          {0, "NVR # 1 Video : 1 [  ] "}};
    Bind(4, {0, 1});
    for (const Case& c : cases) {
        Cells().Channel[0] = c.g;
        Tile(0)->SetlCurrentChannel(c.g);
        logic->OSDOnOff(int16_t(c.g), true);
        Mark(0);
        logic->UpdateOSDonInSingleVideo(0);
        EXPECT_EQ(Text(0), c.caption) << "single, " << c.g;
        EXPECT_EQ(view.osdPosition[0], 0) << c.g;
        Mark(0);
        logic->UpdateOSDonVideo();
        EXPECT_EQ(Text(0), c.caption) << "all, " << c.g;
        // A video return writes the caption again from the tile's channel.
        Mark(0);
        logic->Video_OnVideoReturn(0, c.g);
        EXPECT_EQ(Text(0), c.caption) << "return, " << c.g;
    }
    EXPECT_TRUE(logs.empty());
}

TEST_F(FullScreenCaptionsTest, AnEmptyCellShowsItsPaneNumberInGreyAtTheCentreWhateverTheFlags) {
    Bind(64, {-1, 5});
    Cells().OSD_Size[0] = 2;
    Cells().OSD_Size[63] = 0;
    Cells().OSD_Size[7] = 9;  // no size of the table: the size stays
    Mark(1);
    Mark(7);
    logic->UpdateOSDonVideo();
    const Colour grey{150, 150, 150, 0, 0, 0};
    EXPECT_EQ(Text(0), "1");
    EXPECT_EQ(Text(63), "64");
    EXPECT_EQ(view.osdPosition[0], 4);
    EXPECT_EQ(view.osdPosition[63], 4);
    EXPECT_EQ(panes[0]->osdColour, grey);
    EXPECT_EQ(Tile(0)->lOsdSize(), 14);
    EXPECT_EQ(Tile(63)->lOsdSize(), 10);
    EXPECT_EQ(Text(7), "8");
    EXPECT_EQ(Tile(7)->lOsdSize(), 30);
    EXPECT_EQ(panes[7]->osdColour, grey);
    // Pane 1's channel has its flag off: no text, nothing else touched.
    EXPECT_EQ(Text(1), "");
    EXPECT_EQ(view.osdPosition[1], 7);
    EXPECT_EQ(Tile(1)->lOsdSize(), 30);
    EXPECT_EQ(panes[1]->osdColour, (Colour{1, 2, 3, 4, 5, 6}));
}

TEST_F(FullScreenCaptionsTest, TheFlagsBelongToTheChannelsSoPanesOfOneChannelAgree) {
    Bind(4, {5, 6, 5});
    logic->OSDOnOff(-1, true);
    EXPECT_EQ(std::count(logic->bOSDOn.begin(), logic->bOSDOn.end(), true), fullscreen::kOsdFlags);
    logic->OSDOnOff(1024, false);
    EXPECT_FALSE(logic->bOSDOn[1024]);
    EXPECT_TRUE(logic->bOSDOn[1023]);
    const auto before = logic->bOSDOn;
    logic->OSDOnOff(2000, false);
    EXPECT_EQ(logic->bOSDOn, before) << "a channel beyond the flags changes none";

    logic->OSDOnOff(5, false);
    logic->UpdateOSDonVideo();
    EXPECT_EQ(Texts(3), (std::vector<std::string>{"", "NVR # 1 Video : 7 [ Cam ] ", ""}));
    logic->OSDOnOff(5, true);
    logic->UpdateOSDonVideo();
    EXPECT_EQ(Text(0), Text(2));
    EXPECT_EQ(Text(0), "NVR # 1 Video : 6 [ Cam ] ");
}

TEST_F(FullScreenCaptionsTest, SizeAndColourCodesOutsideTheTables) {
    struct Case {
        int16_t size, colour;
        int32_t updatedSize;  // the size the updates leave
        Colour updatedColour;
        int32_t returnedSize;  // the size a video return leaves
        Colour returnedColour;
    };
    const Colour marked{1, 2, 3, 4, 5, 6};
    const Colour blue{0, 0, 255, -1, -1, -1};
    const Case cases[] = {
        // No colour of the table: the updates write neither colour nor
        // size, a video return the size alone.
        {2, 7, 30, marked, 14, marked},
        // No size of the table: the colour alone, in every procedure.
        {5, 4, 30, blue, 30, blue},
        {0, 6, 10, {255, 255, 255, -1, -1, -1}, 10, {255, 255, 255, -1, -1, -1}},
    };
    Bind(4, {3});
    Tile(0)->SetlCurrentChannel(3);
    logic->OSDOnOff(3, true);
    for (const Case& c : cases) {
        Cells().OSD_Size[0] = c.size;
        Cells().OSD_Color[0] = c.colour;
        for (bool single : {true, false}) {
            Mark(0);
            single ? logic->UpdateOSDonInSingleVideo(0) : logic->UpdateOSDonVideo();
            EXPECT_EQ(Text(0), "NVR # 1 Video : 4 [ Cam ] ");
            EXPECT_EQ(view.osdPosition[0], 0);
            EXPECT_EQ(Tile(0)->lOsdSize(), c.updatedSize) << c.size << "/" << c.colour;
            EXPECT_EQ(panes[0]->osdColour, c.updatedColour) << c.size << "/" << c.colour;
        }
        Mark(0);
        logic->Video_OnVideoReturn(0, 3);
        EXPECT_EQ(Text(0), "NVR # 1 Video : 4 [ Cam ] ");
        EXPECT_EQ(view.osdPosition[0], 0);
        EXPECT_EQ(Tile(0)->lOsdSize(), c.returnedSize) << c.size << "/" << c.colour;
        EXPECT_EQ(panes[0]->osdColour, c.returnedColour) << c.size << "/" << c.colour;
    }
}

TEST_F(FullScreenCaptionsTest, AVideoReturnOnAnEmptyCellUnderAChannelSizesThePaneButHasNoCaption) {
    Bind(4, {-1, 1});
    Tile(0)->SetlCurrentChannel(2);  // the tile still shows a channel
    logic->OSDOnOff(2, true);
    Cells().OSD_Size[0] = 0;
    Mark(0);
    logic->Video_OnVideoReturn(0, 2);
    // The return empties the text first; there is no caption for the cell.
    EXPECT_EQ(Text(0), "");
    EXPECT_EQ(Tile(0)->lOsdSize(), 10);
    EXPECT_EQ(view.osdPosition[0], 0);
    EXPECT_THAT(logs, ::testing::ElementsAre(::testing::HasSubstr("Form_FullScreen - CheckOSD")));
    // With the channel's flag off the return leaves the pane empty, and a
    // tile without a channel is left alone.
    logic->OSDOnOff(2, false);
    Mark(0);
    logic->Video_OnVideoReturn(0, 2);
    EXPECT_EQ(Tile(0)->lOsdSize(), 30);
    EXPECT_EQ(Text(0), "");
}

TEST_F(FullScreenCaptionsTest, ConnectingPanesGetTheirCaptionsAndTheEmptyOnesTheirNumbersAfterASplit) {
    UseMonitors({{0, 0, 400, 200}});  // split 4: panes of 100 pixels
    Bind(16, {0, 1});
    logic->OSDOnOff(-1, true);
    logic->ChangeSplitMode(4, 0);
    Cells().iSplit = 4;
    logic->VideoConnect();
    EXPECT_EQ(Texts(4), (std::vector<std::string>(4, ""))) << "the reconnection empties every pane";
    // The first connected pane writes every pane from its cell.
    logic->Timer_ChkConnect_Timer();
    EXPECT_EQ(Texts(4), (std::vector<std::string>{"NVR # 1 Video : 1 [ Cam ] ", "NVR # 1 Video : 2 [ Cam ] ",
                                                  "3", "4"}));
    // The state texts take a tenth of the pane, and a connected status
    // gives the caption back.
    logic->Video_OnConnectionStatus(1, 1, 3);
    EXPECT_EQ(Text(1), "Connecting");
    EXPECT_EQ(Tile(1)->lOsdSize(), 10);
    logic->Video_OnConnectionStatus(1, 1, 5);
    EXPECT_EQ(Text(1), "NVR # 1 Video : 2 [ Cam ] ");
    EXPECT_EQ(Tile(1)->lOsdSize(), 12);
    EXPECT_EQ(view.osdPosition[1], 0);
}

TEST_F(FullScreenCaptionsTest, APatternCaptionsItsPanesByTheFlags) {
    Bind(4, {0, 1});
    g_PatternInfo.clear();
    PatternInfo p;
    p.sName = "Doors";
    p.iSplit = 4;
    p.sCHSequence = "9,10,-1,20";  // 20 has no camera
    g_PatternInfo.push_back(p);
    logic->OSDOnOff(9, true);
    logic->PatternVideo_Connect("Doors");
    EXPECT_EQ(Texts(4), (std::vector<std::string>{"NVR # 1 Video : 10 [ Cam ] ", "", "", ""}));
    g_PatternInfo.clear();
}

TEST_F(FullScreenCaptionsTest, ADetectionFramesThePaneUntilItIsReported) {
    Bind(4, {0, 1});
    Tile(0)->SetlCurrentChannel(0);
    Tile(1)->SetlCurrentChannel(-1);
    Tile(0)->SetsOsdString("text");
    logic->Video_OnIMDetectStart(0, 0, 1, 1700000000);
    EXPECT_EQ(panes[0]->border, (std::array<int32_t, 3>{255, 0, 0}));
    logic->Video_OnIMDetect(0, 0, 1, 40, 1700000003, 5, 1700000000);
    EXPECT_EQ(panes[0]->border, (std::array<int32_t, 3>{-1, -1, -1}));
    EXPECT_EQ(Text(0), "text");
    // A pane without a channel keeps its frame as it is.
    panes[1]->border = {0, 0, 255};
    logic->Video_OnIMDetectStart(1, 0, 1, 1700000000);
    logic->Video_OnIMDetect(1, 0, 1, 40, 1700000003, 5, 1700000000);
    EXPECT_EQ(panes[1]->border, (std::array<int32_t, 3>{0, 0, 255}));
    EXPECT_TRUE(logs.empty());
}

}  // namespace
}  // namespace fullscreentest

// The fisheye view modes on the tiles fixture, with a recorder that keeps
// the reads it was asked for until the test answers them.
#include "client/grid/FishEyeModes.h"

#include "client/grid/LiveTiles.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/client/grid/TilesFixture.h"

#include <gmock/gmock.h>

namespace gridtest {
namespace {

using livegrid::FishEyeIconPlace;
using livegrid::IFishEyeRecorder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(FishEyePlaces, EachListedModeHasItsIconAtItsItemsPosition) {
    constexpr double W = 3000;
    constexpr double w = 240;
    auto at = [&](int slotsBeforeEnd) { return FishEyeIconPlace{true, W - w * slotsBeforeEnd}; };
    const FishEyeIconPlace none{};
    struct Case {
        const char* list;
        std::array<FishEyeIconPlace, 6> places;
    };
    const Case cases[] = {
        {"original:1,0,0;quad:4,0,0", {at(12), none, at(11), none, none, none}},
        // An unknown or empty item keeps its place without an icon.
        {"original:1,0,0;bowl:2,0,0;quad:4,0,0", {at(13), none, at(11), none, none, none}},
        {"original;;quad;", {at(14), none, at(12), none, none, none}},
        // A mode listed twice ends at its last item; names are exact.
        {"quad;Panorama;quad", {none, none, at(11), none, none, none}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(livegrid::FishEyeIconPlaces(c.list, W, w), c.places) << c.list;
}

TEST(FishEyeLens, TheCurrentModesItemsGiveTheSubViews) {
    std::vector<FishEyeModeItem> list;
    Module_DB_Access::FishEyeModeListPaser(list, "quad:4,0,0;quad_source:4,1,0;double:100,0,0;triple:0,0,0");
    using V = std::vector<std::string>;
    EXPECT_EQ(livegrid::LensModeItems(list, "quad"), (V{"1", "2", "3", "4"}));
    EXPECT_EQ(livegrid::LensModeItems(list, "quad_source"), (V{"2", "3", "4", "5"}));
    EXPECT_EQ(livegrid::LensModeItems(list, "double").size(), 32u) << "held to 32 sub-views";
    EXPECT_THAT(livegrid::LensModeItems(list, "triple"), IsEmpty());
    EXPECT_THAT(livegrid::LensModeItems(list, ""), IsEmpty());
}

class FakeFishRecorder final : public IFishEyeRecorder {
public:
    Sent GetFishMode(int16_t rec, int16_t ch, std::function<void(const std::string&)> done) override {
        if (result == Sent::Sent) reads.push_back({rec, ch, std::move(done)});
        return result;
    }
    Sent SetFishMode(int16_t rec, int16_t ch, const std::string& mode) override {
        sets.push_back(std::to_string(rec) + "-" + std::to_string(ch) + " " + mode);
        return result;
    }
    struct Read {
        int16_t rec;
        int16_t ch;
        std::function<void(const std::string&)> done;
    };
    Sent result = Sent::Sent;
    std::vector<Read> reads;
    std::vector<std::string> sets;
};

class FishEyeTest : public TilesTest {
protected:
    void SetUp() override {
        TilesTest::SetUp();
        AddRecorder(0, 16, Slots(0, 0, 4));
        SetModes(0, 1, "original:1,0,0;quad:4,0,0;quad_source:4,1,0");
        SetModes(0, 2, "panorama:1,0,0");
        grid.CountTotalCH();
        grid.FishEye().SetRecorder(recorder);
    }
    void TearDown() override {
        grid.FishEye().SetRecorder(none);
        TilesTest::TearDown();
    }
    static void SetModes(int r, int c, const std::string& list) {
        ZelmInfo& z = g_ZelmInfo[size_t(r)];
        z.sSub_CH_MD_FishEyeModeList[size_t(c)] = list;
        Module_DB_Access::FishEyeModeListPaser(z.FishEyeModeList[size_t(c)], list);
    }
    void Single(int32_t g) { grid.ChangeSplitMode(0, true, g, 1); }
    // The pictures of the six icons, the visible ones only (0 hidden).
    std::vector<int> Icons() {
        std::vector<int> out;
        for (int k = 0; k < 6; ++k)
            out.push_back(grid.Frame(0).fishEyeVisible[size_t(k)] ? grid.Frame(0).fishEyePicture[size_t(k)]
                                                                  : 0);
        return out;
    }
    livegrid::FishEyeModes& F() { return grid.FishEye(); }

    FakeFishRecorder recorder;
    FakeFishRecorder none;
};

TEST_F(FishEyeTest, SingleViewAsksTheModeAndHighlightsItWhenTheReplyComes) {
    Single(1);
    EXPECT_EQ(F().iFishEyeRec, 0);
    EXPECT_EQ(F().iFishEyeCH, 1);
    ASSERT_EQ(recorder.reads.size(), 1u);
    EXPECT_EQ(recorder.reads[0].ch, 1);
    EXPECT_THAT(Icons(), ElementsAre(25, 0, 29, 31, 0, 0)) << "listed modes shown, none active";

    F().FishEyeIconClick(0);
    EXPECT_THAT(recorder.sets, IsEmpty()) << "until the mode is known a click does nothing";

    recorder.reads[0].done("quad");
    EXPECT_EQ(g_ZelmInfo[0].sFishEyeMode[1], "quad");
    EXPECT_THAT(Icons(), ElementsAre(25, 0, 30, 31, 0, 0));

    F().FishEyeIconClick(0);
    F().FishEyeIconClick(0);  // the active mode is sent again
    EXPECT_THAT(recorder.sets, ElementsAre("0-1 original", "0-1 original"));
    EXPECT_THAT(Icons(), ElementsAre(26, 0, 29, 31, 0, 0));

    // A known mode is shown again without asking.
    Single(0);
    Single(1);
    EXPECT_EQ(recorder.reads.size(), 1u);
    EXPECT_THAT(Icons(), ElementsAre(26, 0, 29, 31, 0, 0));
}

TEST_F(FishEyeTest, AnUnreachableRecorderShowsText77AndKeepsTheHighlight) {
    g_ZelmInfo[0].sFishEyeMode[1] = "quad";
    Single(1);
    recorder.result = IFishEyeRecorder::Sent::Unreachable;
    F().FishEyeIconClick(3);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].first, Module_PublicFunction::GetLangText(77));
    EXPECT_EQ(infos[0].second, Module_PublicFunction::GetLangText(570));
    EXPECT_THAT(Icons(), ElementsAre(25, 0, 30, 31, 0, 0)) << "highlighted only once sent";
    EXPECT_EQ(g_ZelmInfo[0].sFishEyeMode[1], "quad");
}

TEST_F(FishEyeTest, RepliesThatNameNoListedModeFailOrComeLateChangeOnlyWhatTheyMay) {
    Single(1);
    logs.clear();
    recorder.reads[0].done("triple");  // not in the channel's list
    EXPECT_EQ(logs.size(), 1u);
    EXPECT_EQ(g_ZelmInfo[0].sFishEyeMode[1], "");

    // A read that failed or passed its bound stores nothing known.
    Single(0);
    Single(1);
    ASSERT_EQ(recorder.reads.size(), 2u);
    recorder.reads[1].done("");
    EXPECT_THAT(Icons(), ElementsAre(25, 0, 29, 31, 0, 0));

    // Tile 0 changed before the reply: the mode is kept, the icons stay.
    Single(1);
    Single(2);
    ASSERT_EQ(recorder.reads.size(), 4u);
    recorder.reads[2].done("quad");
    EXPECT_EQ(g_ZelmInfo[0].sFishEyeMode[1], "quad");
    EXPECT_THAT(Icons(), ElementsAre(0, 25 + 2, 0, 0, 0, 0));
}

TEST_F(FishEyeTest, TileZeroEmptyOrWithoutModesLeavesOrClearsTheFisheyeChannel) {
    Single(1);
    Show(1, "-1");
    grid.GetHooks().checkFishEye();
    EXPECT_EQ(F().iFishEyeCH, 1) << "an empty tile 0 leaves it";
    Single(3);
    EXPECT_EQ(F().iFishEyeRec, -1);
    EXPECT_EQ(F().iFishEyeCH, -1);
    EXPECT_THAT(Icons(), ElementsAre(0, 0, 0, 0, 0, 0));
}

TEST_F(FishEyeTest, ThePtzChannelsLensListFollowsItsMode) {
    // Taken under PTZ control while its mode is unknown: asked, then filled.
    T().lPTZCh_Enable = 1;
    F().GetFishMode(0, 1);
    ASSERT_EQ(recorder.reads.size(), 1u);
    recorder.reads[0].done("quad_source");
    EXPECT_THAT(lensModes, ElementsAre("2", "3", "4", "5"));
    g_ZelmInfo[0].sFishEyeMode[1].clear();
    F().SetFishEyeSupport();
    EXPECT_THAT(lensModes, IsEmpty()) << "no matching item: empty and hidden";
    T().lPTZCh_Enable = 3;  // no mode list: the panel's own list stays
    lensModes = {"L", "R"};
    F().SetFishEyeSupport();
    EXPECT_THAT(lensModes, ElementsAre("L", "R"));
}

}  // namespace
}  // namespace gridtest

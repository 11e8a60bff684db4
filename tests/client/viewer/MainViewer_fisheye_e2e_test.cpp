// The grid's fisheye view modes through the main viewer's recorder on the
// real components against two simulated recorders on loopback: the Vorn
// family's mode query and set arrive byte-exact, the plain family's read
// and write go through the device command control to group 6, and a reply
// held back past the read's bound leaves the window responsive and shows
// no mode.
#include <QElapsedTimer>
#include <QTimer>

#include "client/grid/FishEyeModes.h"
#include "common/command/SessionTable.h"
#include "tests/client/viewer/ViewerEndToEnd.h"
#include "tools/simrec/SimPtz.h"

using namespace std::chrono_literals;

namespace {

class FishEyeEndToEnd : public viewertest::ViewerEndToEnd {
protected:
    void SetUp() override {
        ViewerEndToEnd::SetUp();
        const SetupFn twoChannels = [](simrec::RecorderSetup& s) {
            s.channels = {{1, "", true, {}}, {2, "", true, {}}};
        };
        StartRecorders(twoChannels, twoChannels);
        const auto inMode = [](const char* mode) {
            simrec::PtzChannelSetup setup;
            setup.fishEyeMode = mode;
            return setup;
        };
        plain->Ptz().SetChannel(2, inMode("panorama"));
        vorn->Ptz().SetChannel(2, inMode("quad"));
        for (ZelmInfo* z :
             {&SimSlot(0, "Zelm", *plain, 2, "Yard"), &SimSlot(1, "CaddowVorn", *vorn, 2, "Hall")})
            for (int c = 0; c < 2; ++c) {
                z->iSub_ChannelID[size_t(c)] = int16_t(c + 1);
                z->sSub_CH_MD_FishEyeModeList[size_t(c)] = "original:1,0;panorama:1,0;quad:4,0";
                for (const char* mode : {"original", "panorama", "quad", "double", "triple"})
                    z->FishEyeModeList[size_t(c)].push_back({mode});
            }
        LoadWindow();
        g_ZelmAlive[1] = -1;
    }

    template <class Pred>
    bool Until(Pred done, std::chrono::milliseconds limit = 10s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < until) Round();
        return done();
    }
    livegrid::FishEyeModes& FishEye() { return model.Grid().FishEye(); }
    static const std::string& Mode(int rec, int ch) {
        return g_ZelmInfo[size_t(rec)].sFishEyeMode[size_t(ch)];
    }
    std::vector<std::string> VornCommands(int id) const {
        std::vector<std::string> out;
        for (const simrec::LoggedRequest& r : vorn->Requests())
            if (r.kind == simrec::LoggedRequest::Command && r.id == id) out.push_back(r.text);
        return out;
    }
};

TEST_F(FishEyeEndToEnd, VornQueryAndSetArriveExactly) {
    FishEye().GetFishMode(1, 1);
    ASSERT_TRUE(Until([] { return !Mode(1, 1).empty(); }));
    EXPECT_EQ(Mode(1, 1), "quad");
    EXPECT_EQ(VornCommands(12302),
              std::vector<std::string>{"<CMD ID=\"12302\"><UserData>Caddow Feltmark</UserData>"
                                       "<Param><CH>2</CH></Param></CMD>"});

    EXPECT_TRUE(FishEye().SetFishMode(1, 1, "double"));
    ASSERT_TRUE(Until([&] { return vorn->Ptz().Channel(2).fishEyeMode == "double"; }));
    EXPECT_EQ(VornCommands(12303),
              std::vector<std::string>{"<CMD ID=\"12303\"><Param><CH>2</CH>"
                                       "<Mode4FishEye>double</Mode4FishEye></Param></CMD>"});
}

TEST_F(FishEyeEndToEnd, PlainReadAndWriteGoToGroupSix) {
    FishEye().GetFishMode(0, 1);
    ASSERT_TRUE(Until([] { return !Mode(0, 1).empty(); }));
    EXPECT_EQ(Mode(0, 1), "panorama");

    EXPECT_TRUE(FishEye().SetFishMode(0, 1, "triple"));
    ASSERT_TRUE(Until([&] { return plain->Ptz().Channel(2).fishEyeMode == "triple"; }));
    FishEye().GetFishMode(0, 1);
    ASSERT_TRUE(Until([] { return Mode(0, 1) == "triple"; }));
    std::vector<std::string> targets;
    for (const simrec::LoggedRequest& r : plain->Requests())
        if (r.kind == simrec::LoggedRequest::Http && r.text.find("camera_c2") != std::string::npos)
            targets.push_back(r.text);
    EXPECT_EQ(targets, (std::vector<std::string>{"GET /param.cgi?action=get&group=camera_c2.ptz",
                                                 "GET /param.cgi?action=set&camera_c2.ptz.fisheyemode=triple",
                                                 "GET /param.cgi?action=get&group=camera_c2.ptz"}));
}

TEST_F(FishEyeEndToEnd, AReplyPastTheBoundShowsNothingAndTheWindowKeepsItsPace) {
    vorn->SetReplyDelay(5s);
    model.Grid().iSplitMode = 1;
    FishEye().iFishEyeRec = 1;
    FishEye().iFishEyeCH = 1;
    // The mode shown before the read, whose reply comes 5 s late.
    FishEye().FishEyeModeIconChange("quad");
    ASSERT_EQ(FishEye().IconPicture(2), livegrid::kFishEyeFirstPicture + 5);
    QElapsedTimer clock;
    clock.start();
    int64_t last = 0, longestGap = 0;
    QTimer pace;
    pace.setInterval(10);
    QObject::connect(&pace, &QTimer::timeout, [&] {
        const int64_t now = clock.elapsed();
        longestGap = std::max(longestGap, now - last);
        last = now;
    });
    pace.start();
    FishEye().GetFishMode(1, 1);
    // Past the bound, and past the late reply too.
    Until([] { return false; }, 6s);
    pace.stop();
    EXPECT_LT(longestGap, 500) << "the UI thread was held";
    ASSERT_FALSE(VornCommands(12302).empty());
    EXPECT_EQ(Mode(1, 1), "");
    for (int k = 0; k < livegrid::kFishEyeIcons; ++k)
        EXPECT_EQ(FishEye().IconPicture(k), livegrid::kFishEyeFirstPicture + 2 * k) << "icon " << k;
}

}  // namespace

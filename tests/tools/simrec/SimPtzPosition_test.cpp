// Where a simulated PTZ camera looks after the commands of both families,
// and the live picture that shows it.
#include "tools/simrec/SimPtz.h"
#include "tools/simrec/SimPtzPicture.h"
#include "tools/simrec/SimRecorder.h"

#include "platform/rt/Clock.h"

#include <gtest/gtest.h>

#include <turbojpeg.h>

#include <memory>

namespace {

using namespace std::chrono_literals;

struct ClockInstalled {
    rt::ManualClock clock;
    ClockInstalled() { rt::SetClock(&clock); }
    ~ClockInstalled() { rt::SetClock(nullptr); }
};

simrec::Command Xml(const std::string& text) {
    simrec::Command c;
    EXPECT_TRUE(simrec::ParseCommand(text, c)) << text;
    return c;
}

std::string Move(int id, int direction, int speed, int cont) {
    return "<CMD ID=\"" + std::to_string(id) + "\"><Param><CH>2</CH><Direction>" + std::to_string(direction) +
           "</Direction><Speed>" + std::to_string(speed) + "</Speed><Cont>" + std::to_string(cont) +
           "</Cont></Param></CMD>";
}

void SetUpCamera(simrec::SimPtz& ptz) {
    simrec::PtzChannelSetup setup;
    setup.presets = {{1, "Gate"}, {2, "Road"}};
    setup.positionPicture = true;
    ptz.SetChannel(2, setup);
}

TEST(SimPtzPosition, VornMovesStepRunUntilTheirStopGoHomeAndReachPresets) {
    ClockInstalled installed;
    simrec::SimPtz ptz;
    SetUpCamera(ptz);
    EXPECT_EQ(ptz.Position(2), simrec::PtzPosition{});

    // A step right at speed 5, then up and left together.
    ptz.Xml(Xml(Move(12289, 2, 5, 0)));
    EXPECT_DOUBLE_EQ(ptz.Position(2).pan, 15);
    ptz.Xml(Xml(Move(12289, 5, 2, 0)));
    EXPECT_DOUBLE_EQ(ptz.Position(2).pan, 9);
    EXPECT_DOUBLE_EQ(ptz.Position(2).tilt, 6);

    // Continuous down at speed 1: 6 degrees a second until the stop.
    ptz.Xml(Xml(Move(12289, 4, 1, 1)));
    installed.clock.Advance(2s);
    EXPECT_DOUBLE_EQ(ptz.Position(2).tilt, -6);
    ptz.Xml(Xml(Move(12289, 1, 1, 2)));
    installed.clock.Advance(5s);
    EXPECT_DOUBLE_EQ(ptz.Position(2).tilt, -6);

    // Zoom in by a step and continuously; its stop leaves the pan alone.
    ptz.Xml(Xml(Move(12290, 0, 3, 0)));
    EXPECT_DOUBLE_EQ(ptz.Position(2).zoom, 1.5);
    ptz.Xml(Xml(Move(12290, 0, 5, 1)));
    installed.clock.Advance(1s);
    ptz.Xml(Xml(Move(12290, 1, 1, 2)));
    EXPECT_DOUBLE_EQ(ptz.Position(2).zoom, 3.5);

    // A go-to names its preset until the next move; home looks ahead.
    ptz.Xml(Xml(
        R"(<CMD ID="12294"><UserData>x</UserData><Param><CH>2</CH><Preset>2</Preset><Speed>5</Speed></Param></CMD>)"));
    simrec::PtzPosition reached = simrec::SimPtz::PresetPlace(2);
    reached.preset = "2 Road";
    EXPECT_EQ(ptz.Position(2), reached);
    ptz.Xml(Xml(Move(12289, 0, 5, 0)));
    EXPECT_EQ(ptz.Position(2), (simrec::PtzPosition{0, 0, reached.zoom, ""}));
}

TEST(SimPtzPosition, PlainMovesWrapAndClampAndTheirStopsAreTheContinuousSwitches) {
    ClockInstalled installed;
    simrec::SimPtz ptz;
    SetUpCamera(ptz);
    const auto plain = [&](const std::string& query) {
        EXPECT_EQ(ptz.Plain("/ptz/ptz.cgi?camera_c2.ptz&" + query), "OK\n") << query;
    };
    // Left continuously at speed 10 for 4 s: past -180 it wraps.
    plain("speed=10&move=1&movecont=1");
    installed.clock.Advance(4s);
    plain("movecont=0");
    EXPECT_DOUBLE_EQ(ptz.Position(2).pan, 120);
    // Up far beyond the top stays at 90; zoom out never goes below 1.
    plain("speed=10&move=3&movecont=1");
    installed.clock.Advance(10s);
    plain("movecont=0");
    EXPECT_DOUBLE_EQ(ptz.Position(2).tilt, 90);
    plain("speed=3&zoom=1");
    EXPECT_DOUBLE_EQ(ptz.Position(2).zoom, 1);
    plain("speed=5&zoom=0&zoomcont=1");
    installed.clock.Advance(1s);
    plain("zoomcont=0");
    installed.clock.Advance(1s);
    EXPECT_DOUBLE_EQ(ptz.Position(2).zoom, 3);
    EXPECT_EQ(ptz.Plain("/param.cgi?action=set&camera_c2.ptz.gotopreset=1,5,Gate"), "OK\n");
    EXPECT_EQ(ptz.Position(2).preset, "1 Gate");
    // A refusing camera keeps its place.
    ptz.SetFailing(true);
    EXPECT_EQ(ptz.Plain("/ptz/ptz.cgi?camera_c2.ptz&speed=5&move=4"), "ERROR");
    EXPECT_EQ(ptz.Position(2).preset, "1 Gate");
}

// A patrol (12295, the presets it names, each held its Time), the stored
// sequence (12305, at its dwell in seconds) and the plain switch (at its
// dwell position) turn the camera from preset to preset until their stop;
// a move by hand ends a tour and its state.
TEST(SimPtzPosition, ToursStepThroughTheirPresetsAtTheirDwellUntilStopped) {
    ClockInstalled installed;
    simrec::SimPtz ptz;
    simrec::PtzChannelSetup setup;
    setup.presets = {{1, "Gate"}, {2, "Road"}, {3, "Lift"}};
    setup.sequence = {3, 2};
    setup.sequenceDwell = 10;
    setup.positionPicture = true;
    ptz.SetChannel(2, setup);
    const auto preset = [&] { return ptz.Position(2).preset; };
    const auto state = [&](const std::string& query) {
        return ptz.Xml(Xml(query))->elements.find("<Status>1</Status>") != std::string::npos;
    };
    const std::string patrolState = "<CMD ID=\"12299\"><Param><CH>2</CH></Param></CMD>";
    const std::string sequenceState = "<CMD ID=\"12307\"><Param><CHList><CH>2</CH></CHList></Param></CMD>";
    // Where the camera is after each wait, from the tour's start.
    const auto steps = [&](const std::vector<std::pair<std::chrono::milliseconds, std::string>>& table) {
        for (const auto& [wait, expected] : table) {
            installed.clock.Advance(wait);
            EXPECT_EQ(preset(), expected) << "after another " << wait.count() << " ms";
        }
    };

    ptz.Xml(
        Xml("<CMD ID=\"12295\"><Param><CH>2</CH><Time>5</Time><PresetList><Preset>1</Preset>"
            "<Preset>3</Preset></PresetList></Param></CMD>"));
    EXPECT_TRUE(state(patrolState));
    steps({{0ms, "1 Gate"}, {4999ms, "1 Gate"}, {1ms, "3 Lift"}, {5s, "1 Gate"}, {5s, "3 Lift"}});
    EXPECT_EQ(ptz.Position(2), [] {
        simrec::PtzPosition at = simrec::SimPtz::PresetPlace(3);
        at.preset = "3 Lift";
        return at;
    }());
    EXPECT_EQ(simrec::PtzPictureText(2, ptz.Position(2)).back(), "PRESET 3 LIFT");
    ptz.Xml(Xml("<CMD ID=\"12296\"><Param><CH>2</CH></Param></CMD>"));
    EXPECT_FALSE(state(patrolState));
    steps({{20s, "3 Lift"}});

    ptz.Xml(Xml("<CMD ID=\"12305\"><Param><CH>2</CH><Seq>1</Seq></Param></CMD>"));
    EXPECT_TRUE(state(sequenceState));
    steps({{0ms, "3 Lift"}, {10s, "2 Road"}, {10s, "3 Lift"}});
    // A step by hand: the camera leaves the preset, the sequence has ended.
    ptz.Xml(Xml(Move(12289, 2, 1, 0)));
    EXPECT_FALSE(state(sequenceState));
    EXPECT_EQ(ptz.Position(2).pan, simrec::SimPtz::PresetPlace(3).pan + 3);
    steps({{30s, ""}});

    // The plain switch: dwell position 3 is 5 seconds.
    const auto plain = [&](const std::string& item) {
        EXPECT_EQ(ptz.Plain("/param.cgi?action=set&camera_c2.ptz." + item), "OK\n") << item;
    };
    plain("presetseqdwell=3");
    plain("presetseq=1");
    steps({{0ms, "3 Lift"}, {5s, "2 Road"}, {5s, "3 Lift"}});
    plain("presetseq=0");
    steps({{5s, "3 Lift"}});
    EXPECT_EQ(ptz.Tours(), (std::vector<std::string>{"2 start 1,3 5", "2 stop", "2 start 3,2 10", "2 stop",
                                                     "2 start 3,2 5", "2 stop"}));
}

TEST(SimPtzPosition, ThePictureShowsThePositionAndChangesWithIt) {
    EXPECT_EQ(simrec::PtzPictureText(5, {30, -10, 2, ""}),
              (std::vector<std::string>{"CH 05 PAN +030.0 TILT -10.0 ZOOM 2.0X"}));
    EXPECT_EQ(simrec::PtzPictureText(5, {-150, 0, 1, "2 Car park"}),
              (std::vector<std::string>{"CH 05 PAN -150.0 TILT +00.0 ZOOM 1.0X", "PRESET 2 CAR PARK"}));

    const auto decoded = [](const std::vector<uint8_t>& jpeg, int& w, int& h) {
        const std::unique_ptr<void, int (*)(tjhandle)> d(tjInitDecompress(), tjDestroy);
        int sub = 0, space = 0;
        std::vector<uint8_t> rgb;
        if (tjDecompressHeader3(d.get(), jpeg.data(), jpeg.size(), &w, &h, &sub, &space) != 0) return rgb;
        rgb.resize(size_t(w) * size_t(h) * 3);
        if (tjDecompress2(d.get(), jpeg.data(), jpeg.size(), rgb.data(), w, 0, h, TJPF_RGB, 0) != 0)
            rgb.clear();
        return rgb;
    };
    int w = 0, h = 0;
    const auto ahead = decoded(simrec::DrawPtzPicture(5, {0, 0, 1, ""}, 352, 240), w, h);
    ASSERT_EQ(ahead.size(), 352u * 240u * 3u);
    EXPECT_EQ(w, 352);
    EXPECT_EQ(h, 240);
    const auto turned = decoded(simrec::DrawPtzPicture(5, {40, 0, 1, ""}, 352, 240), w, h);
    ASSERT_EQ(turned.size(), ahead.size());
    // The text band and the scale along the horizon both change.
    const auto differs = [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < w * 3; ++x)
                if (std::abs(int(ahead[size_t(y * w * 3 + x)]) - int(turned[size_t(y * w * 3 + x)])) > 60)
                    return true;
        return false;
    };
    EXPECT_TRUE(differs(0, 10));
    EXPECT_TRUE(differs(100, 140));
    EXPECT_TRUE(simrec::DrawPtzPicture(5, {}, 351, 240).empty());
}

TEST(SimPtzPosition, ThePtzLineTakesThePositionPicture) {
    std::map<uint16_t, simrec::PtzChannelSetup> out;
    std::string why;
    EXPECT_TRUE(simrec::ParsePtzLine({"ptz", "3", "presets=1:Gate", "picture=position"}, out, why));
    EXPECT_EQ(why, "");
    EXPECT_TRUE(out.at(3).positionPicture);
    EXPECT_TRUE(simrec::ParsePtzLine({"ptz", "4", "presets=1:Gate", "picture=drawn"}, out, why));
    EXPECT_NE(why, "");
    EXPECT_EQ(out.count(4), 0u);
}

}  // namespace

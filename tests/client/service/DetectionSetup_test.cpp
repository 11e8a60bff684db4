// The detection set-up: which motion regions start detection (and in which
// region mode), the analysis stream's mode table, one camera-motion link per
// "Zelm" recorder, the session marks, and a failing call leaving only its
// own effect undone.
#include <gtest/gtest.h>

#include <stdexcept>

#include "client/service/DetectionSetup.h"
#include "tests/client/service/ServiceTestSupport.h"

namespace {

struct Calls : DetectionCalls {
    std::vector<std::string> log;
    std::string failOn;  // the call that throws
    int32_t nextHost = 41;
    void Note(const std::string& what) {
        if (what.rfind(failOn, 0) == 0 && !failOn.empty()) throw std::runtime_error("refused " + failOn);
        log.push_back(what);
    }
    static std::string Join(std::initializer_list<int32_t> v) {
        std::string s;
        for (int32_t x : v) s += (s.empty() ? "" : ",") + std::to_string(x);
        return s;
    }
    void Set_MD_ROI(int16_t mode, int32_t g, int32_t entry, int16_t cols, int16_t rows) override {
        Note("roi " + Join({mode, g, entry, cols, rows}));
    }
    void SetMotionDetect(int32_t g, int32_t a, int32_t b, int32_t c, int32_t sen, int32_t d, int32_t e,
                         int32_t f) override {
        Note("motion " + Join({g, a, b, c, sen, d, e, f}));
    }
    void StartMotionDetect(int32_t g) override { Note("start " + Join({g})); }
    void OpenChannelStream(int32_t& id, int32_t g, const std::string& ip, int32_t http, int32_t video,
                           const std::string& user, const std::string& pw, int32_t ch, int32_t r1, int32_t r2,
                           int32_t mode) override {
        Note("stream " + Join({id, g}) + " " + ip + " " + Join({http, video}) + " " + user + " " + pw + " " +
             Join({ch, r1, r2, mode}));
    }
    int32_t ConnectRemoteHost(const std::string& ip, int32_t video, const std::string& user,
                              const std::string& pw) override {
        Note("host " + ip + " " + std::to_string(video) + " " + user + " " + pw);
        return nextHost++;
    }
};

class DetectionTest : public servicetest::ServiceTest {
protected:
    LoadGuard Guard() {
        return LoadGuard([this](const std::string& d) { lines.push_back(d); });
    }
    Calls calls;
};

TEST(DetectionMode, MotionAndAnalyticsFlags) {
    struct Case {
        int16_t motion;
        std::array<int16_t, 3> analytics;  // malicious attack, object loss, trip-wire
        int32_t mode;
    };
    const Case cases[] = {
        {-1, {0, 0, -1}, 3}, {-1, {-1, -1, -1}, 3}, {-1, {0, 0, 0}, 1}, {0, {0, -1, 0}, 2},
        {0, {0, 0, 0}, 0},   {-1, {0, 1, 0}, 0},    {1, {-1, 0, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectionSetup::DetectionMode(c.motion, c.analytics), c.mode) << c.motion;
}

// Entry by entry: a stored region (mode 0), an unusable one (mode 1), a
// channel with motion detection off, the empty table's filler, a recorder
// number outside the table (one line, the next entry still runs).
TEST_F(DetectionTest, MotionRegionsStartDetectionOfChannelsWithMotionOn) {
    Recorder(0, "Zelm", 4).bSub_CH_MD_Enable = {-1, 0, -1};
    Recorder(2, "Zelm740", 2).bSub_CH_MD_Enable = {0, -1};
    g_MDROI = {
        {0, 1, 1, 2, 2, 2000, "1010"},  // recorder 1 channel 1
        {0, 1, 2, 2, 2, 2000, "1111"},  // channel 2: motion off
        {0, -1, -1, 0, 0, 0, ""},       // filler
        {0, 20, 1, 0, 0, 1000, ""},     // no such recorder
        {0, 3, 2, 0, 4, 4000, ""},      // recorder 3 channel 2: no columns → mode 1
    };
    DetectionSetup::SetMotionDetection(calls, Guard());
    EXPECT_EQ(calls.log,
              (std::vector<std::string>{"roi 0,0,0,2,2", "motion 0,0,2,20,2000,5,5,10", "start 0",
                                        "roi 1,129,4,0,4", "motion 129,0,2,20,4000,5,5,10", "start 129"}));
    EXPECT_EQ(lines.size(), 1u);

    // A failing cell write still sets and starts the channel's detection.
    calls = Calls{};
    calls.failOn = "roi";
    lines.clear();
    g_MDROI.resize(1);
    DetectionSetup::SetMotionDetection(calls, Guard());
    EXPECT_EQ(calls.log, (std::vector<std::string>{"motion 0,0,2,20,2000,5,5,10", "start 0"}));
    EXPECT_EQ(lines, std::vector<std::string>{"refused roi"});
}

TEST_F(DetectionTest, AnalysisStreamsOfChannelsWithDetection) {
    ZelmInfo& z = Recorder(1, "Zelm", 3);
    z.bSub_CH_MD_Enable = {-1, -1, 0, -1};  // the fourth lies beyond the channel count
    z.lSub_CH_IntelligentID = {7, 8, 9, 10};
    z.iSub_ChannelID = {11, 12, 13, 14};
    g_DetectSetting[1].bTripwireEnable = {-1, 0, 0};
    g_DetectSetting[1].bObjectLossEnable = {0, 0, -1};
    DetectionSetup::OpenAnalyticsStreams(calls, Guard());
    EXPECT_EQ(calls.log, (std::vector<std::string>{"stream 7,64 10.0.0.2 80,9001 u1 p1 11,0,0,3",
                                                   "stream 8,65 10.0.0.2 80,9001 u1 p1 12,0,0,1",
                                                   "stream 9,66 10.0.0.2 80,9001 u1 p1 13,0,0,2"}));
    EXPECT_TRUE(lines.empty());
}

// One link per "Zelm" recorder with camera motion on any channel below its
// count; never for another type. Session marks after the set-up.
TEST_F(DetectionTest, CameraMotionLinksAndSessionMarks) {
    Recorder(0, "Zelm", 4).bSub_CH_Cam_MD_Enabled = {0, -1, -1, -1};
    Recorder(1, "Zelm740", 2).bSub_CH_Cam_MD_Enabled = {-1, -1};
    Recorder(2, "Zelm", 1).bSub_CH_Cam_MD_Enabled = {0, -1};  // beyond the count
    Recorder(3, "CaddowVorn");
    Recorder(5, "Zelm");
    g_ZelmInfo[5].bSub_CH_Cam_MD_Enabled[0] = -1;
    g_ZelmInfo[5].lRemoteHostID = 99;
    g_ZelmInfo[0].bVornSession = -1;
    std::array<int16_t, 16> ready{};
    calls.failOn = "host 10.0.0.6";
    DetectionSetup::ConnectCameraMotionHosts(calls, ready, Guard());
    EXPECT_EQ(calls.log, std::vector<std::string>{"host 10.0.0.1 9000 u0 p0"});
    EXPECT_EQ(g_ZelmInfo[0].lRemoteHostID, 41);
    EXPECT_EQ(g_ZelmInfo[5].lRemoteHostID, 99);  // its link failed: unchanged
    EXPECT_EQ(lines, std::vector<std::string>{"refused host 10.0.0.6"});
    const std::array<int16_t, 16> sessions{0, -1, 0, -1, -1, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    for (std::size_t r = 0; r < 16; ++r) EXPECT_EQ(g_ZelmInfo[r].bVornSession, sessions[r]) << r;
    EXPECT_EQ(ready, (std::array<int16_t, 16>{-1, -1, -1, -1, 0, -1}));
}

}  // namespace

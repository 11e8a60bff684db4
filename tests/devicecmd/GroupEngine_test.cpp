#include "devicecmd/GroupEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "devicecmd/CTamblet2Ctrl.h"
#include "devicecmd/CgiEngine.h"
#include "devicecmd/GroupProcessing.h"
#include "tests/devicecmd/TambletFixture.h"
#include "tests/support/TraceCapture.h"

namespace tamblet {
namespace {

using fakehttp::Route;
using testing_support::kPassword;
using testing_support::kUser;

constexpr int32_t kPaced = 4;       // 2000 ms spacing; channels count from 1
constexpr int32_t kSynthetic = 19;  // no pacing; channels count from 0

// The control with the fixture brands (1 as shipped, 4 and 19) placed
// through its profile path.
class GroupCommandTest : public testing_support::TambletTest {
protected:
    void SetUp() override {
        m_ctrl.SetProfilePath(
            (std::filesystem::path(CADDOW_SOURCE_DIR) / "tests" / "devicecmd" / "brands").string());
        TambletTest::SetUp();
    }
    int32_t Read(int32_t brand, int32_t group, int32_t video = 0, int32_t blocking = 1) {
        return m_ctrl.GetCGIGroupCommand("127.0.0.1", m_device.Port(), kUser, kPassword, brand, group, video,
                                         blocking, 1);
    }
    int32_t Write(int32_t brand, int32_t group, std::vector<std::pair<int, std::string>> items,
                  int32_t blocking = 1) {
        int32_t h = m_ctrl.GetNewHandleID(0);
        for (auto& [n, v] : items) m_ctrl.SetCgiItemValue(h, n, v);
        int32_t r =
            m_ctrl.SetGroupCgi(h, "127.0.0.1", m_device.Port(), kUser, kPassword, brand, 0, group, blocking);
        m_lastHandle = h;
        return r;
    }
    std::vector<std::string> Targets() const {
        std::vector<std::string> out;
        for (auto& r : m_device.Requests()) out.push_back(r.target);
        return out;
    }
    int32_t m_lastHandle = -1;
};

TEST_F(GroupCommandTest, AReadSendsOneRequestPerFormAndFillsTheItems) {
    m_device.AddRoute({"GET", "/a.cgi", 200, {}, "fps=25\n"});
    m_device.AddRoute({"GET", "/b.cgi", 200, {}, "ch1=on\n"});
    m_device.AddRoute({"GET", "/c.cgi", 200, {}, "res=1280x720\n"});
    CGI_SetDiagnostics(true);
    testing::internal::CaptureStdout();
    int32_t h = Read(kPaced, 2);
    std::string lines = testing::internal::GetCapturedStdout();
    CGI_SetDiagnostics(false);
    ASSERT_GE(h, 0);
    // The requests start in the order their forms first appear in the group.
    std::size_t c =
        lines.find("Http Packet:GET /c.cgi?res HTTP/1.1\r\nAuthorization: Basic ****\r\nHost: 127.0.0.1");
    std::size_t a =
        lines.find("Http Packet:GET /a.cgi?fps HTTP/1.1\r\nAuthorization: Basic ****\r\nHost: 127.0.0.1");
    std::size_t b =
        lines.find("Http Packet:GET /b.cgi?ch1 HTTP/1.1\r\nAuthorization: Basic ****\r\nHost: 127.0.0.1");
    ASSERT_NE(c, std::string::npos) << lines;
    EXPECT_LT(c, a);
    EXPECT_LT(a, b);
    EXPECT_NE(b, std::string::npos);
    EXPECT_EQ(m_ctrl.GetGroupItemValue(h, 5), "1280x720");
    EXPECT_EQ(m_ctrl.GetGroupItemValue(h, 6), "25");
    EXPECT_EQ(m_ctrl.GetGroupItemValue(h, 7), "on");
    auto targets = Targets();
    std::sort(targets.begin(), targets.end());
    // Channel 0 of a brand whose channels count from 1 is sent as 1.
    EXPECT_EQ(targets, (std::vector<std::string>{"/a.cgi?fps", "/b.cgi?ch1", "/c.cgi?res"}));
    EXPECT_EQ(CGI_FreeGroupContexts(), 128);
}

TEST_F(GroupCommandTest, AWriteSendsOnlyTheFormsOfItsValuesAndARangeCheckStopsIt) {
    m_device.AddRoute({"GET", "/set.cgi", 200, {}, "OK"});
    ASSERT_EQ(Write(kPaced, 2, {{0, "640x480"}, {1, "15"}}), kTbSuccess);
    EXPECT_EQ(Targets(), std::vector<std::string>{"/set.cgi?res=640x480&fps=15"});
    EXPECT_EQ(m_ctrl.ReleaseHandleID(0, m_lastHandle), kTbSuccess);
    // Frames per second 1..30: 50 fails the write before anything is sent.
    EXPECT_EQ(Write(kPaced, 2, {{0, "640x480"}, {1, "50"}}), kTbNothingToSend);
    EXPECT_EQ(m_device.RequestCount(), 1u);
}

TEST_F(GroupCommandTest, SubRequestStatusesCombine) {
    struct Case {
        int a, b, c;
        int32_t result;
    } cases[] = {{401, 200, 200, kTbUnauthorised}, {404, 200, 200, kTbSuccess}, {404, 404, 404, kTbFailed}};
    for (const Case& c : cases) {
        m_device.ClearRoutes();
        m_device.AddRoute({"GET", "/a.cgi", c.a, {}, "fps=25\n"});
        m_device.AddRoute({"GET", "/b.cgi", c.b, {}, "ch1=on\n"});
        m_device.AddRoute({"GET", "/c.cgi", c.c, {}, "res=1\n"});
        m_clock.Advance(std::chrono::seconds(3));  // past the brand's spacing
        int32_t h = Read(kPaced, 2);
        EXPECT_EQ(h >= 0 ? kTbSuccess : h, c.result) << c.a << " " << c.b;
    }
}

TEST_F(GroupCommandTest, ChannelsOfABrandCountingFromZeroAndAParametersDelay) {
    ASSERT_GE(Read(kSynthetic, 2, 3, 0), 0);
    // The form of the parameter with a 60.2 s delay waits for it.
    ASSERT_TRUE(m_device.WaitForRequests(1, std::chrono::seconds(10)));
    EXPECT_EQ(Targets(), std::vector<std::string>{"/xmlget.cgi"});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    m_clock.Advance(std::chrono::milliseconds(60200));
    ASSERT_TRUE(m_device.WaitForRequests(2, std::chrono::seconds(10)));
    EXPECT_EQ(Targets().at(1).rfind("/get.cgi?ch=2&codec&mode", 0), 0u);  // channel 3 is sent as 2
    EXPECT_TRUE(TickUntilEvents(1));
}

TEST_F(GroupCommandTest, PacingSpacesCommandsOfOneBrandOnTheClock) {
    m_device.AddRoute({"*", "/", 200, {}, "fps=1\n"});
    // The first command goes at once, the next ones 1700 and 3700 ms later.
    ASSERT_GE(Read(kPaced, 2, 0, 0), 0);
    ASSERT_TRUE(m_device.WaitForRequests(3, std::chrono::seconds(10)));
    m_clock.Advance(std::chrono::milliseconds(300));
    ASSERT_GE(Read(kPaced, 2, 0, 0), 0);
    ASSERT_GE(Read(kPaced, 2, 0, 0), 0);
    // A PTZ write of the same brand never waits.
    int32_t ptz = Write(kPaced, 6, {{0, "left"}}, 0);
    ASSERT_EQ(ptz, kTbSuccess);
    ASSERT_TRUE(m_device.WaitForRequests(4, std::chrono::seconds(10)));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(m_device.RequestCount(), 4u);
    EXPECT_EQ(m_device.Requests()[3].target, "/ptz.cgi?move=left");
    m_clock.Advance(std::chrono::milliseconds(1699));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(m_device.RequestCount(), 4u);
    m_clock.Advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(m_device.WaitForRequests(7, std::chrono::seconds(10)));
    m_clock.Advance(std::chrono::milliseconds(1999));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(m_device.RequestCount(), 7u);
    m_clock.Advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(m_device.WaitForRequests(10, std::chrono::seconds(10)));
    EXPECT_TRUE(TickUntilEvents(4));

    // The clock going back clears the rows: the next command goes at once.
    m_clock.SetNow({1'600'000'000, 0});
    ASSERT_GE(Read(kPaced, 2, 0, 0), 0);
    EXPECT_TRUE(m_device.WaitForRequests(13, std::chrono::seconds(10)));
}

TEST_F(GroupCommandTest, BrandSearch) {
    m_device.AddRoute(
        {"GET", "/param.cgi?action=get&group=zelm.system", 200, {}, "zelm.system.brand=Zelm\n"});
    int32_t h = Read(1, 4);
    ASSERT_GE(h, 0);
    EXPECT_EQ(m_ctrl.GetGroupItemValue(h, 1), "1");
    EXPECT_EQ(Targets(), std::vector<std::string>{"/param.cgi?action=get&group=zelm.system"});

    // No brand answers: the given brand first, then every loaded brand in
    // turn; brands without a Brand group cannot start and count as failed.
    m_device.ClearRoutes();
    EXPECT_EQ(Read(1, 4), kTbFailed);
    EXPECT_EQ(m_device.RequestCount(), 3u);
    // A probe whose brand has no Brand group cannot start the search.
    EXPECT_EQ(Read(kSynthetic, 4), kTbNothingToSend);

    m_device.AddRoute({"*", "/", 200, {}, "", Route::Mode::Silent});
    m_ctrl.CGITimeout(5);
    std::thread stepper = AdvanceAfterRequests(4, std::chrono::seconds(5));
    EXPECT_EQ(Read(1, 4), kTbTimedOut);  // a probe's time-out ends the search
    stepper.join();
    EXPECT_EQ(m_device.RequestCount(), 4u);
}

// The own recorders' time-zone group: one request, the zone in item 4 and
// the summer-time flag in item 3.
TEST_F(GroupCommandTest, TheOwnRecordersTimeZoneGroup) {
    m_device.AddRoute({"GET",
                       "/param.cgi?action=get&group=zelm.time",
                       200,
                       {},
                       "zelm.time.summertime=1\nzelm.time.timezone=20\n"});
    int32_t h = Read(1, 25, 1);
    ASSERT_GE(h, 0);
    EXPECT_EQ(m_ctrl.GetGroupItemValue(h, 4), "20");
    EXPECT_EQ(m_ctrl.GetGroupItemValue(h, 3), "1");
    EXPECT_EQ(Targets(), std::vector<std::string>{"/param.cgi?action=get&group=zelm.time"});
}

// The own recorders' channel group: one request for the channel the video
// id names, its camera's fields in items 0-8, 15, 17 and 19.
TEST_F(GroupCommandTest, TheOwnRecordersChannelGroup) {
    m_device.AddRoute({"GET",
                       "/param.cgi?action=get&group=camera_c7.channel",
                       200,
                       {},
                       "camera_c7.channel.ip=192.168.1.27\ncamera_c7.channel.httpport=8080\n"
                       "camera_c7.channel.username=cam\ncamera_c7.channel.password=p=w\n"
                       "camera_c7.channel.liveformat=1024\ncamera_c7.channel.resolution=640x480\n"
                       "camera_c7.channel.name=Back%20door\ncamera_c7.channel.brand=55\n"
                       "camera_c7.channel.audiocap=2\ncamera_c7.channel.directioncap=1,1,0\n"
                       "camera_c7.channel.videoid=7\ncamera_c7.channel.fisheyemodelist=Quad:2,1,0\n"});
    int32_t h = Read(1, 15, 7);
    ASSERT_GE(h, 0);
    const std::pair<int32_t, const char*> items[] = {
        {0, "192.168.1.27"}, {1, "8080"},        {2, "cam"}, {3, "p=w"}, {4, "1024"},
        {5, "640x480"},      {6, "Back%20door"}, {7, "55"},  {8, "2"},   {15, "1,1,0"},
        {17, "7"},           {19, "Quad:2,1,0"}, {9, ""},
    };
    for (const auto& [item, value] : items) EXPECT_EQ(m_ctrl.GetGroupItemValue(h, item), value) << item;
    EXPECT_EQ(Targets(), std::vector<std::string>{"/param.cgi?action=get&group=camera_c7.channel"});
}

// The own recorders' capability group: two requests, the firmware version
// from its own; labels anywhere in a line, a carriage return before the
// line feed dropped, "401" inside a value taken as text. Their streaming
// port group: one field of the network group.
TEST_F(GroupCommandTest, TheOwnRecordersCapabilityAndStreamingPortGroups) {
    m_device.AddRoute({"GET",
                       "/getdevicecapability.cgi",
                       200,
                       {},
                       "brandname=Caddow\r\nmodelname=NVR-401\r\nmaxchannelsupport=16\r\nmaxhdsupport=5\r\n"
                       "inputportsupport=4\r\noutputportsupport=1\r\ncamerabrandsupport=1,55\r\n"
                       "dissupport=0\r\ncmssupport=1\r\ndevicetype=CaddowVorn\r\ncustomevent=1\r\n"});
    m_device.AddRoute({"GET", "/getfwver.cgi", 200, {}, "OK\nname=2.1.0.30026804\n"});
    m_device.AddRoute({"GET",
                       "/param.cgi?action=get&group=zelm.network",
                       200,
                       {},
                       "zelm.network.ip=10.0.0.5\nzelm.network.streamingport=9877\n"});
    int32_t h = Read(1, 28);
    ASSERT_GE(h, 0);
    const std::pair<int32_t, const char*> items[] = {
        {0, "Caddow"},      {1, "NVR-401"}, {2, "2.1.0.30026804"}, {3, "16"}, {4, "5"},
        {5, "4"},           {6, "1"},       {7, "1,55"},           {8, "0"},  {9, "1"},
        {10, "CaddowVorn"}, {11, "1"},
    };
    for (const auto& [item, value] : items) EXPECT_EQ(m_ctrl.GetGroupItemValue(h, item), value) << item;
    std::vector<std::string> sent = Targets();  // both at once: in either order
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"/getdevicecapability.cgi", "/getfwver.cgi"}));

    h = Read(1, 26);
    ASSERT_GE(h, 0);
    EXPECT_EQ(m_ctrl.GetGroupItemValue(h, 0), "9877");
    EXPECT_EQ(Targets().back(), "/param.cgi?action=get&group=zelm.network");
}

// The own recorders' user id: item 0 is the reply's "uid" field, whatever
// else the reply holds.
TEST_F(GroupCommandTest, TheOwnRecordersUserIdGroup) {
    m_device.AddRoute({"GET", "/system/getuid.cgi", 200, {}, "OK\nuid=7\n"});
    int32_t h = Read(1, 11);
    ASSERT_GE(h, 0);
    EXPECT_EQ(m_ctrl.GetGroupItemValue(h, 0), "7");
    EXPECT_EQ(Targets(), std::vector<std::string>{"/system/getuid.cgi"});
}

// The own recorders' search by time: the five items become the query of
// one request, and the reply comes back whole.
TEST_F(GroupCommandTest, TheOwnRecordersSearchByTimeGroup) {
    const std::string reply = "OK\r\n1:2024:3:1:10:0:0:2024:3:1:11:0:0:1100\r\n";
    m_device.AddRoute({"GET", "/system/searchpb.cgi", 200, {}, reply});
    ASSERT_EQ(Write(1, 12, {{0, "1,2"}, {1, "2024:3:1:10:0:0"}, {2, "2024:3:1:11:0:0"}, {3, "4"}, {4, "0"}}),
              kTbSuccess);
    EXPECT_EQ(m_ctrl.GetGroupCGIReturn(m_lastHandle), reply);
    EXPECT_EQ(Targets(), std::vector<std::string>{"/system/searchpb.cgi?camera=1,2&starttime=2024:3:1:10:0:0&"
                                                  "endtime=2024:3:1:11:0:0&numbofseg=4&showmsec=0"});
}

// The own recorders' playback control: the playback user id, the action
// and the time become the query of one request.
TEST_F(GroupCommandTest, TheOwnRecordersPlaybackControlGroup) {
    m_device.AddRoute({"GET", "/system/playbackctrl.cgi", 200, {}, "OK\n"});
    ASSERT_EQ(Write(1, 14, {{0, "12"}, {1, "1"}, {2, "1700000000"}}), kTbSuccess);
    EXPECT_EQ(Targets(),
              std::vector<std::string>{"/system/playbackctrl.cgi?uid=12&action=1&timestamp=1700000000"});
}

// The own recorders' presets: the channel's list in item 2, a go-to from
// item 3.
TEST_F(GroupCommandTest, TheOwnRecordersPresetGroup) {
    m_device.AddRoute({"GET",
                       "/param.cgi?action=get&group=camera_c13.ptz",
                       200,
                       {},
                       "camera_c13.ptz.presetlist=1:Door,2:,3:Gate,\n"});
    m_device.AddRoute({"GET", "/param.cgi?action=set&", 200, {}, "OK\n"});
    int32_t h = Read(1, 8, 13);
    ASSERT_GE(h, 0);
    EXPECT_EQ(m_ctrl.GetGroupItemValue(h, 2), "1:Door,2:,3:Gate,");
    // A write goes to video 0, which the template names as camera 1.
    ASSERT_EQ(Write(1, 8, {{3, "2,5,Door"}}), kTbSuccess);
    EXPECT_EQ(Targets(),
              (std::vector<std::string>{"/param.cgi?action=get&group=camera_c13.ptz",
                                        "/param.cgi?action=set&camera_c1.ptz.gotopreset=2,5,Door"}));
    // A store: the number and name in item 0, a two-lens camera's side and
    // picture centre in items 7 to 9, one request.
    ASSERT_EQ(Write(1, 8, {{0, "3,Hall"}}), kTbSuccess);
    ASSERT_EQ(Write(1, 8, {{0, "4,Dock"}, {7, "left"}, {8, "320.5"}, {9, "240"}}), kTbSuccess);
    const std::vector<std::string> targets = Targets();
    ASSERT_EQ(targets.size(), 4u);
    EXPECT_EQ(targets[2], "/param.cgi?action=set&camera_c1.ptz.setpreset=3,Hall");
    EXPECT_EQ(targets[3],
              "/param.cgi?action=set&camera_c1.ptz.setpreset=4,Dock&camera_c1.ptz.lensmode=left"
              "&camera_c1.ptz.imagesizex=320.5&camera_c1.ptz.imagesizey=240");
}

TEST_F(GroupCommandTest, StreamSpecTextOfATemplate) {
    // Frames per second clamp to the range's end in a stream-setting group.
    EXPECT_EQ(m_ctrl.GetStreamSpec(kPaced, 256, "1280x720", 0, 3, 60, 2048),
              "/jpg.cgi?res=1280x720&rate=0&q=3&fps=30&bit=2048");
    EXPECT_EQ(m_ctrl.GetStreamSpec(kPaced, 1, "1280x720", 0, 3, 60, 2048), "");  // group 0: none
    EXPECT_EQ(m_device.RequestCount(), 0u);                                      // nothing is sent
}

TEST_F(GroupCommandTest, CommandsWaitingOnABrandsPacingAreCapped) {
    m_device.AddRoute({"*", "/", 200, {}, "fps=1\n"});
    // The first goes at once; the next 32 wait on the spacing; one more is refused.
    for (int i = 0; i < 34; ++i) ASSERT_GE(Read(kPaced, 2, 0, 0), 0);
    EXPECT_TRUE(TickUntil([&] {
        return std::any_of(m_sink.events.begin(), m_sink.events.end(),
                           [](const testing_support::Event& e) { return e.status == kTbCannotStart; });
    }));
    // Only the first command's three forms reach the device.
    EXPECT_TRUE(m_device.WaitForRequests(3, std::chrono::seconds(10)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m_device.RequestCount(), 3u);
}

TEST_F(GroupCommandTest, ABrand10ReadIsCarriedIntoItsNextVideoWrite) {
    m_device.AddRoute({"GET", "/r.cgi", 200, {}, "a=x\nb=token42\n"});
    m_device.AddRoute({"GET", "/w.cgi", 200, {}, "OK"});
    int32_t h = Read(10, 1);
    ASSERT_GE(h, 0);
    EXPECT_EQ(m_ctrl.GetGroupItemValue(h, 1), "token42");
    ASSERT_EQ(Write(10, 2, {{0, "on"}}), kTbSuccess);
    EXPECT_EQ(Targets().back(), "/w.cgi?v0=on&v8=token42");
}

TEST_F(GroupCommandTest, Brand34sSecondRequestKeepsItsXmlReplyApart) {
    m_device.AddRoute({"GET", "/x1.xml", 200, {}, "<R><In><a>first</a></In></R>"});
    m_device.AddRoute({"GET", "/x2.xml", 200, {}, "<R><In><b>second</b></In></R>"});
    int32_t h = Read(34, 2);
    ASSERT_GE(h, 0);
    EXPECT_EQ(m_ctrl.GetGroupItemValue(h, 0), "first");
    EXPECT_EQ(m_ctrl.GetGroupItemValue(h, 1), "second");
}

TEST_F(GroupCommandTest, Brand42StreamParametersGoToTheirStreamsChannels) {
    m_device.AddRoute({"*", "/", 200, {}, "a=1\nb=2\nc=3\nd=4\n"});
    struct Case {
        int32_t video;
        std::vector<std::string> targets;
    } cases[] = {
        {1, {"/p0.cgi?ch=0&a", "/p1.cgi?ch=2&b", "/p2.cgi?ch=0&c", "/p3.cgi?ch=1&d"}},
        {2, {"/p0.cgi?ch=1&a", "/p1.cgi?ch=5&b", "/p2.cgi?ch=3&c", "/p3.cgi?ch=4&d"}},
        {4, {"/p0.cgi?ch=3&a", "/p1.cgi?ch=11&b", "/p2.cgi?ch=9&c", "/p3.cgi?ch=10&d"}},
    };
    for (const Case& c : cases) {
        const std::size_t before = m_device.RequestCount();
        ASSERT_GE(Read(42, 2, c.video), 0) << c.video;
        auto targets = Targets();
        targets.erase(targets.begin(), targets.begin() + static_cast<std::ptrdiff_t>(before));
        std::sort(targets.begin(), targets.end());
        EXPECT_EQ(targets, c.targets) << c.video;
    }
}

TEST_F(GroupCommandTest, AnIdentityReadGivesTheTranslatedMakerAndModel) {
    struct Case {
        const char *reply, *maker, *model;
    } cases[] = {{"maker=VVTK\nmodel=IP7142\n", "Vivotek", "IP7142"},
                 {"maker=LVLO\nmodel=IP7137\n", "LevelOne", "WCS-2030 V3.0"},
                 {"maker=Nobody\nmodel=IP7137\n", "Nobody", "IP7137"}};
    for (const Case& c : cases) {
        m_device.ClearRoutes();
        m_device.AddRoute({"GET", "/info.cgi", 200, {}, c.reply});
        int32_t h = Read(10, 5);
        ASSERT_GE(h, 0) << c.reply;
        EXPECT_EQ(Targets().back(), "/info.cgi?maker&model");
        EXPECT_EQ(m_ctrl.GetGroupItemValue(h, 0), c.maker);
        EXPECT_EQ(m_ctrl.GetGroupItemValue(h, 1), c.model);
    }
}

TEST_F(GroupCommandTest, APanTiltStepSendsItsTargetPointAsAGroup6Write) {
    m_device.AddRoute({"GET", "/pt.cgi", 200, {}, "OK"});
    int32_t h = m_ctrl.SetMobotixPT("127.0.0.1", m_device.Port(), kUser, kPassword, kPaced, 0, "both",
                                    "right", "1280x960", 0, 0);
    ASSERT_GE(h, 0);
    ASSERT_TRUE(m_device.WaitForRequests(1, std::chrono::seconds(10)));
    EXPECT_EQ(Targets(), std::vector<std::string>{"/pt.cgi?pt=1920,480"});
    for (int i = 0; i < 200 && CGI_FreeGroupContexts() != 128; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(CGI_FreeGroupContexts(), 128);
}

// The per-brand conversions run after a read's get list and after a write's
// set list: each fixture group's lists write a mark where its conversion
// then writes.
TEST_F(GroupCommandTest, PerBrandConversionsRunAfterTheGetAndSetLists) {
    m_device.AddRoute({"GET", "/v.cgi", 200, {}, "v0=MJPEG,H264\nv2=176x120,352x240\n"});
    m_device.AddRoute({"GET", "/users.cgi", 200, {}, "root=x\nwisp=1\nann=2\n"});
    m_device.AddRoute({"GET", "/presets.cgi", 200, {}, "PresetPos.P1.Pos=\"door:2\"\n"});
    m_device.AddRoute({"GET", "/", 200, {}, "OK"});
    int32_t h = Read(10, 2);  // video: items 0 and 2 from the get list, then converted
    ASSERT_GE(h, 0);
    EXPECT_EQ(m_ctrl.GetGroupItemValue(h, 0), "jpeg,h264");
    EXPECT_EQ(m_ctrl.GetGroupItemValue(h, 2), "720x480,352x240,176x128");
    h = Read(10, 9);  // users
    ASSERT_GE(h, 0);
    EXPECT_EQ(m_ctrl.GetGroupItemValue(h, 4), "wisp:1,ann:0,");
    h = Read(24, 8);  // presets
    ASSERT_GE(h, 0);
    EXPECT_EQ(m_ctrl.GetGroupItemValue(h, 2), "1:,2:door,3:,4:,5:,6:,7:,8:,");

    struct Case {
        int32_t brand, group;
        std::vector<std::pair<int, std::string>> items;
        std::string target;
    } writes[] = {
        {10, 2, {{2, "176x120"}, {4, "h264"}}, "/w.cgi?v2=176x128&v4=h264"},
        {11, 6, {{8, "4"}, {9, "3"}}, "/ptz.cgi?tilt=12"},
        {24, 8, {{0, "1,home"}}, "/preset.cgi?go=0&go2=0"},
        {10, 9, {{0, "ann,p&w"}}, "/user.cgi?name=ann&pass=p%26w&rights=video,ptz,outputs"},
    };
    for (const Case& c : writes) {
        ASSERT_EQ(Write(c.brand, c.group, c.items), kTbSuccess) << c.target;
        EXPECT_EQ(Targets().back(), c.target);
    }
}

// A user write with the diagnostics on: the device decodes each password
// exactly as typed (reserved characters, a ready "%41", a blank), and no
// diagnostic line on standard output nor any trace line shows it.
TEST_F(GroupCommandTest, AUserWriteCarriesItsPasswordExactlyAndShowsItNowhere) {
    m_device.AddRoute({"GET", "/", 200, {}, "OK"});
    testsupport::TraceCapture trace;
    for (const std::string password : {"a+b%41/=", "two words&#?", "Zx9.Q_~-"}) {
        SCOPED_TRACE(password);
        CGI_SetDiagnostics(true);
        testing::internal::CaptureStdout();
        const int32_t r = Write(10, 9, {{0, "ann," + password}});
        const std::string out = testing::internal::GetCapturedStdout();
        CGI_SetDiagnostics(false);
        ASSERT_EQ(r, kTbSuccess);
        ASSERT_FALSE(m_device.Requests().empty());
        EXPECT_EQ(m_device.Requests().back().QueryValue("pass"), password);
        EXPECT_EQ(m_device.Requests().back().QueryValue("name"), "ann");
        EXPECT_NE(out.find("/user.cgi?name=ann&pass=****"), std::string::npos) << out;
        const std::string encoded =
            m_device.Requests().back().target.substr(m_device.Requests().back().target.find("pass=") + 5);
        for (const std::string& shown : {out, trace.Text()}) {
            EXPECT_EQ(shown.find(password), std::string::npos) << shown;
            EXPECT_EQ(shown.find(encoded.substr(0, encoded.find('&'))), std::string::npos) << shown;
        }
    }
}

// The set list of a brand without a user conversion may copy a password
// anywhere: each parameter value holding one is marked secret.
TEST(GroupProcessing, PasswordsOfTheUserGroupAreMarkedSecret) {
    GroupRequest req{};
    GroupContext c;
    c.request = &req;
    req.groupId = 9;
    GroupScript s;
    s.actions = {{100, COPY, "[0]", 2}, {101, FIX, "video", 3}, {102, COPY, "[3]", 4}};
    s.setList = {100, 101, 102};
    CopyField(req.items[0], "ann,s3cret");
    CopyField(req.items[3], "boss,");
    EXPECT_EQ(CGI_PrepareGroupWrite(&s, c), 0);
    EXPECT_STREQ(c.params[2].value, "ann,s3cret");
    EXPECT_TRUE(c.params[2].secret);
    EXPECT_FALSE(c.params[3].secret);
    EXPECT_FALSE(c.params[4].secret) << "an empty password marks nothing";
    req.groupId = 8;
    for (ParamValue& p : c.params) p = ParamValue{};
    EXPECT_EQ(CGI_PrepareGroupWrite(&s, c), 0);
    EXPECT_FALSE(c.params[2].secret) << "only the user group carries passwords";
}

TEST(GroupProcessing, ModelTransfersAndCapabilityModels) {
    GroupRequest req{};
    GroupContext c;
    c.request = &req;
    ModelTransferGroup g{2, 4, {}};
    g.models = {{"ModelA",
                 {{100, MODEL_TRANSFER_GET_CAP, 4, "[0]==H264", "2"},
                  {101, MODEL_TRANSFER_GET_RANGE, 5, "[0]==H264", "1,30,1"},
                  {102, MODEL_TRANSFER_GET_VALUE, 6, "[0]==H264", "v"},
                  {103, MODEL_TRANSFER_SET_VALUE, 9, "[0]==H264", "never"}}},
                {"Model", {{100, MODEL_TRANSFER_GET_VALUE, 7, "[0]!=EMPTY", "second"}}}};
    EXPECT_EQ(CGI_ApplyModelTransfers(g, c, MODEL_TRANSFER_GET_VALUE), 1);  // no model name
    CopyField(req.items[4], "ModelA-100");
    CopyField(req.items[0], "H264");
    uint8_t caps[kGroupItemCount] = {};
    uint8_t ranges[kGroupItemCount][3] = {};
    EXPECT_EQ(CGI_ApplyModelTransfers(g, c, MODEL_TRANSFER_GET_CAP, caps, ranges), 0);
    EXPECT_EQ(caps[4], 2);
    EXPECT_EQ(ranges[5][0], 1);
    EXPECT_EQ(ranges[5][1], 30);
    EXPECT_EQ(ranges[5][2], 1);
    EXPECT_STREQ(req.items[6], "");
    EXPECT_EQ(CGI_ApplyModelTransfers(g, c, MODEL_TRANSFER_GET_VALUE), 0);
    EXPECT_STREQ(req.items[6], "v");
    EXPECT_STREQ(req.items[7], "second");  // every model whose name starts the item applies
    EXPECT_STREQ(req.items[9], "");        // set-value transfers are never applied
    g.models[0].transfers = {{100, MODEL_TRANSFER_GET_CAP, 4, "[0]==H264", "7"}};
    EXPECT_EQ(CGI_ApplyModelTransfers(g, c, MODEL_TRANSFER_GET_CAP, caps, ranges), -1);
    g.models[0].transfers = {{100, MODEL_TRANSFER_GET_RANGE, 4, "[0]==H264", "1,30"}};
    EXPECT_EQ(CGI_ApplyModelTransfers(g, c, MODEL_TRANSFER_GET_CAP, caps, ranges), -1);

    BrandCgiProfile p;
    p.defaultCapability = "{}{}{}";
    p.capabilityModels = {{"ModelC", "{640x480<0><>}{}{}"}};
    CopyField(req.items[27], "ModelC-2");
    EXPECT_EQ(CGI_FindCapabilityModel(c, p), "{640x480<0><>}{}{}");
    CopyField(req.items[27], "Other");
    EXPECT_EQ(CGI_FindCapabilityModel(c, p), "{}{}{}");
}

TEST(GroupProcessing, RangesEscapingAndStatusRules) {
    GroupRequest req{};
    GroupContext c;
    c.request = &req;
    req.groupId = 2;
    GroupScript s;
    s.ranges = {{10, 1, 100, 1}};
    CopyField(req.items[10], "0");
    CopyField(req.items[5], "Front Door");
    EXPECT_EQ(CGI_PrepareGroupWrite(&s, c), 0);
    EXPECT_STREQ(req.items[10], "0");  // 0 is accepted as it is
    EXPECT_STREQ(req.items[5], "Front%20Door");
    for (auto [in, out] : {std::pair{"500", "100"}, std::pair{"-1", "100"}}) {
        CopyField(req.items[10], in);
        EXPECT_EQ(CGI_PrepareGroupWrite(&s, c), 0);
        EXPECT_STREQ(req.items[10], out);
    }
    req.groupId = 5;
    s.ranges = {{3, 10, 20, 1}};
    CopyField(req.items[3], "5");
    EXPECT_EQ(CGI_PrepareGroupWrite(&s, c), kCgiNothingToSend);

    req.groupId = 6;
    req.setFlag = 0;
    CopyField(req.items[3], "x");
    EXPECT_EQ(CGI_AdjustGroupResult(c, kCgiBadReply), 0);
    EXPECT_STREQ(req.items[0], "0");
    EXPECT_STREQ(req.items[1], "1");  // item 3 is set
    EXPECT_EQ(CGI_AdjustGroupResult(c, kCgiTimedOut), kCgiTimedOut);
    req.groupId = 0;
    req.items[10][0] = '\0';  // the reply lacked the address
    CopyField(req.ipAddress, "192.0.2.10");
    CGI_AdjustGroupResult(c, 0);
    EXPECT_STREQ(req.items[10], "192.0.2.10");

    req.brand = 6;
    req.setFlag = 1;
    EXPECT_EQ(CGI_AdjustBrandStatus(c, kCgiBadReply), 0);
    req.setFlag = 0;
    EXPECT_EQ(CGI_AdjustBrandStatus(c, kCgiBadReply), kCgiBadReply);
    EXPECT_EQ(CGI_PatrolNumber("x ptz_patrol 2 5"), 5);
    EXPECT_EQ(CGI_PatrolNumber("none"), -1);
    for (ParamValue& p : c.params) p.value[0] = '\0';
    CopyField(c.params[0].value, "None");
    CopyField(c.params[1].value, "none");
    CGI_FinishGroupRead(nullptr, c);
    EXPECT_STREQ(c.params[0].value, "");
    EXPECT_STREQ(c.params[1].value, "none");
    int32_t brands[] = {-7, -5, 0};
    EXPECT_EQ(CGI_CombineBrandStatus(brands, 3), 0);
    EXPECT_EQ(CGI_CombineBrandStatus(brands, 2), kCgiTimedOut);
}

}  // namespace
}  // namespace tamblet

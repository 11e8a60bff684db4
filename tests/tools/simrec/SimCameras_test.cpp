// The cameras' answers of the simulated recorder: the plain family's
// channel, image and ONVIF groups and the Vorn family's channel detail come
// from the same rows, faulty texts going out as written.
#include "tools/simrec/SimCameras.h"

#include <gtest/gtest.h>

#include "tools/simrec/SimRecorder.h"

namespace {

std::vector<simrec::CameraSetup> SimCamerasFixture() {
    simrec::CameraSetup door;
    door.channel = 2;
    door.ip = "192.168.0.22";
    door.name = "Front%20door";
    door.brand = "55";
    door.formats = {256, 1024};
    door.resolutions = {"1280x720", "640x480"};
    door.ptz = true;
    simrec::CameraSetup bad;
    bad.channel = 3;
    bad.ip = "192.168.0.23";
    bad.httpPort = "99999";
    bad.name = "a&b";
    return {door, bad};
}

std::string SimCameraAnswer(const std::string& target) {
    return simrec::CameraAnswer(SimCamerasFixture(), target).value_or("<none>");
}

TEST(SimCameras, ThePlainGroupsOfAChannelComeFromItsRow) {
    const std::string channel = SimCameraAnswer("/param.cgi?action=get&group=camera_c2.channel");
    for (const char* line : {"camera_c2.channel.ip=192.168.0.22\n", "camera_c2.channel.httpport=80\n",
                             "camera_c2.channel.liveformat=256\n", "camera_c2.channel.resolution=1280x720\n",
                             "camera_c2.channel.name=Front%20door\n", "camera_c2.channel.brand=55\n",
                             "camera_c2.channel.directioncap=1,1,1,0\n", "camera_c2.channel.videoid=2\n"})
        EXPECT_NE(channel.find(line), std::string::npos) << line << channel;
    EXPECT_NE(SimCameraAnswer("/param.cgi?action=get&group=camera_c3.channel").find("httpport=99999\n"),
              std::string::npos);
    EXPECT_EQ(SimCameraAnswer("/param.cgi?action=get&group=camera_c9.channel"), "camera_c9.channel.ip=\n");
    const std::string mixed =
        simrec::CameraAnswer(SimCamerasFixture(), "/param.cgi?action=get&group=camera_c2.channel",
                             simrec::Spelling::Mixed)
            .value_or("");
    EXPECT_EQ(mixed.rfind("CaMeRa_C2.cHaNnEl.Ip=192.168.0.22\n", 0), 0u) << mixed;
    EXPECT_NE(mixed.find("CaMeRa_C2.cHaNnEl.NaMe=Front%20door\n"), std::string::npos) << mixed;

    const std::string image = SimCameraAnswer("/param.cgi?action=get&group=camera_c2.image");
    EXPECT_NE(image.find("camera_c2.image.resolutionlist=1280x720,640x480;1280x720,640x480\n"),
              std::string::npos)
        << "one size list per format streamed: " << image;
    EXPECT_NE(image.find("camera_c2.image.formatlist=256,1024\n"), std::string::npos);
    EXPECT_NE(image.find("camera_c2.image.fpsrange=1,30\n"), std::string::npos);
    const std::string onvif = SimCameraAnswer("/param.cgi?action=get&group=camera_c2.onvif");
    EXPECT_NE(onvif.find("camera_c2.onvif.h264resolution=1280x720,640x480\n"), std::string::npos) << onvif;
    EXPECT_NE(onvif.find("camera_c2.onvif.mpegresolution=\n"), std::string::npos);
    EXPECT_EQ(SimCameraAnswer("/param.cgi?action=get&group=camera_c9.image"), "ERROR");
    EXPECT_EQ(SimCameraAnswer("/param.cgi?action=get&group=camera_c2.ptz"), "<none>") << "the PTZ side's";
    EXPECT_EQ(SimCameraAnswer("/param.cgi?action=get&group=zelm.time"), "<none>");
}

TEST(SimCameras, TheChannelDetailNamesTheChannelsAsked) {
    simrec::Command cmd;
    ASSERT_TRUE(
        simrec::ParseCommand("<CMD "
                             "ID=\"24582\"><UserData>u</UserData><Param><CHList><CH>2</CH><CH>3</CH><CH>4</"
                             "CH></CHList></Param></CMD>",
                             cmd));
    const simrec::Reply r = simrec::ChannelDetailReply(SimCamerasFixture(), cmd);
    EXPECT_EQ(r.ret, 0);
    const std::string& x = r.elements;
    EXPECT_NE(x.find("<CH No=\"2\"><Name>Front%20door</Name><IP>192.168.0.22</IP><HTTPPort>80</HTTPPort>"),
              std::string::npos)
        << x;
    const std::string door = x.substr(0, x.find("<CH No=\"3\""));
    EXPECT_NE(door.find("<FMTList>jpeg h264</FMTList>"), std::string::npos);
    EXPECT_NE(door.find("<SizeList FMT=\"h264\""), std::string::npos);
    EXPECT_EQ(door.find("<SizeList FMT=\"mpeg4\""), std::string::npos);
    EXPECT_NE(x.find("<Name>a&amp;b</Name><IP>192.168.0.23</IP><HTTPPort>99999</HTTPPort>"),
              std::string::npos);
    EXPECT_NE(x.find("<CH No=\"4\"><IP></IP></CH>"), std::string::npos);
}

TEST(SimCameras, ARowCanGiveItsRangesAndOnvifGroupsAsTheRecordersSendThem) {
    simrec::CameraSetup c;
    std::string why;
    ASSERT_TRUE(simrec::ParseCameraLine(
        {"camera", "5", "192.168.0.25", "80", "55", "Porch", "formats=256,1024", "fpsrange=1,5,0;;0,5,1",
         "bitraterange=;;1,8,1", "onvifresolution=1280x720;640x480", "onviffps=0,5,1;1,3,1"},
        c, why))
        << why;
    const std::vector<simrec::CameraSetup> rows = {c};
    const std::string image =
        simrec::CameraAnswer(rows, "/param.cgi?action=get&group=camera_c5.image").value();
    EXPECT_NE(image.find("camera_c5.image.fpsrange=1,5,0;;0,5,1\n"), std::string::npos) << image;
    EXPECT_NE(image.find("camera_c5.image.bitraterange=;;1,8,1\n"), std::string::npos);
    EXPECT_NE(image.find("camera_c5.image.qualityrange=1,5\n"), std::string::npos) << "not given: the pair";
    const std::string onvif =
        simrec::CameraAnswer(rows, "/param.cgi?action=get&group=camera_c5.onvif").value();
    EXPECT_NE(onvif.find("camera_c5.onvif.h264resolution=1280x720;640x480\n"), std::string::npos) << onvif;
    EXPECT_NE(onvif.find("camera_c5.onvif.jpegfpsrange=0,5,1;1,3,1\n"), std::string::npos);
    EXPECT_NE(onvif.find("camera_c5.onvif.mpegfpsrange=\n"), std::string::npos) << "MPEG4 is not streamed";
}

}  // namespace

namespace {

TEST(SimCameras, AChannelSetIsStoredAndReadBackAndRemoveEmptiesTheRow) {
    std::vector<simrec::CameraSetup> cameras(1);
    cameras[0].channel = 2;
    cameras[0].ip = "10.0.0.2";
    ASSERT_EQ(
        simrec::CameraSetAnswer(cameras,
                                "/param.cgi?action=set&camera_c2.channel.liveformat=1024&camera_c2.channel."
                                "resolution=640x480&camera_c2.channel.fps=4&camera_c2.channel.remove=0"),
        "OK\n");
    const std::string lines = *simrec::CameraAnswer(cameras, "/param.cgi?action=get&group=camera_c2.channel");
    for (const char* line : {"camera_c2.channel.liveformat=1024\n", "camera_c2.channel.resolution=640x480\n",
                             "camera_c2.channel.fps=4\n", "camera_c2.channel.ip=10.0.0.2\n"})
        EXPECT_NE(lines.find(line), std::string::npos) << line;
    ASSERT_TRUE(simrec::CameraSetAnswer(cameras, "/param.cgi?action=set&camera_c5.channel.ip=10.0.0.5"));
    EXPECT_EQ(cameras.size(), 2u) << "a channel without a row gets one";
    simrec::CameraSetAnswer(cameras, "/param.cgi?action=set&camera_c2.channel.remove=1");
    EXPECT_EQ(cameras[0].ip, "");
    EXPECT_FALSE(simrec::CameraSetAnswer(cameras, "/param.cgi?action=set&zelm.time.timezone=3"));
}

TEST(SimCameras, ADetectionAnswersTheCameraByChannelOrAddress) {
    std::vector<simrec::CameraSetup> cameras(1);
    cameras[0].channel = 3;
    cameras[0].ip = "10.0.0.3";
    cameras[0].formats = {256, 1024};
    const std::string byAddress =
        *simrec::DetectCamAnswer(cameras, "/system/detectcam.cgi?x", "10.0.0.3", {});
    EXPECT_EQ(byAddress.rfind("OK\n", 0), 0u);
    EXPECT_NE(byAddress.find("v1.videoformatlist=256;1024\n"), std::string::npos) << byAddress;
    EXPECT_NE(byAddress.find("v1.resolutionlist=640x480,320x240;;640x480,320x240\n"), std::string::npos);
    EXPECT_EQ(*simrec::DetectCamAnswer(cameras, "/system/detectcam.cgi?x", "10.9.9.9", std::string("3")),
              byAddress);
    EXPECT_EQ(simrec::DetectCamAnswer(cameras, "/system/detectcam.cgi?x", "10.9.9.9", {}), "ERROR");
    cameras[0].unusableDetect = true;
    EXPECT_NE(simrec::DetectCamAnswer(cameras, "/system/detectcam.cgi?x", "10.0.0.3", {})
                  ->find("resolutionlist=;;\n"),
              std::string::npos);
    EXPECT_FALSE(simrec::DetectCamAnswer(cameras, "/getgid.cgi", {}, {}));
}

}  // namespace

namespace {

TEST(SimCameras, ChannelConfigWritesTheRowThatTheChannelDetailAnswers) {
    std::vector<simrec::CameraSetup> cameras;
    simrec::Command add;
    ASSERT_TRUE(
        simrec::ParseCommand("<CMD ID=\"24581\"><UserData>u</UserData><Param><CH>4</CH><Name>Gate%20A</Name>"
                             "<IP>10.0.0.44</IP><HTTPPort>81</HTTPPort><UserName>root</UserName><Password>p"
                             "</Password><BrandCode>1</BrandCode><Video><FMT>h264</FMT><Size>640x480</Size>"
                             "<FPS>15</FPS><Quality>3</Quality><RateControl>1</RateControl><Bitrate>512"
                             "</Bitrate></Video></Param></CMD>",
                             add));
    EXPECT_EQ(simrec::ChannelConfigReply(cameras, add).ret, 0);
    simrec::Command detail;
    ASSERT_TRUE(
        simrec::ParseCommand("<CMD ID=\"24582\"><Param><CHList><CH>4</CH></CHList></Param></CMD>", detail));
    const std::string x = simrec::ChannelDetailReply(cameras, detail).elements;
    for (const char* part :
         {"<Name>Gate%20A</Name><IP>10.0.0.44</IP><HTTPPort>81</HTTPPort>", "<FMT>h264</FMT>",
          "<Size>640x480</Size>", "<FPS>15</FPS>", "<RateControl>1</RateControl>", "<Bitrate>512</Bitrate>"})
        EXPECT_NE(x.find(part), std::string::npos) << part << " in " << x;

    simrec::Command remove;
    ASSERT_TRUE(simrec::ParseCommand(
        "<CMD ID=\"24581\"><UserData>CONFIG_AP</UserData><Param><CH>4</CH></Param></CMD>", remove));
    EXPECT_EQ(simrec::ChannelConfigReply(cameras, remove).ret, 0);
    EXPECT_NE(simrec::ChannelDetailReply(cameras, detail).elements.find("<CH No=\"4\"><IP></IP></CH>"),
              std::string::npos);
    simrec::Command bad;
    ASSERT_TRUE(simrec::ParseCommand("<CMD ID=\"24581\"><Param><CH>65</CH></Param></CMD>", bad));
    EXPECT_EQ(simrec::ChannelConfigReply(cameras, bad).ret, -1);
}

}  // namespace

namespace {

simrec::Command SimDetectCommand(const std::string& ip, const std::string& password) {
    simrec::Command c;
    EXPECT_TRUE(simrec::ParseCommand("<CMD ID=\"8193\"><Param><IP>" + ip +
                                         "</IP><HTTPPort>80</HTTPPort><UserName>root</UserName><Password>" +
                                         password + "</Password><VideoNumber>0</VideoNumber></Param></CMD>",
                                     c));
    return c;
}

// Channel rows and seen cameras both answer a detection, by address; the
// faults and refusals each give their own code.
TEST(SimCameras, ACameraDetectionAnswersChannelRowsAndSeenCameras) {
    std::vector<simrec::CameraSetup> rows(2);
    rows[0].channel = 1;
    rows[0].ip = "10.0.0.1";
    rows[0].user = "root";
    rows[0].password = "cam";
    rows[0].brand = "7";
    rows[0].formats = {1024};
    rows[0].resolutions = {"1280x720", "640x480"};
    rows[1].channel = 2;
    rows[1].ip = "10.0.0.2";
    rows[1].unusableDetect = true;
    simrec::CameraSearchSetup search;
    simrec::SeenCamera behind, other;
    behind.ip = "10.0.0.1";
    other.ip = "10.0.0.9";
    other.httpPort = "8080";
    other.brand = "55";
    search.cameras = {behind, other};
    const std::vector<simrec::CameraSetup> reachable = simrec::DetectableCameras(rows, search);
    ASSERT_EQ(reachable.size(), 3u) << "a seen camera behind a channel is that channel's row";
    EXPECT_EQ(reachable[2].channel, 0);

    const simrec::Reply row = simrec::CameraDetectReply(reachable, SimDetectCommand("10.0.0.1", "cam"));
    EXPECT_EQ(row.ret, 0);
    for (const char* part : {"<UserName>root</UserName><Password>cam</Password>", "<BrandCode>7</BrandCode>",
                             "<FMTList>h264</FMTList>", "<SizeList FMT=\"h264\"", ">640x480</S></SizeList>",
                             "<CurrentSettingsList><Setting><FMT>h264</FMT><Size>1280x720</Size>"})
        EXPECT_NE(row.elements.find(part), std::string::npos) << part << " in " << row.elements;

    const simrec::Reply seen = simrec::CameraDetectReply(reachable, SimDetectCommand("10.0.0.9", "any"));
    EXPECT_EQ(seen.ret, 0);
    for (const char* part : {"<BrandCode>55</BrandCode>", "<FMTList>jpeg h264</FMTList>",
                             "<S FPSLower=\"0\" FPSUpper=\"5\" BPSLower=\"1\" BPSUpper=\"8\">1280x720</S>"})
        EXPECT_NE(seen.elements.find(part), std::string::npos) << part << " in " << seen.elements;
    EXPECT_EQ(simrec::DetectCamAnswer(reachable, "/system/detectcam.cgi?x", "10.0.0.9", {})->rfind("OK\n", 0),
              0u);

    struct Refusal {
        const char* ip;
        const char* password;
        int ret;
        const char* elements;
    };
    for (const Refusal& r : {Refusal{"10.0.0.5", "cam", simrec::kDetectTimedOut, ""},
                             Refusal{"10.0.0.2", "cam", simrec::kDetectNotSupported, ""},
                             Refusal{"10.0.0.1", "wrong", 1, "<Error>-6</Error>"}}) {
        const simrec::Reply reply = simrec::CameraDetectReply(reachable, SimDetectCommand(r.ip, r.password));
        EXPECT_EQ(reply.ret, r.ret) << r.ip << " " << r.password;
        EXPECT_EQ(reply.elements, r.elements) << r.ip << " " << r.password;
    }
}

}  // namespace

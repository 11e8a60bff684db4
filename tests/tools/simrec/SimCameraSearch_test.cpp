// The camera search answers of the simulated recorder: both families' forms
// come from the same cameras, texts go out as written, the garbled reply
// carries its blank line and its port "x", and the configuration reads them.
#include "tools/simrec/SimCameraSearch.h"

#include <gtest/gtest.h>

#include "tools/simrec/SimConfig.h"
#include "tools/simrec/SimRecorder.h"

namespace {

simrec::CameraSearchSetup SeenFixture() {
    simrec::SeenCamera porch;
    porch.ip = "192.168.0.31";
    porch.model = "SIM-DOME";
    porch.name = "Porch";
    simrec::SeenCamera gate;
    gate.ip = "192.168.0.32";
    gate.httpPort = "99999";
    gate.brand = "55";
    gate.maker = "A&B";
    return {{porch, gate}, false};
}

TEST(SimCameraSearch, BothFamiliesAnswerTheSameCameras) {
    simrec::CameraSearchSetup search = SeenFixture();
    EXPECT_EQ(simrec::SearchCamAnswer(search, "/system/searchcam.cgi").value_or("<none>"),
              "OK\n"
              "SimCam,SIM-DOME,00:11:22:33:44:66,192.168.0.31,80,255.255.255.0,1,Porch,0,1\n"
              "A&B,SIM-CAM,00:11:22:33:44:66,192.168.0.32,99999,255.255.255.0,1,,0,55\n");
    EXPECT_FALSE(simrec::SearchCamAnswer(search, "/system/searchcam.cgi?x=1"));
    EXPECT_FALSE(simrec::SearchCamAnswer(search, "/system/detectcam.cgi"));

    const simrec::Reply xml = simrec::SearchCamReply(search);
    EXPECT_EQ(xml.ret, 0);
    EXPECT_EQ(
        xml.elements.find("<Device><IP>192.168.0.31</IP><NetMask>255.255.255.0</NetMask>"
                          "<HTTPPort>80</HTTPPort><Manufacturer>SimCam</Manufacturer>"
                          "<Model>SIM-DOME</Model><DeviceType>1</DeviceType><DeviceName>Porch</DeviceName>"
                          "<MACAddress>00:11:22:33:44:66</MACAddress></Device>"),
        0u)
        << xml.elements;
    EXPECT_NE(xml.elements.find("<Manufacturer>A&amp;B</Manufacturer>"), std::string::npos);
    EXPECT_NE(xml.elements.find("<HTTPPort>99999</HTTPPort>"), std::string::npos);

    search.garbled = true;
    const std::string garbled = simrec::SearchCamAnswer(search, "/system/searchcam.cgi").value_or("");
    EXPECT_NE(garbled.find(",0,1\n\nA&B,"), std::string::npos) << "a blank line after the first camera";
    EXPECT_NE(garbled.find(",192.168.99.99,x,"), std::string::npos) << garbled;
    EXPECT_NE(simrec::SearchCamReply(search).elements.find("<HTTPPort>x</HTTPPort>"), std::string::npos);
    EXPECT_EQ(simrec::SearchCamAnswer({}, "/system/searchcam.cgi").value_or(""), "OK\n");
}

TEST(SimCameraSearch, TheConfigurationNamesTheCamerasSeen) {
    std::string why;
    const auto c = simrec::ParseConfig(R"([recorder]
seen_camera 192.168.0.31 80 1 maker=Acme model=SIM-BOX mac=00:aa name=Porch mask=255.0.0.0 type=3
seen_camera 192.168.0.32 x b
camera_search garbled
[recorder]
)",
                                       &why);
    ASSERT_TRUE(c) << why;
    const simrec::CameraSearchSetup& s = c->recorders[0].cameraSearch;
    ASSERT_EQ(s.cameras.size(), 2u);
    EXPECT_TRUE(s.garbled);
    EXPECT_EQ(s.cameras[0].maker, "Acme");
    EXPECT_EQ(s.cameras[0].model, "SIM-BOX");
    EXPECT_EQ(s.cameras[0].mac, "00:aa");
    EXPECT_EQ(s.cameras[0].name, "Porch");
    EXPECT_EQ(s.cameras[0].netMask, "255.0.0.0");
    EXPECT_EQ(s.cameras[0].deviceType, "3");
    EXPECT_EQ(s.cameras[1].httpPort, "x") << "kept as written";
    EXPECT_EQ(s.cameras[1].brand, "b");
    EXPECT_TRUE(c->recorders[1].cameraSearch.cameras.empty());
    EXPECT_FALSE(c->recorders[1].cameraSearch.garbled);

    for (const char* bad :
         {"[recorder]\nseen_camera 10.0.0.1 80\n", "[recorder]\nseen_camera 10.0.0.1 80 1 zoom=2\n",
          "[recorder]\nseen_camera 10.0.0.1 80 1 model\n", "[recorder]\ncamera_search tidy\n"}) {
        EXPECT_FALSE(simrec::ParseConfig(bad, &why)) << bad;
        EXPECT_NE(why.find("line 2"), std::string::npos) << why;
    }
}

}  // namespace

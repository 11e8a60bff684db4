// The camera parameter readers on replies as a plain recorder writes them:
// keys that contain one another, values cut at "=" and freed of line feeds,
// the last occurrence winning, and bad values, which the image group skips
// and the PTZ and ONVIF groups refuse whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "common/config/Module_DB_Access_Zelm.h"
#include "setup/cameras/Module_PublicFunction_CameraParams.h"
#include "tests/support/TempAppPath.h"

using namespace Module_PublicFunction;

namespace {

// The fields the image group fills, as texts, by key.
std::vector<std::pair<std::string, std::string>> ImageFields(const ZelmInfo& z, int c) {
    return {
        {"resolution", z.sSub_CH_Resolution[c]},
        {"multistream", std::to_string(z.iCH_MultiStream[c])},
        {"liveformat", z.sSub_CH_VideoFormat[c]},
        {"fps", std::to_string(z.iCH_FPS[c])},
        {"quality", std::to_string(z.iCH_Quality[c])},
        {"rotation", std::to_string(z.iCH_Rotation[c])},
        {"ratectrlmode", std::to_string(z.iCH_RateCtrl[c])},
        {"bitrate", std::to_string(z.iCH_BitRate[c])},
        {"resolutionlist", z.sCH_ResolutionList[c]},
        {"formatlist", z.sCH_FMTList[c]},
        {"goplength", std::to_string(z.iCH_GOP[c])},
        {"fpsrange", z.sCH_FPS_Range[c]},
        {"qualityrange", z.sCH_Quality_Range[c]},
        {"ratectrlrange", z.sCH_RateCtrl_Range[c]},
        {"bitraterange", z.sCH_BitRate_Range[c]},
        {"customfpslist", z.sCH_FPS_List_Customer[c]},
        {"customfps", z.sCH_FPS_Customer[c]},
    };
}

std::string PtzFields(const ZelmInfo& z, int c) {
    return z.sCH_PTZ_Speed_Range[c] + "|" + z.sCH_PTZ_PanTilt_Range[c] + "|" +
           std::to_string(z.iCH_PTZ_MoveContCap[c]) + std::to_string(z.iCH_PTZ_ZoomContCap[c]) +
           std::to_string(z.iCH_PTZ_FocusContCap[c]) + std::to_string(z.iCH_PTZ_IrisContCap[c]);
}

std::string OnvifFields(const ZelmInfo& z, int c) {
    return z.sCH_Onvif_Quality[c] + "|" + z.sCH_Onvif_JPEG_FPS[c] + "|" + z.sCH_Onvif_MPEG_FPS[c] + "|" +
           z.sCH_Onvif_H264_FPS[c] + "|" + z.sCH_Onvif_JPEG_Resolution[c] + "|" +
           z.sCH_Onvif_MPEG_Resolution[c] + "|" + z.sCH_Onvif_H264_Resolution[c];
}

class CameraParamsTest : public testsupport::AppPathTest {
protected:
    long LogLines() const {
        const std::string log = appPath_.LogText();
        return std::count(log.begin(), log.end(), '\n');
    }
    // The image fields of channel c whose value differs from `before`.
    std::string Changed(const std::vector<std::pair<std::string, std::string>>& before, int c) const {
        std::string changed;
        const auto after = ImageFields(*zelm_, c);
        for (std::size_t k = 0; k < after.size(); ++k)
            if (after[k] != before[k])
                changed += (changed.empty() ? "" : " ") + after[k].first + "=" + after[k].second;
        return changed;
    }
    std::unique_ptr<ZelmInfo> zelm_ = std::make_unique<ZelmInfo>();
};

}  // namespace

TEST_F(CameraParamsTest, AnImageReplyFillsItsChannelOnly) {
    zelm_->sSub_CH_Resolution[1] = "640x480";
    zelm_->iCH_Quality[2] = 7;
    const auto before = ImageFields(*zelm_, 2);
    CHImageInfoPaser(*zelm_, "camera_c3.image.resolution=1280x1024\ncamera_c3.image.liveformat=1024\n", 2);
    EXPECT_EQ(Changed(before, 2), "resolution=1280x1024 liveformat=H.264");
    EXPECT_EQ(zelm_->sSub_CH_Resolution[1], "640x480");
    EXPECT_EQ(LogLines(), 0);

    const std::string full =
        "camera_c1.image.resolution=704x480\ncamera_c1.image.multistream=2\ncamera_c1.image.liveformat=768\n"
        "camera_c1.image.fps=3\ncamera_c1.image.quality=4\ncamera_c1.image.rotation=180\n"
        "camera_c1.image.ratectrlmode=1\ncamera_c1.image.bitrate=6\n"
        "camera_c1.image.resolutionlist=704x480,352x240\ncamera_c1.image.formatlist=256,768,1024\n"
        "camera_c1.image.goplength=30\ncamera_c1.image.fpsrange=1,30\ncamera_c1.image.qualityrange=1,5\n"
        "camera_c1.image.ratectrlrange=0,1\ncamera_c1.image.bitraterange=0,8\n"
        "camera_c1.image.customfpslist=1,5,10\ncamera_c1.image.customfps=5\n";
    CHImageInfoPaser(*zelm_, full, 5);
    EXPECT_EQ(Changed(ImageFields(ZelmInfo{}, 5), 5),
              "resolution=704x480 multistream=2 liveformat=MPEG4 fps=3 quality=4 rotation=180 ratectrlmode=1 "
              "bitrate=6 resolutionlist=704x480,352x240 formatlist=256,768,1024 goplength=30 fpsrange=1,30 "
              "qualityrange=1,5 ratectrlrange=0,1 bitraterange=0,8 customfpslist=1,5,10 customfps=5");
}

TEST_F(CameraParamsTest, EachImageLineSetsTheFieldOfItsOwnKey) {
    const std::pair<const char*, const char*> cases[] = {
        {"camera_c1.image.fpsrange=1,30\n", "fpsrange=1,30"},
        {"camera_c1.image.fps=2\n", "fps=2"},
        {"camera_c1.image.qualityrange=1,10\n", "qualityrange=1,10"},
        {"camera_c1.image.bitraterange=0,8\n", "bitraterange=0,8"},
        {"camera_c1.image.resolutionlist=640x480\n", "resolutionlist=640x480"},
        {"camera_c1.image.customfpslist=1,2\n", "customfpslist=1,2"},
        {"camera_c1.image.customfps=9\n", "customfps=9"},
        {"camera_c1.image.resolution=640x480=x\n", "resolution=640x480"},
        {"camera_c1.image.resolution=a b\r\n", "resolution=a b\r"},
        {"camera_c1.image.quality=10\r\n", "quality=10"},
        {"camera_c1.image.quality= 8 \n", "quality=8"},
        {"camera_c1.image.rotation=2.5\n", "rotation=2"},
        {"camera_c1.image.liveformat=512\n", "liveformat="},
        {"camera_c4.image.fps=1\ncamera_c9.image.fps=5\n", "fps=5"},
        {"x.fps=4", "fps=4"},
        {"camera_c1.image.ptz=1\ncamera_c1.image.Quality=3\n", ""},
        {"", ""},
    };
    for (const auto& [reply, changed] : cases) {
        ZelmInfo& z = *zelm_;
        z.sSub_CH_VideoFormat[0] = "MJPEG";
        z.iCH_Quality[0] = 1;
        const auto before = ImageFields(z, 0);
        CHImageInfoPaser(z, reply, 0);
        EXPECT_EQ(Changed(before, 0), changed) << reply;
        z = ZelmInfo{};
    }
    EXPECT_EQ(LogLines(), 0);
}

TEST_F(CameraParamsTest, ABadImageValueIsLoggedAndSkipped) {
    zelm_->iCH_Quality[0] = 3;
    zelm_->iCH_BitRate[0] = 4;
    zelm_->sSub_CH_VideoFormat[0] = "MJPEG";
    const auto before = ImageFields(*zelm_, 0);
    CHImageInfoPaser(*zelm_,
                     "camera_c1.image.quality=x\ncamera_c1.image.bitrate=40000\ncamera_c1.image.liveformat=\n"
                     "camera_c1.image.rotation=90\ncamera_c1.image.quality=\n",
                     0);
    EXPECT_EQ(Changed(before, 0), "liveformat= rotation=90");
    EXPECT_EQ(LogLines(), 4) << "two bad qualities, the bit rate and the format's own line";
    EXPECT_NE(appPath_.LogText().find("Module_PublicFunction - CHImageInfoPaser"), std::string::npos);

    zelm_->iCH_FPS[0] = 2;
    CHImageInfoPaser(*zelm_, "camera_c1.image.fps=5\ncamera_c1.image.fps=?\n", 0);
    EXPECT_EQ(zelm_->iCH_FPS[0], 5) << "a bad later value keeps the earlier one of the same reply";
}

TEST_F(CameraParamsTest, PtzReplyIsStoredWholeOrNotAtAll) {
    const std::string good =
        "camera_c1.ptz.speedrange=1,8\ncamera_c1.ptz.moverange=-180,180\ncamera_c1.ptz.movecontcap=1\n"
        "camera_c1.ptz.zoomcontcap=1\ncamera_c1.ptz.focuscontcap=0\ncamera_c1.ptz.iriscontcap=1\n";
    CHPTZInfoPaser(*zelm_, good, 0);
    EXPECT_EQ(PtzFields(*zelm_, 0), "1,8|-180,180|1101");

    zelm_->iCH_PTZ_ZoomContCap[1] = 7;
    CHPTZInfoPaser(*zelm_,
                   "camera_c2.ptz.speedrange=1,4\ncamera_c2.ptz.moverange=0,90\ncamera_c2.ptz.movecontcap=x\n"
                   "camera_c2.ptz.zoomcontcap=1\n",
                   1);
    EXPECT_EQ(PtzFields(*zelm_, 1), "||0700") << "nothing of a failing reply is kept";
    EXPECT_EQ(LogLines(), 1);
    EXPECT_NE(appPath_.LogText().find("Module_PublicFunction - CHPTZInfoPaser"), std::string::npos);
}

TEST_F(CameraParamsTest, OnvifReplyFillsItsTexts) {
    CHOnvifInfoPaser(*zelm_,
                     "camera_c1.onvif.qualityrange=1,5\ncamera_c1.onvif.jpegfpsrange=1,15\n"
                     "camera_c1.onvif.mpegfpsrange=1,25\ncamera_c1.onvif.h264fpsrange=1,30\n"
                     "camera_c1.onvif.jpegresolution=640x480\ncamera_c1.onvif.mpegresolution=704x576\n"
                     "camera_c1.onvif.h264resolution=1920x1080,1280x720\n",
                     63);
    EXPECT_EQ(OnvifFields(*zelm_, 63), "1,5|1,15|1,25|1,30|640x480|704x576|1920x1080,1280x720");
    EXPECT_EQ(LogLines(), 0);
}

TEST_F(CameraParamsTest, AChannelOutsideTheRecordOrAnOverlongReplyStoresNothing) {
    const std::string image = "camera_c1.image.fps=1\ncamera_c1.image.quality=2\n";
    CHImageInfoPaser(*zelm_, image, 64);
    EXPECT_EQ(LogLines(), 2) << "one line for each key found";
    CHPTZInfoPaser(*zelm_, "camera_c1.ptz.speedrange=1\ncamera_c1.ptz.moverange=2\n", -1);
    CHOnvifInfoPaser(*zelm_, "camera_c1.onvif.qualityrange=1,5\n", 64);
    EXPECT_EQ(LogLines(), 4) << "the PTZ and ONVIF groups end at their first";

    const std::string longest = image + std::string(kCameraReplyLimit - image.size(), ' ');
    CHImageInfoPaser(*zelm_, longest, 0);
    EXPECT_EQ(zelm_->iCH_Quality[0], 2) << "a reply of the limit's length is read";
    CHImageInfoPaser(*zelm_, "camera_c1.image.quality=3\n" + longest.substr(26) + " ", 0);
    EXPECT_EQ(zelm_->iCH_Quality[0], 2) << "one byte more is refused whole";
    EXPECT_EQ(LogLines(), 5);
}

// The stream lists until the capability lists are read: each stored value
// alone, stored back as its list shows it, and a Vorn-family channel's
// detail rows placed as its rate control asks.
#include "setup/cameras/CameraStreamEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "tests/support/TempAppPath.h"

namespace {

using CameraSetting::CamSettingItem;
using CameraSetting::Combo;
using CameraSetting::StoredStreamValues;

class StoredStreamsTest : public testsupport::AppPathTest {};

TEST_F(StoredStreamsTest, EachListOffersItsStoredValueAloneAndStoresItAsShown) {
    struct Case {
        int16_t item;
        std::string stored;
        std::string shown;
        std::string storedAfter;
    };
    const Case cases[] = {
        {2, "3", "10", "3"},
        {2, "0", "Full", "0"},
        {2, "", "", "-1"},
        {2, "9", "", "-1"},
        {3, "1", "CBR", "1"},
        {5, "8", "2048K", "8"},
        {5, "-1", "N/A", "-1"},
        {4, "", "", ""},
        {4, "70", "70", "70"},
        {0, "", "", ""},
        {0, "MPEG4", "MPEG4", "MPEG4"},
        {1, "", "", ""},
        {1, "640x480", "640x480", "640x480"},
    };
    for (const Case& c : cases) {
        CamSettingItem item;
        item.sFPS = item.sRateCtrl = item.sBitrate = item.sQuality = item.sVideoFormat = item.sResolution =
            c.stored;
        Combo list;
        list.Single("old");
        StoredStreamValues::StoredValueOnly(list, c.item, item);
        EXPECT_EQ(list.items, std::vector<std::string>{c.shown}) << c.item << " " << c.stored;
        EXPECT_EQ(list.selected, 0);
        const std::string* after[] = {&item.sVideoFormat, &item.sResolution, &item.sFPS,
                                      &item.sRateCtrl,    &item.sQuality,    &item.sBitrate};
        EXPECT_EQ(*after[c.item], c.storedAfter) << c.item << " " << c.stored;
    }
}

TEST_F(StoredStreamsTest, AVornChannelShowsItsStoredStreamWithTheRowsItsRateControlAsks) {
    struct Case {
        const char* format;
        int16_t fps;
        int16_t rateControl;
        std::vector<std::string> shown;  // frame rate, rate control, quality, bit rate
        std::vector<int32_t> tops;       // of the four, 0 when hidden
    };
    const Case cases[] = {
        {"h264", 3, 0, {"10", "VBR", "50", "N/A"}, {360, 740, 1120, 0}},
        {"h264", 0, 1, {"Full", "CBR", "N/A", "512k"}, {360, 740, 0, 1120}},
        // No rate control for JPEG: the quality follows the frame rate.
        {"jpeg", 2, 0, {"5", "N/A", "50", "N/A"}, {360, 0, 740, 0}},
        // No frame rate: row 0 the rate control, row 2 the quality.
        {"mpeg4", -1, -1, {"N/A", "VBR", "50", "N/A"}, {0, 360, 1120, 0}},
    };
    for (const Case& c : cases) {
        ZelmInfo z;
        VornInfo vorn;
        z.sSub_CH_VideoFormat[4] = c.format;
        z.sSub_CH_Resolution[4] = "1920x1080||main";
        z.iSub_CH_VideoID[4] = 0;
        z.iCH_FPS[4] = c.fps;
        z.iCH_RateCtrl[4] = c.rateControl;
        z.iCH_Quality[4] = 50;
        z.iCH_BitRate[4] = 4;
        CameraSetting::CameraSettingView view;
        view.lbCamNo = "5";
        std::vector<CamSettingItem> items;
        int16_t row = 0;
        CameraSetting::StreamContext w{view, items, row, false, z, vorn};
        StoredStreamValues().ShowDetectCamInfoToField(w, 4);
        EXPECT_EQ(view.Cmb_VideoID.items, std::vector<std::string>{"1"});
        EXPECT_FALSE(view.Cmb_VideoID.enabled);
        EXPECT_EQ(view.cmbFormat.Text(), c.format);
        EXPECT_EQ(view.cmbResolution.Text(), "1920x1080");
        for (std::size_t n = 0; n < 4; ++n) {
            EXPECT_EQ(view.cmbCameraDetail[n].Text(), c.shown[n]) << c.format << " " << n;
            EXPECT_EQ(view.cmbCameraDetail[n].visible, c.tops[n] != 0) << c.format << " " << n;
            EXPECT_EQ(view.lbCamDetail[n].visible, c.tops[n] != 0) << c.format << " " << n;
            if (c.tops[n] != 0) {
                EXPECT_EQ(view.cmbCameraDetail[n].topTwips, c.tops[n]) << c.format << " " << n;
                EXPECT_EQ(view.lbCamDetail[n].topTwips, c.tops[n] + 53) << c.format << " " << n;
            }
        }
    }
}

}  // namespace

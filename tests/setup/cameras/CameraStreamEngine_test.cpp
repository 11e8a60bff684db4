// The stream lists of the families without capability lists: each stored
// value alone, stored back as its list shows it.
#include "setup/cameras/CameraStreamEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TempAppPath.h"

namespace {

using CameraSetting::CamSettingItem;
using CameraSetting::Combo;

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
        CameraSetting::StoredValueOnly(list, c.item, item);
        EXPECT_EQ(list.items, std::vector<std::string>{c.shown}) << c.item << " " << c.stored;
        EXPECT_EQ(list.selected, 0);
        const std::string* after[] = {&item.sVideoFormat, &item.sResolution, &item.sFPS,
                                      &item.sRateCtrl,    &item.sQuality,    &item.sBitrate};
        EXPECT_EQ(*after[c.item], c.storedAfter) << c.item << " " << c.stored;
    }
}

}  // namespace

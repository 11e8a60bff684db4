// The quality and bit-rate lists refilled from a camera's limits: the
// selection rules (brand 3 among them), the format slots, how a resolution
// entry belongs to the selected resolution, and the silent ends that keep
// what was done before them.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "setup/cameras/CameraSettingRefills.h"

using namespace CameraSetting;

namespace {

constexpr int kChannel = 6;  // the page shows channel 7
// One-based text for the zero-based kChannel. The refills take the caption while the tests write
// their limits at the index, so the two must change together or a refill would read a channel the
// test never filled.
const std::string kCaption = "7";

// Joins with commas, so an empty list gives the empty text that the "emptied" checks compare with.
std::string Items(const ComboChoices& list) {
    std::string s;
    for (const std::string& item : list.items) s += (s.empty() ? "" : ",") + item;
    return s;
}

// A negative index means no selection. at() throws for an index past the items, so a selection
// left over from a longer list fails the test instead of reading beyond the end.
std::string Selected(const ComboChoices& list) {
    return list.selected < 0 ? "(none)" : list.items.at(static_cast<std::size_t>(list.selected));
}

class RefillTest : public ::testing::Test {
protected:
    // Built anew for each test. The channel 64 check counts on limits no test line has set being
    // 0.
    std::unique_ptr<ZelmInfo> zelm_ = std::make_unique<ZelmInfo>();
    std::unique_ptr<VornInfo> vorn_ = std::make_unique<VornInfo>();
    VornStreamInfo& Stream() { return vorn_->Stream[kChannel]; }
};

}  // namespace

TEST_F(RefillTest, QualityListRunsFromLowerToUpperAndSelectsByTheStoredQuality) {
    struct Case {
        const char* name;
        int16_t brand, stored, lower, upper;
        const char* items;
        const char* selected;
    } cases[] = {
        {"the stored quality", 0, 5, 1, 10, "1,2,3,4,5,6,7,8,9,10", "5"},
        {"brand 3 one before it", 3, 5, 1, 10, "1,2,3,4,5,6,7,8,9,10", "4"},
        {"brand 3 with 0: the first", 3, 0, 1, 10, "1,2,3,4,5,6,7,8,9,10", "1"},
        {"brand 3 at the lower limit: then the first", 3, 1, 1, 10, "1,2,3,4,5,6,7,8,9,10", "1"},
        {"brand 3 outside the limits: the first", 3, 12, 1, 3, "1,2,3", "1"},
        {"outside the limits: the first", 0, 20, 3, 5, "3,4,5", "3"},
        {"lower above upper: empty", 0, 5, 6, 5, "", "(none)"},
        {"brand 3, 0, lower above upper", 3, 0, 6, 5, "", "(none)"},
    };
    for (const Case& k : cases) {
        // Brand 3 rows expect the item one below the stored quality: 5 gives "4", while 1 would
        // need 0, which is not in 1 to 10, so the first item is taken.
        zelm_->iSub_CH_Brand[kChannel] = k.brand;
        zelm_->iCH_Quality[kChannel] = k.stored;
        // Slot 2 is the one "h264" reads.
        Stream().iQualityLower[2] = k.lower;
        Stream().iQualityUpper[2] = k.upper;
        // Starts filled and selected, so the rows with lower above upper show that both the items
        // and the selection are cleared.
        ComboChoices quality{{"old"}, 0};
        UpdateQualityCombo(kCaption, "h264", *zelm_, *vorn_, quality);
        EXPECT_EQ(Items(quality), k.items) << k.name;
        EXPECT_EQ(Selected(quality), k.selected) << k.name;
    }
}

TEST_F(RefillTest, FormatTextsPickTheirLimitsSlot) {
    // Different limits per slot, so the items tell which slot was read.
    const int16_t limits[3][2] = {{1, 2}, {3, 4}, {5, 6}};
    for (int f = 0; f < 3; ++f) {
        Stream().iQualityLower[f] = limits[f][0];
        Stream().iQualityUpper[f] = limits[f][1];
    }
    // The match is case-sensitive: "H264" gets slot 0's 1,2 and not 5,6, as does the empty text.
    const std::pair<const char*, const char*> cases[] = {
        {"jpeg", "1,2"},  {"mjpeg", "1,2"}, {"mpeg4", "3,4"}, {"h264", "5,6"},
        {"MJPEG", "1,2"}, {"H264", "1,2"},  {"", "1,2"},
    };
    for (const auto& [format, items] : cases) {
        ComboChoices quality;
        UpdateQualityCombo(kCaption, format, *zelm_, *vorn_, quality);
        EXPECT_EQ(Items(quality), items) << format;
    }
}

TEST_F(RefillTest, AChannelLabelOutsideTheChannelsEndsTheRefills) {
    Stream().iQualityLower[0] = 1;
    Stream().iQualityUpper[0] = 3;
    Stream().sResolutionList[0] = "640x480";
    // The order is Upper, then Lower: bounds 1 to 4.
    Stream().BPS[0] = {{4}, {1}};
    const ComboChoices old{{"x", "y"}, 1};
    for (const char* caption : {"0", "65", "seven", ""}) {
        ComboChoices quality = old, bitrate = old;
        UpdateQualityCombo(caption, "jpeg", *zelm_, *vorn_, quality);
        UpdateRateCtrlCombo(caption, "jpeg", "640x480", *zelm_, *vorn_, bitrate);
        // "0" and "65" are numbers outside 1 to 64 and find the quality list already emptied. The
        // other two captions are not numbers and leave it untouched.
        const bool number = std::string(caption) == "0" || std::string(caption) == "65";
        EXPECT_EQ(Items(quality), number ? "" : "x,y")
            << caption << ": emptied before the channel is checked";
        EXPECT_EQ(Items(bitrate), "x,y") << caption;
        EXPECT_EQ(bitrate.selected, 1) << caption;
    }
    ComboChoices quality;
    UpdateQualityCombo("64", "jpeg", *zelm_, *vorn_, quality);
    EXPECT_EQ(Items(quality), "0") << "channel 64 is the last one (its limits are 0 to 0)";
}

TEST_F(RefillTest, BitRateListFollowsTheBoundsOfTheBelongingResolution) {
    struct Case {
        const char* name;
        const char* format;
        const char* resolutions;
        const char* bounds;  // lower-upper per resolution entry
        int16_t stored;
        const char* resolution;
        const char* items;
        const char* selected;
    } cases[] = {
        {"bounds 1 to 4", "jpeg", "640x480,1280x720", "0-2 1-4", 3, "1280x720", "64k,128k,256k,512k", "256k"},
        {"stored outside: the first", "jpeg", "1280x720", "2-3", 8, "1280x720", "128k,256k", "128k"},
        {"JPEG: the resolution holds the entry", "jpeg", "640x480", "5-6", 6, "640x480p", "768k,1024k",
         "1024k"},
        {"JPEG: no resolution, no match", "jpeg", "640x480,1280x720", "0-1 1-2", 0, "", "old", "old"},
        {"JPEG: an empty entry matches", "jpeg", "640x480,,1280x720", "0-0 7-8 0-0", 8, "320x240",
         "1536k,2048k", "2048k"},
        {"MPEG4: the entry holds the resolution", "mpeg4", "1920x1080@30,640x480", "3-4 0-0", 0, "1920x1080",
         "256k,512k", "256k"},
        {"H.264: no resolution, the last entry", "h264", "640x480,1280x720,", "0-1 4-5 1-1", 5, "",
         "512k,768k", "768k"},
        {"no match keeps the old items", "jpeg", "640x480", "1-2", 1, "1920x1080", "old", "old"},
        {"empty list text: nothing matches", "mpeg4", "", "", 0, "640x480", "old", "old"},
        {"Full to 2048k", "jpeg", "d1", "0-8", 0, "d1", "Full,64k,128k,256k,512k,768k,1024k,1536k,2048k",
         "Full"},
    };
    // The stored value and the bounds count along the bit-rate texts from Full = 0, not along the
    // refilled list: with bounds 1 to 4, a stored 3 selects "256k", which is the third item. In
    // the H.264 row the empty resolution matches the first two entries but not the empty third,
    // and the later match replaces the earlier items, leaving 4 to 5.
    for (const Case& k : cases) {
        const int f = CameraSetting::FormatSlot(k.format);
        Stream().sResolutionList[f] = k.resolutions;
        // Several rows share a slot and the loop below appends, so bounds of the row before would
        // shift the pairing with the resolution entries.
        Stream().BPS[f] = {};
        std::istringstream bounds(k.bounds);
        // ignore(1) drops the dash, otherwise "0-2" would be read as 0 and -2. An empty text adds
        // no bounds.
        for (int lower = 0, upper = 0; bounds >> lower && bounds.ignore(1) && bounds >> upper;) {
            Stream().BPS[f].Lower.push_back(static_cast<int16_t>(lower));
            Stream().BPS[f].Upper.push_back(static_cast<int16_t>(upper));
        }
        zelm_->iCH_BitRate[kChannel] = k.stored;
        // Nothing is selected at the start, so "old" as the expected selection shows that the
        // first item is chosen even when no entry matched and the items stayed.
        ComboChoices bitrate{{"old"}, -1};
        UpdateRateCtrlCombo(kCaption, k.format, k.resolution, *zelm_, *vorn_, bitrate);
        EXPECT_EQ(Items(bitrate), k.items) << k.name;
        EXPECT_EQ(Selected(bitrate), k.selected) << k.name;
    }
}

TEST_F(RefillTest, BitRateRefillStopsSilentlyAtBadBoundsKeepingWhatItAdded) {
    Stream().sResolutionList[0] = "640x480,1280x720";
    Stream().BPS[0] = {{8, 9}, {7, 1}};  // Upper, Lower: entry 1 runs 1..9, past the texts
    // 0 lies outside 1 to 9, so no item is selected while the list fills. Texts end at index 8,
    // and index 9 stops the refill before it falls back to the first item.
    zelm_->iCH_BitRate[kChannel] = 0;
    ComboChoices bitrate;
    UpdateRateCtrlCombo(kCaption, "jpeg", "1280x720", *zelm_, *vorn_, bitrate);
    EXPECT_EQ(Items(bitrate), "64k,128k,256k,512k,768k,1024k,1536k,2048k");
    EXPECT_EQ(bitrate.selected, -1) << "the end comes before the first item is chosen";

    Stream().BPS[0] = {{8}, {7}};  // no bounds for entry 1
    // The old item makes the emptying visible, since nothing is added afterwards.
    bitrate = {{"old"}, 0};
    UpdateRateCtrlCombo(kCaption, "jpeg", "1280x720", *zelm_, *vorn_, bitrate);
    EXPECT_EQ(Items(bitrate), "") << "emptied for the matching entry, then ended";

    // The single entry does not match 800x600, so the list is still empty when the first item
    // would be chosen.
    Stream().sResolutionList[0] = "1280x720";
    bitrate = {};
    UpdateRateCtrlCombo(kCaption, "jpeg", "800x600", *zelm_, *vorn_, bitrate);
    EXPECT_EQ(bitrate.selected, -1) << "choosing the first item of an empty list ends quietly";
}

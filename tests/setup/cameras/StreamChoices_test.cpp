// The stream choices read from a camera's capabilities: a Vorn channel's
// lists from what its recorder reported, a plain stream's lists from its
// ranges (faulty ranges offering "N/A" with one log line), the relative
// format rules, and a "Zelm740" resolution change.
#include "setup/cameras/StreamChoices.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "tests/support/TempAppPath.h"

namespace {

using CameraSetting::CamSettingItem;
using CameraSetting::Combo;
using CameraSetting::StreamChoices;
using CameraSetting::StreamContext;
using ChoiceItems = std::vector<std::string>;

// Counts the lines of `log` that name `source`.
int ChoicesLogLines(const std::string& log, const std::string& source) {
    int n = 0;
    // Counts hits rather than lines, so a line that names `source` twice adds 2. Each search
    // restarts one character past the last hit, which keeps the loop moving forward until find()
    // returns npos.
    for (std::size_t at = log.find(source); at != std::string::npos; at = log.find(source, at + 1)) ++n;
    return n;
}

// Holds everything a StreamContext refers to: the window's lists, the plain streams, the row
// counter and the two recorder records. A test prepares these members, takes a Context(), lets
// `choices` work through it, then reads the results back from `view`, `items` and `row`.
class StreamChoicesTest : public testsupport::AppPathTest {
protected:
    // The member order follows StreamContext's own, since this is aggregate-style initialization.
    // The methods under test receive just this context, so what they change in the lists, the
    // stream and the row counter shows up in the fixture's members.
    StreamContext Context() { return {view, items, row, detected, *zelm, *vorn}; }
    // The log lines naming `source` written since the last call.
    int NewLogLines(const std::string& source) {
        const std::string log = appPath_.LogText();
        // The min() matters if the log is ever shorter than at the last call: substr() throws when
        // its start lies beyond the end of the string.
        const int n = ChoicesLogLines(log.substr(std::min(logMark, log.size())), source);
        // The mark moves to the end whatever `source` was, so lines naming some other source are
        // also used up by this call and cannot be counted later.
        logMark = log.size();
        return n;
    }
    // Channel 5 (index 4) of a "Zelm740" slot: H.264 at 1280x720 chosen
    // among two sizes, JPEG at one; frame rate 10 (code 3), VBR, quality 3.
    void VornChannel() {
        // The window shows the channel counted from 1, while the arrays below are indexed from 0,
        // so "5" here and index 4 everywhere else have to stay in step.
        view.lbCamNo = "5";
        ZelmInfo& z = *zelm;
        z.sZelm_DeviceType = "Zelm740";
        z.iSub_CH_VideoIDCount[4] = 1;
        z.iSub_CH_VideoID[4] = 1;
        z.sCH_FMTList[4] = "jpeg,h264";
        z.sSub_CH_VideoFormat[4] = "h264";
        z.sSub_CH_Resolution[4] = "1280x720";
        z.iCH_FPS[4] = 3;
        z.iCH_RateCtrl[4] = 0;
        z.iCH_Quality[4] = 3;
        z.iCH_BitRate[4] = 4;
        z.iSub_CH_Brand[4] = 1;
        VornStreamInfo& s = Stream();
        // One entry per format: JPEG reads slot 0 and H.264 slot 2. The position of a size within
        // its comma list picks its bounds in FPS and BPS, so 1280x720, second in slot 2, owns the
        // second number of each bound list there.
        s.sResolutionList = {"640x480", "", "1920x1080,1280x720"};
        s.FPS[0] = {{5}, {0}};
        s.BPS[0] = {{8}, {0}};
        // Upper bounds come first, lower bounds second. For 1280x720 that is 3 and 1, the codes 1
        // to 3, shown as "1", "5", "10"; as 0 is not among them, "FULL" is added at the end. For
        // 1920x1080 it is 5 and 0, and "Full" leads the list.
        s.FPS[2] = {{5, 3}, {0, 1}};
        // Bit rates use the same layout: 1280x720 has 6 and 2, the codes 2 to 6, which read "128k"
        // to "1024k". Code 0 would be "Full" and code 1 "64k".
        s.BPS[2] = {{8, 6}, {1, 2}};
        s.iQualityLower = {1, 1, 1};
        s.iQualityUpper = {5, 5, 5};
        s.bRateControlCap = {0, 0, 1};
        s.sRateControl = {"0", "0", "0"};
    }
    // The reference stays valid when a test assigns a fresh VornInfo to *vorn, because the object
    // is overwritten in place and not replaced.
    VornStreamInfo& Stream() { return vorn->Stream[4]; }
    // One plain stream on channel 1, lists as the test gives them.
    CamSettingItem& PlainStream(const std::string& deviceType = "Zelm") {
        view.lbCamNo = "1";
        zelm->sZelm_DeviceType = deviceType;
        // Starts the stream from default values, so nothing a former case wrote into it survives.
        // The reference returned below points into `items` and has to be fetched again after every
        // such assign.
        items.assign(1, CamSettingItem{});
        items[0].sIP = "192.168.1.1";
        return items[0];
    }

    std::unique_ptr<ZelmInfo> zelm = std::make_unique<ZelmInfo>();
    std::unique_ptr<VornInfo> vorn = std::make_unique<VornInfo>();
    CameraSetting::CameraSettingView view;
    std::vector<CamSettingItem> items;
    // Counts the detail rows already taken. A list that gets a row is put at 360 twips plus 380
    // for each row before it, giving 360, 740 and 1120, and the counter then goes up by one.
    int16_t row = 0;
    // Decides where the Vorn channel's selections come from. When false, the stored format and
    // rate control are chosen; when true, the first format offered and the rate control the
    // recorder reported.
    bool detected = false;
    StreamChoices choices;
    std::size_t logMark = 0;
};

// What a test expects of a list: its items and the selected text (nullopt:
// not checked).
struct ChoicesWant {
    std::optional<ChoiceItems> items;
    // An empty string is a real expectation here: it demands that the list shows no text. So {{},
    // "VBR"} checks the selection alone, while {ChoiceItems{}, ""} demands a list with no items at
    // all.
    std::optional<std::string> selected;
};

// Uses EXPECT and not ASSERT, so one wrong list doesn't hide the state of the others in the same
// case.
void ExpectList(const Combo& list, const ChoicesWant& want, const std::string& what) {
    if (want.items) {
        EXPECT_EQ(list.items, *want.items) << what;
    }
    if (want.selected) {
        EXPECT_EQ(list.Text(), *want.selected) << what;
    }
}

// Every case starts from the channel VornChannel() describes, changes a few fields, and has one
// call to ShowDetectCamInfoToField() fill the whole window. A case therefore names just its
// differences, and lists it leaves as {} go unchecked.
TEST_F(StreamChoicesTest, AVornChannelsCapabilitiesBecomeItsChoices) {
    struct Case {
        const char* name;
        std::function<void(ZelmInfo&, VornStreamInfo&, bool& detected)> setup;
        ChoicesWant videoIds, formats, resolutions;
        std::array<ChoicesWant, 4> details{};          // frame rate, rate control, quality, bit rate
        // Tops in twips for the same four lists. Leaving the option empty skips both the
        // visibility and the position checks of a case.
        std::optional<std::array<int32_t, 4>> tops{};  // 0: hidden
        std::optional<bool> videoIdsEnabled{};
    };
    const auto none = [](ZelmInfo&, VornStreamInfo&, bool&) {};
    // The first case uses the channel unchanged: H.264 leads to slot 2, the stored 1280x720 to its
    // second bounds, and frame-rate code 3 to "10". Rate control 0 is VBR, so the quality takes
    // the third row and the bit rate is hidden with "N/A".
    const Case cases[] = {
        {"stored stream", none, {ChoiceItems{"1"}, "1"}, {ChoiceItems{"jpeg", "h264"}, "h264"},
         {ChoiceItems{"1920x1080", "1280x720"}, "1280x720"},
         {ChoicesWant{ChoiceItems{"1", "5", "10", "FULL"}, "10"}, {ChoiceItems{"VBR", "CBR"}, "VBR"},
          {ChoiceItems{"1", "2", "3", "4", "5"}, "3"}, {ChoiceItems{"N/A"}, "N/A"}},
         std::array<int32_t, 4>{360, 740, 1120, 0}, false},
        {"no video ids", [](ZelmInfo& z, VornStreamInfo&, bool&) { z.iSub_CH_VideoIDCount[4] = 0; },
         {ChoiceItems{"1"}, "1"}, {}, {}, {}, std::nullopt, false},
        {"three video ids, none stored",
         [](ZelmInfo& z, VornStreamInfo&, bool&) {
             z.iSub_CH_VideoIDCount[4] = 3;
             // A stored id of 0 counts as none and falls back to the first entry. The next case
             // stores 5, beyond the three ids offered, and there nothing is selected.
             z.iSub_CH_VideoID[4] = 0;
         },
         {ChoiceItems{"1", "2", "3"}, "1"}, {}, {}, {}, std::nullopt, true},
        {"three video ids, 5 stored",
         [](ZelmInfo& z, VornStreamInfo&, bool&) {
             z.iSub_CH_VideoIDCount[4] = 3;
             z.iSub_CH_VideoID[4] = 5;
         },
         {ChoiceItems{"1", "2", "3"}, ""}, {}, {}, {}, std::nullopt, true},
        {"stored format not offered",
         [](ZelmInfo& z, VornStreamInfo& s, bool&) {
             z.sCH_FMTList[4] = "h264,jpeg";
             z.sSub_CH_VideoFormat[4] = "mpeg4";
             // A decoy: "h264" comes first in the format list, but its sizes must still be read
             // from slot 2. Taking the slot from the list position would offer 320x240.
             s.sResolutionList[0] = "320x240";
         },
         {}, {ChoiceItems{"h264", "jpeg"}, "h264"}, {ChoiceItems{"1920x1080", "1280x720"}, "1280x720"}},
        {"sizes after ||, once",
         [](ZelmInfo& z, VornStreamInfo& s, bool&) {
             // The part from "||" on is cut off before the sizes are compared, so the first two
             // entries become one choice. The stored size is cut the same way and still finds its
             // entry.
             s.sResolutionList[2] = "1920x1080||a,1920x1080||b,1280x720";
             z.sSub_CH_Resolution[4] = "1920x1080||b";
         },
         {}, {}, {ChoiceItems{"1920x1080", "1280x720"}, "1920x1080"}},
        {"one choice per : key",
         [](ZelmInfo&, VornStreamInfo& s, bool&) { s.sResolutionList[2] = "0:640x480,1:640x480,2:320x240"; }, {},
         {}, {ChoiceItems{"0:640x480", "2:320x240"}, "0:640x480"}},
        {"a size without a key",
         [](ZelmInfo&, VornStreamInfo& s, bool&) { s.sResolutionList[2] = "640x480,0:320x240"; }, {}, {},
         {ChoiceItems{"640x480", "0:320x240"}, "640x480"}},
        {"a trailing comma", [](ZelmInfo&, VornStreamInfo& s, bool&) { s.sResolutionList[2] = "1280x720,"; },
         {}, {}, {ChoiceItems{"1280x720", ""}, "1280x720"}},
        {"full rate as FULL", [](ZelmInfo& z, VornStreamInfo&, bool&) { z.iCH_FPS[4] = 0; }, {}, {}, {},
         {ChoicesWant{ChoiceItems{"1", "5", "10", "FULL"}, "FULL"}}},
        {"full rate as Full",
         [](ZelmInfo& z, VornStreamInfo&, bool&) {
             // The first size has 0 as its lower bound, so code 0 is an item of its own, "Full",
             // at the top. In the case before, the bounds start at 1 and the same code 0 selects
             // the "FULL" added at the end.
             z.sSub_CH_Resolution[4] = "1920x1080";
             z.iCH_FPS[4] = 0;
         },
         {}, {}, {}, {ChoicesWant{ChoiceItems{"Full", "1", "5", "10", "15", "20"}, "Full"}}},
        {"no frame rate",
         [](ZelmInfo& z, VornStreamInfo&, bool&) { z.iCH_FPS[4] = -1; }, {}, {}, {},
         {ChoicesWant{ChoiceItems{"N/A"}, "N/A"}, {{}, "VBR"}, {{}, "3"}},
         // The rate control on row 0, the quality on row 2: row 1 stays empty.
         std::array<int32_t, 4>{0, 360, 1120, 0}},
        {"JPEG, stored",
         [](ZelmInfo& z, VornStreamInfo& s, bool&) {
             z.sSub_CH_VideoFormat[4] = "jpeg";
             // The recorder claims rate control for JPEG, yet with a stored stream the list
             // remains "N/A". The quality then moves up to the second row at 740.
             s.bRateControlCap[0] = 1;
         },
         {}, {{}, "jpeg"}, {ChoiceItems{"640x480"}, "640x480"},
         {ChoicesWant{{}, "10"}, {ChoiceItems{"N/A"}, "N/A"}, {{}, "3"}, {ChoiceItems{"N/A"}, "N/A"}},
         std::array<int32_t, 4>{360, 0, 740, 0}},
        // Detected, JPEG offers its rate control; its bit rates come only
        // from the CBR refill, never from the stream's own bounds.
        {"JPEG, detected, VBR",
         [](ZelmInfo&, VornStreamInfo& s, bool& detected) {
             detected = true;
             s.bRateControlCap[0] = 1;
             // Code 3 would be "256k" if the stream's own bit rate were used. The case expects
             // "N/A", because with VBR no bit rate is offered.
             s.iBitRate = {3, 3, 3};
         },
         {}, {ChoiceItems{"jpeg", "h264"}, "jpeg"}, {},
         // VBR's refill selects the stored quality.
         {ChoicesWant{}, {{}, "VBR"}, {{}, "3"}, {ChoiceItems{"N/A"}, "N/A"}},
         std::array<int32_t, 4>{360, 740, 1120, 0}},
        {"JPEG, detected, CBR",
         [](ZelmInfo&, VornStreamInfo& s, bool& detected) {
             detected = true;
             s.bRateControlCap[0] = 1;
             // "1" selects CBR, whose refill reads slot 0's bounds 8 and 0 and so offers the whole
             // table. The selection is "512k", the code 4 stored in iCH_BitRate, and not "256k"
             // from the reported 3.
             s.sRateControl[0] = "1";
             s.iBitRate = {3, 3, 3};
         },
         {}, {{}, "jpeg"}, {},
         {ChoicesWant{}, {{}, "CBR"}, {ChoiceItems{"N/A"}, "N/A"},
          {ChoiceItems{"Full", "64k", "128k", "256k", "512k", "768k", "1024k", "1536k", "2048k"}, "512k"}},
         std::array<int32_t, 4>{360, 740, 0, 1120}},
        {"CBR: no quality",
         [](ZelmInfo& z, VornStreamInfo&, bool&) {
             // Bounds 6 and 2 give "128k" to "1024k", and the stored code 3 selects "256k". Hiding
             // the quality frees the third row, so the bit rate lands at 1120.
             z.iCH_RateCtrl[4] = 1;
             z.iCH_BitRate[4] = 3;
         },
         {}, {}, {},
         // The CBR refill has the last word: no extra FULL.
         {ChoicesWant{}, {{}, "CBR"}, {ChoiceItems{"N/A"}, "N/A"},
          {ChoiceItems{"128k", "256k", "512k", "768k", "1024k"}, "256k"}},
         std::array<int32_t, 4>{360, 740, 0, 1120}},
        {"no rate control: the quality right after the frame rate",
         [](ZelmInfo&, VornStreamInfo& s, bool&) { s.bRateControlCap[2] = 0; }, {}, {}, {},
         {ChoicesWant{}, {ChoiceItems{"N/A"}, "N/A"}, {{}, "3"}}, std::array<int32_t, 4>{360, 0, 740, 0}},
        // A JPEG size matches the sizes within it, another format's the
        // sizes that hold it.
        {"640x480i, JPEG",
         [](ZelmInfo& z, VornStreamInfo& s, bool&) {
             z.sSub_CH_VideoFormat[4] = "jpeg";
             z.sSub_CH_Resolution[4] = "640x480i";
             s.sResolutionList[0] = "640x480i,640x480";
             // Both entries match here, as "640x480" lies within the shown "640x480i", and the
             // later match wins. Its bounds 4 and 2 give "5", "10", "15" and then "FULL".
             s.FPS[0] = {{1, 4}, {0, 2}};
         },
         {}, {}, {{}, "640x480i"}, {ChoicesWant{ChoiceItems{"5", "10", "15", "FULL"}, std::nullopt}}},
        {"640x480i, H.264",
         [](ZelmInfo& z, VornStreamInfo& s, bool&) {
             z.sSub_CH_Resolution[4] = "640x480i";
             s.sResolutionList[2] = "640x480i,640x480";
             // With the same data H.264 matches the first entry alone, since "640x480" does not
             // hold "640x480i". Bounds 1 and 0 give "Full" and "1".
             s.FPS[2] = {{1, 4}, {0, 2}};
         },
         {}, {}, {{}, "640x480i"}, {ChoicesWant{ChoiceItems{"Full", "1"}, std::nullopt}}},
        {"640x480, H.264",
         [](ZelmInfo& z, VornStreamInfo& s, bool&) {
             z.sSub_CH_Resolution[4] = "640x480";
             // Now both entries hold the shown "640x480", so the second one's bounds 4 and 2 win
             // again.
             s.sResolutionList[2] = "640x480,640x480i";
             s.FPS[2] = {{1, 4}, {0, 2}};
         },
         {}, {}, {{}, "640x480"}, {ChoicesWant{ChoiceItems{"5", "10", "15", "FULL"}, std::nullopt}}},
        {"640x480, JPEG",
         [](ZelmInfo& z, VornStreamInfo& s, bool&) {
             z.sSub_CH_VideoFormat[4] = "jpeg";
             z.sSub_CH_Resolution[4] = "640x480";
             // "640x480i" does not lie within the shown "640x480", which leaves the first entry
             // with its bounds 1 and 0.
             s.sResolutionList[0] = "640x480,640x480i";
             s.FPS[0] = {{1, 4}, {0, 2}};
         },
         {}, {}, {{}, "640x480"}, {ChoicesWant{ChoiceItems{"Full", "1"}, std::nullopt}}},
        {"brand 3 keeps its stored quality",
         [](ZelmInfo& z, VornStreamInfo& s, bool& detected) {
             detected = true;
             z.sCH_FMTList[4] = "h264,jpeg";
             z.iSub_CH_Brand[4] = 3;
             z.iCH_Quality[4] = 5;
             s.bRateControlCap[2] = 0;
             s.iQualityUpper[2] = 10;
             // The reported 7 would fit the range 1 to 10, so the expected "5" can only have come
             // from the stored quality.
             s.iQuality = {7, 7, 7};
         },
         {}, {}, {}, {ChoicesWant{}, {{}, "N/A"}, {{}, "5"}}},
        {"a size without bounds offers no frame rate",
         [](ZelmInfo&, VornStreamInfo& s, bool&) { s.FPS[2] = {{5}, {0}}; }, {}, {}, {},
         {ChoicesWant{ChoiceItems{}, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *zelm = ZelmInfo{};
        *vorn = VornInfo{};
        view = {};
        detected = false;
        VornChannel();
        // Must follow VornChannel(), which would otherwise overwrite the case's changes, and
        // precede the call below, which reads them.
        c.setup(*zelm, Stream(), detected);
        StreamContext w = Context();
        // 4 is the array index of channel 5, the one shown in lbCamNo.
        choices.ShowDetectCamInfoToField(w, 4);
        ExpectList(view.Cmb_VideoID, c.videoIds, "video ids");
        if (c.videoIdsEnabled) {
            EXPECT_EQ(view.Cmb_VideoID.enabled, *c.videoIdsEnabled);
        }
        ExpectList(view.cmbFormat, c.formats, "formats");
        ExpectList(view.cmbResolution, c.resolutions, "resolutions");
        for (std::size_t n = 0; n < 4; ++n) {
            ExpectList(view.cmbCameraDetail[n], c.details[n], "detail " + std::to_string(n));
            if (!c.tops) continue;
            const int32_t top = (*c.tops)[n];
            EXPECT_EQ(view.cmbCameraDetail[n].visible, top != 0) << n;
            EXPECT_EQ(view.lbCamDetail[n].visible, top != 0) << n;
            // Where a hidden list stands is of no interest, so its position isn't compared.
            if (top == 0) continue;
            EXPECT_EQ(view.cmbCameraDetail[n].topTwips, top) << n;
            // The label sits 53 twips below the top of its list, for instance 413 beside a list at
            // 360.
            EXPECT_EQ(view.lbCamDetail[n].topTwips, top + 53) << n;
        }
    }
}

// Puts several bad values into one channel at once. Each has to end in a bounded list or in no
// selection, and the whole call may write a single log line, not one for each fault.
TEST_F(StreamChoicesTest, WhatAVornRecorderReportsBadlyIsOfferedWithinBoundsAndLoggedOnce) {
    VornChannel();
    VornStreamInfo& s = Stream();
    // Bounds outside the choice tables, a stored video id beyond the list,
    // quality limits spanning the whole 16-bit range.
    zelm->iSub_CH_VideoIDCount[4] = 2;
    // Just two ids are offered, so 9 matches nothing and the selection stays at -1.
    zelm->iSub_CH_VideoID[4] = 9;
    // The frame-rate codes run from 0 to 5. An upper bound of 40 and a lower one of -7 are
    // expected to give that whole table and nothing beyond it.
    s.FPS[2] = {{40}, {-7}};
    s.bRateControlCap[2] = 0;
    s.iQualityLower[2] = -32768;
    // From -32768 to 32767 there are 65536 values, a count that doesn't fit in 16 bits. The
    // expected list is "N/A" instead of one item for each value.
    s.iQualityUpper[2] = 32767;
    std::string sizes = "1280x720";
    // Brings the list to 5001 entries. The check below sets an upper limit and no exact size, so
    // it holds however repeated entries are treated.
    for (int k = 0; k < 5000; ++k) sizes += ",x";
    s.sResolutionList[2] = sizes;
    StreamContext w = Context();
    choices.ShowDetectCamInfoToField(w, 4);
    EXPECT_EQ(view.Cmb_VideoID.selected, -1);
    EXPECT_EQ(view.cmbCameraDetail[0].items, (ChoiceItems{"Full", "1", "5", "10", "15", "20"}));
    EXPECT_EQ(view.cmbCameraDetail[2].items, ChoiceItems{"N/A"});
    EXPECT_LE(view.cmbResolution.items.size(), CameraSetting::kMostStreamChoices);
    EXPECT_EQ(NewLogLines("Form_CameraSetting - ShowDetectCamInfoToField"), 1);
}

// Each case fills one list of a plain stream through CameraDetailVauleAssign() and checks four
// effects together: the list, its selection, the value written back into the stream, and whether a
// detail row was used. The log count tells faulty ranges from ranges that merely offer no choice.
TEST_F(StreamChoicesTest, APlainStreamsListsFollowItsRanges) {
    struct Case {
        const char* name;
        const char* deviceType;
        // Which list to fill: 0 format, 1 resolution, 2 frame rate, 3 rate control, 4 quality, 5
        // bit rate.
        int16_t item;
        bool onvif;
        std::function<void(CamSettingItem&, CameraSetting::CameraSettingView&)> setup;
        ChoiceItems items;
        std::string selected;
        // The call also corrects the stream. A stored value that isn't offered is replaced by the
        // one selected, and "N/A" is stored as "-1"; a value that is offered stays as it was.
        std::string storedAfter;
        bool placed;
        bool logged = false;
    };
    const auto fps = [](const char* range, const char* stored) {
        return [range, stored](CamSettingItem& s, CameraSetting::CameraSettingView&) {
            // Written as first, last and step of the frame-rate codes. "2,5,1" gives the codes 2
            // to 5, shown as "5", "10", "15" and "20" with "Full" put in front, and a stored "4"
            // selects "15".
            s.sFPSRange = range;
            s.sFPS = stored;
        };
    };
    // Shared by the ranges from 0 and from 1: code 0 is "Full" itself, so a range that includes it
    // must not show it a second time.
    const ChoiceItems allFps = {"Full", "1", "5", "10", "15", "20"};
    // An absent range, or one whose ends are equal, leaves nothing to choose and gives "N/A"
    // without a log line. A step of 0, a part that isn't a number, or too many values gives the
    // same "N/A" but is logged. A step leading away from the end is neither: just "Full" remains.
    const Case cases[] = {
        {"recorder without lists", "Zelm740", 2, false, fps("1,5,1", "3"), {"10"}, "10", "3", false},
        {"recorder without lists, full",
         "Zelm300",
         2,
         false,
         fps("1,5,1", "0"),
         {"Full"},
         "Full",
         "0",
         false},
        {"range from 1", "Zelm", 2, false, fps("1,5,1", "3"), allFps, "10", "3", true},
        {"range from 0: Full once", "Zelm", 2, false, fps("0,5,1", "3"), allFps, "10", "3", true},
        {"range from 2",
         "Zelm",
         2,
         false,
         fps("2,5,1", "4"),
         {"Full", "5", "10", "15", "20"},
         "15",
         "4",
         true},
        {"two numbers count by 1",
         "Zelm",
         2,
         false,
         fps("1,3", "2"),
         {"Full", "1", "5", "10"},
         "5",
         "2",
         true},
        {"a stored value not offered", "Zelm", 2, false, fps("1,5,1", "9"), allFps, "Full", "0", true},
        {"a fixed setting", "Zelm", 2, false, fps("3,3", "3"), {"N/A"}, "N/A", "-1", false},
        {"no range at all", "Zelm", 2, false, fps("", "3"), {"N/A"}, "N/A", "-1", false},
        {"a range counting down",
         "Zelm",
         2,
         false,
         fps("5,1,-1", "3"),
         {"Full", "20", "15", "10", "5", "1"},
         "10",
         "3",
         true},
        {"a step away from the end", "Zelm", 2, false, fps("1,5,-1", "3"), {"Full"}, "Full", "0", true},
        {"step 0", "Zelm", 2, false, fps("1,5,0", "3"), {"N/A"}, "N/A", "-1", false, true},
        {"a part that is no number", "Zelm", 2, false, fps("1,x,1", "3"), {"N/A"}, "N/A", "-1", false, true},
        {"too many values", "Zelm", 2, false, fps("0,30000,1", "3"), {"N/A"}, "N/A", "-1", false, true},
        {"quality in its own values",
         "Zelm",
         4,
         false,
         [](CamSettingItem& s, CameraSetting::CameraSettingView&) {
             // The quality shows the numbers of the range as they are, ten of them here, with no
             // "Full" in front.
             s.sQualityRange = "10,100,10";
             s.sQuality = "50";
         },
         {"10", "20", "30", "40", "50", "60", "70", "80", "90", "100"},
         "50",
         "50",
         true},
        {"a stored quality that is no number",
         "Zelm",
         4,
         false,
         [](CamSettingItem& s, CameraSetting::CameraSettingView&) {
             s.sQualityRange = "0,3,1";
             // Text that can't be read as a number ends at "0", which is also written back, and
             // nothing is logged for it.
             s.sQuality = "abc";
         },
         {"0", "1", "2", "3"},
         "0",
         "0",
         true},
        {"the rate control",
         "Zelm",
         3,
         false,
         [](CamSettingItem& s, CameraSetting::CameraSettingView& v) {
             // The format has to be shown first, because it chooses among the groups between
             // semicolons. H.264 reads the third, "1,1,1", whose ends are equal, so the result is
             // "N/A".
             v.cmbFormat.Single("H.264");
             s.sRateCtrlRange = ";;1,1,1";
             s.sRateCtrl = "1";
         },
         {"N/A"},
         "N/A",
         "-1",
         false},
        {"the bit rate of H.264",
         "Zelm",
         5,
         false,
         [](CamSettingItem& s, CameraSetting::CameraSettingView& v) {
             v.cmbFormat.Single("H.264");
             // H.264 takes the last group: codes 4 to 6 are "512K", "768K" and "1024K", and "Full"
             // is put in front although the range doesn't include 0. The stored "5" selects
             // "768K".
             s.sBitrateRange = "0,8,1;0,8,1;4,6,1";
             s.sBitrate = "5";
         },
         {"Full", "512K", "768K", "1024K"},
         "768K",
         "5",
         false},
        {"formats by their codes",
         "Zelm",
         0,
         false,
         [](CamSettingItem& s, CameraSetting::CameraSettingView&) {
             // The list keeps the order of the codes: 256 is shown as "MJPEG" and 1024 as "H.264".
             // The stored "MPEG4" is in neither, so the first format is selected and stored.
             s.sVideoFormatList = "256,1024";
             s.sVideoFormat = "MPEG4";
         },
         {"MJPEG", "H.264"},
         "MJPEG",
         "MJPEG",
         false},
        {"a format code that is no number",
         "Zelm",
         0,
         false,
         [](CamSettingItem& s, CameraSetting::CameraSettingView&) {
             // A bad code costs its own entry alone: it becomes an empty item and one log line,
             // while "MJPEG" before it stays usable.
             s.sVideoFormatList = "256,x";
             s.sVideoFormat = "MJPEG";
         },
         {"MJPEG", ""},
         "MJPEG",
         "MJPEG",
         false,
         true},
        {"the sizes of the format shown",
         "Zelm",
         1,
         false,
         [](CamSettingItem& s, CameraSetting::CameraSettingView& v) {
             v.cmbFormat.Single("MPEG4");
             // Sizes are grouped by format too, and MPEG4 reads the second group, so neither
             // 640x480 nor 1280x720 may appear.
             s.sResolutionList = "640x480;704x480,352x240;1280x720";
             s.sResolution = "352x240";
         },
         {"704x480", "352x240"},
         "352x240",
         "352x240",
         false},
        {"no sizes: the stored one alone",
         "Zelm",
         1,
         false,
         [](CamSettingItem& s, CameraSetting::CameraSettingView& v) {
             v.cmbFormat.Single("H.264");
             // H.264's group is empty here. The 640x480 in the first group must not be borrowed;
             // the list falls back to the stored size.
             s.sResolutionList = "640x480;;";
             s.sResolution = "1280x720";
         },
         {"1280x720"},
         "1280x720",
         "1280x720",
         false},
        {"ONVIF sizes, every group",
         "Zelm",
         1,
         true,
         [](CamSettingItem& s, CameraSetting::CameraSettingView&) {
             // For ONVIF the semicolon separates groups of sizes that share a frame-rate range,
             // not formats, so the sizes of both groups go into one list.
             s.sOnvifResolution[0] = "640x480,320x240;1280x720";
             s.sResolution = "1280x720";
         },
         {"640x480", "320x240", "1280x720"},
         "1280x720",
         "1280x720",
         false},
        {"ONVIF frame rates of the size's group",
         "Zelm",
         2,
         true,
         [](CamSettingItem& s, CameraSetting::CameraSettingView& v) {
             s.sOnvifResolution[0] = "640x480,320x240;1280x720";
             // The shown 1280x720 stands in the second size group, so the second range "1,2,1"
             // applies: "Full", "1" and "5".
             s.sOnvifFPSRange[0] = "1,5,1;1,2,1";
             s.sFPS = "2";
             v.cmbResolution.Single("1280x720");
         },
         {"Full", "1", "5"},
         "5",
         "2",
         true},
        {"ONVIF frame rates of a size in no group",
         "Zelm",
         2,
         true,
         [](CamSettingItem& s, CameraSetting::CameraSettingView& v) {
             s.sOnvifResolution[0] = "640x480,320x240;1280x720";
             // 800x600 is in neither group, and the first range is used: "1,3,1" gives "Full",
             // "1", "5" and "10".
             s.sOnvifFPSRange[0] = "1,3,1;1,2,1";
             s.sFPS = "2";
             v.cmbResolution.Single("800x600");
         },
         {"Full", "1", "5", "10"},
         "5",
         "2",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called for its side effect: it moves the mark past whatever earlier cases logged, so the
        // count at the end belongs to this case alone.
        NewLogLines("");
        view = {};
        // The counter must start at 0 in every case, as the checks below expect the placed list on
        // the first row, at 360.
        row = 0;
        CamSettingItem& s = PlainStream(c.deviceType);
        c.setup(s, view);
        StreamContext w = Context();
        choices.CameraDetailVauleAssign(w, c.item, c.onvif);
        const Combo& list = *CameraSetting::StreamList(view, c.item);
        EXPECT_EQ(list.items, c.items);
        EXPECT_EQ(list.Text(), c.selected);
        EXPECT_EQ(CameraSetting::StoredStreamValue(items[0], c.item), c.storedAfter);
        EXPECT_EQ(row, c.placed ? 1 : 0);
        if (c.placed) {
            EXPECT_TRUE(list.visible && list.topTwips == 360);
        }
        EXPECT_EQ(NewLogLines("Form_CameraSetting - CameraDetailVauleAssign"), c.logged ? 1 : 0);
    }
}

// Unlike the cases above, one context serves several calls in a row, so the row counter and the
// lists carry over from one call to the next. The order frame rate, rate control, quality is what
// stacks them from the top.
TEST_F(StreamChoicesTest, APlainStreamsRowsStackAndItsListsAreCleanedOnTheWay) {
    CamSettingItem& s = PlainStream();
    view.cmbFormat.Single("MPEG4");
    // Once the trailing ";" is gone a single group is left, and MPEG4, which reads the second,
    // finds none.
    s.sFPSRange = "1,5,1;";
    s.sRateCtrlRange = "0,1,1;0,1,1;0,1,1";
    s.sQualityRange = "1,5,1;1,5,1;1,5,1";
    zelm->iSub_CH_VideoID[0] = 2;
    StreamContext w = Context();
    for (int16_t item : {2, 3, 4}) choices.CameraDetailVauleAssign(w, item, false);
    EXPECT_EQ(s.sFPSRange, "1,5,1") << "the trailing \";\" goes";
    EXPECT_EQ(view.cmbCameraDetail[0].Text(), "N/A") << "MPEG4 has no frame-rate group";
    EXPECT_EQ(view.cmbCameraDetail[1].topTwips, 360) << "the fixed frame rate leaves its row";
    EXPECT_EQ(view.lbCamDetail[1].topTwips, 413);
    EXPECT_EQ(view.cmbCameraDetail[2].topTwips, 740);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(view.Cmb_VideoID.items, ChoiceItems{"2"});

    // Other numbers fill nothing, but the video id is shown all the same.
    view.Cmb_VideoID.Clear();
    choices.CameraDetailVauleAssign(w, 6, false);
    choices.CameraDetailVauleAssign(w, -1, false);
    EXPECT_EQ(view.Cmb_VideoID.items, ChoiceItems{"2"});
    EXPECT_EQ(row, 2);
}

// Runs CheckRelativeformat() on rules that narrow the frame rates or bit rates for one format and
// size. Where no limit applies it returns false and leaves the list, the stored value and the row
// counter alone.
TEST_F(StreamChoicesTest, RelativeFormatRulesLimitTheFrameRateAndTheBitRate) {
    // One pair of braces per format, in the order MJPEG, MPEG4, H.264. An entry is a size, then
    // its frame-rate codes, then its bit-rate codes; empty angle brackets set no limit. MJPEG at
    // 1280x720 is thus held to frame rates 2 and 3 ("5" and "10") and bit rates 5 to 7.
    const std::string example = "{640x480<1|2|3><>,1280x720<2|3><5|6|7>}{}{1280x720<><6>}";
    struct Case {
        const char* name;
        std::string rule;
        const char* format;
        const char* resolution;
        // 0 asks for the frame rate and 1 for the bit rate; another number, such as the 2 tried
        // below, changes nothing.
        int16_t which;
        bool result;
        ChoiceItems items;  // of the list asked for
        std::string selected;
        std::string storedAfter;  // sFPS or sBitrate, "3" and "4" before
        // Filling the frame rate takes a row each time an entry applies, so two applying entries
        // bring it to 2. Filling the bit rate leaves it at 0.
        int16_t rowAfter;         // from 0
        bool logged = false;
    };
    // The stored frame rate 3 is among 2 and 3 and is kept as "10". The stored bit rate 4 isn't
    // among 5 to 7, so the first one, "768K", is selected and "5" stored. An entry applies when
    // its size text contains the shown size, which is why 1640x480 also limits 640x480.
    const Case cases[] = {
        {"no rule", "{}{}{}", "MJPEG", "1280x720", 0, false, {"old"}, "old", "3", 0},
        {"an empty rule", "", "MJPEG", "1280x720", 1, false, {"old"}, "old", "4", 0},
        {"MJPEG 1280x720 frame rates", example, "MJPEG", "1280x720", 0, true, {"5", "10"}, "10", "3", 1},
        {"MJPEG 1280x720 bit rates",
         example,
         "MJPEG",
         "1280x720",
         1,
         true,
         {"768K", "1024K", "1536K"},
         "768K",
         "5",
         0},
        {"MJPEG 640x480: any bit rate", example, "MJPEG", "640x480", 1, false, {"old"}, "old", "4", 0},
        {"MPEG4: no limits", example, "MPEG4", "1280x720", 0, false, {"old"}, "old", "3", 0},
        {"H.264: any frame rate", example, "H.264", "1280x720", 0, false, {"old"}, "old", "3", 0},
        {"H.264: one bit rate", example, "H.264", "1280x720", 1, true, {"1024K"}, "1024K", "6", 0},
        {"another format reads MJPEG's", example, "JPEG2000", "1280x720", 0, true, {"5", "10"}, "10", "3", 1},
        {"a stored code not offered",
         "{640x480<1|2><>}",
         "MJPEG",
         "640x480",
         0,
         true,
         {"1", "5"},
         "1",
         "1",
         1},
        {"1640x480 applies to 640x480", "{1640x480<4><>}", "MJPEG", "640x480", 0, true, {"15"}, "15", "4", 1},
        {"two entries apply: the second fills, a row lower",
         "{640x480<1><>,640x480||b<5><>}",
         "MJPEG",
         "640x480",
         0,
         true,
         {"20"},
         "20",
         "5",
         2},
        {"another number", example, "MJPEG", "1280x720", 2, false, {"old"}, "old", "3", 0},
        {"a code that is no number",
         "{640x480<2|x><>}",
         "MJPEG",
         "640x480",
         0,
         true,
         {"5", ""},
         "5",
         "2",
         1,
         true},
        {"an entry without its parts",
         "{640x480}",
         "MJPEG",
         "640x480",
         0,
         false,
         {"old"},
         "old",
         "3",
         0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewLogLines("");
        view = {};
        row = 0;
        CamSettingItem& s = PlainStream();
        s.sRelativeFormat = c.rule;
        s.sFPS = "3";
        s.sBitrate = "4";
        view.cmbFormat.Single(c.format);
        view.cmbResolution.Single(c.resolution);
        Combo& list = view.cmbCameraDetail[c.which == 1 ? 3 : 0];
        // A marker: if "old" is still there afterwards, the call did not touch the list.
        list.Single("old");
        StreamContext w = Context();
        EXPECT_EQ(choices.CheckRelativeformat(w, c.which), c.result);
        EXPECT_EQ(list.items, c.items);
        EXPECT_EQ(list.Text(), c.selected);
        EXPECT_EQ(c.which == 1 ? s.sBitrate : s.sFPS, c.storedAfter);
        EXPECT_EQ(row, c.rowAfter);
        if (c.which == 0 && c.result) {
            // The counter already points at the next free row, so the list itself stands one row
            // above it.
            EXPECT_EQ(list.topTwips, CameraSetting::DetailRowTop(c.rowAfter - 1));
        }
        EXPECT_EQ(NewLogLines("Form_CameraSetting - CheckRelativeformat"), c.logged ? 1 : 0);
    }
}

// Checks the refill after the shown size changes. The frame rate and the bit rate are rebuilt from
// the bounds of the matching sizes, "Full" or "FULL" being selected when offered, while a size
// that matches nothing leaves the frame rate as it was.
TEST_F(StreamChoicesTest, AZelm740ResolutionChangeRefillsTheFrameRateAndTheBitRate) {
    struct Case {
        const char* name;
        const char* format;
        const char* sizes;
        // Upper bounds first, then lower ones, with one number per entry of `sizes`.
        VornBoundLists fps, bps;
        const char* shown;
        const char* rateControl;
        ChoicesWant frameRate, bitrate;
    };
    // For MPEG4 with CBR each matching size adds its range: 1 to 2 and then 3 to 4 give "64k" to
    // "512k". VBR turns the bit rate into "N/A" even when no size matches. A frame-rate bound of 9
    // is cut to the table's end at "20", and the refill stops there, so the bit rate keeps "old".
    const Case cases[] = {
        {"frame rates from 0",
         "h264",
         "1280x720",
         {{3}, {0}},
         {{8}, {0}},
         "1280x720",
         "CBR",
         {ChoiceItems{"Full", "1", "5", "10"}, "Full"},
         {ChoiceItems{"Full", "64k", "128k", "256k", "512k", "768k", "1024k", "1536k", "2048k"}, "Full"}},
        {"frame rates from 2",
         "h264",
         "1280x720",
         {{4}, {2}},
         {{8}, {1}},
         "1280x720",
         "VBR",
         {ChoiceItems{"5", "10", "15", "FULL"}, "FULL"},
         {ChoiceItems{"N/A"}, "N/A"}},
        {"MPEG4 with VBR, nothing matching",
         "mpeg4",
         "640x480",
         {{4}, {2}},
         {{8}, {1}},
         "1280x720",
         "VBR",
         {ChoiceItems{"old"}, "old"},
         {ChoiceItems{"N/A"}, "N/A"}},
        {"H.264, nothing matching",
         "h264",
         "640x480",
         {{4}, {2}},
         {{8}, {1}},
         "1280x720",
         "CBR",
         {ChoiceItems{"old"}, "old"},
         {ChoiceItems{"old"}, "old"}},
        {"MPEG4 CBR: every matching size's range",
         "mpeg4",
         "720x480,720x480||b",
         {{1, 1}, {0, 0}},
         {{2, 4}, {1, 3}},
         "720x480",
         "CBR",
         {ChoiceItems{"Full", "1"}, "Full"},
         {ChoiceItems{"64k", "128k", "256k", "512k"}, "64k"}},
        {"JPEG: the bit rate matches whole entries only",
         "jpeg",
         "1280x720||a",
         {{2}, {0}},
         {{8}, {0}},
         "1280x720",
         "N/A",
         {ChoiceItems{"Full", "1", "5"}, "Full"},
         {ChoiceItems{}, ""}},
        {"a bound outside the choices ends it",
         "h264",
         "1280x720",
         {{9}, {0}},
         {{8}, {0}},
         "1280x720",
         "CBR",
         {ChoiceItems{"Full", "1", "5", "10", "15", "20"}, "Full"},
         {ChoiceItems{"old"}, "old"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *vorn = VornInfo{};
        view = {};
        // ChangeResolutionToUpdateFPSBPS() gets no channel number, so the one shown here is what
        // leads it to the fifth stream, the same one Stream() returns.
        view.lbCamNo = "5";
        // Just this format's slot is filled; the others stay as a fresh VornInfo has them, so
        // reading a wrong slot would not produce the expected lists.
        const int f = CameraSetting::FormatSlot(c.format);
        Stream().sResolutionList[static_cast<std::size_t>(f)] = c.sizes;
        Stream().FPS[static_cast<std::size_t>(f)] = c.fps;
        Stream().BPS[static_cast<std::size_t>(f)] = c.bps;
        view.cmbFormat.Single(c.format);
        view.cmbResolution.Single(c.shown);
        view.cmbCameraDetail[1].Single(c.rateControl);
        view.cmbCameraDetail[0].Single("old");
        view.cmbCameraDetail[3].Single("old");
        // Without a rate control the bit-rate list starts empty. The JPEG case expects it to stay
        // so, as "1280x720||a" is not the whole text "1280x720", although the frame rate accepts
        // it.
        if (std::string(c.rateControl) == "N/A") view.cmbCameraDetail[3].Clear();
        StreamContext w = Context();
        choices.ChangeResolutionToUpdateFPSBPS(w);
        ExpectList(view.cmbCameraDetail[0], c.frameRate, "frame rate");
        ExpectList(view.cmbCameraDetail[3], c.bitrate, "bit rate");
    }
}

}  // namespace

#include "client/monitor/EventMonitorTexts.h"
#include "client/monitor/EventKinds.h"
#include "client/monitor/EventRows.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

#include <gtest/gtest.h>

using namespace eventmonitor;

TEST(EventMonitorTexts, OptionCaptionsAreFittedBesideTheirBox) {
    // Seven pixels a character; a control of 152 pixels keeps a = 140.
    const auto measure = [](const std::string& s) { return int32_t(7 * s.size()); };
    struct Case {
        const char* text;
        int16_t keepEnd;
        int32_t width;
        const char* caption;
    };
    const Case cases[] = {
        {"Search All", 0, 152, "Search All"},                      // fits
        {"Search Start Time :", 0, 152, "Search Start Time :"},    // 133 px: within a
        {"abcdefghijklmnopqrst", 0, 152, "abcdefghijklmnopqrst"},  // exactly a
        {"abcdefghijklmnopqrstu", 0, 152, "abcdefghijklmnopq~"},   // 147 > a: 17 fit in a - 20
        {"abcdefghijklmnopqrstu", 1, 152, "~efghijklmnopqrstu"},   // right to left: the end
        {"Search by Event type", 0, 30, "~"},                      // not one character fits
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitOptionCaption(c.text, c.keepEnd, c.width, measure), c.caption)
            << c.text << " in " << c.width;
}

TEST(EventMonitorTexts, ComposedLabelsKeepTheBlankTheirTextBrings) {
    g_Language = 1;
    const auto headers = EventListHeaders();
    EXPECT_EQ(headers[colNVRTime], "NVR  Time");
    EXPECT_EQ(headers[colZelmNo], "Zelm NO.");
    EXPECT_EQ(headers[colZelmOnLine], "Zelm On-Line");
    EXPECT_EQ(headers[colEventModeText], "");
    const auto labels = DetailLabels();
    EXPECT_EQ(labels[0], "NVR NO. :");
    EXPECT_EQ(labels[1], "NVR  Name :");
    EXPECT_EQ(labels[8], "Play Time(SYSTEM) :");
    EXPECT_EQ(TitleText(true), "Log Event List");
    EXPECT_EQ(EventTypeItems().at(9), "Foreign Object Reset ");
}

TEST(EventMonitorTexts, TheRecorderListSkipsSlotsWithoutAnAddressAndKeepsTheNumbers) {
    g_ZelmInfo[0].sZelm_IP = "10.0.0.1";
    g_ZelmInfo[0].sZelm_Name = "Hall";
    g_ZelmInfo[4].sZelm_IP = "10.0.0.5";
    g_ZelmInfo[4].sZelm_Name = "Yard";
    EXPECT_EQ(RecorderListItems(), (std::vector<std::string>{"1 : Hall", "5 : Yard"}));
}

TEST(EventKinds, EachKindHasItsPictureAndTextAndTheRestAreUnknown) {
    struct Case {
        const char* name;
        int16_t picture;
        int32_t text;
    };
    const Case cases[] = {
        {"MD", 1, 191},
        {"DI", 2, 192},
        {"THREAT", 3, 677},
        {"THREAT_RESET", 4, 682},
        {"OBJECT_LOSS", 5, 675},
        {"OBJECT_LOSS_RESET", 6, 681},
        {"TRIPLE_WIRE", 7, 676},
        {"OBJECT_COUNT", 8, 699},
        {"UNATTENDED_OBJECT", 9, 700},
        {"UNATTENDED_OBJECT_RESET", 10, 701},
        {"MANUAL", 11, 702},
        {"FACE_COUNT", 12, 727},
        {"CUSTOM", 13, 747},
        {"md", 14, 728},  // names compare exactly
        {"VIDEO_LOSS", 14, 728},
        {"", 14, 728},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EventKindPicture(c.name), c.picture) << c.name;
        EXPECT_EQ(EventKindText(c.name), c.text) << c.name;
        EXPECT_EQ(EventPicAssignPicture(c.name, 0), c.picture) << "a new row: " << c.name;
    }
    // A row moving down with an empty name keeps the picture its cell had.
    EXPECT_EQ(EventPicAssignPicture("", 1), std::nullopt);
    EXPECT_EQ(EventPicAssignPicture("X", 1), kUnknownPicture);
    EXPECT_EQ(EventPicAssignPicture("DI", 1), 2);
}

// The camera answer texts: status table, event list, preset list and the
// lines of a search by time, with the malformed inputs a camera may send.
#include <gtest/gtest.h>

#include <string>

#include "session/control/CameraTexts.h"

namespace {

TEST(CameraTexts, StatusTableTakesLines2And12And13) {
    std::string text = "head\n2,1,0\n";
    for (int line = 3; line <= 11; ++line) text += "x\n";
    text += "512,256,,7\n25,15\n";
    const CameraStatusTable t = ParseCameraStatus(text.data(), text.size());
    EXPECT_EQ(t.status[0], 2);
    EXPECT_EQ(t.status[1], 1);
    EXPECT_EQ(t.status[2], 0);
    EXPECT_EQ(t.status[15], 0);
    EXPECT_EQ(t.bitrate[0], 512);
    EXPECT_EQ(t.bitrate[2], 0);
    EXPECT_EQ(t.bitrate[3], 7);
    EXPECT_EQ(t.fps[1], 15);
    // More than 16 values, a text shorter than its lines, no zero at the end.
    const std::string many = "h\n1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,9,9,9";
    EXPECT_EQ(ParseCameraStatus(many.data(), many.size()).status[15], 1);
    const char cut[3] = {'h', '\n', '3'};
    EXPECT_EQ(ParseCameraStatus(cut, sizeof cut).status[0], 3);
    EXPECT_EQ(ParseCameraStatus(nullptr, 10).status[0], 0);
}

TEST(CameraTexts, EventListReportsEveryCompleteItemUpToCount) {
    const std::string two = "2\n1:3:7:1766000000:,2:4:8:1766000100:\n";
    struct Case {
        std::string text;
        int count;
        std::size_t reported;
    } cases[] = {
        {two, 10, 2},  // the last item is kept
        {two, 1, 1},
        {two, 0, 0},
        {"2\n1:3:7:,2:4:8:9:\n", 10, 1},  // an item short of a field is skipped
        {"2\n1:3:7:9", 10, 0},            // the last field has no ':'
        {"only one line", 10, 0},
        {"", 10, 0},
    };
    for (const Case& c : cases) {
        const auto events = ParseCameraEvents(c.text.data(), c.text.size(), c.count);
        EXPECT_EQ(events.size(), c.reported) << c.text << " count " << c.count;
    }
    const auto events = ParseCameraEvents(two.data(), two.size(), 10);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].channel, "2");
    EXPECT_EQ(events[1].type, "4");
    EXPECT_EQ(events[1].index, "8");
    EXPECT_EQ(events[1].time, "1766000100");
}

TEST(CameraTexts, PresetItemsWithoutColonAreSkipped) {
    const auto presets = ParseCameraPresets("1:Door,bad,2:Gate:east,,");
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0].id, "1");
    EXPECT_EQ(presets[0].name, "Door");
    EXPECT_EQ(presets[1].id, "2");
    EXPECT_EQ(presets[1].name, "Gate:east");
    EXPECT_TRUE(ParseCameraPresets("").empty());
    EXPECT_TRUE(ParseCameraPresets(std::string("no colon at all")).empty());
}

TEST(CameraTexts, RecordedLinesSkipTheHeaderAndStopAtAShortLine) {
    const std::string text =
        "header\r\n"
        "3:2026:12:17:08:00:00:2026:12:17:09:30:15:FFF0\r\n"
        "1:0:0:0:0:0:0:2026:12:17:09:00:00\r\n"
        "2:2026:12:17\r\n"
        "4:2026:12:17:08:00:00:2026:12:17:09:30:15:x\r\n";
    const auto lines = ParseCameraRecordedLines(text.data(), text.size(), 16);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].channel, 3);
    EXPECT_EQ(lines[0].begin, 1797494400);  // 2026-12-17 08:00:00 UTC
    EXPECT_EQ(lines[0].end, 1797494400 + 5415);
    EXPECT_EQ(lines[0].range, "FFF0");
    EXPECT_EQ(lines[1].begin, 0);  // year 0: no time
    EXPECT_EQ(lines[1].range, "");
    EXPECT_EQ(ParseCameraRecordedLines(text.data(), text.size(), 1).size(), 1u);
    EXPECT_EQ(CameraTimeText(1797494400 + 5415), "2026:12:17:09:30:15");
    EXPECT_EQ(CameraTimeText(0), "1970:01:01:00:00:00");
}

}  // namespace

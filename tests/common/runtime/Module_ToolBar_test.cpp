/*
 * Checks how a tray balloon is cut to the fields of the notification record and passed to the tray
 * shell, and the byte layout and version helpers beside it. Two global flags steer it:
 * g_bTrayBalloon decides whether anything is sent, and g_bTrayWide selects the wide or the narrow
 * record. A recording shell takes the place of the real one, so a test can compare what was sent
 * with what the record holds.
 */
#include "common/runtime/Module_ToolBar.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RecordingShell : Module_ToolBar::ITrayShell {
    struct Call {
        std::string title, text;
        uint32_t flags;
        int32_t timeout;
    };
    std::vector<Call> calls;
    // The title comes first here, while ShowTrayBalloon takes the text first.
    void ShowBalloon(const std::string& title, const std::string& text, uint32_t iconFlags,
                     int32_t timeoutMs) override {
        calls.push_back({title, text, iconFlags, timeoutMs});
    }
};

class TrayTest : public ::testing::Test {
protected:
    void SetUp() override { Module_ToolBar::SetTrayShell(&shell_); }
    // The module holds a plain pointer to shell_, so it must be cleared before the fixture is
    // destroyed. The flags are global and would carry over into later tests.
    void TearDown() override {
        Module_ToolBar::SetTrayShell(nullptr);
        g_bTrayBalloon = 0;
        g_bTrayWide = 0;
    }
    RecordingShell shell_;
};

}  // namespace

TEST_F(TrayTest, WithoutBalloonsNothingIsSent) {
    g_bTrayBalloon = 0;
    g_bTrayWide = -1;
    Module_ToolBar::ShowTrayBalloon("text", " ", 1, 1000);
    EXPECT_TRUE(shell_.calls.empty());
}

// The wide limits are 255 and 63 characters, one less than the 256 and 64 that the narrow record
// fills.
TEST_F(TrayTest, WideBalloonTextsAreCutToTheirFields) {
    g_bTrayBalloon = -1;
    g_bTrayWide = -1;
    Module_ToolBar::ShowTrayBalloon(std::string(300, 'x'), std::string(70, 'T'), 1, 1000);
    ASSERT_EQ(shell_.calls.size(), 1u);
    EXPECT_EQ(shell_.calls[0].text, std::string(255, 'x'));
    EXPECT_EQ(shell_.calls[0].title, std::string(63, 'T'));
    EXPECT_EQ(shell_.calls[0].flags, 1u);
    EXPECT_EQ(shell_.calls[0].timeout, 1000);
    EXPECT_EQ(Module_ToolBar::TrayDataW().uFlags, Module_ToolBar::kNifInfo);

    // A text within the limit arrives byte for byte, including its three-byte UTF-8 character, and
    // a title of one blank is not trimmed away.
    Module_ToolBar::ShowTrayBalloon("Shutdown in 3 s \xE5\x81\x9C", " ", 1, 1000);
    EXPECT_EQ(shell_.calls[1].text, "Shutdown in 3 s \xE5\x81\x9C");
    EXPECT_EQ(shell_.calls[1].title, " ");
}

// The narrow fields are filled to the last byte with no closing zero: "Found" is followed by 59
// blanks to make 64. The shell still gets the title without the padding.
TEST_F(TrayTest, NarrowBalloonTextsArePaddedAndCut) {
    g_bTrayBalloon = -1;
    g_bTrayWide = 0;
    Module_ToolBar::ShowTrayBalloon(std::string(300, 'x'), "Found", 1, 1000);
    EXPECT_EQ(Module_ToolBar::TrayDataA().szInfo, std::string(256, 'x'));
    EXPECT_EQ(Module_ToolBar::TrayDataA().szInfoTitle, "Found" + std::string(59, ' '));
    ASSERT_EQ(shell_.calls.size(), 1u);
    EXPECT_EQ(shell_.calls[0].title, "Found");
}

// Each character takes two bytes, low byte first, and the rest of the field is zeroed. The 0xEE
// filling would show any byte left unwritten.
TEST(TrayRecord, CopyStringToBytesEndsInATwoByteZero) {
    std::vector<uint8_t> field(128, 0xEE);
    Module_ToolBar::CopyStringToBytes("abc", field.data(), 128);
    EXPECT_EQ(std::vector<uint8_t>(field.begin(), field.begin() + 6),
              (std::vector<uint8_t>{'a', 0, 'b', 0, 'c', 0}));
    for (size_t i = 6; i < 128; ++i) {
        ASSERT_EQ(field[i], 0) << i;
    }

    std::vector<uint8_t> small(8, 0xEE);
    // Eight bytes hold three characters and the two-byte zero, so "def" is dropped.
    Module_ToolBar::CopyStringToBytes("abcdef", small.data(), 8);
    EXPECT_EQ(small, (std::vector<uint8_t>{'a', 0, 'b', 0, 'c', 0, 0, 0}));

    // An empty text writes nothing at all, so the old content stays in the field.
    Module_ToolBar::CopyStringToBytes("", small.data(), 8);  // untouched
    EXPECT_EQ(small[0], 'a');
}

TEST(TrayRecord, SizesAndVersionNumbers) {
    struct Case {
        int16_t wide, balloon;
        int32_t size, charBytes;
    };
    // The record size depends on both flags, but the bytes for 128 characters depend on the wide
    // flag alone: 256 when wide, 128 when narrow.
    for (const Case& c :
         {Case{-1, -1, 936, 256}, Case{0, -1, 488, 128}, Case{-1, 0, 152, 256}, Case{0, 0, 88, 128}}) {
        g_bTrayWide = c.wide;
        g_bTrayBalloon = c.balloon;
        EXPECT_EQ(Module_ToolBar::GetNotifyIconDataSize(), c.size);
        EXPECT_EQ(Module_ToolBar::GetCharBytes(128), c.charBytes);
    }
    g_bTrayWide = g_bTrayBalloon = 0;

    int32_t major, minor, low, high;
    bool nt;
    // The bytes are read from the lowest up: 05 is major, 01 minor, 0x28 gives 40 and 0x0A gives
    // 10.
    Module_ToolBar::GetWinVersion(0x0A280105u, major, minor, low, high, nt);
    EXPECT_EQ(major, 5);
    EXPECT_EQ(minor, 1);
    EXPECT_EQ(low, 40);
    EXPECT_EQ(high, 10);
    EXPECT_TRUE(nt);
    // The top bit is set, so this is not NT, and the top byte 0xC0 is 192.
    Module_ToolBar::GetWinVersion(0xC0000A04u, major, minor, low, high, nt);
    EXPECT_FALSE(nt);
    EXPECT_GE(high, 128);
}

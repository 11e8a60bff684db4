// The recorded-picture blocks and the remote-host event record: exact bytes
// both ways, and refusals of what does not hold together.
#include "session/media/RecordedPicture.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/MediaWords.h"
#include "session/media/RemoteEvent.h"

namespace {

// Outlives every block description that points into it: GoodBlock stores only its address and its
// length of 7, the 7 seen at byte 20 of the expected header.
const std::vector<uint8_t> kFrame = {0, 0, 0, 1, 0x65, 0x88, 0x84};

// Gives the valid starting block, 24 header bytes plus 7 of frame. The refusal cases each spoil a
// fresh one, so a refusal comes from the spoiled part alone.
std::vector<uint8_t> GoodBlock() {
    RecordedPictureBlock b;
    b.codec = MEDIA_CODEC_H264;
    b.seconds = 0x01020304;
    b.milliseconds = 999;
    b.channel = 7;
    b.width = 176;
    b.height = 144;
    b.frame = kFrame.data();
    b.frameLength = static_cast<uint32_t>(kFrame.size());
    return RecordedPictureComposeBlock(b);
}

}  // namespace

TEST(RecordedPicture, CommandReplyAndBlockHaveTheirBytes) {
    uint8_t cmd[RECORDED_PICTURE_COMMAND_LENGTH];
    // Each byte of the time, channel and tag differs, so a swapped field or byte order shows:
    // 0x11223344 must come out as 44 33 22 11 from byte 4.
    RecordedPictureComposeCommand({0x11223344, 0x0506, 0x0708}, cmd);
    EXPECT_EQ(
        std::vector<uint8_t>(cmd, cmd + sizeof cmd),
        (std::vector<uint8_t>{0x03, 0xA0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0x06, 0x05, 0x08, 0x07, 0, 0, 0, 0}));
    RecordedPictureCommand c;
    ASSERT_TRUE(RecordedPictureParseCommand(cmd, sizeof cmd, &c));
    EXPECT_EQ(c.time, 0x11223344u);
    EXPECT_EQ(c.channel, 0x0506);
    EXPECT_EQ(c.tag, 0x0708);
    EXPECT_FALSE(RecordedPictureParseCommand(cmd, sizeof cmd - 1, &c));
    cmd[0] = 0x01;  // the stream command's word
    EXPECT_FALSE(RecordedPictureParseCommand(cmd, sizeof cmd, &c));

    uint8_t reply[RECORDED_PICTURE_REPLY_LENGTH];
    RecordedPictureComposeReply({RECORDED_PICTURE_NONE, 5, 6, 7, 8}, reply);
    EXPECT_EQ(std::vector<uint8_t>(reply, reply + sizeof reply),
              (std::vector<uint8_t>{1, 0, 0, 0, 5, 0, 0, 0, 6, 0, 7, 0, 8, 0, 0, 0}));
    RecordedPictureReply r;
    ASSERT_TRUE(RecordedPictureParseReply(reply, sizeof reply, &r));
    EXPECT_EQ(r.result, RECORDED_PICTURE_NONE);
    EXPECT_EQ(r.blockLength, 8u);
    EXPECT_FALSE(RecordedPictureParseReply(reply, sizeof reply - 1, &r));

    const std::vector<uint8_t> block = GoodBlock();
    // Only the header is compared here; the frame bytes behind it are checked through the parsed
    // block below.
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + RECORDED_PICTURE_HEADER_LENGTH),
              (std::vector<uint8_t>{'R',  'P',  'I', 'C', 24,  0, 0x04, 0x01, 0x04, 0x03, 0x02, 0x01,
                                    0xE7, 0x03, 7,   0,   176, 0, 144,  0,    7,    0,    0,    0}));
    RecordedPictureBlock b;
    ASSERT_TRUE(RecordedPictureParseBlock(block.data(), block.size(), &b));
    EXPECT_EQ(b.codec, MEDIA_CODEC_H264);
    EXPECT_EQ(b.seconds, 0x01020304u);
    EXPECT_EQ(b.milliseconds, 999);
    EXPECT_EQ(b.channel, 7);
    EXPECT_EQ(std::vector<uint8_t>(b.frame, b.frame + b.frameLength), kFrame);
}

TEST(RecordedPicture, BlocksThatDoNotHoldTogetherAreRefused) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // The patches build on GoodBlock's bytes. Its milliseconds are E7 03 (999), so E8 in byte 12
    // makes 1000; 0x80 in byte 23 turns the frame length 7 into 0x80000007.
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }},
        {"header only", [](auto& b) { b.resize(RECORDED_PICTURE_HEADER_LENGTH); }},
        {"cut short of its frame", [](auto& b) { b.pop_back(); }},
        {"bytes after its frame", [](auto& b) { b.push_back(0); }},
        {"another magic", [](auto& b) { b[0] = 'X'; }},
        {"another header length", [](auto& b) { b[4] = 28; }},
        {"unknown codec", [](auto& b) { b[6] = 0x05; }},
        {"a thousand milliseconds", [](auto& b) { b[12] = 0xE8; }},
        {"a frame length past the end", [](auto& b) { b[23] = 0x80; }},
        {"a frame of no bytes",
         [](auto& b) {
             // Cutting the frame and zeroing its length keeps the two in agreement, so only the
             // emptiness is left to refuse. One byte is enough, as the upper three of the length 7
             // are already zero.
             b.resize(RECORDED_PICTURE_HEADER_LENGTH);
             b[20] = 0;
         }},
        {"above the largest block",
         [](auto& b) {
             // Header plus n is exactly one byte above the limit and equals the real size, so the
             // length field is consistent and only the limit can refuse the block.
             const uint32_t n = RECORDED_PICTURE_MAX_BLOCK - RECORDED_PICTURE_HEADER_LENGTH + 1;
             b.resize(RECORDED_PICTURE_MAX_BLOCK + 1);
             for (int i = 0; i < 4; ++i) b[20 + i] = static_cast<uint8_t>(n >> (8 * i));
         }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block = GoodBlock();
        c.spoil(block);
        RecordedPictureBlock b;
        EXPECT_FALSE(RecordedPictureParseBlock(block.data(), block.size(), &b)) << c.what;
    }
    RecordedPictureBlock b;
    // The length of 100 exceeds the header, so a check for short input alone would not catch the
    // null pointer.
    EXPECT_FALSE(RecordedPictureParseBlock(nullptr, 100, &b));
}

TEST(RemoteEvent, ARecordHasItsBytesAndOnlyAWholeOneIsTaken) {
    const RemoteEventRecord sent{1'700'000'123, 8193, 2, 3, 0xFFFFFFFF, 64, 9};
    uint8_t bytes[REMOTE_EVENT_RECORD_LENGTH];
    RemoteEventCompose(sent, bytes);
    // 1'700'000'123 is 0x6553F17B and 8193 is 0x2001, both low byte first. The fields after byte
    // 12 are covered by the round trip below.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 12),
              (std::vector<uint8_t>{0x05, 0xA0, 0, 0, 0x7B, 0xF1, 0x53, 0x65, 0x01, 0x20, 0, 0}));
    RemoteEventRecord got;
    ASSERT_TRUE(RemoteEventParse(bytes, sizeof bytes, &got));
    EXPECT_EQ(got, sent);
    EXPECT_FALSE(RemoteEventParse(bytes, sizeof bytes - 1, &got));
    const std::vector<uint8_t> longer(bytes, bytes + sizeof bytes);
    std::vector<uint8_t> extra = longer;
    extra.push_back(0);
    EXPECT_FALSE(RemoteEventParse(extra.data(), extra.size(), &got));
    const std::string text = "<Event><Type>2001</Type><Channel>1</Channel></Event>";
    // The text has 52 characters, so 32 bytes can be read from it; it starts with '<' where a
    // record has 0x05.
    EXPECT_FALSE(RemoteEventParse(reinterpret_cast<const uint8_t*>(text.data()), 32, &got));
}

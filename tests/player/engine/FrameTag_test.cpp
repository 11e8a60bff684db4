// The frame tag header: exact bytes of composed headers, parsing of known,
// unknown and malformed items, and the bounds a parse must keep.
#include "player/engine/FrameTag.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Compose(FrameTagItems items, size_t capacity = 64) {
    Bytes out(capacity, 0xEE);
    if (ComposeFrameTagHeader(items, out.data(), out.size()) != 0) return {};
    out.resize(items.headerLength);
    return out;
}

TEST(FrameTag, ComposesExactBytes) {
    FrameTagItems pcm;
    pcm.value = 145;
    pcm.channels = 1;
    pcm.sampleRate = 8000;
    EXPECT_EQ(Compose(pcm), (Bytes{'B', 'R', 'N', 'T', 12, 0, 145, 0,  //
                                   1, 2, 1, 0,                         //
                                   2, 4, 0x40, 0x1F, 0, 0}));

    const uint8_t config[] = {0x14, 0x08};
    FrameTagItems aac;
    aac.value = 138;
    aac.channels = 1;
    aac.sampleRate = 16000;
    aac.config = config;
    aac.configLength = 2;
    const Bytes header = Compose(aac);
    ASSERT_EQ(header.size(), 24u);
    EXPECT_EQ(Bytes(header.end() - 6, header.end()), (Bytes{6, 4, 0x14, 0x08, 0, 0}));
    EXPECT_EQ(header[4], 18);

    // Every item, in type order, whatever order the fields were set in.
    FrameTagItems all;
    all.paramB = 255;
    all.paramA = 7;
    all.bitsPerSample = 16;
    all.channels = 2;
    all.value = 143;
    EXPECT_EQ(Compose(all), (Bytes{'B', 'R', 'N', 'T', 16, 0, 143, 0,  //
                                   1,   2,   2,   0,   3,  2, 16,  0, 4, 1, 7, 5, 1, 255}));
}

TEST(FrameTag, ComposeRefusesASmallBufferOrABadConfiguration) {
    FrameTagItems items;
    items.value = 138;
    items.channels = 1;
    uint8_t buffer[32];  // the capacities given are what the calls may use of it
    EXPECT_EQ(ComposeFrameTagHeader(items, buffer, 7), -1);
    EXPECT_EQ(ComposeFrameTagHeader(items, buffer, 11), -1);  // item 1 needs 4
    EXPECT_EQ(ComposeFrameTagHeader(items, buffer, 12), 0);
    EXPECT_EQ(items.headerLength, 12);

    const uint8_t config[5] = {1, 2, 3, 4, 5};
    items.config = config;
    items.configLength = 4;
    EXPECT_EQ(ComposeFrameTagHeader(items, buffer, 17), -1);  // item 6 needs 6
    EXPECT_EQ(ComposeFrameTagHeader(items, buffer, 18), 0);
    items.configLength = 5;
    EXPECT_EQ(ComposeFrameTagHeader(items, buffer, 16), -1);
    items.config = nullptr;
    items.configLength = 2;
    EXPECT_EQ(ComposeFrameTagHeader(items, buffer, 16), -1);
}

TEST(FrameTag, ParseReadsBackWhatWasComposed) {
    const uint8_t config[] = {0x14, 0x08};
    FrameTagItems in;
    in.value = 138;
    in.channels = 2;
    in.sampleRate = 44100;
    in.bitsPerSample = 16;
    in.paramA = 0;
    in.paramB = 255;
    in.config = config;
    in.configLength = 2;
    Bytes data = Compose(in);
    data.insert(data.end(), {0xAA, 0xBB});  // the frame's payload

    FrameTagItems out;
    ASSERT_EQ(ParseFrameTagHeader(out, data.data(), data.size()), 0);
    EXPECT_EQ(out.value, 138);
    EXPECT_EQ(out.headerLength, static_cast<int32_t>(data.size()) - 2);
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.sampleRate, 44100);
    EXPECT_EQ(out.bitsPerSample, 16);
    EXPECT_EQ(out.paramA, 0);
    EXPECT_EQ(out.paramB, 255);
    ASSERT_EQ(out.configLength, 4);
    EXPECT_EQ(out.config, data.data() + out.headerLength - 4);
    EXPECT_EQ(Bytes(out.config, out.config + 4), (Bytes{0x14, 0x08, 0, 0}));
    EXPECT_EQ(data[out.headerLength], 0xAA);
}

TEST(FrameTag, ParseSkipsUnknownItemsAndLeavesAbsentOnesUnset) {
    const Bytes data{'B', 'R', 'N',  'T',  17, 0, 145, 0,  //
                     2,   4,   0x80, 0x3E, 0,  0,          // sample rate 16000
                     9,   3,   1,    2,    3,              // unknown type 9
                     3,   2,   16,   0};                   // bits 16
    FrameTagItems out;
    ASSERT_EQ(ParseFrameTagHeader(out, data.data(), data.size()), 0);
    EXPECT_EQ(out.headerLength, 23);
    EXPECT_EQ(out.sampleRate, 16000);
    EXPECT_EQ(out.bitsPerSample, 16);
    EXPECT_EQ(out.channels, -1);
    EXPECT_EQ(out.paramA, -1);
    EXPECT_EQ(out.paramB, -1);
    EXPECT_EQ(out.configLength, -1);
    EXPECT_EQ(out.config, nullptr);
}

TEST(FrameTag, ParseRefusesRawAndMalformedData) {
    struct Case {
        const char* what;
        Bytes data;
        size_t length;  // 0: the whole data
        int result;
    };
    const Case cases[] = {
        {"raw frame", {'R', 'I', 'F', 'F', 2, 0, 145, 0}, 0, -1},
        {"too short for a tag", {'B', 'R', 'N'}, 0, -1},
        {"tag without length", {'B', 'R', 'N', 'T', 2, 0}, 0, -2},
        {"item 1 of length 4", {'B', 'R', 'N', 'T', 8, 0, 145, 0, 1, 4, 1, 0, 0, 0}, 0, -2},
        {"item 6 of length 2", {'B', 'R', 'N', 'T', 6, 0, 138, 0, 6, 2, 0x14, 0x08}, 0, -2},
        {"item past N", {'B', 'R', 'N', 'T', 6, 0, 145, 0, 2, 4, 0x40, 0x1F, 0, 0}, 0, -2},
        {"half an item", {'B', 'R', 'N', 'T', 3, 0, 145, 0, 1}, 0, -2},
        {"N below the value", {'B', 'R', 'N', 'T', 1, 0, 145, 0}, 0, -2},
        {"N past the data", {'B', 'R', 'N', 'T', 6, 0, 145, 0, 1, 2, 1, 0}, 10, -2},
        {"N far past the data", {'B', 'R', 'N', 'T', 0xFF, 0xFF, 145, 0}, 0, -2},
    };
    for (const Case& c : cases) {
        FrameTagItems out;
        out.channels = 3;
        EXPECT_EQ(ParseFrameTagHeader(out, c.data.data(), c.length ? c.length : c.data.size()), c.result)
            << c.what;
    }
    FrameTagItems out;
    EXPECT_EQ(ParseFrameTagHeader(out, nullptr, 8), -1);
}

}  // namespace

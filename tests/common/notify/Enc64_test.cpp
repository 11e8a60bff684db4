// The three line layouts over the one Base64 encoder: where CR LF falls at
// the 72- and 60-character boundaries, and the fill at the end.
#include <gtest/gtest.h>

#include <string>

#include "common/notify/Enc64.h"

namespace {

// "aaa..." of n bytes encodes to groups of "YWFh".
std::string Bytes(std::size_t n) {
    return std::string(n, 'a');
}

struct LayoutCase {
    std::size_t bytes;
    std::string lines72;  // Enc64::Base64Encode, with "|" for CR LF
};

TEST(Enc64, LinesOf72BreakAfterEvery72ndCharacterTheLastOneIncluded) {
    const std::string full = [] {
        std::string s;
        for (int i = 0; i < 18; ++i) s += "YWFh";
        return s;
    }();
    const LayoutCase cases[] = {
        {3, "YWFh"},
        {51, full.substr(0, 68)},            // a name and password that fit one line
        {52, full.substr(0, 68) + "YQ==|"},  // from 52 bytes on a CR LF
        {53, full.substr(0, 68) + "YWE=|"},  // the 72nd character is the fill
        {54, full + "|"},                    // 18 whole groups
        {55, full + "|YQ=="},                // the short last line has no CR LF
    };
    for (const auto& c : cases) {
        std::string expected = c.lines72;
        for (std::size_t at = expected.find('|'); at != std::string::npos; at = expected.find('|'))
            expected.replace(at, 1, "\r\n");
        EXPECT_EQ(Enc64::Base64Encode(Bytes(c.bytes)), expected) << c.bytes << " bytes";
    }
}

TEST(Enc64, AttachmentLinesOf60EachEndInCrLfAndTheLoginIsOneLine) {
    const std::string sixty = [] {
        std::string s;
        for (int i = 0; i < 15; ++i) s += "YWFh";
        return s;
    }();
    EXPECT_EQ(Enc64::EncodeLines60(Bytes(45)), sixty + "\r\n");
    EXPECT_EQ(Enc64::EncodeLines60(Bytes(46)), sixty + "\r\nYQ==\r\n");
    EXPECT_EQ(Enc64::EncodeLines60(""), "");
    EXPECT_EQ(Enc64::EncodeLine(Bytes(120)).find('\r'), std::string::npos);
    EXPECT_EQ(Enc64::EncodeLine("Username:"), "VXNlcm5hbWU6");
}

}  // namespace

// The stream-setting code tables in both directions: trimmed and rounded
// codes, exact and case-blind texts, the "N/A" put into an empty variable,
// and the one log line of a code that is no 16-bit number.
#include <gtest/gtest.h>

#include <algorithm>

#include "setup/cameras/Module_PublicFunction_StreamCodes.h"
#include "tests/support/TempAppPath.h"

using namespace Module_PublicFunction;

namespace {

using Table = std::string (*)(std::string&, int16_t);

struct CodeCase {
    const char* name;
    Table table;
    const char* text;
    int16_t mode;
    const char* result;
    bool logged;
};

class StreamCodesTest : public testsupport::AppPathTest {
protected:
    long LogLines() const {
        const std::string log = appPath_.LogText();
        return std::count(log.begin(), log.end(), '\n');
    }
};

}  // namespace

TEST_F(StreamCodesTest, EachTableMapsCodesAndTextsBothWays) {
    const CodeCase cases[] = {
        {"format 1024", GetFMTNameFromCode, "1024", 0, "H.264", false},
        {"format with blanks", GetFMTNameFromCode, " 768 ", 0, "MPEG4", false},
        {"format unlisted", GetFMTNameFromCode, "512", 0, "", false},
        {"format text", GetFMTNameFromCode, "H.264", 1, "1024", false},
        {"format text is exact", GetFMTNameFromCode, "h.264", 1, "", false},
        {"format has no N/A row", GetFMTNameFromCode, "N/A", 1, "", false},
        {"fps Full", GetFPSMapping, "Full", 1, "0", false},
        {"fps FULL", GetFPSMapping, "FULL", 1, "0", false},
        {"fps 15", GetFPSMapping, "15", 1, "4", false},
        {"fps 30 unlisted", GetFPSMapping, "30", 1, "", false},
        {"fps text untrimmed", GetFPSMapping, " 15", 1, "", false},
        {"fps code 5", GetFPSMapping, "5", 0, "20", false},
        {"fps half down to even", GetFPSMapping, "2.5", 0, "5", false},
        {"fps half up to even", GetFPSMapping, "3.5", 0, "15", false},
        {"fps trailing return", GetFPSMapping, "3\r", 0, "10", false},
        {"fps beyond 16 bits", GetFPSMapping, "40000", 0, "", true},
        {"fps word", GetFPSMapping, "ten", 0, "", true},
        {"bitrate 2048k", GetsBitrate, "2048k", 1, "8", false},
        {"bitrate 64K", GetsBitrate, "64K", 1, "1", false},
        {"bitrate -1", GetsBitrate, "-1", 0, "N/A", false},
        {"bitrate n/a", GetsBitrate, "n/a", 1, "-1", false},
        {"ratectrl CBR", GetsRateControl, "cbr", 1, "1", false},
        {"ratectrl code 0", GetsRateControl, "0", 0, "VBR", false},
        {"any other mode", GetsRateControl, "0", 2, "", false},
        {"mode -1", GetsBitrate, "Full", -1, "", false},
    };
    for (const CodeCase& k : cases) {
        const long before = LogLines();
        std::string text = k.text;
        EXPECT_EQ(k.table(text, k.mode), k.result) << k.name;
        EXPECT_EQ(text, k.text) << k.name << ": a non-empty variable is left as it was";
        EXPECT_EQ(LogLines() - before, k.logged ? 1 : 0) << k.name;
    }
}

TEST_F(StreamCodesTest, AnEmptyVariableBecomesNotAvailableInEveryMode) {
    std::string text;
    EXPECT_EQ(GetsRateControl(text, 1), "-1");
    EXPECT_EQ(text, "N/A");

    text.clear();
    EXPECT_EQ(GetsBitrate(text, 2), "");
    EXPECT_EQ(text, "N/A");
    EXPECT_EQ(LogLines(), 0);

    for (Table table : {GetFMTNameFromCode, GetFPSMapping, GetsBitrate, GetsRateControl}) {
        text.clear();
        EXPECT_EQ(table(text, 0), "") << "\"N/A\" is no code";
    }
    const std::string log = appPath_.LogText();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4);
    for (const char* source :
         {"Module_PublicFunction - GetFMTNameFromCode", "Module_PublicFunction - GetFPSMapping",
          "Module_PublicFunction - GetsBitrate", "Module_PublicFunction - GetsRateControl"})
        EXPECT_NE(log.find(source), std::string::npos) << source;
}

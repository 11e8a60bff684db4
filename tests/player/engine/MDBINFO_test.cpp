// The information text of a media database: composed, parsed back, and read
// from a storage path's information file.
#include "player/engine/MDBINFO.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/player/engine/MdbFixture.h"
#include "tests/player/engine/MdbTestSupport.h"

namespace {

std::string Compose(const MdbInfoRecord& r, uint32_t size = MDBINFO_TEXT_MAX) {
    std::string buf(size, '\0');
    uint32_t len = size;
    EXPECT_EQ(MDB_WriteUserData(buf.data(), &len, &r), 0);
    return buf.substr(0, len);
}

TEST(MdbInfo, ATextComposedParsesBackToTheSameRecord) {
    MdbInfoChannel out[1];
    std::strcpy(out[0].name, "Hall <east>");
    out[0].id = 3;
    MdbInfoRecord r;
    std::strcpy(r.server, "Store & \"Back\"");
    r.count = 1;
    r.channels = out;
    const std::string text = Compose(r);
    EXPECT_EQ(text,
              "<MDBINFO VERSION=\"1.0.0.00000\"><SERVER>Store &amp; &quot;Back&quot;</SERVER><CHList>"
              "<CH ID=\"3\"><NAME>Hall &lt;east></NAME></CH></CHList></MDBINFO>");

    MdbInfoChannel in[4];
    MdbInfoRecord back;
    back.count = 4;
    back.channels = in;
    ASSERT_EQ(MDB_ParseUserData(text.data(), static_cast<uint32_t>(text.size()), &back), 0);
    EXPECT_STREQ(back.server, r.server);
    ASSERT_EQ(back.count, 1);
    EXPECT_EQ(in[0].id, 3);
    EXPECT_STREQ(in[0].name, "Hall <east>");

    EXPECT_EQ(Compose(r, 40), "") << "a text that does not fit is not written";
    EXPECT_EQ(MDB_WriteUserData(nullptr, nullptr, &r), -1);
    EXPECT_EQ(MDB_ParseUserData(text.data(), 4, nullptr), -1);
}

TEST(MdbInfo, ParsingStoresWhatFitsAndLeavesWhatIsMissing) {
    const std::string twoByte = "\xC3\xA9";  // one character, two bytes
    std::string longName;
    while (longName.size() < 300) longName += twoByte;
    const struct {
        const char* what;
        std::string text;
        int capacity;
        int count;
        const char* server;
        int firstId;
        std::string firstName;
    } cases[] = {
        {"five channels into two",
         "<MDBINFO VERSION=\"1.0.0.00000\"><SERVER>R1</SERVER><CHList><CH ID=\"1\"><NAME>01 Door</NAME></CH>"
         "<CH ID=\"2\"><NAME>b</NAME></CH><CH ID=\"3\"/><CH ID=\"4\"/><CH ID=\"5\"/></CHList></MDBINFO>",
         2, 2, "R1", 1, "01 Door"},
        {"a channel without ID", "<MDBINFO><CHList><CH><NAME>x</NAME></CH></CHList></MDBINFO>", 3, 1, "kept",
         -1, "x"},
        {"laid out on lines",
         "<MDBINFO VERSION=\"1\">\n  <SERVER>R2</SERVER>\n  <CHList>\n    <CH ID=\"9\">\n      "
         "<NAME>Gate</NAME>\n"
         "    </CH>\n  </CHList>\n</MDBINFO>\n",
         3, 1, "R2", 9, "Gate"},
        {"a name over 255 bytes", "<MDBINFO><SERVER>" + longName + "</SERVER><CHList/></MDBINFO>", 3, 0,
         nullptr, 0, ""},
        {"no list", "<MDBINFO><SERVER>R3</SERVER></MDBINFO>", 3, 0, "R3", 0, ""},
        {"not XML", "<MDBINFO", 3, 3, "kept", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MdbInfoChannel ch[5];
        MdbInfoRecord r;
        std::strcpy(r.server, "kept");
        r.count = c.capacity;
        r.channels = ch;
        ASSERT_EQ(MDB_ParseUserData(c.text.data(), static_cast<uint32_t>(c.text.size()), &r), 0);
        EXPECT_EQ(r.count, c.count);
        if (c.server) {
            EXPECT_STREQ(r.server, c.server);
        } else {
            EXPECT_EQ(std::strlen(r.server), 254u) << "cut before the character that would not fit";
            EXPECT_EQ(std::string(r.server), longName.substr(0, 254));
        }
        if (c.count > 0) {
            EXPECT_EQ(ch[0].id, c.firstId);
            EXPECT_EQ(std::string(ch[0].name), c.firstName);
        }
    }
}

TEST(MdbInfo, ReadFromAStoragePathOrItsBak) {
    mdbtest::Env env;
    const auto dir = env.Dir("s");
    std::filesystem::create_directories(dir);
    const std::string text =
        "<MDBINFO><SERVER>Depot</SERVER><CHList><CH ID=\"1\"><NAME>01 Door</NAME></CH></CHList></MDBINFO>";
    MdbInfoChannel ch[2];
    MdbInfoRecord r;
    r.count = 2;
    r.channels = ch;
    EXPECT_EQ(MDB_ReadInfo(env.Path("s").c_str(), &r), 255) << "no information file";
    mdbfix::WriteAll(dir / "USERDATA.bak", std::vector<uint8_t>(text.begin(), text.end()));
    ASSERT_EQ(MDB_ReadInfo(env.Path("s").c_str(), &r), 0);
    EXPECT_STREQ(r.server, "Depot");
    EXPECT_STREQ(ch[0].name, "01 Door");

    mdbfix::WriteAll(dir / "USERDATA", std::vector<uint8_t>(1300, ' '));
    r.count = 2;
    std::strcpy(r.server, "before");
    EXPECT_EQ(MDB_ReadInfo(env.Path("s").c_str(), &r), 255) << "larger than 1,280 bytes";
    EXPECT_STREQ(r.server, "before");
    EXPECT_EQ(r.count, 2);
}

}  // namespace

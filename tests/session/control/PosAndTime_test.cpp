// The point-of-sale filter and its control member, and the local calendar
// fields of a UTC time, by tables of cases.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/rt/Codec.h"
#include "session/control/PosAndTime.h"
#include "session/media/POS.h"

namespace {

// Sets the process's time zone for one test and restores it after.
class TimeZone {
public:
    explicit TimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) m_old = old, m_had = true;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~TimeZone() {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string m_old;
    bool m_had = false;
};

TEST(LocalTimeFields, GivesTheMachinesCalendarFields) {
    struct Case {
        const char* tz;
        long utc;
        const char* text;
    } cases[] = {
        {"UTC0", 0, "-1"},
        {"UTC0", -86400, "-1"},
        {"UTC0", 1, "1970,1,1,0,0,1,0"},
        {"UTC0", 86400, "1970,1,2,0,0,0,0"},
        {"UTC0", 2147483647, "2038,1,19,3,14,7,0"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1768478400, "2026,1,15,13,0,0,0"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1782864000, "2026,7,1,2,0,0,1"},
        // The last second before summer time and the first of it.
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1774745999, "2026,3,29,1,59,59,0"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1774746000, "2026,3,29,3,0,0,1"},
        {"EST5", 86400, "1970,1,1,19,0,0,0"},
    };
    for (const Case& c : cases) {
        TimeZone zone(c.tz);
        EXPECT_EQ(LocalTimeFields(c.utc), c.text) << c.tz << " " << c.utc;
    }
}

const char* const kRules =
    "<POSRule><Name>Till</Name><Version>1</Version><CodePage>1252</CodePage><LineMode>%d</LineMode>"
    "<StartTag>02</StartTag><EndTag>0x03</EndTag><TagList>"
    "<Tag><Original>1B,40</Original><Substitute></Substitute></Tag>"
    "<Tag><Original>41</Original><Substitute>61</Substitute></Tag>"
    "<Tag><Original>41,42</Original><Substitute>7A</Substitute></Tag>"
    "</TagList></POSRule>";

std::string Rules(int lineMode) {
    char text[1024];
    std::snprintf(text, sizeof text, kRules, lineMode);
    return text;
}

// A filter of the rules whose pieces are collected in `out`.
PosFilter* Collecting(const std::string& rules, std::vector<std::string>* out) {
    return POS_CreateFilter(
        rules.data(), rules.size(),
        [](void* c, const uint8_t* p, std::size_t n) {
            static_cast<std::vector<std::string>*>(c)->emplace_back(reinterpret_cast<const char*>(p), n);
        },
        out);
}

std::vector<std::string> Pieces(const std::string& rules, const std::string& data) {
    std::vector<std::string> out;
    PosFilter* f = Collecting(rules, &out);
    EXPECT_NE(f, nullptr);
    if (!f) return out;
    EXPECT_EQ(POS_FilterData(f, reinterpret_cast<const uint8_t*>(data.data()), data.size()), 0u);
    POS_DestroyFilter(f);
    return out;
}

TEST(PosFilter, CutsReceiptsBetweenTheirTags) {
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        int lineMode;
        std::string data;
        V pieces;
    } cases[] = {
        {"one receipt, noise around it", 0, "xx\x02Total 5\x03yy", V{"\x02Total 5\x03"}},
        {"nothing between tags", 0, "no receipt here", V{}},
        {"an open receipt is held back", 0, "\x02open", V{}},
        {"substitutions, the first matching tag wins", 0,
         "\x02"
         "A\x1b@B\x03",
         V{"\x02"
           "aB\x03"}},
        {"two receipts", 0,
         "\x02"
         "1\x03--\x02"
         "2\x03",
         V{"\x02"
           "1\x03",
           "\x02"
           "2\x03"}},
        {"a second start ends the open receipt", 0,
         "\x02L1\nL2\x02"
         "C\x03",
         V{"\x02L1\nL2",
           "\x02"
           "C\x03"}},
        {"in line mode only its whole lines", 1,
         "\x02L1\nL2\x02"
         "C\x03",
         V{"\x02L1\n",
           "\x02"
           "C\x03"}},
        {"in line mode without a line end, all of it", 1,
         "\x02L1\x02"
         "C\x03",
         V{"\x02L1",
           "\x02"
           "C\x03"}},
        {"an oversized receipt is dropped, the next kept", 0,
         "\x02" + std::string(kPosMaxPiece, 'x') + "\x03\x02ok\x03", V{"\x02ok\x03"}},
        {"the largest receipt is kept", 0, "\x02" + std::string(kPosMaxPiece - 2, 'x') + "\x03",
         V{"\x02" + std::string(kPosMaxPiece - 2, 'x') + "\x03"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Pieces(Rules(c.lineMode), c.data), c.pieces) << c.what;

    // Code page 1200: the line end is the two bytes 00 0A.
    std::string wide = Rules(1);
    wide.replace(wide.find("1252"), 4, "1200");
    EXPECT_EQ(Pieces(wide, std::string("\x02L\0\nM\n\x02"
                                       "C\x03",
                                       9)),
              (V{std::string("\x02L\0\n", 4),
                 "\x02"
                 "C\x03"}));
}

TEST(PosFilter, BytesThatMayStartATagWaitForTheNextData) {
    const std::string rules =
        "<R><StartTag>53,54</StartTag><EndTag>45,4E</EndTag><Tag><Original>41,42,43</Original>"
        "<Substitute>2A</Substitute></Tag></R>";
    std::vector<std::string> out;
    PosFilter* f = Collecting(rules, &out);
    ASSERT_NE(f, nullptr);
    auto feed = [&](const std::string& s) {
        return POS_FilterData(f, reinterpret_cast<const uint8_t*>(s.data()), s.size());
    };
    EXPECT_EQ(feed("xxS"), 1u);
    EXPECT_EQ(feed("ST1AB"), 2u);
    EXPECT_EQ(feed("ABC2E"), 1u);
    EXPECT_EQ(feed("EN"), 0u);
    EXPECT_EQ(out, (std::vector<std::string>{"ST1*2EN"}));
    POS_DestroyFilter(f);
}

TEST(PosFilter, RulesThatCannotBeReadGiveNoFilter) {
    const char* const bad[] = {
        "not xml",
        "<R><EndTag>03</EndTag></R>",
        "<R><StartTag>02</StartTag></R>",
        "<R><StartTag>0xZZ</StartTag><EndTag>03</EndTag></R>",
        "<R><StartTag>123</StartTag><EndTag>03</EndTag></R>",
        "<R><StartTag>02,,03</StartTag><EndTag>03</EndTag></R>",
        "<R><StartTag>02</StartTag><EndTag>03</EndTag><Tag><Original></Original></Tag></R>",
        "<R><StartTag>00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,18,19,1a,1b,"
        "1c,1d,1e,1f,20</StartTag><EndTag>03</EndTag></R>",
    };
    for (const char* rules : bad) {
        EXPECT_EQ(POS_CreateFilter(rules, std::strlen(rules), nullptr, nullptr), nullptr) << rules;
        EXPECT_EQ(FilterPosText(rt::Base64Encode("\x02x\x03"), rules), "-2") << rules;
    }
}

TEST(FilterPosText, ReturnsEachReceiptAsBase64Data) {
    const std::string data =
        rt::Base64Encode(std::string("..\x02"
                                     "A1\x03..\x02"
                                     "B2\x03"));
    const std::string text = FilterPosText(data, Rules(0));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str())) << text;
    ASSERT_STREQ(doc.document_element().name(), "FilteredData");
    std::vector<std::string> pieces;
    for (pugi::xml_node d : doc.document_element().children("Data"))
        pieces.push_back(rt::Base64Decode(d.child_value()).value_or("?"));
    EXPECT_EQ(pieces, (std::vector<std::string>{"\x02"
                                                "a1\x03",
                                                "\x02"
                                                "B2\x03"}));
    EXPECT_EQ(text.back(), '\n');

    EXPECT_EQ(FilterPosText(rt::Base64Encode("nothing"), Rules(0)), "<FilteredData></FilteredData>\n");
    EXPECT_EQ(FilterPosText("", Rules(0)), "<FilteredData></FilteredData>\n");
    // Data is read up to its first character outside Base64.
    EXPECT_EQ(FilterPosText(rt::Base64Encode("\x02z\x03") + "!!" + rt::Base64Encode("\x02y\x03"), Rules(0)),
              "<FilteredData><Data>" + rt::Base64Encode("\x02z\x03") + "</Data></FilteredData>\n");
}

}  // namespace

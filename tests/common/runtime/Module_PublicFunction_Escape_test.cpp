#include "common/runtime/Module_PublicFunction_Escape.h"

#include <gtest/gtest.h>

using Module_PublicFunction::Escape;
using Module_PublicFunction::Unescape;

TEST(Escape, KeepsTheSafeCharactersAndCodesTheRest) {
    struct Case {
        std::string text, escaped;
    } cases[] = {
        {"Cam 1", "Cam%201"},
        {"a@b*c_d+e-f.g/h", "a@b*c_d+e-f.g/h"},
        {"x&y<z>\"'%", "x%26y%3Cz%3E%22%27%25"},
        {"caf\xC3\xA9", "caf%E9"},             // U+00E9: two digits
        {"\xE6\x9D\xB1", "%u6771"},            // U+6771: four digits
        {"\xF0\x9F\x98\x80", "%uD83D%uDE00"},  // beyond 16 bits: its two halves
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Escape(c.text), c.escaped) << c.text;
        EXPECT_EQ(Unescape(c.escaped), c.text) << c.escaped;
    }
    EXPECT_EQ(Unescape("100%"), "100%") << "a % that starts no code stays";
    EXPECT_EQ(Unescape("%u12G4%4"), "%u12G4%4");
    EXPECT_EQ(Unescape("%41%u0042"), "AB");
}

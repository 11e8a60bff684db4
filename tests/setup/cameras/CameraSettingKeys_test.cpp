// What the camera settings window's boxes take of typed keys, and how a
// port box is read.
#include "setup/cameras/CameraSettingKeys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using KeyFilter::kBackspace;
using KeyFilter::TextZelm;
using KeyFilter::txtCam;

// Checks two functions by tables of cases: KeyFilter::accept, which judges one typed character by
// the box and the text already in it, and PortOfBox, which turns a box's text into an optional
// port. Repeat builds the long names that bring the escaped length close to its limit.
std::string Repeat(const std::string& part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += part;
    return text;
}

TEST(CameraSettingKeyFilter, ThePortBoxesTakeDigitsTheNameNoCommaTheOthersEverything) {
    struct Case {
        KeyFilter::Box box;
        char32_t ch;
        bool accepted;
    };
    const Case cases[] = {
        {TextZelm(2), U'7', true},       {TextZelm(2), U'a', false},    {TextZelm(2), U',', false},
        {TextZelm(2), kBackspace, true}, {TextZelm(2), U'\r', false},   {txtCam(2), U'0', true},
        {txtCam(2), U'x', false},        {txtCam(2), kBackspace, true}, {txtCam(0), U',', false},
        {txtCam(0), U'a', true},         {txtCam(0), kBackspace, true}, {TextZelm(0), U',', true},
        {TextZelm(1), U'a', true},       {TextZelm(3), U',', true},     {TextZelm(4), U'%', true},
        {txtCam(1), U',', true},         {txtCam(3), U'a', true},       {txtCam(4), U',', true},
    };
    // The text before the key is "12" in each case, short enough that the name's length limit
    // plays no part here.
    for (const Case& c : cases)
        EXPECT_EQ(KeyFilter::accept(c.box, "12", c.ch), c.accepted)
            << (c.box.camera ? "txtCam " : "TextZelm ") << c.box.index << " " << static_cast<uint32_t>(c.ch);
}

TEST(CameraSettingKeyFilter, TheNameStopsBeforeItsEscapedFormReachesSixtyThreeCharacters) {
    struct Case {
        std::string text;
        char32_t ch;
        bool accepted;
    };
    // The limit counts the escaped text with the new key included: twenty spaces make 60, so a
    // letter gives 61 and passes, while another space gives 63 and is refused. Backspace passes
    // even at 70, so a name that is already too long can still be shortened.
    const Case cases[] = {
        {Repeat("a", 61), U'b', true},   // 62 escaped
        {Repeat("a", 62), U'b', false},  // 63
        {Repeat(" ", 20), U'a', true},   // 20 x "%20" + "a" = 61
        {Repeat(" ", 20), U' ', false},  // 63
        {Repeat("ł", 10), U'a', true},   // 10 x "%u0142" + "a" = 61
        {Repeat("ł", 10), U'ł', false},  // 66
        {Repeat("a", 56), U'é', true},   // "%E9": 59
        {Repeat("a", 70), kBackspace, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyFilter::accept(txtCam(0), c.text, c.ch), c.accepted)
            << c.text << " + " << uint32_t(c.ch);
}

TEST(CameraSettingPortOfBox, OneToSixtyFiveThousandFiveHundredThirtyFive) {
    struct Case {
        const char* text;
        std::optional<int32_t> port;
    };
    // Blanks around the number are dropped, but a sign or a trailing letter voids the whole text.
    // 99999999999 does not fit an int32_t and has to give no port, not a wrapped one.
    const Case cases[] = {{"80", 80},
                          {" 8080 ", 8080},
                          {"65535", 65535},
                          {"1", 1},
                          {"0", std::nullopt},
                          {"65536", std::nullopt},
                          {"", std::nullopt},
                          {"8a", std::nullopt},
                          {"-80", std::nullopt},
                          {"99999999999", std::nullopt},
                          {"   ", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(CameraSetting::PortOfBox(c.text), c.port) << c.text;
}

}  // namespace

/*
 * Checks the text and byte codecs against fixed inputs and outputs: UTF-8 to UTF-16, Base64 both
 * ways, and MD5. The two Base64 decoders differ on bad input: Base64Decode refuses the whole text
 * with an empty optional, while Base64DecodePrefix returns what came before the fault.
 */
#include "platform/rt/Codec.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

TEST(Utf16FromUtf8, CharactersBecomeUnitsAndBadBytesTheReplacementCharacter) {
    // Each byte of a malformed sequence yields its own U+FFFD, so the four bytes F4 90 80 80 give
    // four, not one for the sequence.
    const std::pair<std::string, std::u16string> cases[] = {
        {"", u""},
        {"a\xC3\xA9\xE2\x82\xAC", u"a\u00E9\u20AC"},
        {"\xF0\x9F\x98\x80!", {0xD83D, 0xDE00, u'!'}},  // two units above U+FFFF
        {"x\xFFy", u"x\uFFFDy"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // a surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xE2\x82", u"\uFFFD\uFFFD"},                      // cut short
    };
    for (const auto& [utf8, units] : cases) EXPECT_EQ(rt::Utf16FromUtf8(utf8), units) << utf8;
}

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"admin:1234", "YWRtaW46MTIzNA=="},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(rt::Base64Encode(plain), encoded);
        // An empty optional never equals one holding "", so the first vector proves that empty
        // text decodes successfully.
        EXPECT_EQ(rt::Base64Decode(encoded), std::optional<std::string>(plain));
    }
}

TEST(Base64, RoundTripsEveryByteValue) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    // Bytes 00 01 02 split into the 6-bit values 0, 0, 4, 2, which are A, A, E, C. The leading
    // zero byte also shows that the length, not a terminator, ends the input.
    EXPECT_EQ(rt::Base64Encode(all.substr(0, 3)), "AAEC");
    EXPECT_EQ(rt::Base64Decode(rt::Base64Encode(all)), std::optional<std::string>(all));
}

TEST(Base64, RefusesMalformedText) {
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zg==Zg==", "Zm9*", "Zm 9v", "=Zm9"})
        EXPECT_FALSE(rt::Base64Decode(bad).has_value()) << bad;
}

TEST(Base64, DecodesAPrefixUpToTheFirstForeignCharacter) {
    // The limit of 4 falls inside the second group of four characters, so output can stop after
    // any byte. In "Zm9vY" the last character brings 6 bits, too few for a byte.
    const std::tuple<const char*, std::size_t, const char*> cases[] = {
        {"Zm9vYmFy", 100, "foobar"},
        {"Zm9vYg==", 100, "foob"},  // padding ends the text
        {"Zm9v*YmFy", 100, "foo"},  // so does any other character
        {"Zm9vYmFy", 4, "foob"},    // at most this many bytes
        {"Zm9vY", 100, "foo"},      // bits that make no whole byte are dropped
        {"", 100, ""},
    };
    for (const auto& [text, limit, plain] : cases)
        EXPECT_EQ(rt::Base64DecodePrefix(text, limit), plain) << text;
}

TEST(Md5, MatchesTheReferenceDigests) {
    EXPECT_EQ(rt::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(rt::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(rt::Md5Hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
    // The raw digest holds the byte behind the first hex pair, 90; as a signed char it would be
    // -112 and fail the comparison.
    EXPECT_EQ(rt::Md5("abc")[0], 0x90);
}

}  // namespace

/*
 * Pins how a db::Value built from nothing, an integer, a double or text converts to 16- and 32-bit
 * integers, to -1/0 flags and to text. A conversion that cannot be done throws ConversionError,
 * whose what() carries the reason. TextToInt32 runs beside Value on the same texts, so the two
 * ways of reading a number must agree.
 */
#include "platform/db/Value.h"

#include <gtest/gtest.h>

using db::ConversionError;
using db::Value;

TEST(Value, IntegerConversionsRoundHalvesToEvenAndCheckTheRange) {
    // 2.5 and 3.5 are both needed: rounding halves up would give 3 and 4, cutting off the fraction
    // 2 and 3, and only halves to even give 2 and 4.
    EXPECT_EQ(Value(2.5).ToInt16(), 2);
    EXPECT_EQ(Value(3.5).ToInt16(), 4);
    EXPECT_EQ(Value(-2.5).ToInt16(), -2);
    EXPECT_EQ(Value("  30 ").ToInt16(), 30);
    EXPECT_EQ(Value("1.5").ToInt32(), 2);
    EXPECT_EQ(Value(int64_t{32767}).ToInt16(), 32767);
    EXPECT_EQ(Value(int64_t{-32768}).ToInt16(), -32768);
    EXPECT_EQ(Value(int64_t{40000}).ToInt32(), 40000);
    struct Bad {
        Value value;
        const char* what;
    };
    // 32767.5 lies halfway, so it rounds to the even 32768, one past the largest int16_t; cutting
    // off the fraction would let it through as 32767.
    for (const auto& bad : {Bad{Value(), "Invalid use of Null"}, Bad{Value(int64_t{32768}), "Overflow"},
                            Bad{Value(32767.5), "Overflow"}, Bad{Value("abc"), "Type mismatch"},
                            Bad{Value(""), "Type mismatch"}, Bad{Value("inf"), "Type mismatch"}}) {
        try {
            (void)bad.value.ToInt16();
            // Reached when nothing was thrown; the failure is recorded and the loop goes on to the
            // remaining cases.
            ADD_FAILURE() << bad.value.ToText();
        } catch (const ConversionError& e) {
            EXPECT_STREQ(e.what(), bad.what);
        }
    }
    EXPECT_THROW((void)Value(int64_t{3000000000}).ToInt32(), ConversionError);
}

// Whole decimals take a short way; every other text keeps the general rules.
TEST(Value, TextsOfNumbersConvertTheSameWhicheverWayTheyAreRead) {
    struct Good {
        const char* text;
        int32_t value;
    };
    for (const auto& good : {Good{"+7", 7}, Good{"-7", -7}, Good{"007", 7}, Good{" -32768 ", -32768},
                             Good{"1e2", 100}, Good{"0x1F", 31}, Good{"2.5", 2}, Good{"-0", 0}}) {
        EXPECT_EQ(Value(good.text).ToInt32(), good.value) << good.text;
        EXPECT_EQ(db::TextToInt32(good.text), good.value) << good.text;
    }
    // The twenty nines exceed even the largest uint64_t (18446744073709551615), so a reader adding
    // up digits must notice the overflow instead of wrapping.
    for (const char* bad : {"--5", "+-5", "-+5", "5-", "- 5", "+", "-", "12 34", "99999999999999999999"}) {
        EXPECT_THROW((void)db::TextToInt32(bad), ConversionError) << bad;
    }
}

TEST(Value, FlagsAreMinusOneOrZero) {
    EXPECT_EQ(Value::Flag(true).ToFlag(), -1);
    // Nonzero numbers become -1 instead of keeping their value, so 1 gives -1.
    EXPECT_EQ(Value(int64_t{1}).ToFlag(), -1);
    EXPECT_EQ(Value(int64_t{0}).ToFlag(), 0);
    EXPECT_EQ(Value("True").ToFlag(), -1);
    EXPECT_EQ(Value("false").ToFlag(), 0);
    EXPECT_EQ(db::TextToFlag(" 5 "), -1);
    EXPECT_THROW((void)Value().ToFlag(), ConversionError);
    EXPECT_THROW((void)db::TextToFlag("Yes please"), ConversionError);
}

TEST(Value, NullReadsAsEmptyTextUnlessTextIsRequired) {
    EXPECT_EQ(Value().ToText(), "");
    EXPECT_THROW((void)Value().ToTextNotNull(), ConversionError);
    EXPECT_EQ(Value(int64_t{-7}).ToText(), "-7");
    EXPECT_EQ(Value(0.5).ToText(), "0.5");
}

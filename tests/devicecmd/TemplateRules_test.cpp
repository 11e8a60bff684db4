/*
 * Checks the small rule language of the brand templates: wildcard matching, conditions over
 * numbered values, and actions that compute one text from others. An action runs in one of two
 * directions, from parameter values to items when reading and from items to parameter values when
 * writing. The tests run single actions on a pair of arrays first, then run them by id from a
 * script as the group code would, with indexes outside the arrays too.
 */
#include "devicecmd/TemplateRules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace tamblet {
namespace {

// Items and parameter values as a test writes them.
struct Arrays {
    // The two views refer to this storage, so what an action writes through them can be read back
    // from `request` and `params`. They are declared after it because members are initialised in
    // order of declaration.
    GroupRequest request{};
    ParamValue params[kParamValueCount];
    TextArray items = TextArray::Items(request);
    TextArray values = TextArray::Params(params);

    Arrays(std::map<int, std::string> itemTexts = {}, std::map<int, std::string> paramTexts = {}) {
        // Copies without a length check: a test's texts must fit the fields and its numbers must
        // lie inside the arrays.
        for (auto& [n, t] : itemTexts) std::strcpy(request.items[n], t.c_str());
        for (auto& [n, t] : paramTexts) std::strcpy(params[n].value, t.c_str());
    }
    std::string Item(int n) const { return request.items[n]; }
    std::string Param(int n) const { return params[n].value; }
};

// The matcher does not go back. For "*a*b" on "aXbab" it takes the first "a" and then the first
// "b", is left with "ab" and fails, though a later "b" would have ended the text.
TEST(TemplateRules, WildcardMatchTakesEachSegmentAtItsFirstPlace) {
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    } cases[] = {
        {"12", "1*", true},  {"0", "0", true},         {"00", "0", false},     {"a", "a?", false},
        {"ab", "a?", true},  {"aXbab", "*a*b", false}, {"aXb", "*a*b", true},  {"", "*", true},
        {"abc", "a*", true}, {"abc", "*c", true},      {"abcd", "a?c", false}, {"abc", "a?c", true},
        {"", "", true},      {"x", "", false},         {"xyz", "*y*", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGI_WildcardMatch(c.text, c.pattern), c.match) << c.text << " ~ " << c.pattern;
}

TEST(TemplateRules, Conditions) {
    // Value 18 is left out on purpose, for the cases with an empty operand. The word EMPTY is the
    // way to ask for an empty value; compared with any other text, the reference stays as written.
    Arrays a({},
             {{0, ""}, {1, "OK"}, {3, "0"}, {5, "a"}, {8, "jpeg,mpeg4"}, {9, "-1"}, {10, "00"}, {12, "12"}});
    struct Case {
        std::string text;
        bool result;
    } cases[] = {
        {"[3]==0", true},
        {"[10]==0", false},  // text match, not numeric
        {"[12]==1*", true},
        {"[9]>2", true},  // unsigned: -1 is above every non-negative number
        {"[3]<=5", true},
        {"[3]!=0", false},
        {"[0]!=EMPTY&&[1]==OK", false},
        {"[1]!=EMPTY&&[1]==OK", true},
        {"[0]==EMPTY", true},
        {"x!=EMPTY", true},  // a part that names no value counts as true
        {"[8]$$jpeg", true},
        {"[8]$$h264", false},
        {"[5]==a?", false},   // "?" needs a character
        {"[18]==OK", false},  // an empty value stays the literal "[18]"
        {"[18]!=OK", true},
        {"[12]>=12", true},
        {"[12]<12", false},
        {"novalue", false},
        {"[1]==OK&&[12]>100", false},
        {"[1]==" + std::string(70, 'x'), false},        // an operand over 63 characters
        {"[0]==EMPTY" + std::string(130, ' '), false},  // a part over 127 characters
    };
    // Parts joined by && must all hold. The values are only read, so the cases can share one set.
    for (const Case& c : cases) EXPECT_EQ(CGI_EvalConditions(c.text, a.values), c.result) << c.text;
}

// Terms and sources come from the parameter values, results go to the items. Sums and products run
// on the replaced texts: 11-[5] with "3" gives 8, and [0]+[1]+(-2) with 5 and 7 gives 10, the
// parentheses keeping the sign with its number. REMOVE, STRCAT, REPLACE and the two hex
// conversions change the item in place.
TEST(TemplateRules, ActionsInTheReadDirection) {
    struct Case {
        // For PARSE and PARSECOPY this is the source, and the targets stand in the command. The
        // last target takes the whole rest: "a,b,c" split once gives "a" and "b,c". Without the
        // separator in the text, PARSE empties its targets while PARSECOPY copies the whole text
        // to them.
        int type;
        int param;
        // For LONG_TO_HEX: prefix, digits, letter case. Short numbers are filled with zeros and
        // long ones lose their upper digits: 74565 is 12345 in hexadecimal, and four digits keep
        // 2345.
        std::string command;
        std::map<int, std::string> items, params;
        // Only the items listed here are compared.
        std::map<int, std::string> itemsAfter;  // expected
    } cases[] = {
        {ADD, 1, "11-[5]", {}, {{5, "3"}}, {{1, "8"}}},
        {ADD, 1, "11-[5]", {{1, "keep"}}, {}, {{1, "keep"}}},  // empty term: unchanged
        {ADD, 1, "[0]+[1]+(-2)", {}, {{0, "5"}, {1, "7"}}, {{1, "10"}}},
        {ADD, 1, "[0]+x", {{1, "keep"}}, {{0, "5"}}, {{1, "keep"}}},  // no number: like an empty term
        {MULTI, 2, "[8]*(-3)", {}, {{8, "4"}}, {{2, "-12"}}},
        {MULTI, 2, "[8]*250", {}, {{8, "4"}}, {{2, "1000"}}},
        {FIX, 0, "Brontal", {}, {}, {{0, "Brontal"}}},
        {COPY, 3, "[7]", {}, {{7, "v7"}}, {{3, "v7"}}},
        {COPY, 3, "[x]", {}, {{0, "v0"}}, {{3, "v0"}}},  // no number copies value 0
        {COPY, 3, "7", {{3, "keep"}}, {{7, "v7"}}, {{3, "keep"}}},
        {COMBINE, 4, "1&:&[5]", {}, {{5, "home"}}, {{4, "1:home"}}},
        {PARSE, 1, "[2]&,&[3]", {}, {{1, "a,b,c"}}, {{2, "a"}, {3, "b,c"}}},
        {PARSE, 1, "[2]&,&[3]", {}, {{1, "abc"}}, {{2, ""}, {3, ""}}},
        {PARSE, 1, "[x]&-&[4]", {}, {{1, "ab-cd-ef"}}, {{4, "cd-ef"}}},
        {PARSE,
         1,
         "[2]&,&[3]&,&[4]&,&[5]",
         {},
         {{1, "10,20,30,40"}},
         {{2, "10"}, {3, "20"}, {4, "30"}, {5, "40"}}},
        {PARSE, 1, "[2]&" + std::string(16, ';'), {}, {{1, "a;b"}}, {{2, ""}}},  // literal over 15: ends
        {PARSECOPY, 1, "[2]&;&[3]", {}, {{1, "no separator"}}, {{2, "no separator"}}},
        {REMOVE, 6, "x", {{6, "gone"}}, {}, {{6, ""}}},
        {STRCAT, 6, "-end", {{6, "front"}}, {}, {{6, "front-end"}}},
        {REPLACE, 6, ",->-", {{6, "jpeg,mpeg4"}}, {}, {{6, "jpeg-mpeg4"}}},
        {REPLACE, 6, "(s)->(no)", {{6, " a b "}}, {}, {{6, "ab"}}},
        {REPLACE, 6, "%3A->:", {{6, "a%3Ab"}}, {}, {{6, "a:b"}}},
        {HEX_TO_LONG, 6, "x", {{6, "0x1F"}}, {}, {{6, "31"}}},
        {HEX_TO_LONG, 6, "x", {{6, ""}}, {}, {{6, ""}}},
        {LONG_TO_HEX, 6, "0x,4,C", {{6, "255"}}, {}, {{6, "0x00FF"}}},
        {LONG_TO_HEX, 6, "0x,4,C", {{6, "74565"}}, {}, {{6, "0x2345"}}},
        {LONG_TO_HEX, 6, "(no),2,s", {{6, "171"}}, {}, {{6, "ab"}}},
        {LONG_TO_HEX, 6, "0x,4,C", {{6, "12a"}}, {}, {{6, "12a"}}},  // no decimal: unchanged
        {99, 6, "x", {{6, "same"}}, {}, {{6, "same"}}},
    };
    for (const Case& c : cases) {
        // Fresh arrays for each case, so none sees what another wrote.
        Arrays a(c.items, c.params);
        CGI_RunAction({100, c.type, c.command, c.param}, true, a.items, a.values);
        for (auto& [n, t] : c.itemsAfter)
            EXPECT_EQ(a.Item(n), t) << c.type << " " << c.command << " item " << n;
    }
}

// Now the items are the source and the parameter values the target, with exceptions checked below.
// The actions share one pair of arrays, so their order counts: item 0 has to be added to before
// "!" is appended to it.
TEST(TemplateRules, ActionsInTheWriteDirection) {
    Arrays a({{0, "5"}, {1, "a,b"}, {6, "255"}, {7, "x y"}}, {{2, "old"}, {7, "1 2"}});
    CGI_RunAction({100, ADD, "[0]+1", 3}, false, a.items, a.values);
    // Item 0 holds "5", and 5 + 1 goes to parameter value 3.
    EXPECT_EQ(a.Param(3), "6");
    CGI_RunAction({101, COPY, "[1]", 4}, false, a.items, a.values);
    EXPECT_EQ(a.Param(4), "a,b");
    CGI_RunAction({102, PARSE, "[10]&,&[11]", 1}, false, a.items, a.values);
    EXPECT_EQ(a.Param(10), "a");
    EXPECT_EQ(a.Param(11), "b");
    CGI_RunAction({103, PARSECOPY, "[12]&;", 1}, false, a.items, a.values);
    EXPECT_EQ(a.Param(12), "");  // does nothing in this direction
    CGI_RunAction({104, REMOVE, "x", 2}, false, a.items, a.values);
    EXPECT_EQ(a.Param(2), "");
    CGI_RunAction({105, STRCAT, "!", 0}, false, a.items, a.values);
    EXPECT_EQ(a.Item(0), "5!");  // the item, not the parameter value
    CGI_RunAction({106, LONG_TO_HEX, "0x,2,C", 6}, false, a.items, a.values);
    // Like STRCAT, this changes the item even when writing: 255 is FF, which fills the two digits.
    EXPECT_EQ(a.Item(6), "0xFF");
    CGI_RunAction({107, REPLACE, "(s)->_", 7}, false, a.items, a.values);
    // REPLACE, unlike those two, works on the parameter value here and leaves the item of the same
    // number alone.
    EXPECT_EQ(a.Param(7), "1_2");
    EXPECT_EQ(a.Item(7), "x y");
}

TEST(TemplateRules, ScriptActionsByIdAndOutOfRangeIndexes) {
    GroupScript s;
    // Action 101 names a target outside the items and 102 a source outside the parameter values;
    // neither may touch memory beyond the arrays.
    s.actions = {{100, FIX, "one", 1}, {101, FIX, "far", 60}, {102, COPY, "[99]", 2}};
    s.conditions = {{200, "[0]!=EMPTY", 100}};
    GroupContext ctx;
    GroupRequest req{};
    // The context only points to the request, which therefore has to outlive the calls.
    ctx.request = &req;
    EXPECT_EQ(CGI_RunGetAction(ctx, s, 100), 0);
    EXPECT_STREQ(req.items[1], "one");
    // The same action run for writing puts its text into the parameter value, where the get run
    // filled the item.
    EXPECT_EQ(CGI_RunSetAction(ctx, s, 100), 0);
    EXPECT_STREQ(ctx.params[1].value, "one");
    // A result of 1 means only that the id is unknown; an index out of range still returns 0, as
    // the next two calls show.
    EXPECT_EQ(CGI_RunGetAction(ctx, s, 150), 1);  // no such action: nothing done
    EXPECT_EQ(CGI_RunGetAction(ctx, s, 101), 0);  // item 60 does not exist: nothing written
    EXPECT_EQ(CGI_RunGetAction(ctx, s, 102), 0);  // parameter 99 does not exist: copies nothing
    EXPECT_STREQ(req.items[2], "");
    ASSERT_NE(CGI_FindCondition(s, 200), nullptr);
    EXPECT_EQ(CGI_FindCondition(s, 201), nullptr);
}

}  // namespace
}  // namespace tamblet

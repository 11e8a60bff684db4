/*
 * Checks both halves of the template engine on one synthetic brand: composing the request text
 * from a form and parameters, and building a plan by which a reply is taken apart. Replies are fed
 * in chunks to a state that carries unfinished text from call to call, and each call's result says
 * whether to go on, stop or fail. The tests cover the value maps between the two sides, the limits
 * on lengths and buffers, and finish with random replies. The brand is loaded once and shared, so
 * tests that need other forms change a copy.
 */
#include "devicecmd/TemplateText.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "devicecmd/BrandTemplates.h"
#include "devicecmd/CgiEngine.h"
#include "tests/support/TempAppPath.h"

namespace tamblet {
namespace {

// The synthetic brand of the fixture folder: every parse kind and map kind.
const BrandCgiProfile& Synthetic() {
    // Loaded on first use and then kept for the whole run. If loading finds nothing, an empty
    // profile is returned, which the brand check in SetUp catches.
    static const BrandCgiProfile profile = [] {
        std::vector<BrandCgiProfile> all;
        CGI_LoadBrandProfiles(
            (std::filesystem::path(CADDOW_SOURCE_DIR) / "tests" / "devicecmd" / "brands").string(), {19},
            all);
        return all.empty() ? BrandCgiProfile{} : all[0];
    }();
    return profile;
}

class TemplateTextTest : public testing::Test {
protected:
    void SetUp() override {
        CGI_SetDiagnostics(false);
        ASSERT_EQ(Synthetic().brandId, 19);
    }
    void TearDown() override { CGI_SetDiagnostics(false); }

    // The account has a blank and an ampersand in it, so a form that carries it shows whether both
    // are encoded.
    int Compose(int32_t set, int32_t group, std::vector<SubRequestParam> params, std::string& text, bool& put,
                std::size_t* bodyAt = nullptr) {
        return CGI_ComposeSubRequestText(Synthetic(), "ad min", "p&ss", set, group, params, text, put,
                                         bodyAt);
    }
};

TEST_F(TemplateTextTest, ComposeSubRequestTexts) {
    struct Case {
        int32_t set, group;
        // Parameter index, channel, value. The first case uses channel 2, so "cam2" appears in
        // each name, and the write maps turn "H264" into "h264", mode "2" into "auto" and bit rate
        // "1" into "64".
        std::vector<SubRequestParam> params;
        // 0 is success, 1 no such group, 2 parameters that belong to different forms, 3 a value
        // that no map takes, 4 a text that is too long.
        int result;
        std::string text;
    } cases[] = {
        // The repeat section once per further parameter; maps for writing.
        {1,
         2,
         {{0, 2, "H264"}, {1, 2, "2"}, {2, 2, "1"}},
         0,
         "/set.cgi?cam2.video.codec=h264&cam2.video.mode=auto&cam2.video.bit rate=64"},
        {1, 2, {{1, 1, "(x1)"}}, 0, "/set.cgi?cam1.video.mode=x1"},  // in parentheses: sent as it stands
        {1, 2, {{1, 1, "3"}}, 3, ""},                                // index beyond the map
        {1, 2, {{0, 1, "VP8"}}, 3, ""},                              // no pair for the text
        {1, 2, {{2, 1, "(12345678)"}}, 0, "/set.cgi?cam1.video.bit rate=12345678"},
        {1, 2, {{2, 1, "(123456789)"}}, 3, ""},  // more than 8 characters: looked up, and refused
        {0, 2, {{0, 0, ""}, {1, 0, ""}}, 0, "/get.cgi?ch=0&codec&mode"},
        {1, 2, {{0, 0, "H264"}, {3, 0, "x"}}, 2, ""},  // parameters of two forms
        {1, 9, {{0, 0, "x"}}, 1, ""},                  // no such group
        {0, 5, {{3, 0, ""}}, 0, "/login.cgi?u=ad%20min&w=p%26ss"},
        // "<v>" encodes what a CGI would decode or split at, and keeps the
        // "%20" made of a blank and the "=" of Base64.
        {1, 2, {{3, 0, "a b&c#d%20e=="}}, 0, "/form.cgi$name=a%20b%26c%23d%20e=="},
        {1, 2, {{3, 0, "a+b%41/=;\xC3\xA9\"<>"}}, 0, "/form.cgi$name=a%2Bb%2541/=%3B%C3%A9%22%3C%3E"},
        {1, 2, {{3, 0, "1,2:3@$"}}, 0, "/form.cgi$name=1,2:3@$"},
        {1, 2, {{3, 0, std::string(600, 'v')}}, 4, ""},  // finished text over 511 characters
    };
    for (const Case& c : cases) {
        std::string text;
        bool put = true;
        EXPECT_EQ(Compose(c.set, c.group, c.params, text, put), c.result) << c.text;
        // Compared for the failing cases as well: they must leave no half-made text behind.
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(TemplateTextTest, ThePutMarkAndTheBodyAreTheFormsOwn) {
    std::string text;
    bool put = false;
    std::size_t bodyAt = 0;
    ASSERT_EQ(Compose(1, 2, {{4, 0, "640"}}, text, put, &bodyAt), 0);
    // The mark is reported through `put` and does not show in the text, which begins with the
    // path.
    EXPECT_TRUE(put);
    EXPECT_EQ(text, "/xml.cgi@group=Video.Input&Width=640");
    // The position of the "@" that parts path and body: "/xml.cgi" is eight characters long.
    EXPECT_EQ(bodyAt, 8u);
    // A value that brings in "$" or "@" moves neither the method nor the body.
    ASSERT_EQ(Compose(1, 2, {{1, 0, "(@$)"}, {2, 0, "(@)"}}, text, put, &bodyAt), 0);
    EXPECT_EQ(text, "/set.cgi?cam0.video.mode=@$&cam0.video.bit rate=@");
    // `put` was still true from the call before, so this also shows that it is set anew each time.
    EXPECT_FALSE(put);
    // Neither "@" nor "$" of the values counts as the start of a body, so this request has none.
    EXPECT_EQ(bodyAt, std::string::npos);
    ASSERT_EQ(Compose(1, 2, {{3, 0, "x@y$"}}, text, put, &bodyAt), 0);
    EXPECT_EQ(text, "/form.cgi$name=x@y$");
    // The "$" of the form, right after the nine characters of "/form.cgi"; the one inside the
    // value comes later and is not taken.
    EXPECT_EQ(bodyAt, 9u);
}

TEST_F(TemplateTextTest, OverlongFormsAndRepeatsFail) {
    // A copy, because the loaded profile is shared by the other tests.
    BrandCgiProfile p = Synthetic();
    p.cgiForms[0] = "/" + std::string(120, 'g') + "?#######";  // 128 after the channel
    std::string text;
    bool put;
    EXPECT_EQ(CGI_ComposeSubRequestText(p, "", "", 0, 2, {{0, 100, ""}}, text, put), kComposeTooLong);
    // Each repeat has 62 fixed characters: "&", "=" and sixty times "r". Four further parameters
    // make 248, and their names take the repeated part over the limit.
    p.cgiForms[0] = "/g?[&<p>=" + std::string(60, 'r') + "]";
    std::vector<SubRequestParam> five = {{0, 0, ""}, {1, 0, ""}, {2, 0, ""}, {3, 0, ""}, {0, 0, ""}};
    EXPECT_EQ(CGI_ComposeSubRequestText(p, "", "", 0, 2, five, text, put),
              kComposeTooLong);  // repeat over 255
}

TEST_F(TemplateTextTest, ValueRangesAndReadMaps) {
    // The result is the place in the list, not the number. It is the place of the smallest number
    // not below the device's value: 100 goes to 128 at place 2, and 129 to 256 at place 3. The
    // list need not be sorted, as the largest stands first here.
    ValueRange r{200, {10000, 64, 128, 256}};
    struct Case {
        const char* device;
        // "-5" ends at place 0, that of the largest number, and not at that of the smallest.
        const char* index;  // nullptr: refused
    } cases[] = {{"10000", "0"}, {"100", "2"},     {"64", "1"},  {"300", "0"}, {"200", "3"},
                 {"-5", "0"},    {"abc", nullptr}, {"129", "3"}, {"0", "1"}};
    for (const Case& c : cases) {
        auto got = CGIParse_ValueRange(r, c.device);
        if (c.index)
            EXPECT_EQ(got.value_or("refused"), c.index) << c.device;
        else
            EXPECT_FALSE(got) << c.device;
    }
    // Capturing keeps the expected error line out of the test output and lets its exact text be
    // checked.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(CGIParse_ValueRange({200, {10}}, "5"));  // fewer than three numbers to place it
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR CGIParse_ValueRange\n");
    EXPECT_EQ(CGI_MapValueForRead(Synthetic(), 100, "auto").value_or("-"), "2");
    // Device texts are compared with their letter case, unlike the labels of a reply.
    EXPECT_FALSE(CGI_MapValueForRead(Synthetic(), 100, "Auto"));
    EXPECT_EQ(CGI_MapValueForRead(Synthetic(), 300, "jpeg").value_or("-"), "MJPEG");
    // Code 1 hands the text through unchanged.
    EXPECT_EQ(CGI_MapValueForRead(Synthetic(), 1, "as is").value_or("-"), "as is");
    EXPECT_FALSE(CGI_MapValueForWrite(Synthetic(), 150, "0"));  // a code no table has
}

// A plan says how the reply is to be read: which kind it is, the labels to look for, what ends a
// record and whether a label may stand inside one. Parameters asked for together must share one
// parse form, just as they must share a request form.
TEST_F(TemplateTextTest, ParsePlans) {
    struct Case {
        int32_t set, group;
        std::vector<SubRequestParam> params;
        int result;
        int32_t kind;
        // In the order of the parameters; skipping parameter 1 leaves no gap. The i-th label
        // belongs to the i-th value.
        std::vector<std::string> labels;
        std::string separator;
        bool anywhere;
    } cases[] = {
        {0, 2, {{0, 1, ""}, {2, 1, ""}}, 0, kReplyLabelled, {"codec=", "bit rate="}, "\n", false},
        {0, 5, {{4, 0, ""}}, 0, kReplyLabelled, {"title: "}, ";", true},
        {0, 2, {{4, 0, ""}}, 0, kReplyXml, {"Input.Width="}, "", false},
        {0, 5, {{0, 0, ""}}, 0, kReplyText, {}, "", false},
        {0, 5, {{1, 0, ""}}, 0, kReplyBuffer, {}, "", false},
        {0, 5, {{2, 0, ""}}, 0, kReplyFile, {}, "", false},
        {0, 5, {{3, 0, ""}}, 0, kReplyMatch, {}, "", false},
        {0, 2, {{0, 0, ""}, {4, 0, ""}}, 2, 0, {}, "", false},
        {0, 7, {{0, 0, ""}}, 1, 0, {}, "", false},
    };
    for (const Case& c : cases) {
        ReplyParsePlan plan;
        ASSERT_EQ(CGI_BuildReplyParsePlan(Synthetic(), c.set, c.group, c.params, plan), c.result);
        // After a failure the contents of the plan are not looked at.
        if (c.result) continue;
        EXPECT_EQ(plan.kind, c.kind);
        EXPECT_EQ(plan.labels, c.labels);
        EXPECT_EQ(plan.separator, c.separator);
        EXPECT_EQ(plan.anywhere, c.anywhere);
    }
    ReplyParsePlan plan;
    ASSERT_EQ(CGI_BuildReplyParsePlan(Synthetic(), 1, 2, {{0, 0, ""}}, plan), 0);
    // When writing, the device has no values to return, so its reply only has to contain the
    // expected text.
    EXPECT_EQ(plan.kind, kReplyMatch);
    EXPECT_EQ(plan.matchText, "OK");
    BrandCgiProfile p = Synthetic();
    // A form that has a label but no place for the value cannot be used.
    p.parseForms[0] = "[<p>=(n)]";
    EXPECT_EQ(CGI_BuildReplyParsePlan(p, 0, 2, {{0, 0, ""}}, plan), 3);  // no "<v>"
}

// Values of a labelled plan over the given chunks.
struct Extraction {
    // The state holds bare pointers into `values`, so an Extraction has to stay where it was
    // built: a copy would still write into the first one's buffers.
    ReplyParseState state;
    std::vector<std::array<char, kItemValueSize>> values;
    // The plan comes by value, so the caller can use its own again. The buffers are sized from its
    // labels here, before the body moves it into the state, and the vector does not grow
    // afterwards, which keeps the pointers good.
    Extraction(const BrandCgiProfile& p, ReplyParsePlan plan) : values(plan.labels.size()) {
        state.profile = &p;
        state.plan = std::move(plan);
        for (auto& v : values) {
            // A label that is never found leaves its value as an empty text.
            v[0] = '\0';
            state.values.push_back(v.data());
        }
    }
    std::string Value(std::size_t i) const { return values[i].data(); }
};

TEST_F(TemplateTextTest, LabelledRecordsSplitOverChunks) {
    ReplyParsePlan plan;
    ASSERT_EQ(CGI_BuildReplyParsePlan(Synthetic(), 0, 2, {{0, 0, ""}, {1, 0, ""}, {2, 0, ""}}, plan), 0);
    const std::string reply = "codec=jpeg\r\nx.mode=on\nmode=off\nbit rate=200\n";
    // Every split point gives the same values.
    for (std::size_t cut = 0; cut <= reply.size(); ++cut) {
        // A new state each time, since the old one still holds text and values of the last split.
        Extraction e(Synthetic(), plan);
        int r1 = CGI_ExtractReplyValues(e.state, std::string_view(reply).substr(0, cut), false);
        int r2 = CGI_ExtractReplyValues(e.state, std::string_view(reply).substr(cut), false);
        // If the first chunk already held the last record, extraction is done there and the second
        // call's result does not count.
        EXPECT_EQ(r1 == kExtractDone ? r1 : r2, kExtractDone) << cut;
        EXPECT_EQ(e.Value(0), "MJPEG") << cut;  // string map, one trailing CR dropped
        EXPECT_EQ(e.Value(1), "0") << cut;      // "x.mode=" does not start the record
        EXPECT_EQ(e.Value(2), "3") << cut;      // value range
    }
    // With the anywhere mark a label in the middle of a record is found.
    ASSERT_EQ(CGI_BuildReplyParsePlan(Synthetic(), 0, 5, {{4, 0, ""}}, plan), 0);
    Extraction any(Synthetic(), plan);
    // The second record is " page title: Cam 1": the label stands in its middle, and the value
    // runs up to the separator.
    EXPECT_EQ(CGI_ExtractReplyValues(any.state, "<b>x</b>; page title: Cam 1;", false), kExtractDone);
    EXPECT_EQ(any.Value(0), "Cam 1");
}

// Devices differ in the letter case of their item names: a label matches in
// any case, at the record's start or anywhere as the plan says, and the
// value after it is taken as written.
TEST_F(TemplateTextTest, LabelsMatchInAnyLetterCaseAndValuesStayAsWritten) {
    // The same three labels as for the split replies. "X.MODE=on" must be passed over in any
    // spelling, because ignoring case does not loosen the rule that a label starts the record.
    ReplyParsePlan plan;
    ASSERT_EQ(CGI_BuildReplyParsePlan(Synthetic(), 0, 2, {{0, 0, ""}, {1, 0, ""}, {2, 0, ""}}, plan), 0);
    for (const char* reply : {"codec=jpeg\nX.MODE=on\nmode=off\nbit rate=200\n",
                              "Codec=jpeg\nx.Mode=on\nMode=off\nBit Rate=200\n",
                              "CoDeC=jpeg\nX.mOdE=on\nmOdE=off\nBIT RATE=200\n"}) {
        Extraction e(Synthetic(), plan);
        EXPECT_EQ(CGI_ExtractReplyValues(e.state, reply, true), kExtractDone) << reply;
        // "jpeg" still goes through the map in its own spelling; only the label in front of it
        // varies.
        EXPECT_EQ(e.Value(0) + "|" + e.Value(1) + "|" + e.Value(2), "MJPEG|0|3") << reply;
    }
    ASSERT_EQ(CGI_BuildReplyParsePlan(Synthetic(), 0, 5, {{4, 0, ""}}, plan), 0);
    // The label once in the middle of a record and once at the start of the reply; the anywhere
    // mark allows both.
    for (const char* reply : {"<b>x</b>; Page Title: Cam One;", "PAGE TITLE: Cam One;"}) {
        Extraction any(Synthetic(), plan);
        EXPECT_EQ(CGI_ExtractReplyValues(any.state, reply, false), kExtractDone) << reply;
        EXPECT_EQ(any.Value(0), "Cam One") << reply;
    }
}

TEST_F(TemplateTextTest, RefusalMatchTextAndWholeReplies) {
    ReplyParsePlan labelled;
    ASSERT_EQ(CGI_BuildReplyParsePlan(Synthetic(), 0, 2, {{0, 0, ""}}, labelled), 0);
    Extraction refused(Synthetic(), labelled);
    EXPECT_EQ(CGI_ExtractReplyValues(refused.state, "ERROR: bad acc", false), kExtractMore);
    // The refusal text is cut in the middle of a word, so it is found only if the first part was
    // kept.
    EXPECT_EQ(CGI_ExtractReplyValues(refused.state, "ount/password\n", false), kExtractRefused);

    Extraction unmapped(Synthetic(), labelled);
    testing::internal::CaptureStdout();
    // An unknown value is reported on the output and left empty, but the extraction still ends as
    // done.
    EXPECT_EQ(CGI_ExtractReplyValues(unmapped.state, "codec=vp9\n", false), kExtractDone);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR, find no corresponding value map"),
              std::string::npos);
    EXPECT_EQ(unmapped.Value(0), "");

    ReplyParsePlan match;
    ASSERT_EQ(CGI_BuildReplyParsePlan(Synthetic(), 1, 2, {{0, 0, ""}}, match), 0);
    Extraction m(Synthetic(), match);
    // This result asks for more while telling that the text so far was kept: the "O" at the end
    // may be the start of the match.
    EXPECT_EQ(CGI_ExtractReplyValues(m.state, "status: O", false), kExtractMoreKept);
    EXPECT_EQ(CGI_ExtractReplyValues(m.state, "K\n", false), kExtractDone);  // found across the border
    Extraction none(Synthetic(), match);
    // Once the kept text has reached its limit without a match, the search ends as failed and does
    // not wait for more.
    EXPECT_EQ(CGI_ExtractReplyValues(none.state, std::string(kLeftoverSize, 'x'), false), kExtractNoMatch);

    ReplyParsePlan whole;
    ASSERT_EQ(CGI_BuildReplyParsePlan(Synthetic(), 0, 5, {{0, 0, ""}}, whole), 0);
    ReplyTextArea area;
    // Room for seven characters and the terminator. The eight that arrive, 3 + 5, are one too
    // many: the first seven stay and the state reports the area as full.
    area.capacity = 8;
    Extraction text(Synthetic(), whole);
    text.state.replyText = &area;
    EXPECT_EQ(CGI_ExtractReplyValues(text.state, "abc", false), kExtractMore);
    EXPECT_EQ(CGI_ExtractReplyValues(text.state, "defgh", false), kExtractTextFull);
    EXPECT_EQ(std::string(area.text, static_cast<std::size_t>(area.length)), "abcdefg");

    ReplyParsePlan buffer;
    ASSERT_EQ(CGI_BuildReplyParsePlan(Synthetic(), 0, 5, {{1, 0, ""}}, buffer), 0);
    // One byte more than the capacity given below; it stays zero unless something is written past
    // the end.
    char out[6] = {};
    int32_t used = 0;
    Extraction buf(Synthetic(), buffer);
    buf.state.replyBuffer = out;
    buf.state.replyCapacity = 5;
    buf.state.replyUsed = &used;
    EXPECT_EQ(CGI_ExtractReplyValues(buf.state, "1234", false), kExtractMore);
    EXPECT_EQ(CGI_ExtractReplyValues(buf.state, "56", false), kExtractBufferFull);
    // Unlike the text area, the buffer is filled to its last byte and gets no terminator: "1234",
    // then "5", and the "6" is dropped.
    EXPECT_EQ(std::string(out, 5), "12345");
    EXPECT_EQ(out[5], '\0');
}

TEST_F(TemplateTextTest, ReplyWrittenToAFile) {
    testsupport::TempDir dir;
    ReplyParsePlan plan;
    ASSERT_EQ(CGI_BuildReplyParsePlan(Synthetic(), 0, 5, {{2, 0, ""}}, plan), 0);
    // Set directly in the plan, since the parameter above carries no value.
    plan.filePath = (dir.path() / "image.jpg").string();
    Extraction e(Synthetic(), plan);
    testing::internal::CaptureStdout();
    EXPECT_EQ(CGI_ExtractReplyValues(e.state, "JPEG", false), kExtractMore);
    // The last-chunk flag is what ends a file; without it, more is expected.
    EXPECT_EQ(CGI_ExtractReplyValues(e.state, "DATA", true), kExtractDone);
    // Printed once for two chunks, so the file is opened with the first and stays open for the
    // second.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "open file\n");
    // The extraction still exists here, so the data has to be in the file by the time it reports
    // done, not only when it is destroyed.
    std::ifstream in(dir.path() / "image.jpg");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "JPEGDATA");

    // The folder does not exist and is not created, so opening fails with a result of its own.
    plan.filePath = (dir.path() / "missing" / "x.jpg").string();
    Extraction bad(Synthetic(), plan);
    testing::internal::CaptureStdout();
    EXPECT_EQ(CGI_ExtractReplyValues(bad.state, "x", false), kExtractNoFile);
    testing::internal::GetCapturedStdout();
}

TEST_F(TemplateTextTest, XmlValuesByElementPath) {
    ReplyParsePlan plan;
    ASSERT_EQ(CGI_BuildReplyParsePlan(Synthetic(), 0, 2, {{4, 0, ""}}, plan), 0);
    ReplyTextArea area;
    Extraction e(Synthetic(), plan);
    // XML is collected in the text area first, so the state needs one.
    e.state.replyText = &area;
    EXPECT_EQ(CGI_ExtractReplyValues(e.state, "<Video><Input><Wid", false), kExtractMore);
    // Still more, even after the closing tag: this kind is not read while chunks come in, and the
    // values are taken by the separate call once the reply is complete.
    EXPECT_EQ(CGI_ExtractReplyValues(e.state, "th>1280</Width></Input></Video>", false), kExtractMore);
    CGI_ExtractXmlValues(e.state);
    EXPECT_EQ(e.Value(0), "1280");
}

// Whatever the device sends, the parser stays inside its buffers and every
// value stays a terminated text of at most 255 characters.
TEST_F(TemplateTextTest, ReplyParserFuzz) {
    // A fixed seed gives the same replies in every run, so a failure can be repeated.
    std::mt19937 rng(20261217);
    // Made of the letters of the labels, the separators, markup and the refusal text, so that
    // random replies often come near to what the parser looks for.
    const char alphabet[] = "codemibtrae=:; \r\n\t<>/[]*x0123456789ERROR: bad account/password";
    std::vector<std::pair<int32_t, std::vector<SubRequestParam>>> plans = {
        {2, {{0, 0, ""}, {1, 0, ""}, {2, 0, ""}, {3, 0, ""}}},
        {5, {{4, 0, ""}}},
        {5, {{0, 0, ""}}},
        {5, {{1, 0, ""}}},
        {5, {{3, 0, ""}}},
        {2, {{4, 0, ""}}}};
    testing::internal::CaptureStdout();
    for (int round = 0; round < 3000; ++round) {
        auto& [group, params] = plans[rng() % plans.size()];
        ReplyParsePlan plan;
        ASSERT_EQ(CGI_BuildReplyParsePlan(Synthetic(), 0, group, params, plan), 0);
        Extraction e(Synthetic(), plan);
        // Filled with a letter first: in zeroed memory a missing terminator would go unnoticed.
        for (auto& v : e.values) std::memset(v.data(), 'Z', v.size()), v[0] = '\0';
        ReplyTextArea area;
        char buffer[300];
        int32_t used = 0;
        e.state.replyText = &area;
        e.state.replyBuffer = buffer;
        e.state.replyCapacity = sizeof buffer;
        e.state.replyUsed = &used;
        int chunks = 1 + static_cast<int>(rng() % 6);
        for (int c = 0; c < chunks; ++c) {
            // Up to 699 characters and sometimes none. About one in eight is an arbitrary byte,
            // zero included.
            std::string chunk(rng() % 700, ' ');
            for (char& ch : chunk)
                ch = rng() % 8 == 0 ? static_cast<char>(rng() & 0xFF)
                                    : alphabet[rng() % (sizeof alphabet - 1)];
            // The last-chunk flag is set on the final round only.
            int r = CGI_ExtractReplyValues(e.state, chunk, c + 1 == chunks);
            // Any other result ends the extraction, and the state is not fed again after it.
            if (r != kExtractMore && r != kExtractMoreKept) break;
        }
        // Runs on whatever was collected, so broken and cut-off XML is tried too.
        if (plan.kind == kReplyXml) CGI_ExtractXmlValues(e.state);
        // strnlen stops at the buffer's end, so a value without a terminator gives the full size
        // and fails here.
        for (auto& v : e.values) ASSERT_LE(strnlen(v.data(), v.size()), kItemValueSize - 1);
        ASSERT_LE(area.length, area.capacity);
        ASSERT_LE(used, static_cast<int32_t>(sizeof buffer));
        // The text carried between calls has to stay bounded however much the device sends.
        ASSERT_LE(e.state.leftover.size(), kLeftoverSize * 2);
    }
    testing::internal::GetCapturedStdout();
}

}  // namespace
}  // namespace tamblet

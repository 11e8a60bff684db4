/*
 * Runs the per-brand conversion hooks on a context filled by hand and compares the request items
 * and parameter values they leave behind. Read hooks mainly turn parameter values or the raw reply
 * into items, and write hooks mainly turn items into parameter values. Most tests are tables of
 * Case rows that Check passes to Conv, whose constructor already runs the hook, so the results can
 * be read as soon as the object exists. The closing tests look at properties instead of exact
 * texts: no password in the output, lists cut at whole entries, and fields that stay terminated.
 */
#include "devicecmd/BrandConversions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>

#include "platform/rt/Codec.h"

namespace tamblet {
namespace {

using Texts = std::map<int, std::string>;

// One conversion run: a context with the given items, parameter values and
// whole reply, through the hook of its group and direction.
struct Conv {
    // Keep a Conv where it was built: c.request holds the address of this member, so a copy would
    // still point at the first object's request.
    GroupRequest req{};
    GroupContext c;
    Conv(int brand, int group, bool write, const Texts& items, const Texts& params,
         std::string_view reply = {}, int video = 1) {
        c.request = &req;
        req.brand = brand;
        req.groupId = group;
        req.setFlag = write ? 1 : 0;
        req.videoId = video;
        for (auto& [n, v] : items) CopyField(req.items[n], v.c_str());
        for (auto& [n, v] : params) CopyField(c.params[n].value, v.c_str());
        // Cuts an over-long reply one byte short of the buffer, which leaves room for a
        // terminating zero. The length set below tells the hook how much of the buffer counts.
        const std::size_t n = std::min(reply.size(), sizeof c.replyText[0].text - 1);
        // The default reply is an empty view with a null pointer, which memcpy must not be given
        // even for zero bytes.
        if (n) std::memcpy(c.replyText[0].text, reply.data(), n);
        c.replyText[0].length = static_cast<int32_t>(n);
        // Has to come last, since the hook works on whatever the request, parameters and reply
        // hold at this moment. State that must differ from the defaults, such as statuses, cannot
        // be added afterwards.
        Hook(group, write)(c);
    }
    // Picks the hook by group number. Group 6 has a write hook only and ignores the direction. Any
    // number not listed runs the user hooks, so a mistyped group in a row shows up as odd results
    // and not as an error.
    static void (*Hook(int group, bool write))(GroupContext&) {
        switch (group) {
            case 2:
                return write ? &CGI_VideoWriteConversion : &CGI_VideoReadConversion;
            case 6:
                return &CGI_PtzWriteConversion;
            case 8:
                return write ? &CGI_PresetWriteConversion : &CGI_PresetReadConversion;
            default:
                return write ? &CGI_UserWriteConversion : &CGI_UserReadConversion;
        }
    }
    std::string Item(int n) const { return req.items[n]; }
    std::string Pv(int n) const { return c.params[n].value; }
};

// A row gives the input items, the input parameters and the reply, then the expected items and
// parameters. The constructor lets read rows leave out the last two arguments; write rows pass {}
// for the expected items when they check parameters alone.
struct Case {
    Case(const char* n, int b, int g, bool w, Texts i, Texts p, std::string r, Texts wi, Texts wp = {},
         int v = 1)
        : name(n),
          brand(b),
          group(g),
          write(w),
          items(std::move(i)),
          params(std::move(p)),
          reply(std::move(r)),
          wantItems(std::move(wi)),
          wantParams(std::move(wp)),
          video(v) {}
    const char* name;
    int brand, group;
    bool write;
    Texts items, params;
    std::string reply;
    // Only the numbers listed here are compared. Expecting "" asserts that a field is empty, and
    // repeating an input text such as "keep" asserts that the hook left it alone.
    Texts wantItems, wantParams;
    int video;
};

void Check(const Case& k) {
    Conv r(k.brand, k.group, k.write, k.items, k.params, k.reply, k.video);
    for (auto& [n, v] : k.wantItems) EXPECT_EQ(r.Item(n), v) << k.name << " item " << n;
    for (auto& [n, v] : k.wantParams) EXPECT_EQ(r.Pv(n), v) << k.name << " PV" << n;
}

// Input comes from both sides: most rows start from parameters, while brands 4, 15, 18 and 25 also
// rework items already filled. Brand 18, for one, splits the sizes in item 2 over items 3 and 4
// and then empties item 2. The last row shows that a brand without a rule changes nothing, even
// when a parameter holds a model name another brand would react to.
TEST(BrandConversions, VideoReads) {
    const std::string sonySmall = "640x480,480x360,384x288,320x240,256x192,160x120";
    // In the SONY values row "1280,0" replaces the "x" in item 9 with "1280x960", although the
    // height is given as 0. For ACTi the number after the comma is looked up: at 1280x960, 15
    // gives "0" in item 11 and 16 gives "4", while the unreadable "x,y" leaves the item as it was.
    // The NADATEL four-input row passes video 2; in its four-entry lists the second entry differs
    // from the others, so reading the wrong input would show. For RapidMax the order of the
    // incoming sizes matters: item 4 keeps 1024x768 only if it comes before 1280x1024.
    const Case cases[] = {
        {"SONY RZ25", 6, 2, false, {}, {{0, "SNC-RZ25N"}}, "", {{0, "jpeg,mpeg4"}, {2, sonySmall}}},
        {"SONY DF50",
         6,
         2,
         false,
         {},
         {{0, "SNC-DF50P"}},
         "",
         {{0, "jpeg,mpeg4,h264,jpeg-mpeg4,jpeg-h264"}, {5, "640x480,384x288,320x240,160x120"}}},
        {"SONY values",
         6,
         2,
         false,
         {{9, "x"}},
         {{1, "jpeg"}, {5, "9"}, {6, "4"}, {8, "1280,0"}, {10, "999,0"}},
         "",
         {{1, "jpeg"}, {24, "3"}, {25, "4"}, {9, "1280x960"}, {0, ""}}},
        {"SONY DM110 mixed format",
         6,
         2,
         false,
         {},
         {{0, "DM110"}, {1, "jpeg-mpeg4"}},
         "",
         {{1, "jpeg"}, {3, "1280x960,960x720,768x576,640x480,384x288,320x240"}}},
        {"ACTi 15 at 1280x960",
         9,
         2,
         false,
         {},
         {{0, "MJPEG"}, {1, "1280x960"}, {17, "x,15"}},
         "",
         {{11, "0"}, {12, ""}}},
        {"ACTi 16",
         9,
         2,
         false,
         {},
         {{0, "MJPEG,H264"}, {1, "1280x960"}, {17, "x,16"}, {7, "1.5M"}},
         "",
         {{11, "4"}, {13, "4"}, {25, "7"}, {24, ""}}},
        {"ACTi list", 9, 2, false, {}, {{8, "N640x480,N320x240,N160x112"}}, "", {{2, "N640x480,N320x240"}}},
        {"ACTi unread rate", 9, 2, false, {{11, "keep"}}, {{0, "MJPEG"}, {17, "x,y"}}, "", {{11, "keep"}}},
        {"NADATEL small sizes", 35, 2, false, {}, {{14, "101"}, {12, "1"}}, "", {{3, "720x480,640x480"}}},
        {"NADATEL without",
         35,
         2,
         false,
         {},
         {{14, "101"}, {12, "2"}, {11, "zz"}},
         "",
         {{3, "640x480"}, {5, ""}}},
        {"NADATEL four inputs",
         35,
         2,
         false,
         {{21, "keep"}},
         {{26, "4"},
          {17, "0,12,0,0"},
          {18, "1,2,0,0"},
          {19, "0,255,0,0"},
          {21, "64,768,0,0"},
          {24, "0,40,0,0"}},
         "",
         {{25, "5"}, {9, "1280x1024"}, {13, "5"}, {17, "0"}, {21, "keep"}, {11, ""}},
         {},
         2},
        {"RapidMax both",
         11,
         2,
         false,
         {},
         {{2, "320x240,640x480,1024x768,1280x1024"}},
         "",
         {{3, "1280x1024,1024x768,320x240,640x480"}, {4, "1024x768,320x240,640x480"}}},
        {"RapidMax large first",
         11,
         2,
         false,
         {},
         {{2, "640x480,1280x1024,1024x768"}},
         "",
         {{3, "1280x1024,1024x768,640x480"}, {4, "640x480"}}},
        {"RapidMax neither",
         11,
         2,
         false,
         {},
         {{2, "640x480,1024x768"}},
         "",
         {{3, "640x480,1024x768"}, {4, "640x480,1024x768"}}},
        {"RapidMax H264", 11, 2, false, {{3, "keep"}}, {{0, "H264"}, {2, "640x480"}}, "", {{3, "keep"}}},
        {"brand 4 named",
         4,
         2,
         false,
         {{0, "MJPG,MPEG4,H264"}, {1, "MJPEG"}},
         {},
         "",
         {{0, "jpeg,mpeg4,h264"}, {1, "jpeg"}}},
        {"brand 4 pairs", 4, 2, false, {{0, "MJPEG/H264"}}, {}, "", {{0, "jpeg-h264"}, {1, "jpeg-h264"}}},
        {"brand 15 IP7138", 15, 2, false, {{4, "a,1280x1024,b"}}, {{12, "IP7138"}}, "", {{4, "a,b"}}},
        {"brand 16", 16, 2, false, {}, {{2, "D1,HD1x,CIF"}}, "", {{2, "D1,,CIF"}}},
        {"brand 18 sizes",
         18,
         2,
         false,
         {{0, "MJPEG jpeg mpeg4"}, {2, "1280x1024,1024x768,640x480"}, {6, "1024x768"}},
         {},
         "",
         {{0, "jpeg-mpeg4"},
          {3, "1280x1024,640x480"},
          {4, "1024x768,640x480"},
          {7, ""},
          {8, "1024x768"},
          {2, ""}}},
        {"brand 20 options",
         20,
         2,
         false,
         {},
         {{1, "res=640x480 # 1280x960, 640x480, customize"}},
         "",
         {{6, "640x480"}, {2, "1280x960,640x480"}}},
        {"brand 23", 23, 2, false, {}, {{0, "640"}, {1, "480"}}, "", {{3, "640x480,320x240"}}},
        {"brand 25", 25, 2, false, {{27, "B22"}}, {{6, "(vga)(1280x960)"}}, "", {{2, "VGA,1280x960"}}},
        {"brand 26 classes",
         26,
         2,
         false,
         {},
         {{1, "176*144,352*288"}, {2, "1"}, {3, "2"}, {13, "4"}, {20, "3"}},
         "",
         {{7, "176*144"}, {8, "352*288"}, {9, "640*480"}}},
        {"brand 45 sizes",
         45,
         2,
         false,
         {},
         {{0, "16_9"},
          {2, "1280x720,640x360"},
          {3, "x"},
          {4, "1920x1088,640x360"},
          {8, "1280"},
          {17, "1"},
          {23, "1920"}},
         "",
         {{7, "1280x720"}, {9, "1920x1088"}, {8, ""}}},
        {"brand 45 no aspect",
         45,
         2,
         false,
         {},
         {{0, "0_0"}, {2, "a"}, {4, "b"}, {8, "1"}, {17, "1"}, {23, "1"}},
         "",
         {{7, ""}}},
        {"brand without a rule",
         2,
         2,
         false,
         {{0, "as the actions left it"}},
         {{0, "RZ25"}},
         "",
         {{0, "as the actions left it"}}},
    };
    // Each row gets a fresh request and context, so no row can see what an earlier one left.
    for (const Case& k : cases) Check(k);
}

TEST(BrandConversions, Brand7FailedSecondRequestNoLongerCounts) {
    GroupRequest req{};
    req.brand = 7;
    req.groupId = 2;
    // Built by hand because the expected count and the status must be in place before the hook
    // runs, and Conv runs it in its constructor.
    GroupContext c;
    c.request = &req;
    c.expected = 2;
    // The second of two expected requests has failed. The hook must still fill the items from the
    // first and reset this status to 0, so that a later look at the statuses finds no failure.
    c.statuses[1] = -7;
    CopyField(c.params[0].value, "12");
    CGI_VideoReadConversion(c);
    EXPECT_STREQ(req.items[0], "jpeg");
    EXPECT_STREQ(req.items[1], "jpeg");
    EXPECT_STREQ(req.items[11], "2");
    EXPECT_EQ(c.statuses[1], 0);
}

TEST(BrandConversions, QisdaModeTable) {
    // Mode 0 has two streams, mode 1 one (which counts every second option).
    Conv read(51, 2, false, {},
              {{0, "5M"},
               {9, "1"},
               {10, "a;b"},
               {11, "0"},
               {12, "s0;s1@t0"},
               {13, "0"},
               {14, "JPG:1080P,H264:720P@MPEG4:D1@H264:720P;H264:1080P"}});
    // The three digits after "||" are mode, stream and option, counted from zero. "720P||001" is
    // thus the second option of the first stream in mode 0, and "D1||010" the first option of its
    // second stream. Items 3, 4 and 5 sort the sizes by codec: JPEG, MPEG-4, H.264.
    EXPECT_EQ(read.Item(3), "1080P||000");
    EXPECT_EQ(read.Item(4), "D1||010");
    EXPECT_EQ(read.Item(5), "720P||001,1080P||100");
    EXPECT_EQ(read.Item(1), "h264");
    // The current choice, joined from parameters 9, 11 and 13, which hold 1, 0 and 0.
    EXPECT_EQ(read.Item(9), "1080P||100");
    EXPECT_EQ(read.Item(10), "4");
    // The way back: the digits "100" at the end of item 9 are taken apart into the same three
    // parameters the read joined. Brand 52 is used here and 51 above, so both brands must handle
    // this form.
    Conv write(52, 2, true, {{1, "h264"}, {9, "1080P||100"}}, {});
    EXPECT_EQ(write.Pv(9), "1");
    EXPECT_EQ(write.Pv(11), "0");
    EXPECT_EQ(write.Pv(13), "0");
}

TEST(BrandConversions, VideoWrites) {
    // Several rows mirror a read. ACTi writes "7" from item 24 as "1.5M", the pair the read table
    // expects in the other direction, and SONY turns "1280x960" back into "1280,0". Brand 41
    // translates its parameters in place: for the small size "2" becomes "5" and "3" becomes "42",
    // for the large one "3" becomes "10" and "8" becomes "4096", while the jpeg row leaves "2" as
    // it is. For brand 45 the size in item 8 gives "16_9" although item 7 holds 640x480.
    const Case cases[] = {
        {"SONY 1280x960",
         6,
         2,
         true,
         {{7, "1280x960"}, {1, "jpeg"}},
         {},
         "",
         {},
         {{12, "1280,0"}, {17, "0"}, {1, "jpeg"}, {18, ""}}},
        {"SONY other size",
         6,
         2,
         true,
         {{7, "640x480"}},
         {},
         "",
         {},
         {{12, "640,0"}, {17, "1"}, {18, "auto"}}},
        {"brand 4", 4, 2, true, {{1, "h264"}}, {}, "", {{1, "H264"}}, {{12, "H264"}}},
        {"ACTi mpeg4",
         9,
         2,
         true,
         {{1, "mpeg4"}, {12, "3"}, {24, "7"}},
         {},
         "",
         {},
         {{17, "34"}, {7, "1.5M"}}},
        {"ACTi large jpeg",
         9,
         2,
         true,
         {{1, "jpeg"}, {6, "1280x960"}, {11, "9"}},
         {{7, "keep"}},
         "",
         {},
         {{17, "100"}, {7, "keep"}}},
        {"brand 10", 10, 2, true, {}, {{4, "h264"}, {2, "176x120,x"}}, "", {}, {{2, "176x128"}}},
        {"brand 32", 32, 2, true, {{8, "SXGA"}}, {}, "", {}, {{15, "10"}, {11, ""}}},
        {"brand 41 small",
         41,
         2,
         true,
         {{1, "mpeg4"}, {8, "640x480"}},
         {{13, "2"}, {12, "3"}, {7, "0"}},
         "",
         {},
         {{13, "5"}, {12, "42"}}},
        {"brand 41 large",
         41,
         2,
         true,
         {{1, "h264"}, {9, "1280x1024"}},
         {{13, "3"}, {12, "8"}, {8, "2"}},
         "",
         {},
         {{13, "10"}, {12, "4096"}}},
        {"brand 41 jpeg", 41, 2, true, {{1, "jpeg"}}, {{13, "2"}}, "", {}, {{13, "2"}}},
        {"brand 45", 45, 2, true, {{7, "640x480"}, {8, "1280x720"}}, {}, "", {}, {{30, "16_9"}}},
    };
    for (const Case& k : cases) Check(k);
    // A Case has no column for delays, so they are read straight from the context. Even with no
    // items set, the hook puts waits of 80 and 95 seconds on these two parameters.
    Conv delays(33, 2, true, {}, {});
    EXPECT_EQ(delays.c.params[3].delayMs, 80000);
    EXPECT_EQ(delays.c.params[17].delayMs, 95000);
}

TEST(BrandConversions, PtzWrites) {
    // Speed and direction are separate items that the hook joins into signed values. Brand 11
    // turns speed 4 into "12" for tilt and "-12" for zoom; its tilt-only row must leave the pan
    // parameter alone, and speed 11 writes nothing. Brand 13 scales each axis differently: speed 2
    // gives 1000, 400 and 200. An unreadable speed on brand 7 still yields a value, "-3". On brand
    // 2 a stop beats a movement given in the same request.
    const Case cases[] = {
        {"brand 7 direction 6 speed 10",
         7,
         6,
         true,
         {{8, "10"}, {9, "6"}, {7, "1"}},
         {},
         "",
         {},
         {{8, "5"}, {9, "-4"}, {7, "on"}}},
        {"brand 7 unread speed", 7, 6, true, {{8, "x"}, {9, "1"}}, {}, "", {}, {{8, "-3"}, {9, "0"}}},
        {"brand 11 tilt only",
         11,
         6,
         true,
         {{8, "4"}, {9, "3"}},
         {{3, "keep"}},
         "",
         {},
         {{3, "keep"}, {4, "12"}}},
        {"brand 11 speed 11", 11, 6, true, {{8, "11"}, {9, "3"}}, {}, "", {}, {{3, ""}, {4, ""}}},
        {"brand 11 zoom", 11, 6, true, {{8, "4"}, {10, "1"}}, {}, "", {}, {{5, "-12"}}},
        {"brand 13 up-left", 13, 6, true, {{8, "2"}, {9, "5"}}, {}, "", {}, {{6, "d-1000"}, {7, "d+400"}}},
        {"brand 13 zoom", 13, 6, true, {{8, "2"}, {10, "0"}}, {}, "", {}, {{8, "d-200"}}},
        {"brand 2 left", 2, 6, true, {{16, "5"}}, {}, "", {}, {{13, "-5,0"}}},
        {"brand 2 stop wins", 2, 6, true, {{17, "5"}, {18, "OK"}}, {}, "", {}, {{13, "0,0"}}},
        {"brand 16 left", 16, 6, true, {{8, "3"}, {9, "1"}}, {}, "", {}, {{1, "-30,0"}, {2, "0"}}},
        {"brand 17 zoom out", 17, 6, true, {{8, "2"}, {10, "1"}}, {}, "", {}, {{5, "-20"}, {6, "0"}}},
    };
    for (const Case& k : cases) Check(k);
    // Stopping on brand 16 involves two parameters: the value in 5, and a delay of 2000 ms on 6,
    // which a Case could not check.
    Conv stop(16, 6, true, {{8, "3"}, {11, "1"}}, {});
    EXPECT_EQ(stop.Pv(5), "-30");
    EXPECT_EQ(stop.c.params[6].delayMs, 2000);
}

TEST(BrandConversions, Presets) {
    // Eight fixed slots: an unused one keeps its number and has an empty name. In the brand 24
    // reply P0 fills slot 1 and P2 slot 3, so the reply counts from zero, and P9 lies past the
    // last slot and is dropped.
    const std::string all8 = "1:home,2:,3:door,4:,5:,6:,7:,8:,";
    // Numbering differs by brand. Brand 24 sends preset 1 as "0" and brand 42 removes preset 3 as
    // "2", while SONY and brand 8 keep the number. In the Pelco row the last byte is the sum of
    // those after FF: 01+00+07+00+02 gives 0A. Among the reads, brands 15 and 21 skip an empty
    // name and number on, so the third name becomes 2, whereas brands 24, 26 and 33 keep the gap.
    // Brand 4 accepts no preset 9, and a SONY store whose middle field is not a number leaves the
    // parameter as it was.
    const Case cases[] = {
        {"brand 4 go to 3",
         4,
         8,
         true,
         {{0, "3,x"}},
         {},
         "",
         {},
         {{1, "%2007%20D0%2001%2055%2051%2002%2000%2079%2001%2023"}}},
        {"brand 4 store wins",
         4,
         8,
         true,
         {{0, "1,x"}, {3, "1,1,x"}},
         {},
         "",
         {},
         {{1, "%2007%20D0%2001%2055%2050%2000%2000%2076%2001%2023"}}},
        {"brand 4 preset 9", 4, 8, true, {{0, "9,x"}}, {}, "", {}, {{1, ""}}},
        {"brand 24 preset 1", 24, 8, true, {{0, "1,home"}}, {}, "", {}, {{2, "0"}, {4, "0"}, {5, ""}}},
        {"brand 42 remove", 42, 8, true, {{4, "3,x"}}, {}, "", {}, {{5, "2"}}},
        {"SONY write",
         30,
         8,
         true,
         {{0, "2,door"}, {3, "2,5,door"}, {4, "2,door"}},
         {},
         "",
         {},
         {{1, "2,door"}, {0, "2,5"}, {2, "2"}}},
        {"SONY store without a speed",
         6,
         8,
         true,
         {{3, "2,fast,door"}},
         {{0, "kept"}},
         "",
         {},
         {{0, "kept"}}},
        {"brand 8 write",
         8,
         8,
         true,
         {{0, "2,door"}, {3, "4,1,x"}},
         {},
         "",
         {},
         {{34, "2:door"}, {36, "Preset2"}, {33, "Point4"}}},
        {"brand 9 Pelco",
         9,
         8,
         true,
         {{0, "2,x"}, {4, "3"}},
         {},
         "",
         {},
         {{1, "FF01000700020A"}, {3, "FF010005000309"}}},
        {"brand 1 video", 1, 8, true, {}, {}, "", {}, {{25, "3"}}, 3},
        {"SONY read", 6, 8, false, {}, {{3, "1,home,2,door"}}, "", {{2, "1:home,2:door"}}},
        {"brand 11 read", 11, 8, false, {}, {{0, "presets=a,b"}}, "", {{2, "1:a,2:b,"}}},
        {"brand 15 read", 15, 8, false, {}, {}, "name='a'&name=''&name='b", {{2, "1:a,2:b,"}}},
        {"brand 21 read", 21, 8, false, {}, {}, "name_1=\"x\"\nname_2=\"\"\nname_3=\"y\"", {{2, "1:x,2:y,"}}},
        {"brand 24 read",
         24,
         8,
         false,
         {},
         {},
         "PresetPos.P0.Pos=\"home:1\"\nPresetPos.P2.Pos=\"door:3\"\nPresetPos.P9.Pos=\"z:1\"",
         {{2, all8}}},
        {"brand 26 read",
         26,
         8,
         false,
         {},
         {},
         "Preset1Name=Home\r\nPreset3Name=Door\r\n",
         {{2, "1:Home,2:,3:Door,4:,5:,6:,7:,8:,9:,10:,"}}},
        {"brand 33 read",
         33,
         8,
         false,
         {},
         {{5, "a~x"}, {6, "b"}},
         "",
         {{2, "1:a,2:b,3:,4:,5:,6:,7:,8:,9:,10:,11:,12:,13:,14:,15:,16:,17:,18:,19:,20:,"}}},
        {"no rule", 3, 8, false, {{2, "kept"}}, {}, "x", {{2, "kept"}}},
    };
    for (const Case& k : cases) Check(k);
    // With no preset item at all, brand 26 still sets a delay of one second on parameter 3.
    Conv delays(26, 8, true, {}, {});
    EXPECT_EQ(delays.c.params[3].delayMs, 1000);
}

std::string B64(std::string_view s) {
    return rt::Base64Encode(s);
}

TEST(BrandConversions, Users) {
    // The camera writes the Base64 padding of a field as "%3D".
    std::string guest = B64("guest:pw");
    // "guest:pw" has eight bytes, so its Base64 ends in exactly one "=" and one replacement is
    // enough. A text whose length divides by three has no padding; find would then return npos and
    // replace would throw.
    guest.replace(guest.find('='), 1, "%3D");
    // "!!" is not Base64, so User2 must be left out of the list without ending it. The twelve
    // bytes of the administrator's text need no padding and therefore no "%3D".
    const std::string sonyReply = "User1=" + guest + "&User2=!!&Administrator=" + B64("admin:secret");
    // Item 4 becomes a list of name:level, with 1 for administrators and 0 for others; brand 14 is
    // the exception and passes its number on, as in "bo:4". A name in both AXIS groups is listed
    // once, as administrator. Brands 7, 11 and 36 end the list without a comma, the others with
    // one. NADATEL counts the other way: its 0 becomes 1 and its 2 becomes 0, and a written user
    // gets the 2 back. For writes, SONY encodes name and password together, brand 48 the password
    // alone, and an entry without a comma writes nothing on brand 10.
    const Case cases[] = {
        {"AXIS",
         2,
         9,
         false,
         {},
         {},
         "root.admin=\"boss,op\"\r\nroot.viewer=\"op,guest\"\r\n",
         {{4, "boss:1,op:1,guest:0,"}}},
        {"AXIS no viewer line", 2, 9, false, {{4, "kept"}}, {}, "root.admin=\"boss\"\r\n", {{4, "kept"}}},
        {"brand 18 line feeds", 18, 9, false, {}, {}, "admin=\"a\"\naxview=\"b\"\n", {{4, "a:1,b:0,"}}},
        {"NADATEL", 35, 9, false, {{4, "a:0:b:2:"}}, {}, "", {{4, "a:1,b:0,"}}},
        {"SONY", 6, 9, false, {}, {{2, "x"}}, sonyReply, {{4, "guest:0,admin:1,"}, {2, "x"}}},
        {"brand 1",
         1,
         9,
         false,
         {},
         {},
         "username=a;group=7;username=b;group=1;username=c;",
         {{4, "a:1,b:0,"}, {5, "vorpa"}}},
        {"brand 4",
         4,
         9,
         false,
         {},
         {},
         "U1.Level=SUPERVISOR U1.Name=x\nU2.Level=OPERATOR",
         {{4, "U1:1,U2:0,"}}},
        {"brand 7", 7, 9, false, {}, {{0, "\"ann\",1,\"bo\",0"}}, "", {{4, "ann:1,bo:0"}}},
        {"brand 8",
         8,
         9,
         false,
         {},
         {},
         "Check=1:2<br>bob=x:ADMIN<br>http_admin=a:ADMIN<br>amy=y:USER",
         {{4, "bob:1,amy:0,"}}},
        {"brand 10", 10, 9, false, {}, {}, "x\nwisp=1\nann=2\r\nbo=3\n", {{4, "wisp:1,ann:0,bo:0,"}}},
        {"brand 10 without", 10, 9, false, {{4, "kept"}}, {}, "ann=2\n", {{4, "kept"}}},
        {"brand 11",
         11,
         9,
         false,
         {},
         {},
         "root=Administrator\nann=Users\nbo=Users\n",
         {{4, "root:1,ann:0,bo:0"}}},
        {"brand 13", 13, 9, false, {}, {{0, "list=ann%2Cbo"}}, "", {{4, "wisp:1,ann:0,bo:0,"}}},
        {"brand 14",
         14,
         9,
         false,
         {},
         {},
         "size=2\nusername=ann\nprivilege=1\n\nusername=bo\nprivilege=4\n",
         {{4, "ann:1,bo:4,"}}},
        {"brand 15",
         15,
         9,
         false,
         {},
         {},
         "name='x' name='ann' privilege='admin' name='bo' privilege='view'",
         {{4, "wisp:1,ann:1,bo:0,"}}},
        {"brand 16", 16, 9, false, {}, {}, "list=ann\nbo", {{4, "wisp:1,ann:0,bo:0,"}}},
        {"brand 17",
         17,
         9,
         false,
         {},
         {{0, "list=ann"}, {1, "list=bo,cy"}},
         "",
         {{4, "wisp:1,ann:1,bo:0,cy:0,"}}},
        {"brand 36", 36, 9, false, {}, {{6, "\"ann\""}, {7, "bo"}, {8, "cy"}}, "", {{4, "ann:1,bo:0,cy:0"}}},
        {"no rule", 3, 9, false, {{4, "kept"}}, {}, "wisp", {{4, "kept"}}},
        // writes
        {"SONY write",
         6,
         9,
         true,
         {{3, "admin,secret"}, {2, "x"}},
         {},
         "",
         {},
         {{0, B64("admin:secret")}, {2, "x"}}},
        {"brand 1 administrator", 1, 9, true, {{3, "vorpa,pw"}}, {}, "", {}, {{6, "pw"}}},
        {"brand 1 other", 1, 9, true, {{3, "other,pw"}}, {}, "", {}, {{6, ""}}},
        {"brand 8 user",
         8,
         9,
         true,
         {{0, "u,p"}, {3, "a,q"}},
         {},
         "",
         {},
         {{3, "u"}, {4, "p"}, {5, "USER-PTZ"}}},
        {"brand 8 admin", 8, 9, true, {{3, "a,q"}}, {}, "", {}, {{3, "a"}, {4, "q"}, {5, "ADMIN"}}},
        {"brand 10 no comma", 10, 9, true, {{0, "u"}}, {}, "", {}, {{1, ""}, {3, ""}}},
        {"brand 10 admin",
         10,
         9,
         true,
         {{3, "a,q"}},
         {},
         "",
         {},
         {{1, "a"}, {2, "q"}, {3, "video,config,ptz,outputs"}}},
        {"brand 11 user", 11, 9, true, {{0, "u,p"}}, {}, "", {}, {{4, "u"}, {5, "p"}, {0, ""}}},
        {"NADATEL user", 35, 9, true, {{0, "u,p"}}, {}, "", {}, {{0, "u:p:2"}}},
        {"NADATEL administrator", 35, 9, true, {{0, "vorpa,p"}}, {}, "", {}, {{0, ""}}},
        {"brand 48", 48, 9, true, {{0, "u,p"}, {3, "a,pw"}}, {}, "", {}, {{1, "cHc="}, {4, "cHc="}}},
    };
    for (const Case& k : cases) Check(k);
}

TEST(BrandConversions, PasswordsReachNoOutput) {
    // Both streams are captured before the first hook runs, because Conv converts while it is
    // being constructed.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Conv write(6, 9, true, {{3, "admin,s3cr3t-word"}}, {});
    Conv read(6, 9, false, {}, {}, "Administrator=" + B64("admin:s3cr3t-word"));
    Conv other(35, 9, true, {{0, "u,s3cr3t-word"}}, {});
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.find("s3cr3t"), std::string::npos);
    // Shows that the read hook did decode the credentials, so the silence above does not come from
    // a hook that had nothing to do.
    EXPECT_EQ(read.Item(4), "admin:1,");
}

// Lists built here end at the last whole entry that fits an item.
TEST(BrandConversions, ListsEndAtTheLastWholeEntry) {
    std::string names = "p=";
    for (int k = 0; k < 60; ++k) names += "name" + std::to_string(k) + ",";
    // The cut leaves 37 whole names and the start of another. Written as "1:name0," and so on,
    // those 37 would take 351 characters, so the hook has to drop entries from the end.
    names.resize(255);
    Conv presets(11, 8, false, {}, {{0, names}});
    const std::string list = presets.Item(2);
    ASSERT_FALSE(list.empty());
    EXPECT_LE(list.size(), 255u);
    EXPECT_EQ(list.back(), ',');
    // Takes the name after the last colon, at most six characters of it, and checks that it occurs
    // in the source. The search starts before the closing comma.
    EXPECT_NE(names.find(list.substr(list.rfind(':', list.size() - 2) + 1, 6)), std::string::npos);
    std::string sony;
    for (int k = 0; k < 60; ++k) sony += std::to_string(k) + ",name" + std::to_string(k) + ",";
    // These pairs bring their own numbers. The cut falls inside the pair numbered 27 and leaves
    // "27,na".
    sony.resize(255);
    Conv sonyPresets(6, 8, false, {}, {{3, sony}});
    const std::string sonyList = sonyPresets.Item(2);
    EXPECT_LE(sonyList.size(), 255u);
    // Two commas in a row would mean that an empty entry got into the list.
    EXPECT_EQ(sonyList.find(",,"), std::string::npos);
}

// Every row, fed random, empty and over-long texts, keeps every item and
// value within its field (run under the sanitizers too).
TEST(BrandConversions, RandomTextsStayWithinTheirFields) {
    // The fixed seed makes a failing round repeat exactly, as the standard defines the numbers
    // this generator yields.
    std::mt19937 rng(1234);
    // Mixes the separators with letters and words that occur in replies, so that random texts get
    // further into the parsing than plain noise would.
    const char alphabet[] = "0123456789,:;=@|_-x*()%\"'&<>br\r\n abcHDSXGAMPEG4H264jpegwisp.PresetPosUser";
    auto text = [&](std::size_t n) {
        std::string s;
        // Leaving out the last array element keeps the terminating zero out of the texts, so they
        // have their full length as C strings too.
        for (std::size_t i = 0; i < n; ++i) s += alphabet[rng() % (sizeof alphabet - 1)];
        return s;
    };
    // Walks the tables themselves, not Conv's choice of hook, so a newly added row is covered
    // without touching this test.
    const GroupConversionRow* tables[2] = {kVideoConversionRows, kPtzPresetUserConversionRows};
    const int counts[2] = {kVideoConversionRowCount, kPtzPresetUserConversionRowCount};
    for (int round = 0; round < 40; ++round) {
        for (int t = 0; t < 2; ++t)
            for (int i = 0; i < counts[t]; ++i) {
                const GroupConversionRow& row = tables[t][i];
                for (bool write : {false, true}) {
                    void (*f)(GroupContext&) = write ? row.write : row.read;
                    // A row may have a hook for one direction only.
                    if (!f) continue;
                    GroupRequest req{};
                    // The request carries the row's own brand and group, so a hook that looks at
                    // them meets the values it is registered for.
                    req.brand = row.brandId;
                    req.groupId = row.groupCode;
                    // Runs from 0 to 5, which includes zero and a number beyond the four inputs
                    // that some lists describe.
                    req.videoId = static_cast<int32_t>(rng() % 6);
                    GroupContext c;
                    c.request = &req;
                    c.expected = static_cast<int32_t>(rng() % 3);
                    const int mode = round % 3;  // empty, random length, full length
                    for (int n = 0; n < kGroupItemCount; ++n)
                        CopyField(req.items[n], mode == 0 ? "" : text(mode == 1 ? rng() % 80 : 255).c_str());
                    for (ParamValue& p : c.params)
                        CopyField(p.value, mode == 0 ? "" : text(mode == 1 ? rng() % 80 : 255).c_str());
                    // The copy below is not clamped as in Conv, so these lengths must stay within
                    // the reply buffer if they are ever raised.
                    const std::string reply = mode == 0 ? "" : text(mode == 1 ? rng() % 800 : 2047);
                    std::memcpy(c.replyText[0].text, reply.data(), reply.size());
                    c.replyText[0].length = static_cast<int32_t>(reply.size());
                    f(c);
                    // Looks for the terminator inside the field itself. Without one, a later read
                    // of the item as a C string would run on into whatever follows it.
                    for (int n = 0; n < kGroupItemCount; ++n)
                        ASSERT_NE(std::memchr(req.items[n], '\0', kItemValueSize), nullptr)
                            << row.brandId << "/" << row.groupCode << " item " << n;
                    for (const ParamValue& p : c.params)
                        ASSERT_NE(std::memchr(p.value, '\0', kItemValueSize), nullptr)
                            << row.brandId << "/" << row.groupCode;
                }
            }
    }
}

}  // namespace
}  // namespace tamblet

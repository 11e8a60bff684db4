#include "devicecmd/BrandHelpers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tamblet {
namespace {

TEST(BrandHelpers, TargetPoint) {
    struct Case {
        const char *mode, *target, *resolution;
        int direction, speed;
        int result, x, y;
    } cases[] = {
        {"single", "left", "1280x960", 0, 0, 0, 640, 480}, {"both", "right", "1280x960", 0, 0, 0, 1920, 480},
        {"both", "left", "1280x960", 8, 2, 0, 682, 512},   {"single", "x", "1280x960", 5, 3, 0, 577, 432},
        {"single", "x", "1280x960", 9, 1, -2, -7, -7},  // left as they were
        {"single", "x", "big", 1, 1, -1, -7, -7},
    };
    for (const Case& c : cases) {
        int32_t x = -7, y = -7;
        EXPECT_EQ(CGI_TargetPoint(c.mode, c.target, c.resolution, c.direction, c.speed, x, y), c.result);
        EXPECT_EQ(x, c.x) << c.direction;
        EXPECT_EQ(y, c.y) << c.direction;
    }
}

TEST(BrandHelpers, PelcoD) {
    struct Case {
        int type, data, direction;
        const char* text;
    } cases[] = {
        {7, 0, 0, "FF010000000001"},
        {1, 1, 1, "FF010004121229"},
        {1, 10, 8, "FF0100123F3F91"},
        {1, 5, 0, "FF01000700222A"},
        {1, 11, 3, "FF010008000009"},
        {2, 1, 0, "FF010040000041"},
        {3, 0, 0, "FF010100000002"},
        {4, 1, 0, "FF010400000005"},
        {5, 0, 0, "FF01002B00022E"},
        {8, 34, 0, "FF010003002226"},
        {9, 2, 0, "FF01000700020A"},
        {10, 3, 0, "FF010005000309"},
        {11, 0, 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CGI_PelcoD(1, c.type, c.data, c.direction), c.text) << c.type;
    EXPECT_EQ(CGI_PelcoD(1, 7, 0, 0, true), "FF,01,00,00,00,00,01");
}

// Runs the row of (brand, group) over items → the context.
struct RowRun {
    GroupRequest req{};
    GroupContext c;
    RowRun(int brand, int group, std::map<int, std::string> items, std::map<int, std::string> params,
           bool write) {
        c.request = &req;
        req.brand = brand;
        req.groupId = group;
        for (auto& [n, v] : items) CopyField(req.items[n], v.c_str());
        for (auto& [n, v] : params) CopyField(c.params[n].value, v.c_str());
        for (int i = 0; i < kBrandHelperRowCount; ++i) {
            const GroupConversionRow& r = kBrandHelperRows[i];
            if (r.brandId != brand || r.groupCode != group) continue;
            if (write && r.write) r.write(c);
            if (!write && r.read) r.read(c);
        }
    }
};

TEST(BrandHelpers, PtzConversions) {
    RowRun move9(9, 6, {{8, "1"}, {9, "1"}}, {}, true);
    EXPECT_STREQ(move9.c.params[16].value, "FF010004121229");
    EXPECT_STREQ(move9.c.params[17].value, "FF010000000001");
    EXPECT_EQ(move9.c.params[17].delayMs, 700);
    RowRun zoom21(21, 6, {{8, "1"}, {10, "1"}}, {}, true);
    EXPECT_STREQ(zoom21.c.params[7].value, "FF,01,00,40,00,00,41");
    EXPECT_STREQ(zoom21.c.params[8].value, "FF,01,00,00,00,00,01");
    EXPECT_EQ(zoom21.c.params[19].delayMs, 0);
    RowRun move4(4, 6, {{8, "300"}, {9, "2"}}, {}, true);
    EXPECT_STREQ(move4.c.params[2].value, "07%20D0%2001%2055%204B%207F%20FF%20EF%20012C%2023");
    RowRun stop4(4, 6, {{8, "3"}, {9, "2"}, {18, "1"}}, {}, true);
    EXPECT_STREQ(stop4.c.params[2].value, "07%20D0%2001%2055%204B%200F%20FF%207F%2001%2023");
}

TEST(BrandHelpers, ReplyHelpers) {
    RowRun r20(20, 10, {}, {{0, "mode=auto # left, right, both"}, {1, "view=Cam One # a, b"}}, false);
    EXPECT_STREQ(r20.req.items[1], "auto");
    EXPECT_STREQ(r20.req.items[0], "left,right,both");
    EXPECT_STREQ(r20.req.items[2], "a,b");
    EXPECT_STREQ(r20.req.items[4], "a,b");  // item 3 had a space
    EXPECT_STREQ(r20.req.items[5], "Cam");
    EXPECT_STREQ(r20.req.items[3], "One");
    RowRun bad20(20, 10, {}, {{0, "no separator"}}, false);
    EXPECT_STREQ(bad20.req.items[0], "left");
    EXPECT_STREQ(bad20.req.items[1], "left");
    RowRun r35(35, 5, {}, {{0, "NADATEL NVR-16 Pro"}}, false);
    EXPECT_STREQ(r35.req.items[0], "NADATEL");
    EXPECT_STREQ(r35.req.items[1], "NVR-16 Pro.");
}

}  // namespace
}  // namespace tamblet

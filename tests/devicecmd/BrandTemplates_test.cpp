#include "devicecmd/BrandTemplates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TempAppPath.h"

namespace tamblet {
namespace {

std::filesystem::path FixtureFolder() {
    return std::filesystem::path(CADDOW_SOURCE_DIR) / "tests" / "devicecmd" / "brands";
}

std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(BrandTemplates, BuiltInTableLoadsTheSlotsThatHaveTexts) {
    std::vector<BrandCgiProfile> all;
    ASSERT_TRUE(CGI_LoadBrandProfiles("", {}, all));
    ASSERT_EQ(all.size(), 1u);  // only brand 1's texts ship
    const BrandCgiProfile& p = all[0];
    EXPECT_EQ(p.brandName, "Zelm");
    EXPECT_EQ(p.brandId, 1);
    ASSERT_EQ(p.cgiForms.size(), 15u);
    EXPECT_EQ(p.cgiForms[1], "/param.cgi?action=set&<g>.<p>=<v>[&<g>.<p>=<v>]");
    EXPECT_EQ(p.cgiForms[6], "/system/searchpb.cgi?<p>=<v>[&<p>=<v>]");
    EXPECT_EQ(p.cgiForms[7], "/system/playbackctrl.cgi?<p>=<v>[&<p>=<v>]");
    EXPECT_EQ(p.cgiForms[8], "/getdevicecapability.cgi");
    EXPECT_EQ(p.cgiForms[10], "/getfwver.cgi");
    EXPECT_EQ(p.cgiForms[13], "/system/backupctrl.cgi?<p>=<v>[&<p>=<v>]");
    // The groups camera control asks a device of this brand for, each with
    // its items and a script that moves every one of them.
    const std::pair<int, std::size_t> cameraGroups[] = {{3, 5}, {5, 8}, {17, 2}, {18, 1}, {27, 10}, {29, 4}};
    for (auto [number, items] : cameraGroups) {
        const CgiGroupDef* g = CGI_FindGroupDef(p, number);
        ASSERT_NE(g, nullptr) << number;
        EXPECT_EQ(g->params.size(), items) << number;
        ASSERT_NE(CGI_FindGroupScript(p, number), nullptr) << number;
    }
    EXPECT_EQ(CGI_FindGroupDef(p, 29)->params.at(3).paramName, "bandwidth");
    EXPECT_EQ(p.groupMaps.at(4), "camera_c#.presetposition_p1");
    ASSERT_EQ(p.valueMaps.size(), 3u);
    EXPECT_EQ(p.valueMaps[2].code, 102);
    EXPECT_EQ(p.valueMaps[2].values, (std::vector<std::string>{"none", "dhcp"}));
    EXPECT_EQ(p.parseForms.size(), 9u);
    EXPECT_EQ(p.matchForms, std::vector<std::string>{"OK"});
    EXPECT_EQ(p.defaultCapability, "{}{}{}");
    const CgiGroupDef* brand = CGI_FindGroupDef(p, 4);
    ASSERT_NE(brand, nullptr);
    ASSERT_EQ(brand->params.size(), 1u);
    const CgiParamDef& d = brand->params[0];
    EXPECT_EQ(d.friendlyName, "Brand");
    EXPECT_EQ(d.paramName, "brand");
    EXPECT_EQ(std::vector<int32_t>({d.getForm, d.setForm, d.groupCode, d.valueMapCode, d.setDelay,
                                    d.getParseForm, d.setParseForm, d.matchForm}),
              std::vector<int32_t>({0, 255, 1, 1, 1, 0, 1, 255}));
    const GroupScript* s = CGI_FindGroupScript(p, 4);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->actions.size(), 2u);
    EXPECT_EQ(s->actions[1].id, 101);
    EXPECT_EQ(s->actions[1].type, FIX);
    EXPECT_EQ(s->actions[1].paramIndex, 1);
    EXPECT_EQ(s->actions[1].command, "1");
    EXPECT_EQ(s->conditions[1].id, 201);
    EXPECT_EQ(s->conditions[1].text, "[0]!=EMPTY");
    EXPECT_EQ(s->getList, std::vector<int32_t>{201});
    EXPECT_EQ(s->capabilities, (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(CGI_FindModelGroup(p, 4), nullptr);

    std::vector<BrandCgiProfile> some;
    CGI_LoadBrandProfiles("", {4, 5, 1, 99}, some);  // AVTECH has no texts, 5 and 99 no slot
    ASSERT_EQ(some.size(), 1u);
    EXPECT_EQ(some[0].brandId, 1);
}

TEST(BrandTemplates, TheShippedTextsMatchTheTestFixture) {
    for (const char* kind : {".form.txt", ".group.txt", ".model.txt"}) {
        std::string file = std::string("brand01") + kind;
        EXPECT_EQ(ReadText(FixtureFolder() / file),
                  ReadText(std::filesystem::path(CADDOW_SOURCE_DIR) / "devicecmd" / "brands" / file));
    }
}

TEST(BrandTemplates, ProfileFolderAddsTheSyntheticBrand) {
    std::vector<BrandCgiProfile> all;
    ASSERT_TRUE(CGI_LoadBrandProfiles(FixtureFolder().string(), {}, all));
    ASSERT_EQ(all.size(), 8u);  // slot order: 1, 4, 10, 11, 19, 24, 34, 42
    const int brands[] = {1, 4, 10, 11, 19, 24, 34, 42};
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].brandId, brands[i]);
    const BrandCgiProfile& p = all[4];
    const CgiGroupDef* video = CGI_FindGroupDef(p, 2);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->params.at(2).paramName, "bit rate");  // "%" is a blank
    EXPECT_EQ(video->params.at(3).setDelay, 60200);
    EXPECT_EQ(p.parseForms.at(6), "[*<p>: <v>;]");
    EXPECT_EQ(p.valueStringMaps.at(0).keys, (std::vector<std::string>{"H264", "MJPEG"}));
    EXPECT_EQ(p.valueRanges.at(0).entries, (std::vector<int32_t>{10000, 64, 128, 256}));
    const GroupScript* s = CGI_FindGroupScript(p, 2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->actions.size(), 12u);
    EXPECT_EQ(s->actions[9].command, "(s)->(no)");  // a command, not a label
    EXPECT_EQ(s->queryConditions.at(0).indexes, (std::vector<int32_t>{4, -5}));
    ASSERT_EQ(s->ranges.size(), 1u);
    EXPECT_EQ(s->ranges[0].step, 64);
    const ModelTransferGroup* m = CGI_FindModelGroup(p, 2);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->modelIndex, 4);
    ASSERT_EQ(m->models.size(), 2u);
    EXPECT_EQ(m->models[0].transfers.at(1).type, MODEL_TRANSFER_GET_CAP);
    EXPECT_TRUE(m->models[1].transfers.empty());  // a count of 0 goes straight to the next model
    EXPECT_EQ(p.capabilityModels.at(0).capability, "{640x480<0><>}{}{}");
}

TEST(BrandTemplates, TokenRules) {
    BrandCgiProfile p;
    std::string error;
    // Labels skipped, "//" ends its line only, a count of 2 before 3 entries
    // leaves the third as the next field (the group map count).
    ASSERT_TRUE(CGI_ParseFormTable("B (9) 7 // comment 99\n 2 /a (12) /b 1 m 0 0 0 0 0 0 0 {}{}{}", p, error))
        << error;
    EXPECT_EQ(p.brandId, 7);
    EXPECT_EQ(p.cgiForms, (std::vector<std::string>{"/a", "/b"}));
    ASSERT_EQ(p.groupMaps, std::vector<std::string>{"m"});
    // In a group text only a numbered label is one.
    ASSERT_TRUE(CGI_ParseGroupTable("1 (4) 4 2 (100) 10 0 (s)->(no) 3 1 (-1)x 0 0 0 0 0 0 0", p, error))
        << error;
    ASSERT_EQ(p.scripts.at(0).actions.size(), 2u);
    EXPECT_EQ(p.scripts[0].actions[0].command, "(s)->(no)");
    EXPECT_EQ(p.scripts[0].actions[1].command, "(-1)x");
    EXPECT_EQ(BrandCgiProfile{}.defaultCapability, "{}{}{}");
    ASSERT_TRUE(CGI_ParseModelTable("0 0", p, error));
}

TEST(BrandTemplates, BrokenTextsDropTheirSlotWithALine) {
    // Room after the broken count, so that the counts before it fit in what
    // the text can still hold.
    const std::string kPad(80, ' ');
    struct Case {
        const char* name;
        std::string form, group;
        const char* token;  // in the line
    } cases[] = {
        {"ends early", "Zelm 1 2 /a", "0", "text ends early"},
        {"long form", "Zelm 1 1 /" + std::string(127, 'x'), "0", "cgi form longer than 127"},
        {"get list", "Zelm 1 0 0 0 0 0 0 0 0 0 0 {}{}{}", "1 4 0 0 129" + kPad, "get list count 129"},
        {"capabilities", "Zelm 1 0 0 0 0 0 0 0 0 0 0 {}{}{}", "1 4 0 0 0 0 0 0 41" + kPad,
         "capability count 41"},
        {"query indexes", "Zelm 1 0 0 0 0 0 0 0 0 0 0 {}{}{}", "1 4 0 0 0 0 0 1 [0]==1 39" + kPad,
         "query index count 39"},
        {"other brand", "Zelm 2 0 0 0 0 0 0 0 0 0 0 {}{}{}", "0", "BrandId 2"},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        std::ofstream(dir.path() / "brand01.form.txt") << c.form;
        std::ofstream(dir.path() / "brand01.group.txt") << c.group;
        std::ofstream(dir.path() / "brand01.model.txt") << "0 0";
        std::vector<BrandCgiProfile> out;
        testing::internal::CaptureStdout();
        CGI_LoadBrandProfiles(dir.path().string(), {1}, out);
        std::string line = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(out.empty()) << c.name;
        EXPECT_NE(line.find("brand slot 0 (BrandId 1)"), std::string::npos) << c.name << ": " << line;
        EXPECT_NE(line.find(c.token), std::string::npos) << c.name << ": " << line;
    }
}

}  // namespace
}  // namespace tamblet

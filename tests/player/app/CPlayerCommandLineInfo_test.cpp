// The player's command line: switches, the name rule and the last path.
#include "player/app/CPlayerCommandLineInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CPlayerCommandLineInfo ParseCommandLine(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"Ombrel"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    CPlayerCommandLineInfo info;
    info.ParseArguments(static_cast<int>(argv.size()), argv.data());
    return info;
}

TEST(CPlayerCommandLineInfo, ParsesSwitchesNamesAndTheLastPath) {
    const struct {
        std::vector<std::string> args;
        int mode;
        uint16_t codec;
        std::string path;
    } cases[] = {
        {{}, PLAYER_OPEN_NOTHING, 0, ""},
        {{"-avi", "/data/clip.bin"}, PLAYER_OPEN_AVI, 0, "/data/clip.bin"},
        {{"-AVI", "x.h4i"}, PLAYER_OPEN_AVI, 0, "x.h4i"},
        {{"-mdb", "/media/copy"}, PLAYER_OPEN_DATABASE, 0, "/media/copy"},
        // Another switch stops the recognition by name.
        {{"-x", "a.avi"}, PLAYER_OPEN_NOTHING, 0, "a.avi"},
        {{"a.avi"}, PLAYER_OPEN_AVI, 0, "a.avi"},
        {{"/tmp/Export.AVI"}, PLAYER_OPEN_AVI, 0, "/tmp/Export.AVI"},
        {{"e.p4i"}, PLAYER_OPEN_IMAGE, 259, "e.p4i"},
        {{"e.P4I"}, PLAYER_OPEN_IMAGE, 259, "e.P4I"},
        {{"e.h4i"}, PLAYER_OPEN_IMAGE, 260, "e.h4i"},
        {{"a.jpg"}, PLAYER_OPEN_IMAGE, 257, "a.jpg"},
        {{"Shot.JPEG"}, PLAYER_OPEN_IMAGE, 257, "Shot.JPEG"},
        // The ending alone is no file name, here or in a folder.
        {{".avi"}, PLAYER_OPEN_NOTHING, 0, ".avi"},
        {{"/tmp/.jpeg"}, PLAYER_OPEN_NOTHING, 0, "/tmp/.jpeg"},
        {{"notes.txt"}, PLAYER_OPEN_NOTHING, 0, "notes.txt"},
        // The last plain parameter is the one opened, by its own name.
        {{"first.avi", "second.h4i"}, PLAYER_OPEN_IMAGE, 260, "second.h4i"},
        {{"first.avi", "notes.txt"}, PLAYER_OPEN_NOTHING, 0, "notes.txt"},
        {{"-mdb", "/one", "/two"}, PLAYER_OPEN_DATABASE, 0, "/two"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const CPlayerCommandLineInfo info = ParseCommandLine(c.args);
        EXPECT_EQ(info.openMode, c.mode);
        EXPECT_EQ(info.imageCodec, c.codec);
        EXPECT_EQ(info.path, c.path);
    }
}

}  // namespace

// The choosers' folder list and file patterns, on real folders.
#include "setup/shell/FolderList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/TempAppPath.h"

namespace {

namespace fs = std::filesystem;

TEST(MatchesPatterns, WildcardsOverTheWholeNameInEitherCase) {
    const struct {
        const char* name;
        const char* patterns;
        bool match;
    } cases[] = {
        {"photo.JPG", "*.bmp;*.jpg;*.gif;*.png", true},
        {"map.png", "*.bmp;*.jpg;*.gif;*.png", true},
        {"photo.jpeg", "*.jpg", false},
        {"alert.wav.txt", "*.wav", false},
        {"jpg", "*.jpg", false},
        {"a.b.jpg", "*.jpg", true},
        {"bell.wav", " *.wav ; *.mp3 ", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"anything", "", true},
        {"anything", ";", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesPatterns(c.name, c.patterns), c.match) << c.name << " ~ " << c.patterns;
}

std::vector<std::string> Names(const FolderList& list) {
    std::vector<std::string> names;
    for (const FolderList::Entry& e : list.Entries()) names.push_back(e.name);
    return names;
}

TEST(FolderList, ShowsTheWayDownFromTheDriveThenTheFoldersInItSorted) {
    testsupport::TempDir dir;
    const fs::path root = dir.path();
    for (const char* name : {"b", "A", ".hidden", "c", "c/deeper", "mounted"})
        fs::create_directories(root / name);
    std::ofstream(root / "file.txt") << "x";
    FolderList list(SystemFolderSource(), "test");
    list.SetHidden({(root / "mounted").string()});
    ASSERT_TRUE(list.SetPath(root.string(), root.string()));
    EXPECT_EQ(Names(list), (std::vector<std::string>{root.string(), "A", "b", "c"}));
    EXPECT_EQ(list.Entries()[3].depth, 1);
    EXPECT_EQ(list.SelectedPath(), root.string());

    list.Click(2);
    EXPECT_EQ(list.SelectedPath(), (root / "b").string());
    ASSERT_TRUE(list.Open(3));
    EXPECT_EQ(list.Path(), (root / "c").string());
    EXPECT_EQ(Names(list), (std::vector<std::string>{root.string(), "c", "deeper"}));
    EXPECT_TRUE(list.Entries()[1].open);
    EXPECT_FALSE(list.Entries()[2].open);
    EXPECT_EQ(list.Selected(), -1) << "opening a folder forgets the click";
    EXPECT_EQ(list.SelectedPath(), (root / "c").string());
    // Back up by the way down.
    ASSERT_TRUE(list.Open(0));
    EXPECT_EQ(list.Path(), root.string());
}

TEST(FolderList, AFolderOffTheDriveOrMissingOpensNothing) {
    testsupport::TempDir dir;
    fs::create_directories(dir.path() / "drive" / "in");
    fs::create_directories(dir.path() / "other");
    FolderList list(SystemFolderSource(), "test");
    const std::string drive = (dir.path() / "drive").string();
    ASSERT_TRUE(list.SetPath(drive, drive + "/in/"));
    EXPECT_EQ(list.Path(), drive + "/in");
    EXPECT_FALSE(list.SetPath(drive, (dir.path() / "other").string()));
    EXPECT_FALSE(list.SetPath(drive, (dir.path() / "drive-x").string()));
    EXPECT_FALSE(list.SetPath(drive, drive + "/missing"));
    EXPECT_EQ(list.Path(), drive + "/in");
}

// A folder that exists but cannot be read.
struct UnreadableFolders : IFolderSource {
    bool List(const std::string&, bool, std::vector<std::string>&) override { return false; }
    bool IsFolder(const std::string&) override { return true; }
};

TEST(FolderList, AFolderThatCannotBeReadOpensEmptyAndIsLogged) {
    testsupport::TempAppPath app;
    FolderList list(std::make_shared<UnreadableFolders>(), "Form_Test - Dir1_Change");
    ASSERT_TRUE(list.SetPath("/", "/locked"));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"/", "locked"}));
    EXPECT_NE(app.LogText().find("Form_Test - Dir1_Change"), std::string::npos);
}

}  // namespace

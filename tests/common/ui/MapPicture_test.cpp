#include "common/ui/MapPicture.h"

#include "common/runtime/AppGlobals.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(MapPicture, OnlyARegularFileUpToTheLimitIsDecodedAndAtTheAskedSize) {
    testsupport::TempAppPath app;
    const fs::path folder = g_AppPath;
    QImage photo(800, 600, QImage::Format_RGB32);
    photo.fill(QColor(200, 30, 30));
    ASSERT_TRUE(photo.save(QString::fromStdString((folder / "map.jpg").string()), "JPG"));
    std::ofstream(folder / "garbage.jpg") << "this is no picture";
    {
        // One byte over the limit, a valid picture at its start.
        fs::copy_file(folder / "map.jpg", folder / "big.jpg");
        fs::resize_file(folder / "big.jpg", emap::MapPicture::kMaxFileBytes + 1);
    }
    struct Case {
        std::string file;
        bool loads;
        const char* why;
    };
    const Case cases[] = {
        {(folder / "map.jpg").string(), true, ""},
        {(folder / "missing.jpg").string(), false, "not a regular file"},
        {folder.string(), false, "not a regular file"},
        {"/dev/zero", false, "not a regular file"},
        {(folder / "big.jpg").string(), false, "larger than"},
        {(folder / "garbage.jpg").string(), false, "cannot be decoded"},
    };
    emap::MapPicture picture;
    for (const Case& c : cases) {
        std::string why;
        // The picture held before goes either way.
        ASSERT_TRUE(picture.Load((folder / "map.jpg").string(), QSize(40, 30), why));
        EXPECT_EQ(picture.Load(c.file, QSize(968, 674), why), c.loads) << c.file;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.file << ": " << why;
        EXPECT_EQ(picture.Image().isNull(), !c.loads) << c.file;
        if (c.loads) {
            EXPECT_EQ(picture.Image().size(), QSize(968, 674));
            EXPECT_GT(qRed(picture.Image().pixel(484, 337)), 150);
        }
    }
}

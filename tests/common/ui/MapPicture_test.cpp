#include "common/ui/MapPicture.h"

#include "common/runtime/AppGlobals.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

QByteArray Encoded(const char* format) {
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(QColor(200, 30, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, format);
    return bytes;
}

void PutBigEndian(QByteArray& bytes, qsizetype at, uint32_t value, int length) {
    for (int i = 0; i < length; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * (length - 1 - i))) & 0xff);
}

uint32_t Crc32(const char* data, qsizetype length) {
    uint32_t crc = 0xffffffffu;
    for (qsizetype i = 0; i < length; ++i) {
        crc ^= static_cast<uint8_t>(data[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small picture whose header claims `width` x `height`: what a reader
// learns of a picture's size before it decodes any of it.
QByteArray ClaimingPng(uint32_t width, uint32_t height) {
    QByteArray png = Encoded("PNG");
    // The signature (8 bytes), then IHDR: length, type, width, height, ...
    PutBigEndian(png, 16, width, 4);
    PutBigEndian(png, 20, height, 4);
    PutBigEndian(png, 29, Crc32(png.constData() + 12, 17), 4);
    return png;
}

QByteArray ClaimingJpeg(uint16_t width, uint16_t height) {
    QByteArray jpeg = Encoded("JPG");
    const qsizetype frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    // Marker, length, precision, then height and width.
    PutBigEndian(jpeg, frame + 5, height, 2);
    PutBigEndian(jpeg, frame + 7, width, 2);
    return jpeg;
}

void Write(const fs::path& file, const QByteArray& bytes) {
    std::ofstream(file, std::ios::binary).write(bytes.constData(), bytes.size());
}

}  // namespace

TEST(MapPicture, OnlyARegularFileUpToTheLimitIsDecodedAndAtTheAskedSize) {
    testsupport::TempAppPath app;
    const fs::path folder = g_AppPath;
    QImage photo(800, 600, QImage::Format_RGB32);
    photo.fill(QColor(200, 30, 30));
    ASSERT_TRUE(photo.save(QString::fromStdString((folder / "map.jpg").string()), "JPG"));
    std::ofstream(folder / "garbage.jpg") << "this is no picture";
    // 1.2 MB of one colour hold 20000 x 20000 pixels: such a picture is
    // refused by the size its header gives, before any decoding.
    Write(folder / "huge.png", ClaimingPng(20000, 20000));
    Write(folder / "huge.jpg", ClaimingJpeg(20000, 20000));
    // At the bound the header passes (the missing pixels do not decode);
    // one row more is refused.
    static_assert(emap::MapPicture::kMaxPixels == 5000 * 5000);
    Write(folder / "bound.png", ClaimingPng(5000, 5000));
    Write(folder / "over.png", ClaimingPng(5000, 5001));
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
        {(folder / "huge.png").string(), false,
         "20000 x 20000 pixels, more than the 25000000 a map picture may have"},
        {(folder / "huge.jpg").string(), false,
         "20000 x 20000 pixels, more than the 25000000 a map picture may have"},
        {(folder / "bound.png").string(), false, "cannot be decoded"},
        {(folder / "over.png").string(), false, "5000 x 5001 pixels, more than the 25000000"},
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

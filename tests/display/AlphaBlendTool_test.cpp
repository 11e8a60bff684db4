#include "display/AlphaBlendTool.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace pellion {
namespace {

QImage Filled(QColor c) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

TEST(AlphaBlendTool, FillsAt120Of255) {
    CAlphaBlendTool tool;
    QImage image = Filled(Qt::black);
    {
        QPainter painter(&image);
        tool.AlphaFill(painter, 0, 0, 10, 10, Qt::white);  // no swatch yet: nothing
    }
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 0, 0));
    ASSERT_TRUE(tool.Init());
    {
        QPainter painter(&image);
        tool.AlphaFill(painter, 0, 0, 10, 10, Qt::white);
        tool.AlphaFill(painter, 20, 20, 0, 10, Qt::white);  // empty: nothing
        tool.AlphaFill(painter, 20, 20, -5, 10, Qt::white);
    }
    EXPECT_EQ(image.pixel(5, 5), qRgb(120, 120, 120));
    EXPECT_EQ(image.pixel(10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(18, 22), qRgb(0, 0, 0));
    image = Filled(Qt::white);
    {
        QPainter painter(&image);
        tool.AlphaFill(painter, 0, 0, 10, 10, QColor(255, 0, 0));
    }
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 135, 135));
}

TEST(AlphaBlendTool, FillFrameRectTintsInsideAndFramesTheOutermostPixels) {
    CAlphaBlendTool tool;
    ASSERT_TRUE(tool.Init());
    QImage image = Filled(Qt::black);
    {
        QPainter painter(&image);
        EXPECT_TRUE(tool.FillFrameRect(painter, {10, 10, 24, 24}, Qt::white));
    }
    for (int i = 10; i < 24; ++i) {
        EXPECT_EQ(image.pixel(i, 10), qRgb(255, 0, 0)) << i;
        EXPECT_EQ(image.pixel(i, 23), qRgb(255, 0, 0)) << i;
        EXPECT_EQ(image.pixel(10, i), qRgb(255, 0, 0)) << i;
        EXPECT_EQ(image.pixel(23, i), qRgb(255, 0, 0)) << i;
    }
    EXPECT_EQ(image.pixel(11, 11), qRgb(120, 120, 120));
    EXPECT_EQ(image.pixel(22, 22), qRgb(120, 120, 120));
    EXPECT_EQ(image.pixel(24, 24), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(9, 9), qRgb(0, 0, 0));
}

TEST(AlphaBlendTool, WithoutASwatchOnlyTheFrameIsDrawn) {
    CAlphaBlendTool tool;
    QImage image = Filled(Qt::black);
    {
        QPainter painter(&image);
        tool.FillFrameRect(painter, {10, 10, 24, 24}, Qt::white);
    }
    EXPECT_EQ(image.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(15, 15), qRgb(0, 0, 0));
}

TEST(QvMemDC, MakesItsPictureOnceAttached) {
    CQvMemDC dc;
    EXPECT_FALSE(dc.CreateBitmap());
    EXPECT_FALSE(dc.HasBitmap());
    dc.Attach();
    ASSERT_TRUE(dc.CreateBitmap());
    EXPECT_EQ(dc.Width(), 48);
    EXPECT_EQ(dc.Height(), 48);
    const uchar* bits = dc.Image().constBits();
    EXPECT_TRUE(dc.CreateBitmap());
    EXPECT_EQ(dc.Image().constBits(), bits);  // the same picture is kept
}

}  // namespace
}  // namespace pellion

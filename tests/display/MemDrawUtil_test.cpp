#include "display/MemDrawUtil.h"

#include "display/MemDrawUtil_ObjLoss.h"

#include <gtest/gtest.h>

#include <memory>

namespace pellion {
namespace {

struct Geometry {
    Rect display;
    int cx, cy;
};

std::unique_ptr<CMemDrawUtil> Overlay(const Geometry& g) {
    auto o = std::make_unique<CMemDrawUtil_HighLight>(nullptr);
    o->SetDisplayRect(g.display);
    o->SetPictureSize(g.cx, g.cy);
    return o;
}

TEST(MemDrawUtil, ConversionsRoundWidthAndHeightApartFromTheOrigin) {
    struct Case {
        Geometry g;
        Rect in;
        Rect toPicture;
        Rect toWindow;
    };
    const Case cases[] = {
        // Picture half the window's width: 7 window pixels are 3.5 picture
        // pixels, rounded away from zero, also for a line drawn right to left.
        {{{0, 0, 200, 100}, 100, 50}, {0, 0, 7, 7}, {0, 0, 4, 4}, {0, 0, 14, 14}},
        {{{0, 0, 200, 100}, 100, 50}, {10, 0, 3, 0}, {5, 0, 1, 0}, {20, 0, 6, 0}},
        // An offset display rectangle: the origin moves, the sizes do not.
        {{{10, 20, 210, 120}, 100, 50}, {15, 25, 22, 32}, {3, 3, 7, 7}, {40, 70, 54, 84}},
        // Picture twice the window: halves of window pixels round away from zero.
        {{{0, 0, 100, 100}, 200, 200}, {5, 5, 0, 0}, {10, 10, 0, 0}, {3, 3, 0, 0}},
        {{{0, 0, 100, 100}, 200, 200}, {-5, 1, -10, 1}, {-10, 2, -20, 2}, {-3, 1, -6, 1}},
    };
    for (const Case& c : cases) {
        const auto o = Overlay(c.g);
        EXPECT_EQ(o->WindowToPicture(c.in), c.toPicture) << c.in.left << "," << c.in.right;
        EXPECT_EQ(o->PictureToWindow(c.in), c.toWindow) << c.in.left << "," << c.in.right;
    }
}

TEST(MemDrawUtil, AnEmptyPictureOrDisplayConvertsToTheZeroRectangle) {
    const Rect in{10, 20, 30, 40};
    for (const Geometry g : {Geometry{{0, 0, 640, 480}, 0, 0}, Geometry{{0, 0, 640, 480}, 640, 0},
                             Geometry{{5, 5, 5, 100}, 640, 480}, Geometry{{}, 640, 480}}) {
        const auto o = Overlay(g);
        EXPECT_EQ(o->WindowToPicture(in), Rect{});
        EXPECT_EQ(o->PictureToWindow(in), Rect{});
    }
}

TEST(MemDrawUtil, TheMailboxHandsOutTheLastTextOnce) {
    CMemDrawUtil_ObjLoss editor(nullptr);
    QString text = "untouched";
    EXPECT_FALSE(editor.GetChangedText(text));
    EXPECT_EQ(text, "untouched");
    editor.SetChangedText("(1,2,3,4),");
    editor.SetChangedText("(5,6,7,8),");
    EXPECT_TRUE(editor.GetChangedText(text));
    EXPECT_EQ(text, "(5,6,7,8),");
    EXPECT_FALSE(editor.GetChangedText(text));
    EXPECT_EQ(text, "(5,6,7,8),");
}

}  // namespace
}  // namespace pellion

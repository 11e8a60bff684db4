// Region texts and sizes come from the database and the producer: random
// input must never crash, overflow or read out of bounds (run this in the
// sanitizer build too).
#include "display/AlphaBlendTool.h"
#include "display/MemDrawUtil_ObjLoss.h"
#include "display/MemDrawUtil_Tripwire.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace pellion {
namespace {

// The generator has a fixed seed and gtest builds a new fixture for each test, so a failing run
// can be repeated. Adding or removing one draw changes the input that all later calls get.
class RandomInput : public ::testing::Test {
protected:
    // One call in four lands within 2 of the largest int, one within 2 of the smallest, one in
    // -1000 to 999 and one anywhere. The offset points inward, so the helper itself can't
    // overflow: a draw of 2 gives 2147483645.
    int AnyInt() {
        switch (rng() % 4) {
            case 0:
                return std::numeric_limits<int>::max() - int(rng() % 3);
            case 1:
                return std::numeric_limits<int>::min() + int(rng() % 3);
            case 2:
                return int(rng() % 2000) - 1000;
            default:
                return int(rng());
        }
    }
    Rect AnyRect() { return {AnyInt(), AnyInt(), AnyInt(), AnyInt()}; }
    QString AnyText() {
        // Repeated characters weight the draw: 13 of the 38 are brackets or commas and 12 are
        // nines, which favours nested lists and numbers too long for an int. The size less one
        // leaves out the closing null.
        static const char kAlphabet[] = "((((,,,,,))))0123456789- +x99999999999";
        QString s;
        const int n = int(rng() % 80);
        for (int i = 0; i < n; ++i) s += QChar(kAlphabet[rng() % (sizeof kAlphabet - 1)]);
        return s;
    }
    template <typename Editor>
    void Exercise(Editor& e) {
        // Three draws in four give an ordinary size, possibly 0, so that the code behind the range
        // checks is reached too.
        e.SetDisplayRect(rng() % 4 ? Rect{0, 0, int(rng() % 2000), int(rng() % 2000)} : AnyRect());
        e.SetPictureSize(rng() % 4 ? int(rng() % 5000) : AnyInt(), rng() % 4 ? int(rng() % 5000) : AnyInt());
        e.SetRegionText(AnyText());
        EXPECT_LE(e.GetCount(), 3);
        QString out;
        e.GetRegionText(out);
        // Text the editor wrote itself must be readable by it again.
        e.SetRegionText(out);
        const QPoint a(AnyInt(), AnyInt()), b(AnyInt(), AnyInt());
        e.OnMouseMove(0, a);
        e.OnLButtonDown(0, a);
        e.OnMouseMove(0, b);
        e.OnLButtonUp(0, b);
        e.OnRButtonDown(0, b);
        e.OnMouseMove(0, a);
        e.OnRButtonUp(0, a);
        e.GetRegionText(out);
        if (rng() % 8 == 0) {
            QPainter painter(&canvas);
            e.Draw(painter);
        }
    }

    std::mt19937 rng{20261217};
    QImage canvas{64, 48, QImage::Format_RGB32};
};

TEST_F(RandomInput, ParsersAndConversionsSurvive) {
    CAlphaBlendTool tool;
    ASSERT_TRUE(tool.Init());
    CMemDrawUtil_ObjLoss objLoss(&tool);
    CMemDrawUtil_Tripwire tripwire(&tool);
    objLoss.SetEnable(true);
    tripwire.SetEnable(true);
    for (int i = 0; i < 4000; ++i) {
        Exercise(objLoss);
        Exercise(tripwire);
        const Rect r = AnyRect();
        (void)objLoss.WindowToPicture(r);
        (void)objLoss.PictureToWindow(r);
    }
}

}  // namespace
}  // namespace pellion

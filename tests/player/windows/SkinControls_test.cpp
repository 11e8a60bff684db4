// The skinned button's faces and the skinned slider's geometry, offscreen
// on the player's own faces.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>

#include "player/windows/SkinButton.h"
#include "player/windows/SkinSlider.h"

namespace {

// Tests the skinned button and slider in two ways: static helpers with plain numbers, and real
// widgets grabbed into an image and compared pixel by pixel. A button's face depends on the loaded
// pictures, the face state, hover and toggling. For the slider, the position gives the thumb's
// rectangle, and the track's ends decide where the background goes.
TEST(SkinButton, HotFacesBrightenAndStayInRange) {
    struct Case {
        int in, out;
    };
    const Case cases[] = {{128, 147}, {255, 255}, {250, 255}, {0, 13}};
    for (const Case& c : cases) EXPECT_EQ(SkinButton::HotChannel(c.in), c.out) << c.in;
    QImage grey(2, 1, QImage::Format_ARGB32);
    grey.setPixel(0, 0, qRgba(128, 128, 128, 200));
    grey.setPixel(1, 0, qRgba(255, 255, 255, 255));
    const QImage hot = SkinButton::HotImage(grey);
    EXPECT_EQ(hot.pixel(0, 0), qRgba(147, 147, 147, 200)) << "alpha unchanged";
    EXPECT_EQ(hot.pixel(1, 0), qRgba(255, 255, 255, 255));
}

TEST(SkinButton, FacesFollowStateHoverAndToggle) {
    SkinButton button;
    button.resize(36, 36);
    ASSERT_TRUE(button.LoadFacePicture(QStringLiteral(":/skin/osd-off.png")));
    // A failed load must leave the button without an alternate picture, which the toggle attempt
    // below relies on.
    EXPECT_FALSE(button.LoadAlternatePicture(QStringLiteral(":/skin/missing.png")));
    button.EnableToggle(true);  // no alternate picture: nothing
    EXPECT_FALSE(button.AlternateShown());
    ASSERT_TRUE(button.LoadDisabledPicture(QStringLiteral(":/skin/osd-disabled.png")));
    ASSERT_TRUE(button.LoadAlternatePicture(QStringLiteral(":/skin/osd-on.png")));

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // Offscreen there is no real pointer, so the hover is sent as an event. No leave event
    // follows, and the button stays hovered for the rest of the test.
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.CurrentFace(), SkinButton::FaceStandardHot);
    // State 2 is the disabled face and state 1, used further down, the alternate one.
    button.SetFaceState(2);
    EXPECT_EQ(button.CurrentFace(), SkinButton::FaceDisabled) << "the disabled face wins while hovered";
    // What is painted is the disabled picture on the background.
    const QImage shown = button.grab().toImage();
    const QImage disabled(QStringLiteral(":/skin/osd-disabled.png"));
    EXPECT_EQ(shown.pixelColor(18, 18).rgb(), disabled.pixelColor(18, 18).rgb());
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(237, 239, 241)) << "transparent corners show the background";

    button.SetFaceState(1);
    EXPECT_EQ(button.CurrentFace(), SkinButton::FaceAlternateHot);
    // This time the alternate picture is loaded, so toggling takes effect and the click goes from
    // the alternate face back to the standard one.
    button.EnableToggle(true);
    button.click();
    EXPECT_FALSE(button.AlternateShown()) << "a click flips a toggling button";
}

TEST(SkinSlider, TheTrackRuns13PixelsInFromEachEnd) {
    const QSize thumb(16, 16);
    for (int width : {100, 333}) {
        EXPECT_EQ(SkinSlider::ThumbRect({width, 16}, thumb, 0, 10000, 0, false).left() + 8, 13);
        // Adding 8, half the thumb, gives its centre. The last pixel is width - 1, so 13 px in
        // from it is width - 14.
        EXPECT_EQ(SkinSlider::ThumbRect({width, 16}, thumb, 0, 10000, 10000, false).left() + 8, width - 14);
    }
    // The highest position of a vertical slider is at the bottom: 200 - 14 = 186.
    EXPECT_EQ(SkinSlider::ThumbRect({16, 200}, thumb, 0, 100, 100, true).top() + 8, 186);
    EXPECT_EQ(SkinSlider::TipText(3725, 10000), QStringLiteral("01:02:05"));
    // The position runs from 0 to 10000 and the second value is the length in seconds, so 5000 is
    // half of 7200 s, one hour.
    EXPECT_EQ(SkinSlider::TipText(5000, 7200), QStringLiteral("01:00:00"));
    // The position slider's background: stretched between the track's ends.
    const int flags = SkinSlider::kCentreOnThumbHeight | SkinSlider::kStretchWidth | SkinSlider::kTrackX |
                      SkinSlider::kTipFollows;
    // The track's ends at 13 and 286 are widened by half a thumb to 5 and 294, which makes 290 px.
    // The top is (16 - 4) / 2 = 6.
    EXPECT_EQ(SkinSlider::BackgroundRect({300, 16}, {64, 4}, thumb, flags), QRect(5, 6, 290, 4));
    EXPECT_EQ(SkinSlider::BackgroundRect({80, 20}, {10, 4}, thumb, SkinSlider::kCentre), QRect(35, 8, 10, 4));
}

TEST(SkinSlider, ThePaintedThumbFollowsThePosition) {
    SkinSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    // A width of 227 puts the track at 13 to 213, so position 50 of 100 has its centre at 113 with
    // no rounding.
    slider.resize(227, 16);
    ASSERT_TRUE(
        slider.SetSkin(QStringLiteral(":/skin/track.png"), QStringLiteral(":/skin/thumb.png"), QString(),
                       SkinSlider::kCentreOnThumbHeight | SkinSlider::kStretchWidth | SkinSlider::kTrackX));
    slider.SetPosRedraw(50);
    const QImage shown = slider.grab().toImage();
    // The thumb's rim at the centre 113; the key colour is transparent.
    EXPECT_EQ(shown.pixelColor(113, 8), QColor(235, 238, 245));
    EXPECT_NE(shown.pixelColor(106, 1), QColor(255, 0, 255));
    // This point is clear of the thumb and above the track, so the plain background must show.
    EXPECT_EQ(shown.pixelColor(40, 0), QColor(237, 239, 241));
}

}  // namespace

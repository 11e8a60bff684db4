// An editor on a 640 x 480 tile showing a 640 x 480 picture, driven by
// mouse sequences, drawn onto a black picture.
#pragma once

#include "display/AlphaBlendTool.h"

#include <QImage>
#include <QPainter>

#include <cstdlib>

#include <gtest/gtest.h>

namespace pellion {

// Blends may differ from the exact fraction by one step.
inline ::testing::AssertionResult Near(QRgb actual, QRgb expected) {
    if (std::abs(qRed(actual) - qRed(expected)) <= 1 && std::abs(qGreen(actual) - qGreen(expected)) <= 1 &&
        std::abs(qBlue(actual) - qBlue(expected)) <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << qRed(actual) << "," << qGreen(actual) << "," << qBlue(actual) << ") is not near ("
           << qRed(expected) << "," << qGreen(expected) << "," << qBlue(expected) << ")";
}

template <typename Editor>
class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tool.Init());
        editor.SetClientRect({0, 0, 640, 480}, 0);
        editor.SetDisplayRect({0, 0, 640, 480});
        editor.SetPictureSize(640, 480);
        editor.SetEnable(true);
    }

    // A left drag from a to b with one move on the way; the posted text is
    // taken out of the mailbox.
    void Drag(QPoint a, QPoint b) {
        editor.OnMouseMove(0, a);
        editor.OnLButtonDown(1, a);
        editor.OnMouseMove(1, b);
        editor.OnLButtonUp(0, b);
    }
    void RightDrag(QPoint a, QPoint b, bool move = true) {
        editor.OnRButtonDown(2, a);
        if (move) editor.OnMouseMove(2, b);
        editor.OnRButtonUp(0, b);
    }
    // The posted text, or "none".
    QString Posted() {
        QString text;
        return editor.GetChangedText(text) ? text : QString("none");
    }
    QString Text() const {
        QString text;
        editor.GetRegionText(text);
        return text;
    }
    QImage Render() {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        editor.Draw(painter);
        return image;
    }

    CAlphaBlendTool tool;
    Editor editor{&tool};
};

}  // namespace pellion

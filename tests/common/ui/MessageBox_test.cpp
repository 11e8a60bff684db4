#include "common/ui/MessageBox.h"

#include "common/runtime/ShutdownRequest.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTimer>

TEST(MessageBox, SharedStylesSetIconButtonsAndAlignment) {
    Module_PublicFunction::SetLanguage(1);
    const auto info =
        UiMessageBox::Build(nullptr, "Please add a NVR first!", " Information", g_MsgBoxInfoStyle);
    EXPECT_EQ(info->text(), "Please add a NVR first!");
    EXPECT_EQ(info->windowTitle(), " Information");
    EXPECT_EQ(info->icon(), QMessageBox::Information);
    EXPECT_EQ(info->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(info->layoutDirection(), Qt::LeftToRight);

    Module_PublicFunction::SetLanguage(14);
    const auto question = UiMessageBox::Build(nullptr, "?", "c", g_MsgBoxQuestionStyle);
    EXPECT_EQ(question->icon(), QMessageBox::Question);
    EXPECT_EQ(question->standardButtons(), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(question->layoutDirection(), Qt::RightToLeft);
}

TEST(MessageBox, InstalledBoxAnswersThroughTheSharedCall) {
    UiMessageBox::Install();
    // Answer the modal box as soon as it shows.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                box->button(QMessageBox::Yes)->click();
            }
        }
    });
    EXPECT_EQ(Module_PublicFunction::MsgBox(nullptr, "?", "c", g_MsgBoxQuestionStyle),
              Module_PublicFunction::MsgBoxResult::Yes);
    Module_PublicFunction::SetMessageBoxHandler({});
}

TEST(MessageBox, ARequestToEndClosesTheBoxAndAnswersNo) {
    UiMessageBox::Install();
    // Nobody answers: only the signal's flag may end the wait.
    QTimer::singleShot(50, [] { ShutdownRequest::Set(); });
    EXPECT_EQ(Module_PublicFunction::MsgBox(nullptr, "?", "c", g_MsgBoxQuestionStyle),
              Module_PublicFunction::MsgBoxResult::No);
    // Once asked to end, a further box does not wait at all.
    EXPECT_EQ(Module_PublicFunction::MsgBox(nullptr, "!", "c", g_MsgBoxInfoStyle),
              Module_PublicFunction::MsgBoxResult::Ok);
    Module_PublicFunction::SetMessageBoxHandler({});
}

/*
 * Checks the Qt message box behind the shared MsgBox call: how a style and the language shape it,
 * how a waiting call gets its answer, and how an opened box hands its answer to a callback. MsgBox
 * waits inside an event loop of its own, so tests that use it set a timer beforehand to end the
 * wait. The handler is shared by the whole process, so each test that installs it takes it out
 * again.
 */
#include "common/ui/MessageBox.h"

#include "common/runtime/ShutdownRequest.h"

#include <gtest/gtest.h>

#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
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

    // Language 14 is written from right to left, so the box must be mirrored as well.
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
    // The timer set above fires inside this call, which runs the event loop; set any later, it
    // would never get its turn.
    EXPECT_EQ(Module_PublicFunction::MsgBox(nullptr, "?", "c", g_MsgBoxQuestionStyle),
              Module_PublicFunction::MsgBoxResult::Yes);
    Module_PublicFunction::SetMessageBoxHandler({});
}

TEST(MessageBox, ARequestToEndClosesTheBoxAndAnswersNo) {
    UiMessageBox::Install();
    // Nobody answers: only the signal's flag may end the wait.
    QTimer::singleShot(50, [] { ShutdownRequest::Set(); });
    // A question ended this way counts as No, so nothing is confirmed by the program's closing.
    // The information box below has only OK to give and answers Ok.
    EXPECT_EQ(Module_PublicFunction::MsgBox(nullptr, "?", "c", g_MsgBoxQuestionStyle),
              Module_PublicFunction::MsgBoxResult::No);
    // Once asked to end, a further box does not wait at all.
    EXPECT_EQ(Module_PublicFunction::MsgBox(nullptr, "!", "c", g_MsgBoxInfoStyle),
              Module_PublicFunction::MsgBoxResult::Ok);
    Module_PublicFunction::SetMessageBoxHandler({});
}

TEST(MessageBox, AnOpenedBoxAnswersItsContinuationWithoutWaiting) {
    using Module_PublicFunction::MsgBoxResult;
    struct Case {
        const char* how;
        MsgBoxStyle style;
        // NoButton makes the test reject the box, as closing its window does; for a question that
        // must count as No.
        QMessageBox::StandardButton press;  // NoButton: closed another way
        MsgBoxResult answer;
    };
    const Case cases[] = {
        {"Yes", g_MsgBoxQuestionStyle, QMessageBox::Yes, MsgBoxResult::Yes},
        {"No", g_MsgBoxQuestionStyle, QMessageBox::No, MsgBoxResult::No},
        {"closed", g_MsgBoxQuestionStyle, QMessageBox::NoButton, MsgBoxResult::No},
        {"OK", g_MsgBoxInfoStyle, QMessageBox::Ok, MsgBoxResult::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        std::vector<MsgBoxResult> answers;
        UiMessageBox::Open(nullptr, "?", "c", c.style, [&](MsgBoxResult r) { answers.push_back(r); });
        EXPECT_TRUE(answers.empty()) << "the call returns before an answer";
        // A QPointer turns null when its box is deleted, which is how the last check can tell.
        QPointer<QMessageBox> box;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
        ASSERT_TRUE(box);
        if (c.press == QMessageBox::NoButton) {
            box->reject();
        } else {
            box->button(c.press)->click();
        }
        // Compares the whole list, so a second call of the continuation would fail too.
        EXPECT_EQ(answers, std::vector<MsgBoxResult>{c.answer});
        // A deferred delete waits for an event loop, and none runs here, so it is delivered by
        // hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(box) << "the box is gone";
    }
}

// Questions and dialogs that wait for nobody: Ask returns while its box is
// up (the event loop and its timers go on) and continues once with the
// answer, No when the box is closed by its frame; OpenDialog continues once
// with each result.
#include "common/ui/FlowPrompts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

using Module_PublicFunction::MsgBoxResult;

// Runs the event loop for about the given time. Objects given to deleteLater() are deleted by the
// explicit call at the end, because processEvents() outside a running loop does not do that.
void Spin(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(FlowPrompts, AskReturnsAtOnceAndContinuesOnceWithTheAnswer) {
    QWidget owner;
    owner.show();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // The ticks can only grow while events are being processed, which shows that an open box does
    // not stop other timers.
    timer.start(5);

    const struct {
        MsgBoxStyle style;
        int button;  // 0: closed by its frame
        MsgBoxResult answer;
    } cases[] = {
        {g_MsgBoxQuestionStyle, QMessageBox::Yes, MsgBoxResult::Yes},
        {g_MsgBoxQuestionStyle, QMessageBox::No, MsgBoxResult::No},
        {g_MsgBoxQuestionStyle, 0, MsgBoxResult::No},
        {g_MsgBoxInfoStyle, QMessageBox::Ok, MsgBoxResult::Ok},
    };
    for (const auto& c : cases) {
        std::vector<MsgBoxResult> answers;
        // The QPointer turns null when the box is deleted, so it can be tested later without
        // touching freed memory.
        QPointer<QMessageBox> box =
            FlowPrompts::Ask(&owner, "Remove it?", c.style, [&](MsgBoxResult a) { answers.push_back(a); });
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->windowTitle().toStdString(), Module_PublicFunction::GetLangText(570));
        const int before = ticks;
        Spin(60);
        EXPECT_GT(ticks, before);
        EXPECT_TRUE(answers.empty());
        if (c.button)
            box->button(static_cast<QMessageBox::StandardButton>(c.button))->click();
        else
            box->close();
        Spin(20);
        // Comparing the whole list catches a missing answer as well as a second one.
        EXPECT_EQ(answers, std::vector<MsgBoxResult>{c.answer}) << c.button;
        EXPECT_FALSE(box) << "the box goes once answered";
    }
    // An empty continuation is accepted, and a given title replaces language text 570.
    QPointer<QMessageBox> titled = FlowPrompts::Ask(&owner, "x", g_MsgBoxInfoStyle, {}, "Caption");
    EXPECT_EQ(titled->windowTitle(), QStringLiteral("Caption"));
    titled->button(QMessageBox::Ok)->click();
}

TEST(FlowPrompts, OpenDialogContinuesOnceWithEachResult) {
    QWidget owner;
    QDialog dialog(&owner);
    std::vector<int> results;
    FlowPrompts::OpenDialog(&dialog, [&](int r) { results.push_back(r); });
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(results.empty());
    dialog.accept();
    // The dialog is reused, so the first continuation must not run again. Done(7) has to add only
    // 10 + 7 = 17; a leftover from the first opening would add a 7 too. No events are processed in
    // between, so the results arrive during accept() and done().
    FlowPrompts::OpenDialog(&dialog, [&](int r) { results.push_back(10 + r); });
    dialog.done(7);
    EXPECT_EQ(results, (std::vector<int>{QDialog::Accepted, 17}));
}

}  // namespace

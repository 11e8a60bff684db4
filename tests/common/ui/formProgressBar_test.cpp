#include "common/ui/formProgressBar.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace {

class ProgressWindowTest : public ::testing::Test {
protected:
    void TearDown() override {
        delete g_ProgressForm;
        g_ProgressForm = nullptr;
    }
};

}  // namespace

TEST_F(ProgressWindowTest, StartCreatesOneInstanceOnly) {
    EXPECT_EQ(Module_PublicFunction::proStartProgressBar(), -1);
    formProgressBar* first = g_ProgressForm;
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(Module_PublicFunction::proStartProgressBar(), 0);
    EXPECT_EQ(g_ProgressForm, first);
}

TEST_F(ProgressWindowTest, OpensCyclesAndClosesOffscreen) {
    QWidget owner;
    owner.setGeometry(100, 100, 800, 400);
    owner.show();

    Module_PublicFunction::proStartProgressBar();
    formProgressBar& form = *g_ProgressForm;
    form.SetCount(10, "Update Database ...", 10, &owner, -1);
    EXPECT_FALSE(form.isVisible());  // showing is the caller's step
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Update Database ..."));
    EXPECT_EQ(form.progressBar()->value(), 1);
    EXPECT_EQ(form.progressBar()->maximum(), 10);
    form.show();
    EXPECT_TRUE(form.isVisible());
    // Centred over the owner.
    const QRect f = form.frameGeometry();
    const QRect o = owner.frameGeometry();
    EXPECT_NEAR(f.center().x(), o.center().x(), 2);
    EXPECT_NEAR(f.center().y(), o.center().y(), 2);

    for (int i = 0; i < 9; ++i) form.Tick();
    EXPECT_EQ(form.progressBar()->value(), 10);
    EXPECT_EQ(form.statusLabel()->text(), QStringLiteral("1111111"));
    form.Tick();
    EXPECT_EQ(form.progressBar()->value(), 1);
    EXPECT_EQ(form.statusLabel()->text(), QString());

    form.SetExit();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.progressBar()->value(), 10);
    form.Tick();
    EXPECT_EQ(form.progressBar()->value(), 10);
}

TEST_F(ProgressWindowTest, ExitWithoutAStartShowsNothing) {
    Module_PublicFunction::proStartProgressBar();
    g_ProgressForm->SetExit();
    EXPECT_FALSE(g_ProgressForm->isVisible());
    EXPECT_TRUE(g_ProgressForm->logic().exitFlag());
}

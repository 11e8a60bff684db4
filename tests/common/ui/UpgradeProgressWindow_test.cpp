#include "common/ui/UpgradeProgressWindow.h"

#include "common/ui/formProgressBar.h"

#include <gtest/gtest.h>

#include <QProgressBar>

TEST(UpgradeProgressWindow, ShowsTheSharedProgressWindowUntilClosed) {
    QWidget owner;
    owner.show();
    UpgradeProgressWindow progress(&owner);
    progress.Show("Update Database ...");
    ASSERT_NE(g_ProgressForm, nullptr);
    EXPECT_TRUE(g_ProgressForm->isVisible());
    EXPECT_EQ(g_ProgressForm->windowTitle(), QStringLiteral("Update Database ..."));
    EXPECT_EQ(g_ProgressForm->progressBar()->maximum(), 10);
    EXPECT_TRUE(g_ProgressForm->logic().cycling());
    progress.ProcessEvents();
    progress.Close();
    EXPECT_EQ(g_ProgressForm, nullptr);
    progress.Close();  // a second close finds nothing to close
}

// The consistency check's dialog: the texts of each state from its logic,
// and the real dialog offscreen over genuine, changed, missing and
// cancelled checks.
#include <gtest/gtest.h>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "player/engine/FCC.h"
#include "player/windows/CConsistencyCheckDlg.h"
#include "tests/player/engine/AviTestFiles.h"
#include "tests/support/TempAppPath.h"

namespace {

using namespace avitest;
namespace fs = std::filesystem;

// Drives the logic without a dialog or a real check: the test owns the progress and status values,
// changes them, and compares what Tick and Current return.
TEST(ConsistencyCheckLogic, TextsAndButtonOfEveryState) {
    std::atomic<int> status{FCC_STATUS_RUNNING};
    int percent = 0;
    ConsistencyCheckLogic logic(
        true, [&] { return percent; }, status);
    // Before the first Tick, and with progress at 0, the text carries no percentage; once percent
    // is 40, the next Tick appends " 40 %".
    EXPECT_EQ(logic.Current().text, "Validating file authenticity...");
    EXPECT_EQ(logic.Current().button, "Cancel");
    percent = 40;
    EXPECT_EQ(logic.Tick().text, "Validating file authenticity... 40 %");
    EXPECT_FALSE(logic.Ended());

    const std::pair<int, const char*> verdicts[] = {
        {FCC_STATUS_BROKEN, "Validation failed!\nThe file may be broken."},
        {FCC_STATUS_MODIFIED, "Validation failed!\nThe file has been modified."},
        {FCC_STATUS_AUTHENTIC, "Validation complete!\nThe file is authentic."},
    };
    // A shown verdict sticks, so each case needs a fresh status and a fresh logic object.
    for (const auto& [s, text] : verdicts) {
        std::atomic<int> st{FCC_STATUS_RUNNING};
        ConsistencyCheckLogic l(
            true, [] { return 100; }, st);
        // Set only after construction, so the change from running to the verdict is picked up by
        // Tick.
        st = s;
        EXPECT_EQ(l.Tick().text, text);
        EXPECT_EQ(l.Current().button, "OK");
        EXPECT_TRUE(l.Ended());
        st = FCC_STATUS_RUNNING;  // a later start does not change a shown verdict
        EXPECT_EQ(l.Tick().text, text);
    }

    // No check (the file could not be opened): "may be broken" at once,
    // without reading a progress that does not exist.
    std::atomic<int> never{FCC_STATUS_RUNNING};
    // The status stays at running throughout, so the failure text and the OK button can only come
    // from the false argument.
    ConsistencyCheckLogic missing(
        false,
        [] {
            ADD_FAILURE() << "progress read";
            return 0;
        },
        never);
    EXPECT_EQ(missing.Current().text, "Validation failed!\nThe file may be broken.");
    EXPECT_EQ(missing.Tick().button, "OK");
}

// Takes the button's change to "OK" as the sign that the check ended, and pumps events for up to
// 10 seconds meanwhile. On a timeout the expectation fails, but the current text is still
// returned, so the caller's comparison runs too.
QString RunToVerdict(CConsistencyCheckDlg& dlg) {
    dlg.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.ButtonText() == "OK"; }, 10000));
    return dlg.Text();
}

TEST(CConsistencyCheckDlg, ShowsTheVerdictOfTheCheck) {
    testsupport::TempDir dir;
    const fs::path genuine = MakeExport(dir.path(), testclips::kClipH264);
    Bytes changed = ReadBytes(genuine);
    // XOR with 1 flips the lowest bit, so the byte differs whatever it held, while the file length
    // stays the same.
    changed[400] ^= 1;
    WriteBytes(dir.path() / "changed.avi", changed);
    const fs::path plain = MakeExport(dir.path(), testclips::kClipH264, true, false, "plain");

    const std::pair<fs::path, const char*> cases[] = {
        {genuine, "Validation complete!\nThe file is authentic."},
        {dir.path() / "changed.avi", "Validation failed!\nThe file has been modified."},
        {plain, "Validation failed!\nThe file may be broken."},
        {dir.path() / "missing.avi", "Validation failed!\nThe file may be broken."},
    };
    for (const auto& [path, text] : cases) {
        CConsistencyCheckDlg dlg(QString::fromStdString(path.string()), nullptr,
                                 std::chrono::milliseconds(0));
        EXPECT_EQ(dlg.windowTitle(), "File Consistency Check");
        EXPECT_EQ(RunToVerdict(dlg), text) << path;
        // The spy must exist before the click, because it records only signals emitted after it is
        // attached.
        QSignalSpy finished(&dlg, &QDialog::finished);
        QTest::mouseClick(dlg.findChild<QPushButton*>(), Qt::LeftButton);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Accepted);
    }
}

TEST(CConsistencyCheckDlg, CancelEndsTheCheckAndClosesAtOnce) {
    testsupport::TempDir dir;
    // A file long enough that the check is still running when cancelled.
    Bytes b = ReadBytes(MakeExport(dir.path(), testclips::kClipH264));
    // Adds 33,554,432 bytes behind the genuine export.
    b.resize(b.size() + 32 * 1024 * 1024);
    WriteBytes(dir.path() / "long.avi", b);

    CConsistencyCheckDlg dlg(QString::fromStdString((dir.path() / "long.avi").string()));
    dlg.show();
    EXPECT_EQ(dlg.ButtonText(), "Cancel");
    QSignalSpy finished(&dlg, &QDialog::finished);
    QTest::mouseClick(dlg.findChild<QPushButton*>(), Qt::LeftButton);
    // No event wait stands between click and count, so the dialog has to finish within the click
    // itself. The assertion stops the test here if nothing was recorded, since at(0) below needs
    // an entry.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Rejected);
    EXPECT_FALSE(dlg.isVisible());
    // The worker has ended and reported (a cancelled check reads "modified").
    EXPECT_EQ(dlg.Status(), FCC_STATUS_MODIFIED);
}

}  // namespace

// The storage page in Harlowe's own window, offscreen, on a fake mount
// table whose extra drives are real folders: a second storage added with
// clicks through the chooser, saved, and read back from the database file
// by the loader both programs use, in the page's order.
#include "setup/event/Form_SnapshotStoragePage.h"
#include "tests/setup/ui/SetupWindowSupport.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_SnapshotStorage.h"
#include "common/host/Form_COM.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/SnapshotStorage.h"
#include "setup/shell/form_EventSnapshotPathSelect.h"
#include "tests/common/runtime/FakeVolumes.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <filesystem>

namespace {

using namespace std::chrono_literals;
using setupwindowtest::WaitFor;
using testsupport::kGiB;

form_EventSnapshotPathSelect* ShownStorageChooser() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<form_EventSnapshotPathSelect*>(w); found && found->isVisible())
            return found;
    return nullptr;
}

std::string StorageCell(QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item != nullptr ? item->text().toStdString() : std::string();
}

TEST(SnapshotStoragePageEndToEnd, ASecondStorageAddedWithClicksIsSavedInOrder) {
    namespace fs = std::filesystem;
    testsupport::TempDir drives;
    const std::string second = (drives.path() / "d1").string();
    fs::create_directories(drives.path() / "d1" / "pics");
    fs::create_directories(drives.path() / "d2");
    auto volumes = testsupport::InstallFakeVolumes();
    volumes->Add("/dev/vda", "/", "ext4", 1024 * kGiB, 250 * kGiB)
        .Add("/dev/vdb1", second, "ext4", 40 * kGiB, 10 * kGiB)
        .Add("/dev/vdc1", (drives.path() / "d2").string(), "ext4", 8 * kGiB, 8 * kGiB);
    {
        setupwindowtest::RealSetupWindow window;
        ASSERT_TRUE(window.shown());
        // The empty table's default: the installation folder on its drive.
        ASSERT_EQ(g_SnapshotStorage.size(), 1u);
        EXPECT_EQ(g_SnapshotStorage[0].sDrive, "/");
        window.get()->OpenPage(17);
        Form_SnapshotStoragePage* page = Form_SnapshotStoragePage::Of(*window.get());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(window.get()->ShownPage(), 17);
        QTableWidget* grid = page->gridEventSnapshotStoragePath();
        ASSERT_EQ(grid->rowCount(), 1);
        ASSERT_TRUE(WaitFor([&] { return !StorageCell(grid, 0, 1).empty(); }, 5s))
            << "the drive's size arrives";
        EXPECT_EQ(StorageCell(grid, 0, 1), "1024.00");
        EXPECT_EQ(StorageCell(grid, 0, 3), "75.59%");
        EXPECT_EQ(StorageCell(grid, 0, 4), g_AppPath);

        QTest::mouseClick(page->cmdEventSnapshot(SnapshotStorageLogic::kAdd), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([] { return ShownStorageChooser() != nullptr; }, 5s));
        QPointer<form_EventSnapshotPathSelect> chooser = ShownStorageChooser();
        EXPECT_EQ(chooser->cmbDrive()->count(), 2) << "the drive in use is not offered";
        EXPECT_EQ(chooser->cmbDrive()->currentText().toStdString(), second);
        QCoreApplication::processEvents();
        QListWidget* folders = chooser->Dir1();
        const QList<QListWidgetItem*> pics = folders->findItems("pics", Qt::MatchEndsWith);
        ASSERT_EQ(pics.size(), 1);
        QTest::mouseClick(folders->viewport(), Qt::LeftButton, {},
                          folders->visualItemRect(pics.front()).center());
        QTest::mouseClick(chooser->cmdEventSnapshot(1), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return chooser.isNull() || !chooser->isVisible(); }, 5s));
        ASSERT_TRUE(page->cmdEventSnapshot(SnapshotStorageLogic::kOK)->isEnabled());
        QTest::mouseClick(page->cmdEventSnapshot(SnapshotStorageLogic::kOK), Qt::LeftButton);

        ASSERT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(StorageCell(grid, 1, 0), second);
        EXPECT_EQ(StorageCell(grid, 1, 4), second + "/pics");
        ASSERT_TRUE(WaitFor([&] { return StorageCell(grid, 1, 1) == "40.00"; }, 5s));
        EXPECT_EQ(StorageCell(grid, 1, 3), "75.00%");
        EXPECT_TRUE(page->cmdEventSnapshot(SnapshotStorageLogic::kAdd)->isEnabled());
        EXPECT_FALSE(page->cmdEventSnapshot(SnapshotStorageLogic::kCancel)->isEnabled());
        EXPECT_TRUE(window.get()->Copies().ExitCheck()) << "an unsaved change";

        EXPECT_TRUE(window.get()->Save().SaveCheck());
        EXPECT_FALSE(window.get()->Copies().bSnapshotStorageChanged);
        window.get()->Exit().Terminate();
        WaitFor([&] { return window.get()->Exit().CurrentPhase() == ExitFlow::Phase::Ended; }, 20s);
    }
    Form_COM::Unload();
    const std::string installation = g_AppPath;
    g_SnapshotStorage.clear();
    ASSERT_EQ(Module_DB_Access::InitialDB(), 1);
    Module_DB_Access::GetEventSnapshotStorageData();
    ASSERT_EQ(g_SnapshotStorage.size(), 2u);
    EXPECT_EQ(g_SnapshotStorage[0].sDrive, "/");
    EXPECT_EQ(g_SnapshotStorage[0].StoragePath, installation);
    EXPECT_EQ(g_SnapshotStorage[1].sDrive, second);
    EXPECT_EQ(g_SnapshotStorage[1].StoragePath, second + "/pics");
    Module_DB_Access::ReleaseDBObject();
    g_OSInfo.reset();
}

}  // namespace

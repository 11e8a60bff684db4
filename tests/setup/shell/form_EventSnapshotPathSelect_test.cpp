// The snapshot storage chooser offscreen on a fake mount table and folder
// tree: which drives it offers, when it lets the operator confirm, and what
// the record holds afterwards.
#include "setup/shell/form_EventSnapshotPathSelect.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <map>
#include <set>

#include "tests/common/runtime/FakeVolumes.h"
#include "tests/support/TempAppPath.h"

namespace {

// Folders held in memory: each folder with the folders in it.
struct FolderTree : IFolderSource {
    std::map<std::string, std::vector<std::string>> folders;
    bool List(const std::string& folder, bool wantFolders, std::vector<std::string>& names) override {
        const auto it = folders.find(folder);
        if (it == folders.end()) return false;
        if (wantFolders) names = it->second;
        return true;
    }
    bool IsFolder(const std::string& path) override { return folders.count(path) != 0; }
};

class StoragePathTest : public testsupport::AppPathTest {
protected:
    void SetUp() override {
        volumes_ = std::make_shared<testsupport::FakeVolumes>();
        volumes_->Add("/dev/sda1", "/", "ext4", 100, 50)
            .Add("/dev/sdb1", "/srv", "ext4", 100, 50)
            .Add("/dev/sdc1", "/media/usb", "vfat", 16, 8, true)
            .Add("nas:/share", "/mnt/nas", "nfs4", 100, 50)
            .Add("tmpfs", "/run", "tmpfs", 1, 1);
        tree_ = std::make_shared<FolderTree>();
        tree_->folders = {{"/", {"srv", "data", "media", "mnt", "run"}},
                          {"/data", {"snap"}},
                          {"/data/snap", {}},
                          {"/srv", {"old"}},
                          {"/media", {"usb"}},
                          {"/mnt", {"nas"}},
                          {"/run", {}}};
        g_SnapshotStorage = {SnapshotStorageItem{"/srv", "/srv/old", 40, 0}};
        record_ = SnapshotStorageItem{"", "", 7, 3};
    }

    QPointer<form_EventSnapshotPathSelect> Open() {
        auto* form = new form_EventSnapshotPathSelect(nullptr, volumes_, tree_);
        form->SetNotice([this](const QString& text) { notices_ << text; });
        form->SetCopyEventSnapshotStorageStruc(record_);
        QObject::connect(form, &QDialog::finished, form,
                         [this, form] { back_ = form->CopyEventSnapshotStorageStruc(); });
        form->open();
        return form;
    }

    static QStringList Items(const QListWidget* list) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i) items << list->item(i)->text().trimmed();
        return items;
    }

    // A double click as the mouse makes it: a click, then the second press.
    static void DoubleClick(QListWidget* list, const QString& name) {
        const QPoint at = RowRect(list, name).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    static QRect RowRect(QListWidget* list, const QString& name) {
        // The list lays its items out later.
        QCoreApplication::processEvents();
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->text().trimmed() == name) return list->visualItemRect(list->item(i));
        }
        ADD_FAILURE() << "no row " << name.toStdString();
        return {};
    }

    std::shared_ptr<testsupport::FakeVolumes> volumes_;
    std::shared_ptr<FolderTree> tree_;
    SnapshotStorageItem record_;
    SnapshotStorageItem back_{"unread", "unread", -1, -1};
    QStringList notices_;
};

TEST_F(StoragePathTest, OffersOnlyFixedDrivesWithoutAStorageAndStaysOnTheChosenOne) {
    QPointer<form_EventSnapshotPathSelect> form = Open();
    ASSERT_EQ(form->cmbDrive()->count(), 1) << "removable, network, RAM and used drives are not offered";
    EXPECT_EQ(form->cmbDrive()->currentText(), QStringLiteral("/"));
    EXPECT_TRUE(form->Dir1()->isEnabled());
    // The mount points below / are other drives.
    EXPECT_EQ(Items(form->Dir1()), (QStringList{"/", "data", "media", "mnt"}));
    EXPECT_EQ(form->txtath()->text(), QStringLiteral("/"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Select a Path"));
    EXPECT_EQ(form->cmdEventSnapshot(1)->toolTip(), QStringLiteral("OK"));
    EXPECT_EQ(form->cmdEventSnapshot(0)->toolTip(), QStringLiteral("Cancel"));
    EXPECT_TRUE(notices_.isEmpty());
    form->reject();
}

// A disk mounted at a second place as well (a bind mount) is one drive: it
// is offered once, at its first place, and not at all while a storage lies
// on either place.
TEST_F(StoragePathTest, ADiskMountedAtTwoPlacesIsOneDrive) {
    volumes_->Add("/dev/sda1", "/home", "ext4", 100, 50)
        .Add("/dev/sdb1", "/var/lib/pictures", "ext4", 100, 50);
    tree_->folders["/"].push_back("home");
    tree_->folders["/home"] = {};
    tree_->folders["/var/lib/pictures"] = {};
    const struct {
        const char* what;
        std::vector<SnapshotStorageItem> storages;
        QStringList offered;
    } cases[] = {
        {"a storage on the first place", {{"/srv", "/srv/old", 40, 0}}, {"/"}},
        {"a storage on the second place", {{"/home", "/home/pictures", 40, 0}}, {"/srv"}},
        {"no storage", {}, {"/", "/srv"}},
        {"a storage on a drive not mounted here",
         {{"/nowhere-mounted", "/nowhere-mounted/pics", 0, 0}},
         {"/", "/srv"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_SnapshotStorage = c.storages;
        QPointer<form_EventSnapshotPathSelect> form = Open();
        QStringList offered;
        for (int i = 0; i < form->cmbDrive()->count(); ++i) offered << form->cmbDrive()->itemText(i);
        EXPECT_EQ(offered, c.offered);
        form->reject();
    }
}

TEST_F(StoragePathTest, OkWaitsForAFolderClickAndWritesTheFolderAndItsDrive) {
    QPointer<form_EventSnapshotPathSelect> form = Open();
    QListWidget* dir = form->Dir1();
    EXPECT_FALSE(form->cmdEventSnapshot(1)->isEnabled());
    DoubleClick(dir, "data");
    EXPECT_EQ(Items(dir), (QStringList{"/", "data", "snap"}));
    EXPECT_EQ(form->txtath()->text(), QStringLiteral("/data"));
    QTest::mouseClick(dir->viewport(), Qt::LeftButton, {}, RowRect(dir, "snap").center());
    EXPECT_EQ(form->txtath()->text(), QStringLiteral("/data/snap"));
    ASSERT_TRUE(form->cmdEventSnapshot(1)->isEnabled());
    QTest::mouseClick(form->cmdEventSnapshot(1), Qt::LeftButton);
    EXPECT_EQ(back_.sDrive, "/");
    EXPECT_EQ(back_.StoragePath, "/data/snap");
    EXPECT_EQ(back_.lFreeSpace, 7) << "the other fields pass through";
    EXPECT_EQ(back_.lReserved, 3);
}

TEST_F(StoragePathTest, TheOpenFolderIsTakenWhenNoFolderWasClickedSinceItOpened) {
    QPointer<form_EventSnapshotPathSelect> form = Open();
    QListWidget* dir = form->Dir1();
    QTest::mouseClick(dir->viewport(), Qt::LeftButton, {}, RowRect(dir, "media").center());
    DoubleClick(dir, "data");
    QTest::mouseClick(form->cmdEventSnapshot(1), Qt::LeftButton);
    EXPECT_EQ(back_.StoragePath, "/data");
}

TEST_F(StoragePathTest, CancelReturnsTheRecordUnchangedAfterClicks) {
    record_ = SnapshotStorageItem{"/", "/var/pictures", 12, 0};
    g_SnapshotStorage.push_back(record_);
    volumes_->Add("/dev/sdd1", "/data", "ext4", 100, 50);
    QPointer<form_EventSnapshotPathSelect> form = Open();
    EXPECT_EQ(form->cmbDrive()->currentText(), QStringLiteral("/data"))
        << "the storage being changed counts too";
    QTest::mouseClick(form->Dir1()->viewport(), Qt::LeftButton, {}, RowRect(form->Dir1(), "snap").center());
    QTest::mouseClick(form->cmdEventSnapshot(0), Qt::LeftButton);
    EXPECT_EQ(back_.sDrive, "/");
    EXPECT_EQ(back_.StoragePath, "/var/pictures");
    EXPECT_EQ(back_.lFreeSpace, 12);
}

TEST_F(StoragePathTest, EveryDriveInUseLeavesOnlyCancel) {
    g_SnapshotStorage.push_back(SnapshotStorageItem{"/", "/pictures", 0, 0});
    QPointer<form_EventSnapshotPathSelect> form = Open();
    EXPECT_EQ(form->cmbDrive()->count(), 0);
    EXPECT_FALSE(form->Dir1()->isEnabled());
    EXPECT_EQ(form->Dir1()->count(), 0);
    EXPECT_EQ(form->txtath()->text(), QStringLiteral("No drive to select, click cancel button to exit!"));
    EXPECT_FALSE(form->cmdEventSnapshot(1)->isEnabled());
    EXPECT_TRUE(form->cmdEventSnapshot(0)->isEnabled());
    EXPECT_TRUE(notices_.isEmpty()) << "drives exist, they are only in use";
    QTest::mouseClick(form->cmdEventSnapshot(1), Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    QTest::mouseClick(form->cmdEventSnapshot(0), Qt::LeftButton);
    EXPECT_EQ(back_.sDrive, "");
    EXPECT_EQ(back_.lFreeSpace, 7);
}

TEST_F(StoragePathTest, NoDriveAtAllIsSaidOnceTheWindowShows) {
    volumes_ = std::make_shared<testsupport::FakeVolumes>();
    QPointer<form_EventSnapshotPathSelect> form = Open();
    EXPECT_EQ(notices_, QStringList{"No Drives were found!"});
    EXPECT_EQ(form->txtath()->text(), QStringLiteral("No drive to select, click cancel button to exit!"));
    EXPECT_FALSE(form->Dir1()->isEnabled());
    form->reject();
}

TEST(bExistDrive, ComparesWholeMountPoints) {
    const std::vector<SnapshotStorageItem> storages = {{"/srv", "/srv/pictures", 0, 0}, {"", "", 0, 0}};
    EXPECT_TRUE(EventSnapshotPathSelectLogic::bExistDrive("/srv", storages));
    EXPECT_FALSE(EventSnapshotPathSelectLogic::bExistDrive("/", storages)) << "every drive starts with /";
    EXPECT_FALSE(EventSnapshotPathSelectLogic::bExistDrive("/srv2", storages));
    EXPECT_FALSE(EventSnapshotPathSelectLogic::bExistDrive("", storages)) << "a blank entry is no storage";
}

}  // namespace

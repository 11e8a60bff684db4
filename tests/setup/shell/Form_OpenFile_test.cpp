// The file chooser offscreen on real folders: what its target holds after
// each way of closing, and which files it lists.
#include "setup/shell/Form_OpenFile.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QtTest/QTest>

#include <filesystem>
#include <fstream>
#include <map>

#include "tests/common/runtime/FakeVolumes.h"
#include "tests/support/TempAppPath.h"

namespace {

namespace fs = std::filesystem;

class OpenFileTest : public testsupport::AppPathTest {
protected:
    void SetUp() override {
        images_ = appPath_.path() / "Images";
        fs::create_directories(images_ / "old");
        for (const char* name : {"b.jpg", "A.PNG", "notes.txt", "c.jpeg", ".hidden.jpg"}) {
            std::ofstream(images_ / name) << "x";
        }
        // The root as the only drive; a pseudo file system and a mount over
        // nothing are not offered.
        volumes_ = std::make_shared<testsupport::FakeVolumes>();
        volumes_->Add("/dev/sda1", "/", "ext4", 100, 50)
            .Add("proc", "/proc", "proc", 0, 0)
            .Add("/dev/sdb1", "/no/such/mount", "ext4", 100, 50);
        target_.setText("/held/before.jpg");
    }

    // A chooser for target_ on the Images folder, open.
    QPointer<Form_OpenFile> OpenChooser(const std::string& start, const std::string& pattern) {
        auto* form = new Form_OpenFile(nullptr, volumes_, SystemFolderSource());
        form->setWindowTitle(QStringLiteral("Select an image file"));
        form->GetFileSelect(Form_OpenFile::TargetOf(&target_), start, pattern);
        form->open();
        return form;
    }

    static QStringList Items(const QListWidget* list) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
        return items;
    }

    static void Click(QListWidget* list, const QString& text) {
        // The list lays its items out later.
        QCoreApplication::processEvents();
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
    }

    // The window is gone once its deferred deletion ran.
    static bool Closed(const QPointer<Form_OpenFile>& form) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return form.isNull();
    }

    fs::path images_;
    std::shared_ptr<testsupport::FakeVolumes> volumes_;
    QLineEdit target_;
};

const char* const kPictures = "*.bmp;*.jpg;*.gif;*.png";

TEST_F(OpenFileTest, ListsOnlyTheMatchingFilesOfTheStartFolderOnItsDrive) {
    QPointer<Form_OpenFile> form = OpenChooser(images_.string(), kPictures);
    EXPECT_EQ(Items(form->File1()), (QStringList{"A.PNG", "b.jpg"}));
    EXPECT_EQ(form->Drive1()->count(), 1);
    EXPECT_EQ(form->Drive1()->currentText(), QStringLiteral("/"));
    EXPECT_EQ(form->logic().Folders().Path(), images_.string());
    EXPECT_TRUE(Items(form->Dir1()).last().endsWith(QStringLiteral("old")));
    EXPECT_EQ(form->Label1()->text(), QStringLiteral("File Name : "));
    EXPECT_EQ(form->Cmd_1(0)->text(), QStringLiteral("Submit"));
    EXPECT_EQ(form->Cmd_1(1)->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(form->Txt_Filename()->isEnabled());
    form->close();
}

TEST_F(OpenFileTest, SubmitWithoutAClickClearsTheTarget) {
    QPointer<Form_OpenFile> form = OpenChooser(images_.string(), kPictures);
    QTest::mouseClick(form->Cmd_1(0), Qt::LeftButton);
    EXPECT_EQ(target_.text(), QString());
    EXPECT_TRUE(Closed(form));
}

TEST_F(OpenFileTest, SubmitAfterAClickTakesTheFile) {
    QPointer<Form_OpenFile> form = OpenChooser(images_.string(), kPictures);
    Click(form->File1(), QStringLiteral("b.jpg"));
    EXPECT_EQ(form->Txt_Filename()->text().toStdString(), (images_ / "b.jpg").string());
    QTest::mouseClick(form->Cmd_1(0), Qt::LeftButton);
    EXPECT_EQ(target_.text().toStdString(), (images_ / "b.jpg").string());
    EXPECT_TRUE(Closed(form));
}

TEST_F(OpenFileTest, CancelClearsAPathTheTargetHeldBefore) {
    QPointer<Form_OpenFile> form = OpenChooser(images_.string(), kPictures);
    Click(form->File1(), QStringLiteral("A.PNG"));
    QTest::mouseClick(form->Cmd_1(1), Qt::LeftButton);
    EXPECT_EQ(target_.text(), QString());
    EXPECT_TRUE(Closed(form));
}

TEST_F(OpenFileTest, TheCloseBoxKeepsTheOldTargetAfterAClickAndClearsItWithout) {
    QPointer<Form_OpenFile> clicked = OpenChooser(images_.string(), kPictures);
    Click(clicked->File1(), QStringLiteral("A.PNG"));
    clicked->close();
    EXPECT_EQ(target_.text(), QStringLiteral("/held/before.jpg")) << "a file only clicked is not taken";
    EXPECT_TRUE(Closed(clicked));

    QPointer<Form_OpenFile> untouched = OpenChooser(images_.string(), kPictures);
    untouched->close();
    EXPECT_EQ(target_.text(), QString());
}

TEST_F(OpenFileTest, OpeningAFolderListsItsFilesAndAMissingStartFolderStaysInTheInstallation) {
    std::ofstream(images_ / "old" / "d.gif") << "x";
    QPointer<Form_OpenFile> form = OpenChooser((appPath_.path() / "MAP").string(), kPictures);
    EXPECT_EQ(form->logic().Folders().Path(), appPath_.str());
    EXPECT_TRUE(form->File1()->count() == 0);
    EXPECT_NE(appPath_.LogText().find("Form_OpenFile - GetFileSelect"), std::string::npos);

    const QList<QListWidgetItem*> images =
        form->Dir1()->findItems(QStringLiteral("Images"), Qt::MatchEndsWith);
    ASSERT_EQ(images.size(), 1);
    // A double click as the mouse makes it: a click, then the second press.
    const QPoint at = form->Dir1()->visualItemRect(images.front()).center();
    QTest::mouseClick(form->Dir1()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(form->Dir1()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(form->logic().Folders().Path(), images_.string());
    EXPECT_EQ(Items(form->File1()), (QStringList{"A.PNG", "b.jpg"}));
    form->close();
}

// One folder tree held in memory.
struct MemoryFolders : IFolderSource {
    std::map<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>> tree;
    bool List(const std::string& folder, bool folders, std::vector<std::string>& names) override {
        const auto it = tree.find(folder);
        if (it == tree.end()) return false;
        names = folders ? it->second.first : it->second.second;
        return true;
    }
    bool IsFolder(const std::string& path) override { return tree.count(path) != 0; }
};

TEST(OpenFileLogic, AFileInADrivesTopFolderHasOneSeparator) {
    auto folders = std::make_shared<MemoryFolders>();
    folders->tree["/"] = {{}, {"alert.wav", "alert.txt"}};
    auto volumes = std::make_shared<testsupport::FakeVolumes>();
    volumes->Add("/dev/sda1", "/", "ext4", 100, 50);
    OpenFileLogic logic(volumes, folders);
    std::string target = "held";
    logic.GetFileSelect([&](const std::string& text) { target = text; }, "/", "*.wav");
    ASSERT_EQ(logic.Files(), std::vector<std::string>{"alert.wav"});
    logic.ClickFile(0);
    EXPECT_EQ(logic.PathField(), "/alert.wav");
    logic.Submit();
    logic.Unload();
    EXPECT_EQ(target, "/alert.wav");
}

}  // namespace

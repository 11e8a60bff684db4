// The preset page end to end, offscreen in the setup program's own window
// on its real parts, against two simulated recorders with a PTZ camera
// each: a Vorn-family one on 127.0.0.3 (slot 1) and a plain one on
// 127.0.0.2 (slot 2), both in the installation's database. Choosing a
// recorder and its camera connects the page's tile, which gets pictures;
// the presets listed, each with the placeholder picture until it has its
// own; a quick click on Up on the pad arrives at the Vorn recorder as the
// continuous move and then its stop (also when the move is slow to arrive),
// Zoom in on the plain one as group 6 and its stop.
#include "common/runtime/AppGlobals.h"
#include "setup/ptz/Form_PresetPage.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/config/Module_DB_Access_Vorn.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "devicecmd/CgiEngine.h"
#include "display/PellionCtrl.h"
#include "setup/shell/Form_Initial.h"
#include "setup/shell/SaveService.h"
#include "setup/shell/SaveWriters.h"
#include "setup/shell/WorkingCopies.h"
#include "setup/ui/SetupHost.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/setup/ptz/PresetStation.h"
#include "tests/setup/ui/SetupWindowSupport.h"
#include "tools/simrec/SimPtz.h"
#include "tools/simrec/SimRecorder.h"
#include "tools/testclips/TestClip.h"

namespace {

class PresetPageEndToEnd : public presettest::PresetStation {
protected:
    void SetUp() override {
        StartStation([](simrec::RecorderSetup& setup) {
            simrec::ChannelSetup channel;
            channel.number = 1;
            channel.clip = testclips::kClipH264;
            setup.channels.push_back(channel);
        });
        if (HasFatalFailure()) return;
        // Their continuous moves, as the recorder pages read them.
        for (std::size_t r = 0; r < 2; ++r) {
            g_ZelmInfoEdit[r].iCH_PTZ_MoveContCap[0] = 1;
            g_ZelmInfoEdit[r].iCH_PTZ_ZoomContCap[0] = 1;
        }
    }
    // Recorder item `rec` and its first camera chosen; true once the tile
    // shows the camera's pictures.
    bool ChooseCamera(Form_PresetPage& page, int rec) {
        emit page.CmbZelmSel_fm4()->activated(rec);
        if (page.cmbCamSel()->count() != 1) return false;
        emit page.cmbCamSel()->activated(0);
        return Loop([&] { return page.VideoPreset()->HasPicture(); });
    }
    // A quick click on button `button`: pressed and released at once; true
    // once the recorder has the command and its stop.
    bool Click(Form_PresetPage& page, int button, simrec::SimPtz& ptz) {
        QLabel* b = page.ImgPTZ(button);
        QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
        QTest::mouseRelease(b, Qt::LeftButton, {}, b->rect().center());
        return Loop([&] { return ptz.Moves().size() >= 2; });
    }
};

TEST_F(PresetPageEndToEnd, AChosenCameraPlaysInTheTileAndThePadSteersItsRecorder) {
    Form_Initial* window = setupWindow->get();
    auto* page = window->findChild<Form_PresetPage*>(QStringLiteral("PresetPage"));
    ASSERT_NE(page, nullptr);
    window->OpenPage(Form_PresetPage::kPage);
    ASSERT_TRUE(page->Page()->isVisible());
    ASSERT_EQ(page->CmbZelmSel_fm4()->count(), 2);
    EXPECT_EQ(page->CmbZelmSel_fm4()->itemText(0), "1:Vorn hall");
    EXPECT_FALSE(page->cmbCamSel()->isEnabled());
    EXPECT_EQ(page->Tab_PTZ()->currentIndex(), 0);
    // Every pad button has its picture; the one under the mouse is lit
    // until the mouse moves on to the frame.
    for (int i = 0; i < 11; ++i) EXPECT_FALSE(page->ImgPTZ(i)->pixmap().isNull()) << i;
    QTest::mouseMove(page->ImgPTZ(3), page->ImgPTZ(3)->rect().center());
    QMouseEvent over(QEvent::MouseMove, QPointF(5, 5), page->ImgPTZ(3)->mapToGlobal(QPointF(5, 5)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page->ImgPTZ(3), &over);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(page->Highlighted(i), i == 3) << i;
    QWidget* frame = page->Page()->findChild<QWidget*>(QStringLiteral("frmVideo"));
    ASSERT_NE(frame, nullptr);
    QMouseEvent away(QEvent::MouseMove, QPointF(3, 3), frame->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &away);
    for (int i = 0; i < 11; ++i) EXPECT_FALSE(page->Highlighted(i)) << i;

    // The Vorn-family camera: live, then a quick click on Up, its move slow
    // to arrive: the stop still comes after it.
    ASSERT_TRUE(ChooseCamera(*page, 0)) << "the Vorn camera's pictures reach the tile";
    EXPECT_EQ(page->VideoPreset()->lCurrentChannel(), 0);
    // The Vorn recorder's presets are read after the choice, and listed;
    // none has its picture yet: each shows the placeholder the programs
    // ship, a framed picture of the thumbnails' size.
    EXPECT_TRUE(Loop([&] { return page->lstPreset()->count() == 8; }));
    const QImage placeholder(
        QString::fromStdString(std::string(CADDOW_BIN_DIR) + "/Images/PresetImage/NoImage.gif"));
    ASSERT_EQ(placeholder.size(), QSize(135, 97));
    EXPECT_NE(placeholder.pixelColor(0, 0), placeholder.pixelColor(12, 12)) << "a rim round its face";
    for (int i = 0; i < page->lstPreset()->count(); ++i)
        EXPECT_EQ(page->lstPreset()->item(i)->icon().pixmap(135, 97).toImage().convertToFormat(
                      QImage::Format_RGB32),
                  placeholder.convertToFormat(QImage::Format_RGB32))
            << i;
    simrec::SimPtz& vorn = recorders[0]->Ptz();
    recorders[0]->SetPtzMoveDelay(std::chrono::milliseconds(500));
    ASSERT_TRUE(Click(*page, 0, vorn)) << vorn.Moves().size();
    EXPECT_EQ(vorn.Moves(), (std::vector<std::string>{"1 12289 Direction=3,Speed=5,Cont=1",
                                                      "1 12289 Direction=1,Speed=1,Cont=2"}));

    // The plain camera: the tile moves over to it, and Zoom in and its stop
    // go out as group 6.
    ASSERT_TRUE(ChooseCamera(*page, 1)) << "the plain camera's pictures reach the tile";
    EXPECT_EQ(page->VideoPreset()->lCurrentChannel(), 64);
    simrec::SimPtz& plain = recorders[1]->Ptz();
    ASSERT_TRUE(Click(*page, 9, plain)) << plain.Moves().size();
    EXPECT_EQ(plain.Moves(),
              (std::vector<std::string>{"1 ptz speed=5&zoom=0&zoomcont=1", "1 ptz zoomcont=0"}));
    EXPECT_EQ(vorn.Moves().size(), 2u);
}

TEST_F(PresetPageEndToEnd, ASilentRecorderHoldsThePageNotTheWindowAndIsReportedAtTheBound) {
    using namespace std::chrono_literals;
    Form_Initial* window = setupWindow->get();
    auto* page = window->findChild<Form_PresetPage*>(QStringLiteral("PresetPage"));
    ASSERT_NE(page, nullptr);
    window->OpenPage(Form_PresetPage::kPage);
    recorders[0]->SetReplyDelay(5000ms);
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();

    emit page->CmbZelmSel_fm4()->activated(0);
    emit page->cmbCamSel()->activated(0);
    EXPECT_TRUE(page->Logic().Waiting());
    EXPECT_FALSE(page->cmbCamSel()->isEnabled()) << "the page takes no input while the recorder is asked";
    const auto box = [window]() -> QMessageBox* {
        for (QMessageBox* b : window->findChildren<QMessageBox*>())
            if (b->isVisible()) return b;
        return nullptr;
    };
    ASSERT_TRUE(Loop([&] { return box() != nullptr; }, 8000));
    EXPECT_EQ(box()->text().toStdString(), Module_PublicFunction::GetLangText(222));
    EXPECT_GT(ticks, 50) << "the window's own timer went on meanwhile";
    EXPECT_FALSE(page->Logic().Waiting());
    EXPECT_FALSE(page->VideoPreset()->HasPicture());
    EXPECT_EQ(page->lstPreset()->count(), 0);
    EXPECT_TRUE(recorders[0]->Ptz().Moves().empty());
    box()->accept();
}

// Storing a preset from the page: on the Vorn recorder it is named and the
// channel's list written (byte for byte as sent), its picture becomes a
// 135 x 97 JPEG of the live tile, going to it arrives as 12294 and reading
// the list back shows it; on the plain recorder it goes as group 8; after
// the save its name is read back from the database.
TEST_F(PresetPageEndToEnd, AStoredPresetReachesTheRecorderItsPictureAndTheDatabase) {
    Form_Initial* window = setupWindow->get();
    auto* page = window->findChild<Form_PresetPage*>(QStringLiteral("PresetPage"));
    ASSERT_NE(page, nullptr);
    simrec::PtzChannelSetup vornPresets;
    vornPresets.presets = {{1, "Gate"}};
    recorders[0]->Ptz().SetChannel(1, vornPresets);
    simrec::PtzChannelSetup plainPresets;
    plainPresets.presets = {{1, "Gate"}, {2, "Yard"}};
    recorders[1]->Ptz().SetChannel(1, plainPresets);
    window->OpenPage(Form_PresetPage::kPage);
    QListWidget* list = page->lstPreset();
    const auto items = [list] {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
        return out;
    };
    auto* name = page->Page()->findChild<QLineEdit*>(QStringLiteral("txtPresetName"));
    auto* submit = page->Page()->findChild<QPushButton*>(QStringLiteral("cmdPreset(1)"));
    auto* sync = page->Page()->findChild<QPushButton*>(QStringLiteral("cmdSyncZelm"));
    ASSERT_TRUE(name && submit && sync);
    const auto idle = [&] { return !page->Logic().Waiting() && list->isEnabled(); };

    // The Vorn camera: its list read from the recorder as it is chosen.
    ASSERT_TRUE(ChooseCamera(*page, 0));
    ASSERT_TRUE(Loop([&] { return idle() && list->count() == 8; }));
    // The recorder's name is new to the working copy: marked.
    EXPECT_EQ(items(), (std::vector<std::string>{"1:Gate(*)", "2", "3", "4", "5", "6", "7", "8"}));
    emit list->itemClicked(list->item(1));
    name->setFocus();
    QTest::keyClicks(name, "Ha ll!");  // the blank and "!" never reach the field
    EXPECT_EQ(name->text(), "Hall");
    ASSERT_TRUE(submit->isEnabled());
    QTest::mouseClick(submit, Qt::LeftButton);
    const std::string folder = g_AppPath + "/Images/PresetImage/";
    const QString jpeg = QString::fromStdString(folder + "imgPreset_0_0_2_1.jpg");
    ASSERT_TRUE(Loop([&] { return idle() && QFileInfo::exists(jpeg); }, 20000)) << "the preset's picture";
    EXPECT_EQ(QImage(jpeg).size(), QSize(135, 97));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder + "imgPreset_0_0_2_1.bmp")));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder + "PresetTmpPic.bmp")));
    EXPECT_EQ(items()[1], "2:Hall");
    std::vector<std::string> written;
    for (const simrec::LoggedRequest& r : recorders[0]->Requests())
        if (r.id == 12301 || r.id == 32814 || r.id == 40963) written.push_back(r.text);
    EXPECT_EQ(
        written,
        (std::vector<std::string>{
            R"(<CMD ID="12301" ><UserData>Caddow Feltmark</UserData><Param><CH>1</CH><ID>2</ID><Name>Hall</Name></Param></CMD>)",
            R"(<CMD ID="32814"><UserData>Caddow Feltmark</UserData><Param><CH>1</CH><PresetList>)"
            R"(<Preset Name="Gate" PTZABS="0" Pan="" Tilt="" Zoom="" Focus="">1</Preset>)"
            R"(<Preset Name="Hall" PTZABS="0" Pan="0" Tilt="0" Zoom="0" Focus="0">2</Preset>)"
            R"(<Preset Name="" PTZABS="0" Pan="0" Tilt="0" Zoom="0" Focus="0">3</Preset>)"
            R"(<Preset Name="" PTZABS="0" Pan="0" Tilt="0" Zoom="0" Focus="0">4</Preset>)"
            R"(<Preset Name="" PTZABS="0" Pan="0" Tilt="0" Zoom="0" Focus="0">5</Preset>)"
            R"(<Preset Name="" PTZABS="0" Pan="0" Tilt="0" Zoom="0" Focus="0">6</Preset>)"
            R"(<Preset Name="" PTZABS="0" Pan="0" Tilt="0" Zoom="0" Focus="0">7</Preset>)"
            R"(<Preset Name="" PTZABS="0" Pan="0" Tilt="0" Zoom="0" Focus="0">8</Preset>)"
            "</PresetList></Param></CMD>",
            R"(<CMD ID="40963"><Param><Type>7</Type></Param></CMD>)"}));

    // Going to it, and the list read back.
    emit list->itemClicked(list->item(1));
    ASSERT_TRUE(Loop([&] { return !recorders[0]->Ptz().GoTos().empty(); }));
    EXPECT_EQ(recorders[0]->Ptz().GoTos().back(), "1,2,5");
    ASSERT_TRUE(Loop(idle));
    QTest::mouseClick(sync, Qt::LeftButton);
    ASSERT_TRUE(Loop([&] { return idle() && list->count() == 8; }));
    // The list written holds every preset, the unnamed ones too; the mark
    // stays until the preset is stored.
    EXPECT_EQ(items(), (std::vector<std::string>{"1:Gate(*)", "2:Hall", "3:", "4:", "5:", "6:", "7:", "8:"}));

    // The plain camera: the store as group 8, seen in the next read.
    ASSERT_TRUE(ChooseCamera(*page, 1));
    ASSERT_TRUE(Loop([&] { return idle() && list->count() == 8; }));
    emit list->itemClicked(list->item(2));
    name->setFocus();
    QTest::keyClicks(name, "Dock");
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(Loop(
        [&] { return idle() && QFileInfo::exists(QString::fromStdString(folder + "imgPreset_1_0_3_1.jpg")); },
        20000));
    bool stored = false;
    for (const simrec::LoggedRequest& r : recorders[1]->Requests())
        stored = stored || r.text == "GET /param.cgi?action=set&camera_c1.ptz.setpreset=3,Dock";
    EXPECT_TRUE(stored);
    QTest::mouseClick(sync, Qt::LeftButton);
    ASSERT_TRUE(Loop([&] { return idle() && list->count() == 3; }));
    EXPECT_EQ(items(), (std::vector<std::string>{"1:Gate(*)", "2:Yard(*)", "3:Dock"}));

    // Saved, the names come back from the database.
    {
        WorkingCopies copies;
        DatabaseSaveWriters writers;
        SaveService save{copies, writers};
        ASSERT_TRUE(save.SaveCheck());
    }
    g_ZelmInfo = {};
    Module_DB_Access::GetZelmEx();
    EXPECT_EQ(g_ZelmInfo[0].Preset[0].sPresetName[1], "Hall");
    EXPECT_EQ(g_ZelmInfo[0].Preset[0].sPresetPicture[1], "imgPreset_0_0_2_1.jpg");
    EXPECT_EQ(g_ZelmInfo[1].Preset[0].sPresetName[2], "Dock");
}

}  // namespace

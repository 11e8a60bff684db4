// The camera settings window offscreen: a grid click fills the camera frame
// as the logic's view says, the keys the boxes take, the fonts and the cut
// captions of the languages, no password text shown anywhere, and closing
// with Cancel (the search window goes with it, the working list untouched).
#include "setup/cameras/Form_CameraSetting.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest/QTest>

#include "common/command/DeviceRequestRunner.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/Module_PublicFunction_DrawUi.h"
#include "setup/cameras/StreamChoices.h"
#include "setup/ui/Module_Wheel_Mouse.h"
#include "tests/support/TempAppPath.h"

namespace {

constexpr const char* kRecorderSecret = "rec-Secret-77";
constexpr const char* kCameraSecret = "cam-Secret-88";

// The window's own engine, counting its calls and any call that starts
// while another one runs.
struct CountedStreamChoices final : CameraSetting::StreamEngine {
    CameraSetting::StreamChoices real;
    int calls = 0;
    int depth = 0;
    int reentered = 0;

    template <typename F>
    auto Count(F&& f) {
        ++calls;
        if (++depth > 1) ++reentered;
        struct Leave {
            int& d;
            ~Leave() { --d; }
        } leave{depth};
        return f();
    }
    void CameraDetailVauleAssign(CameraSetting::StreamContext& w, int16_t i, bool o) override {
        Count([&] { real.CameraDetailVauleAssign(w, i, o); });
    }
    bool CheckRelativeformat(CameraSetting::StreamContext& w, int16_t i) override {
        return Count([&] { return real.CheckRelativeformat(w, i); });
    }
    void ShowDetectCamInfoToField(CameraSetting::StreamContext& w, int16_t c) override {
        Count([&] { real.ShowDetectCamInfoToField(w, c); });
    }
    void ChangeResolutionToUpdateFPSBPS(CameraSetting::StreamContext& w) override {
        Count([&] { real.ChangeResolutionToUpdateFPSBPS(w); });
    }
    void UpdateQualityCombo(CameraSetting::StreamContext& w) override {
        Count([&] { real.UpdateQualityCombo(w); });
    }
    void UpdateRateCtrlCombo(CameraSetting::StreamContext& w) override {
        Count([&] { real.UpdateRateCtrlCombo(w); });
    }
};

class CameraSettingWindowTest : public testsupport::AppPathTest {
protected:
    void SetUp() override {
        Module_PublicFunction::SetLanguage(1);
        ZelmInfo& z = g_ZelmInfoEdit[1];
        z.sZelm_Name = "lobby";
        z.sZelm_IP = "127.0.0.9";
        z.iZelm_HttpPort = 1;  // nothing answers there
        z.iZelm_VideoPort = 6036;
        z.sZelm_UserName = "admin";
        z.sZelm_Password = kRecorderSecret;
        z.sZelm_DeviceType = "Zelm";
        z.iZelm_Maxchannel = 3;
        for (std::size_t c : {0u, 2u}) {
            z.sSub_CH_IP[c] = "192.168.7." + std::to_string(c + 1);
            z.sSub_CH_Name[c] = "gate " + std::to_string(c + 1);
            z.iSub_CH_HttpPort[c] = 8081;
            z.sSub_CH_UserName[c] = "viewer";
            z.sSub_CH_Password[c] = kCameraSecret;
            z.iPower[c] = 4;
            z.sSub_CH_VideoFormat[c] = "MJPEG";
            z.sSub_CH_Resolution[c] = "640x480";
            z.sCH_FMTList[c] = "256";
            z.sCH_ResolutionList[c] = "640x480,320x240;;";
            z.sCH_FPS_Range[c] = "1,5,1;;";
            z.sCH_Quality_Range[c] = "10,50,10;;";
            z.iCH_FPS[c] = 2;
            z.iCH_Quality[c] = 30;
        }
        setupWindow.resize(1024, 768);
        setupWindow.show();
    }
    void TearDown() override {
        if (window) delete window.data();
        Module_PublicFunction::SetLanguage(1);
    }
    Form_CameraSetting* Open(CameraSetting::StreamEngine* streams = nullptr) {
        Form_CameraSetting::Options options;
        options.streams = streams;
        options.runner = &runner;
        window = Form_CameraSetting::OpenModify(&setupWindow, 2, options);
        return window.data();
    }
    static void ClickRow(QTableWidget* grid, int row) {
        const QRect cell = grid->visualItemRect(grid->item(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    QWidget setupWindow;
    DeviceRequestRunner runner{[]() -> DeviceRequestRunner::Control* { return nullptr; }};
    QPointer<Form_CameraSetting> window;
};

TEST_F(CameraSettingWindowTest, AGridClickFillsTheCameraFrameFromTheModel) {
    Form_CameraSetting* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowModality(), Qt::WindowModal);
    EXPECT_EQ(QApplication::activeModalWidget(), w);
    EXPECT_EQ(w->size(), QSize(840, 551));
    EXPECT_EQ(w->TextZelm(0)->text(), "lobby");
    EXPECT_EQ(w->Cmd_ZelmID()->currentText(), "2");
    EXPECT_FALSE(w->Cmd_ZelmID()->isEnabled());
    ASSERT_EQ(w->Grid_Zelm_SubCh()->rowCount(), 3);
    EXPECT_FALSE(w->frmCamera()->isEnabled());

    ClickRow(w->Grid_Zelm_SubCh(), 2);
    const CameraSetting::CameraSettingView& v = w->Logic().View();
    EXPECT_EQ(v.lbCamNo, "3");
    EXPECT_EQ(w->lbCamNo()->text(), "3");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(w->txtCam(i)->text().toStdString(), v.txtCam[static_cast<std::size_t>(i)].text) << i;
        EXPECT_TRUE(w->txtCam(i)->isEnabled()) << i;
    }
    EXPECT_EQ(w->txtCam(0)->text(), "gate 3");
    EXPECT_EQ(w->CmbPower()->currentText(), "4");
    EXPECT_EQ(w->cmbFormat()->currentText(), "MJPEG");
    EXPECT_EQ(w->cmbResolution()->currentText(), "640x480");
    EXPECT_EQ(w->cmbCameraDetail(0)->currentText(), "5");
    // MJPEG: no rate control, so no bit-rate row.
    EXPECT_FALSE(w->cmbCameraDetail(3)->isVisibleTo(w));
    EXPECT_TRUE(w->frmCamera()->isEnabled());
    EXPECT_TRUE(w->cmbeditCam(0)->isEnabled());
    EXPECT_TRUE(w->cmdDetectCam()->isEnabled());
    EXPECT_EQ(w->Grid_Zelm_SubCh()->selectionModel()->selectedRows().size(), 1);

    // An empty channel: the boxes empty, Apply and Remove locked.
    ClickRow(w->Grid_Zelm_SubCh(), 1);
    EXPECT_EQ(w->txtCam(1)->text(), "");
    EXPECT_EQ(w->CmbPower()->currentText(), "1");
    EXPECT_FALSE(w->cmbeditCam(0)->isEnabled());
    EXPECT_TRUE(w->cmdDetectCam()->isEnabled());
    EXPECT_EQ(w->cmbFormat()->count(), 0);

    // What the operator types goes into the view.
    QTest::keyClicks(w->txtCam(1), "10.1.1.1");
    EXPECT_EQ(v.txtCam[1].text, "10.1.1.1");
}

TEST_F(CameraSettingWindowTest, ThePortBoxesTakeDigitsAndTheNameNoComma) {
    Form_CameraSetting* w = Open();
    ClickRow(w->Grid_Zelm_SubCh(), 0);
    w->txtCam(2)->clear();
    QTest::keyClicks(w->txtCam(2), "8a0,");
    EXPECT_EQ(w->txtCam(2)->text(), "80");
    QTest::keyClick(w->txtCam(2), Qt::Key_Backspace);
    EXPECT_EQ(w->txtCam(2)->text(), "8");
    w->TextZelm(2)->clear();
    QTest::keyClicks(w->TextZelm(2), "8,0x");
    EXPECT_EQ(w->TextZelm(2)->text(), "80");
    w->txtCam(0)->clear();
    QTest::keyClicks(w->txtCam(0), "a,b");
    EXPECT_EQ(w->txtCam(0)->text(), "ab");
    QTest::keyClicks(w->TextZelm(0), ",");
    EXPECT_TRUE(w->TextZelm(0)->text().endsWith(','));
    EXPECT_EQ(w->TextZelm(2)->maxLength(), 25);
    EXPECT_EQ(w->txtCam(2)->maxLength(), 5);
    EXPECT_EQ(w->txtCam(0)->maxLength(), 63);
}

TEST_F(CameraSettingWindowTest, TheFontsFollowTheLanguagesCharacterSet) {
    struct Case {
        int16_t language;
        int charset;
        bool verdana;
    };
    for (const Case c : {Case{10, 238, true}, Case{4, 128, false}}) {
        Module_PublicFunction::SetLanguage(c.language);
        Form_CameraSetting* w = Open();
        ASSERT_NE(w, nullptr);
        QList<QWidget*> widgets = w->findChildren<QWidget*>();
        widgets.push_back(w);
        for (QWidget* widget : widgets) {
            if (widget->property(UiLanguage::kCharsetProperty).isNull()) continue;
            EXPECT_EQ(widget->property(UiLanguage::kCharsetProperty).toInt(), c.charset)
                << widget->metaObject()->className();
            EXPECT_EQ(widget->font().family() == QStringLiteral("Verdana"), c.verdana)
                << c.language << " " << widget->metaObject()->className() << " "
                << widget->font().family().toStdString();
        }
        EXPECT_EQ(w->Frame1(0)->title().toStdString(), "Zelm " + Module_PublicFunction::GetLangText(570));
        EXPECT_EQ(w->lbCam(2)->toolTip().toStdString(), Module_PublicFunction::GetLangText(579));
        delete w;
    }
}

TEST_F(CameraSettingWindowTest, ACaptionTooWideKeepsItsEndInHebrewAndItsBeginningElsewhere) {
    for (int16_t language : {int16_t{14}, int16_t{1}}) {
        Module_PublicFunction::SetLanguage(language);
        Form_CameraSetting* w = Open();
        QLabel* label = w->lbCam(0);
        label->resize(60, label->height());
        w->ChangeLanguage();
        const QString whole = QString::fromStdString(Module_PublicFunction::GetLangText(586));
        ASSERT_GT(whole.size(), 3);
        EXPECT_EQ(label->toolTip(), whole);
        const QString shown = label->text();
        if (language == 14) {
            EXPECT_TRUE(shown.startsWith('~') && !shown.endsWith('~')) << shown.toStdString();
            EXPECT_TRUE(whole.endsWith(shown.mid(1))) << shown.toStdString();
        } else {
            EXPECT_TRUE(shown.endsWith('~') && !shown.startsWith('~')) << shown.toStdString();
            EXPECT_TRUE(whole.startsWith(shown.chopped(1))) << shown.toStdString();
        }
        delete w;
    }
}

TEST_F(CameraSettingWindowTest, NoWidgetShowsAPassword) {
    Form_CameraSetting* w = Open();
    ClickRow(w->Grid_Zelm_SubCh(), 0);
    ASSERT_EQ(w->txtCam(4)->text(), kCameraSecret);
    const auto holdsSecret = [](const QString& text) {
        return text.contains(kRecorderSecret) || text.contains(kCameraSecret);
    };
    for (QWidget* widget : w->findChildren<QWidget*>()) {
        const std::string name = widget->metaObject()->className();
        EXPECT_FALSE(holdsSecret(widget->toolTip())) << name;
        if (auto* box = qobject_cast<QLineEdit*>(widget)) {
            if (holdsSecret(box->text())) {
                EXPECT_EQ(box->echoMode(), QLineEdit::Password) << name;
            }
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_FALSE(holdsSecret(label->text())) << name;
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            EXPECT_FALSE(holdsSecret(button->text())) << name;
        } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < list->count(); ++i) EXPECT_FALSE(holdsSecret(list->itemText(i))) << name;
        } else if (auto* grid = qobject_cast<QTableWidget*>(widget)) {
            for (int r = 0; r < grid->rowCount(); ++r)
                for (int c = 0; c < grid->columnCount(); ++c)
                    if (const QTableWidgetItem* item = grid->item(r, c)) {
                        EXPECT_FALSE(holdsSecret(item->text())) << r << " " << c;
                        EXPECT_FALSE(holdsSecret(item->toolTip())) << r << " " << c;
                    }
        }
    }
    EXPECT_EQ(w->Grid_Zelm_SubCh()->item(0, 7)->text(), QString(13, '*'));
    EXPECT_TRUE(w->Grid_Zelm_SubCh()->isColumnHidden(7));
}

TEST_F(CameraSettingWindowTest, CancelUnloadsTheWindowAndTheSearchWindowWithIt) {
    Form_CameraSetting* w = Open();
    QPointer<QWidget> search = new QWidget(&setupWindow, Qt::Window);
    search->show();
    w->AdoptSearchWindow(search);
    int unloaded = 0;
    QObject::connect(w, &Form_CameraSetting::Unloaded, [&] { ++unloaded; });
    QTableWidget* grid = w->Grid_Zelm_SubCh();
    EXPECT_TRUE(Module_Wheel_Mouse::IsHooked(grid));
    ClickRow(grid, 0);
    QTest::keyClicks(w->txtCam(0), "x");

    QTest::mouseClick(w->Cmd_Save(1), Qt::LeftButton);
    EXPECT_EQ(unloaded, 1);
    EXPECT_FALSE(search->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "the window deletes itself";
    EXPECT_EQ(unloaded, 1);
    EXPECT_EQ(g_ZelmInfoEdit[1].sSub_CH_Name[0], "gate 1");
    EXPECT_TRUE(setupWindow.isEnabled());
    delete search.data();
}

TEST_F(CameraSettingWindowTest, AnUnknownSlotOpensNoWindow) {
    Form_CameraSetting::Options options;
    options.runner = &runner;
    EXPECT_EQ(Form_CameraSetting::OpenModify(&setupWindow, 17, options), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(setupWindow.findChildren<Form_CameraSetting*>().isEmpty());
}

TEST_F(CameraSettingWindowTest, EveryChoiceInTheStreamListsShowsItsModelAndStartsNoOther) {
    ZelmInfo& z = g_ZelmInfoEdit[1];
    z.sCH_FMTList[0] = "256,1024";
    z.sSub_CH_VideoFormat[0] = "H.264";
    z.sSub_CH_Resolution[0] = "1280x720";
    z.sCH_ResolutionList[0] = "640x480,320x240;;1280x720,640x480";
    z.sCH_FPS_Range[0] = "1,5,1;;0,5,1";
    z.sCH_RateCtrl_Range[0] = ";;0,1,1";
    z.sCH_Quality_Range[0] = "1,5,1;;10,50,10";
    z.sCH_BitRate_Range[0] = ";;1,8,1";
    z.sCH_Relativeformat[0] = "{}{}{640x480<2|3><>}";
    z.iCH_RateCtrl[0] = 0;
    CountedStreamChoices engine;
    Form_CameraSetting* w = Open(&engine);
    ClickRow(w->Grid_Zelm_SubCh(), 0);
    ASSERT_EQ(w->cmbFormat()->currentText(), "H.264");

    const CameraSetting::CameraSettingView& v = w->Logic().View();
    const auto expectShown = [&](const std::string& step) {
        SCOPED_TRACE(step);
        const auto same = [&](QComboBox* list, const CameraSetting::Combo& model, const char* name) {
            QStringList items;
            for (const std::string& item : model.items) items << QString::fromStdString(item);
            QStringList shown;
            for (int i = 0; i < list->count(); ++i) shown << list->itemText(i);
            EXPECT_EQ(shown, items) << name;
            EXPECT_EQ(list->currentIndex(), model.selected) << name;
            EXPECT_EQ(list->isEnabled(), model.enabled) << name;
        };
        same(w->Cmb_VideoID(), v.Cmb_VideoID, "video id");
        same(w->cmbFormat(), v.cmbFormat, "format");
        same(w->cmbResolution(), v.cmbResolution, "resolution");
        for (int n = 0; n < 4; ++n) {
            const auto k = static_cast<std::size_t>(n);
            same(w->cmbCameraDetail(n), v.cmbCameraDetail[k], "detail");
            EXPECT_EQ(w->cmbCameraDetail(n)->isVisibleTo(w->Frame3()), v.cmbCameraDetail[k].visible) << n;
            EXPECT_EQ(w->lbCam(11 + n)->isVisibleTo(w->Frame3()), v.lbCamDetail[k].visible) << n;
            if (v.cmbCameraDetail[k].visible) {
                EXPECT_EQ(w->cmbCameraDetail(n)->y(),
                          Module_PublicFunction::TwipsToPixels(v.cmbCameraDetail[k].topTwips))
                    << n;
            }
        }
        // Showing the view again changes nothing and asks nothing.
        const int calls = engine.calls;
        w->ShowView();
        EXPECT_EQ(engine.calls, calls);
        EXPECT_EQ(engine.reentered, 0);
        EXPECT_FALSE(w->Logic().ComboFilling());
    };
    expectShown("channel clicked");
    EXPECT_EQ(w->cmbCameraDetail(2)->currentText(), "30");

    struct Step {
        const char* name;
        QComboBox* list;
        Qt::Key key;
        bool recomputes;  // the lists again, or only the rows
        std::function<void()> check;
    };
    const Step script[] = {
        {"a smaller size: the relative rule's frame rates", w->cmbResolution(), Qt::Key_Down, true,
         [&] {
             EXPECT_EQ(w->cmbResolution()->currentText(), "640x480");
             EXPECT_EQ(v.cmbCameraDetail[0].items, (std::vector<std::string>{"5", "10"}));
         }},
        {"another frame rate", w->cmbCameraDetail(0), Qt::Key_Up, false,
         [&] { EXPECT_EQ(v.cmbCameraDetail[0].Text(), "5"); }},
        {"CBR: the bit rate on row 2", w->cmbCameraDetail(1), Qt::Key_Down, false,
         [&] {
             EXPECT_TRUE(w->cmbCameraDetail(3)->isVisibleTo(w->Frame3()));
             EXPECT_FALSE(w->cmbCameraDetail(2)->isVisibleTo(w->Frame3()));
         }},
        {"another bit rate", w->cmbCameraDetail(3), Qt::Key_Down, false,
         [&] { EXPECT_EQ(v.cmbCameraDetail[3].Text(), "64K"); }},
        {"VBR again", w->cmbCameraDetail(1), Qt::Key_Up, false,
         [&] { EXPECT_TRUE(w->cmbCameraDetail(2)->isVisibleTo(w->Frame3())); }},
        {"the size back: the whole range", w->cmbResolution(), Qt::Key_Up, true,
         [&] { EXPECT_EQ(v.cmbCameraDetail[0].items.size(), 6u); }},
        {"MJPEG: its sizes and no rate control", w->cmbFormat(), Qt::Key_Up, true,
         [&] {
             EXPECT_EQ(w->cmbResolution()->count(), 2);
             EXPECT_EQ(w->cmbResolution()->itemText(0), "640x480");
             EXPECT_FALSE(w->cmbCameraDetail(1)->isVisibleTo(w->Frame3()));
         }},
        {"H.264 again", w->cmbFormat(), Qt::Key_Down, true,
         [&] { EXPECT_TRUE(w->cmbCameraDetail(1)->isVisibleTo(w->Frame3())); }},
    };
    for (const Step& step : script) {
        const int calls = engine.calls;
        step.list->setFocus();
        QTest::keyClick(step.list, step.key);
        EXPECT_EQ(engine.calls != calls, step.recomputes) << step.name;
        expectShown(step.name);
        step.check();
    }
}

}  // namespace

// The texts of the setup program show whole, in English and in German, in
// its real windows at their own sizes, offscreen: a new installation (the
// language the operator chose stored in it) holding one plain simulated
// recorder with three cameras in slot 1, the program's start run and its
// host started. Each page is opened as the operator opens it (a click on
// its node of the page tree, the page's own buttons), and every caption,
// list entry, group title, grid header, grid cell and tree node of it (the
// page tree's names too) must fit its widget, uncut, uncovered and inside
// its frames. Where the window waits for a silent recorder (the camera
// window's Detect and its camera search, the add dialog's Add, the
// detection page's reads, the message page's alert test; on the PTZ page's
// two tabs the strip alone), the busy strip covers none of its fields and
// says, in the language, which device it waits for and since when.
// A language chosen on the system page in the running window re-captions
// the pages at once, the busy strip of a wait that goes on too.
#include "setup/ui/SetupStart.h"
#include "tests/setup/ui/SetupWindowSupport.h"

#include "common/host/Form_COM.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "devicecmd/CgiEngine.h"
#include "setup/cameras/Form_CameraSetting.h"
#include "setup/event/Form_NotificationPage.h"
#include "setup/ptz/Form_PresetPage.h"
#include "setup/ptz/Form_PresetTourTab.h"
#include "setup/recorders/Form_AddZelm.h"
#include "setup/recorders/Form_Search.h"
#include "setup/ui/SetupHost.h"
#include "setup/ui/TreeSpecView.h"
#include "setup/users/Form_UserPage.h"
#include "setup/users/Form_UserSetting.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/support/TextFits.h"
#include "tools/simrec/SimRecorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace textsfite2etest {
namespace {

using namespace std::chrono_literals;
using setupwindowtest::WaitFor;

// The busy strip of a window's requests, while it shows: in the part
// waiting or, where the part has no room for it, beside it in its window.
QWidget* Strip(const QWidget* part) {
    for (QWidget* strip : part->window()->findChildren<QWidget*>(QStringLiteral("RequestScopeIndicator")))
        if (strip->isVisible()) return strip;
    return nullptr;
}

template <class Window>
Window* Shown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<Window*>(w); found && found->isVisible()) return found;
    return nullptr;
}

// The window on a new installation, started in the language stored in it.
class NewInstallation : public testsupport::ConfigDbTest {
public:
    // The recorder answering or silent.
    void Start(int16_t language, bool silent) {
        tamblet::CGI_SetDiagnostics(false);
        simrec::RecorderSetup setup;
        setup.name = "lobby";
        setup.address = "127.0.0.4";
        setup.accounts = {{"admin", "texts-Secret"}};
        setup.faults.silent = silent;
        for (uint16_t c = 1; c <= 3; ++c) setup.channels.push_back({c, "", true, {}, false});
        recorder_ = std::make_unique<simrec::SimRecorder>(setup);
        std::string why;
        ASSERT_EQ(recorder_->Start(&why), rt::kSuccess) << why;
        StoreRecorder();
        Exec("UPDATE BasicDefault SET iLanguage = ?", {db::Value(language)});
        SetupHost::Install();
        window_ = std::make_unique<setupwindowtest::RealSetupWindow>();
        ASSERT_TRUE(window_->shown());
        ASSERT_EQ(g_Language, language);
    }
    void TearDown() override {
        if (camera_) delete camera_.data();
        if (adding_) delete adding_.data();
        window_.reset();
        Form_COM::Unload();
        recorder_.reset();
        ConfigDbTest::TearDown();
    }

    Form_Initial& window() { return *window_->get(); }
    // A click on the node of the page tree with this key; the page shown.
    QWidget* Page(const char* key, int page) {
        QTreeWidget* pages = window().Tree_Function_List();
        QTreeWidgetItem* node = TreeSpecView::FindItem(pages, key);
        if (node == nullptr) return nullptr;
        pages->scrollToItem(node);
        QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, pages->visualItemRect(node).center());
        return window().ShownPage() == page ? window().Frame_Setting(page) : nullptr;
    }
    const simrec::SimRecorder& recorder() const { return *recorder_; }
    // The system page's language list opened with a click and `language`
    // chosen in it with the keys, as the operator chooses it.
    void ChooseLanguage(int16_t language) {
        QWidget* page = Page("System & Control", 0);
        ASSERT_NE(page, nullptr);
        auto* list = page->findChild<QComboBox*>(QStringLiteral("ImageCombo1"));
        ASSERT_NE(list, nullptr);
        // The list holds the languages in their numbers' order.
        ASSERT_TRUE(Choose(list, language - 1));
    }
    // The list opened with a click and its entry `to` chosen with the keys.
    static bool Choose(QComboBox* list, int to) {
        QTest::mouseClick(list, Qt::LeftButton);
        QAbstractItemView* entries = list->view();
        if (!WaitFor([entries] { return entries->isVisible(); }, 5s)) return false;
        const int from = std::max(0, list->currentIndex());
        if (list->currentIndex() < 0) QTest::keyClick(entries, Qt::Key_Home);
        for (int i = from; i < to; ++i) QTest::keyClick(entries, Qt::Key_Down);
        for (int i = from; i > to; --i) QTest::keyClick(entries, Qt::Key_Up);
        QTest::keyClick(entries, Qt::Key_Return);
        return WaitFor([entries] { return !entries->isVisible(); }, 5s) && list->currentIndex() == to;
    }
    // The PTZ page with the recorder and its PTZ camera chosen on the tab
    // `tab` (0 the presets, 1 the tour), once the page waits for the
    // recorder.
    QWidget* PtzPageAsking(int tab) {
        QWidget* page = Page("PTZ Config", 4);
        auto* ptz =
            page ? page->window()->findChild<Form_PresetPage*>(QStringLiteral("PresetPage")) : nullptr;
        if (ptz == nullptr) return nullptr;
        QTest::mouseClick(ptz->Tab_PTZ(), Qt::LeftButton, {}, ptz->Tab_PTZ()->tabRect(tab).center());
        QComboBox* recorders = tab == 0 ? ptz->CmbZelmSel_fm4() : ptz->Tour()->Cmb_SeqZelm();
        QComboBox* cameras = tab == 0 ? ptz->cmbCamSel() : ptz->Tour()->Cmb_SeqCamera();
        if (!Choose(recorders, 0) || !Choose(cameras, 0)) return nullptr;
        return WaitFor([page] { return Strip(page) != nullptr; }, 10s) ? page : nullptr;
    }
    // The message page's first profile given the silent recorder as its
    // alert's server, typed in, and Test pressed; once the page waits.
    QWidget* AlertTesting() {
        auto* page = qobject_cast<Form_NotificationPage*>(Page("Message Config", 6));
        if (page == nullptr) return nullptr;
        QTableWidget* grid = page->Grid(notification::kAlert);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(0, 1)).center());
        const std::pair<notification::Field, std::string> typed[] = {
            {notification::Field::AlertServer, recorder_->Address()},
            {notification::Field::AlertPort, std::to_string(recorder_->HttpPort())},
            {notification::Field::AlertUser, "admin"},
            {notification::Field::AlertPassword, "texts-Secret"},
            {notification::Field::AlertText, "/alarm.cgi?zone=1"}};
        for (const auto& [field, text] : typed) {
            QLineEdit* edit = page->Edit(field);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, QString::fromStdString(text));
        }
        QTest::mouseClick(page->cmdEvent(0), Qt::LeftButton);
        return WaitFor([page] { return Strip(page) != nullptr; }, 10s) ? page : nullptr;
    }
    // The add dialog over the window, the recorder's entries typed, Add
    // pressed, and the dialog waiting for the recorder.
    QWidget* AddingRecorder() {
        adding_ = Form_AddZelm::Open(&window(), {});
        const std::string texts[] = {"hall", recorder_->Address(), std::to_string(recorder_->HttpPort()),
                                     "admin", "texts-Secret"};
        for (int i = 0; i < 5; ++i) QTest::keyClicks(adding_->Text1(i), QString::fromStdString(texts[i]));
        QTest::mouseClick(adding_->AddZelm(0), Qt::LeftButton);
        const bool busy = WaitFor([this] { return adding_ && Strip(adding_) != nullptr; }, 10s);
        return busy ? adding_.data() : nullptr;
    }
    // Modify on the recorder page for slot 1, the camera of `row` clicked.
    Form_CameraSetting* CameraWindow(int row) {
        camera_ = Form_CameraSetting::OpenModify(&window(), 1);
        if (!camera_) return nullptr;
        QTableWidget* grid = camera_->Grid_Zelm_SubCh();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualItemRect(grid->item(row, 0)).center());
        return camera_.data();
    }

private:
    // Slot 1 as the recorder page stores an added recorder: three cameras,
    // the second on 192.168.0.21, the third a PTZ camera, each in H.264 at
    // 1280x720 (1920x1080 on its list) with a constant bit rate.
    void StoreRecorder() {
        ZelmInfo& z = g_ZelmInfo[0];
        z.iZelm_Num = 1;
        z.sZelm_Name = "lobby";
        z.sZelm_DeviceType = "Zelm";
        z.sZelm_IP = recorder_->Address();
        z.iZelm_HttpPort = recorder_->HttpPort();
        z.iZelm_VideoPort = recorder_->VtcPort();
        z.sZelm_UserName = "admin";
        z.sZelm_Password = "texts-Secret";
        z.iZelm_Maxchannel = 3;
        for (std::size_t c = 0; c < 3; ++c) {
            z.iSub_Channel[c] = static_cast<int16_t>(c + 1);
            z.sSub_CH_Name[c] = "entrance " + std::to_string(c + 1);
            z.sSub_CH_IP[c] = "192.168.0." + std::to_string(20 + c);
            z.iSub_CH_HttpPort[c] = 80;
            z.sSub_CH_UserName[c] = "viewer";
            z.sSub_CH_Password[c] = "cam-Secret";
            z.iPower[c] = 1;
            z.sSub_CH_VideoFormat[c] = "H.264";
            z.sSub_CH_Resolution[c] = "1280x720";
            z.sCH_FMTList[c] = "256,1024";
            z.sCH_ResolutionList[c] = "640x480,320x240;;1920x1080,1280x720,640x480";
            z.sCH_FPS_Range[c] = "1,5,1;;0,5,1";
            z.sCH_RateCtrl_Range[c] = ";;0,1,1";
            z.sCH_Quality_Range[c] = "1,5,1;;10,50,10";
            z.sCH_BitRate_Range[c] = ";;1,8,1";
            z.iCH_FPS[c] = 5;
            z.iCH_RateCtrl[c] = 1;
            z.iCH_BitRate[c] = 8;
        }
        // The third camera turns and zooms.
        z.bSub_CH_PTZ[2] = 1;
        ASSERT_TRUE(Module_DB_Access::SaveMyZelm(0));
        g_ZelmInfo = {};
    }

    std::unique_ptr<simrec::SimRecorder> recorder_;
    std::unique_ptr<setupwindowtest::RealSetupWindow> window_;
    QPointer<Form_CameraSetting> camera_;
    QPointer<Form_AddZelm> adding_;
};

// Where a text is checked: a page or window opened as the operator opens
// it, with the recorder answering or silent.
struct Place {
    const char* name;
    bool silent;
    std::function<QWidget*(NewInstallation&)> open;
};

void PrintTo(const Place& place, std::ostream* out) {
    *out << place.name;
}

class TextsFit : public NewInstallation, public testing::WithParamInterface<std::tuple<Place, int16_t>> {
public:
    void SetUp() override {
        NewInstallation::SetUp();
        Start(std::get<1>(GetParam()), std::get<0>(GetParam()).silent);
    }
};

// A page opened with the recorder silent, once its wait shows.
std::function<QWidget*(NewInstallation&)> Waiting(const char* key, int page) {
    return [key, page](NewInstallation& t) -> QWidget* {
        QWidget* part = t.Page(key, page);
        return part && WaitFor([part] { return Strip(part) != nullptr; }, 10s) ? part : nullptr;
    };
}

const Place kPlaces[] = {
    // Every page's name, as the window shows its tree after the start.
    {"PageTree", false, [](NewInstallation& t) -> QWidget* { return t.window().Tree_Function_List(); }},
    {"SystemPage", false, [](NewInstallation& t) { return t.Page("System & Control", 0); }},
    {"RecorderOverview", false, [](NewInstallation& t) { return t.Page("Camera Setting", 1); }},
    {"CameraWindow", false, [](NewInstallation& t) -> QWidget* { return t.CameraWindow(1); }},
    {"CameraWindowWhileDetectWaits", true,
     [](NewInstallation& t) -> QWidget* {
         Form_CameraSetting* w = t.CameraWindow(1);
         if (w == nullptr) return nullptr;
         QTest::mouseClick(w->Cmd_Detect(), Qt::LeftButton);
         return WaitFor([w] { return Strip(w) != nullptr; }, 10s) ? w : nullptr;
     }},
    {"AddDialogWhileTheRecorderIsAsked", true, [](NewInstallation& t) { return t.AddingRecorder(); }},
    // Its reads ask the recorder for its detection; the page is full to its
    // foot.
    {"DetectionPageWhileItsReadsWait", true, Waiting("Intelligent Config", 5)},
    {"CameraSearchWhileTheRecorderIsAsked", true,
     [](NewInstallation& t) -> QWidget* {
         Form_CameraSetting* w = t.CameraWindow(1);
         if (w == nullptr) return nullptr;
         QTest::mouseClick(w->Cmd_SearchCam(), Qt::LeftButton);
         auto* search = w->findChild<Form_Search*>();
         return search && WaitFor([search] { return Strip(search) != nullptr; }, 10s) ? search : nullptr;
     }},
    {"MessagePageWhileTheAlertWaits", true, [](NewInstallation& t) { return t.AlertTesting(); }},
    {"AccountDialog", false,
     [](NewInstallation& t) -> QWidget* {
         auto* page = qobject_cast<Form_UserPage*>(t.Page("Group/User Config", 13));
         if (page == nullptr) return nullptr;
         QTest::mouseClick(page->cmdUser(0), Qt::LeftButton);
         WaitFor([] { return Shown<Form_UserSetting>() != nullptr; }, 5s);
         return Shown<Form_UserSetting>();
     }},
    {"MailPage", false, [](NewInstallation& t) { return t.Page("Mail Config", 6); }},
    {"FtpPage", false, [](NewInstallation& t) { return t.Page("FTP Config", 6); }},
    {"MessagePage", false, [](NewInstallation& t) { return t.Page("Message Config", 6); }},
    {"WarningPage", false, [](NewInstallation& t) { return t.Page("Warning Config", 6); }},
};

// A wait says, in the language in force, which device it waits for and
// since when: no request's name, path or command.
void ExpectSaysWhatItWaitsFor(const QWidget& strip, const simrec::SimRecorder& recorder) {
    using Module_PublicFunction::GetLangText;
    const std::string said = strip.findChild<QLabel*>()->text().toStdString();
    const std::string address = recorder.Address() + ":" + std::to_string(recorder.HttpPort());
    EXPECT_THAT(said, testing::StartsWith(GetLangText(113) + " " + address + " - "));
    EXPECT_THAT(said, testing::HasSubstr(" " + GetLangText(116)));
    EXPECT_THAT(said, testing::Not(testing::AnyOf(testing::HasSubstr(".cgi"), testing::HasSubstr("group"),
                                                  testing::HasSubstr("XML"))));
}

TEST_P(TextsFit, EveryTextShowsWhole) {
    QWidget* part = std::get<0>(GetParam()).open(*this);
    ASSERT_NE(part, nullptr);
    QCoreApplication::processEvents();
    EXPECT_THAT(textfits::CutTexts(part), testing::IsEmpty());
    QWidget* strip = Strip(part);
    // A strip standing beside the part, in its window: the strip's texts
    // whole, and no field of the window under it.
    if (strip != nullptr && !part->isAncestorOf(strip)) {
        EXPECT_THAT(textfits::CutTexts(part->window()), testing::IsEmpty());
    }
    if (strip != nullptr) ExpectSaysWhatItWaitsFor(*strip, recorder());
}

// A place's name and the language it is seen in.
std::string PlaceName(const testing::TestParamInfo<std::tuple<Place, int16_t>>& info) {
    return std::string(std::get<0>(info.param).name) +
           (std::get<1>(info.param) == Module_PublicFunction::kLangGerman ? "_German" : "_English");
}

INSTANTIATE_TEST_SUITE_P(Places, TextsFit,
                         testing::Combine(testing::ValuesIn(kPlaces),
                                          testing::Values(Module_PublicFunction::kLangEnglish,
                                                          Module_PublicFunction::kLangGerman)),
                         PlaceName);

// Waits on pages whose other texts are not this table's: the busy strip
// alone is checked there, its texts whole, no field of the window under it
// and its words.
class BusyStrip : public TextsFit {};

const Place kWaits[] = {
    {"PresetTabWhileTheCameraIsAsked", true, [](NewInstallation& t) { return t.PtzPageAsking(0); }},
    {"TourTabWhileTheCameraIsAsked", true, [](NewInstallation& t) { return t.PtzPageAsking(1); }},
};

TEST_P(BusyStrip, CoversNoFieldAndSaysWhatItWaitsFor) {
    QWidget* part = std::get<0>(GetParam()).open(*this);
    ASSERT_NE(part, nullptr);
    QCoreApplication::processEvents();
    QWidget* strip = Strip(part);
    ASSERT_NE(strip, nullptr);
    EXPECT_THAT(textfits::CutTexts(strip), testing::IsEmpty());
    EXPECT_THAT(
        textfits::CutTexts(part->window()),
        testing::Not(testing::Contains(testing::HasSubstr("covered by QFrame RequestScopeIndicator"))));
    ExpectSaysWhatItWaitsFor(*strip, recorder());
}

INSTANTIATE_TEST_SUITE_P(Waits, BusyStrip,
                         testing::Combine(testing::ValuesIn(kWaits),
                                          testing::Values(Module_PublicFunction::kLangEnglish,
                                                          Module_PublicFunction::kLangGerman)),
                         PlaceName);

// The language chosen in the running window, on the system page as the
// operator chooses it, re-captions every page at once: a page seen in the
// language the window started in, seen again after the switch, shows each
// control below with its text of the string table in the language chosen,
// whole.
struct Captioned {
    const char* control;  // an object name, or the busy strip's button
    int32_t text;
};
constexpr const char* kStripButton = "the busy strip's button";

struct Recaptioned {
    Place place;
    std::vector<Captioned> controls;
};

void PrintTo(const Recaptioned& row, std::ostream* out) {
    *out << row.place.name;
}

class LanguageSwitch : public NewInstallation,
                       public testing::WithParamInterface<std::tuple<Recaptioned, int16_t>> {
public:
    void SetUp() override {
        NewInstallation::SetUp();
        const int16_t chosen = std::get<1>(GetParam());
        Start(chosen == Module_PublicFunction::kLangGerman ? Module_PublicFunction::kLangEnglish
                                                           : Module_PublicFunction::kLangGerman,
              std::get<0>(GetParam()).place.silent);
    }
};

const Recaptioned kRecaptioned[] = {
    // Picture buttons without their pictures show their tool tips' texts.
    {{"NotificationPage", false, [](NewInstallation& t) { return t.Page("Mail Config", 6); }},
     {{"cmdEvent(0)", 474}, {"cmdEvent(1)", 317}, {"cmdEvent(2)", 475}, {"cmdEvent(3)", 319}}},
    {{"DetectionOverview", false, [](NewInstallation& t) { return t.Page("Recording Setting", 16); }},
     {{"Label1(16)", 69}}},
    {{"DetectionPageWhileTheRecorderIsAsked", true, Waiting("Intelligent Config", 5)},
     {{"cmbCamMDSubmit", 396}, {kStripButton, 475}}},
    {{"EMapEditor", false, [](NewInstallation& t) { return t.Page("E-Map Config", 8); }},
     {{"Frame_Emap(0)", 705},
      {"Frame_Emap(1)", 706},
      {"Lb_Emap(1)", 707},
      {"Cmd_EmapGroup(0)", 385},
      {"Cmd_EmapGroup(1)", 387},
      {"Cmd_EmapGroup(2)", 386},
      {"Lb_Emap(4)", 630}}},
};

QString CaptionOf(const QWidget* control) {
    if (auto* group = qobject_cast<const QGroupBox*>(control)) return group->title();
    if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
    if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
    return {};
}

TEST_P(LanguageSwitch, RecaptionsThePagesAtOnce) {
    const Recaptioned& row = std::get<0>(GetParam());
    // Seen once before the switch, then again.
    ASSERT_NE(row.place.open(*this), nullptr);
    const int16_t chosen = std::get<1>(GetParam());
    ChooseLanguage(chosen);
    ASSERT_EQ(g_Language, chosen);
    QWidget* part = row.place.open(*this);
    ASSERT_NE(part, nullptr);
    QCoreApplication::processEvents();
    for (const Captioned& c : row.controls) {
        const QString name = QString::fromLatin1(c.control);
        QWidget* control = nullptr;
        if (name == QLatin1String(kStripButton))
            control = Strip(part) ? Strip(part)->findChild<QPushButton*>() : nullptr;
        else
            control = part->findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr) << c.control;
        // A wait that went on across the switch says so at its next tick.
        const std::string text = Module_PublicFunction::GetLangText(c.text);
        WaitFor([&] { return CaptionOf(control).toStdString() == text; }, 2s);
        EXPECT_EQ(CaptionOf(control).toStdString(), text) << c.control;
        EXPECT_THAT(textfits::CutTexts(control), testing::IsEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, LanguageSwitch,
    testing::Combine(testing::ValuesIn(kRecaptioned), testing::Values(Module_PublicFunction::kLangEnglish,
                                                                      Module_PublicFunction::kLangGerman)),
    [](const testing::TestParamInfo<std::tuple<Recaptioned, int16_t>>& info) {
        return std::string(std::get<0>(info.param).place.name) +
               (std::get<1>(info.param) == Module_PublicFunction::kLangGerman ? "_ToGerman" : "_ToEnglish");
    });

}  // namespace
}  // namespace textsfite2etest

// The camera search window end to end, offscreen over the camera settings
// window of a slot the database holds, with the setup program's host
// started against the simulated recorders: a plain one (127.0.0.2) asked
// with its camera-search request and a Vorn one (127.0.0.3) asked with
// CAMERA_SEARCH, each seeing two cameras. A pick fills exactly the three
// camera boxes and hides the window with its list kept, so the next Search
// shows that list without asking; a slow recorder leaves the list disabled
// with its indicator while the camera window keeps painting, and its Cancel
// ends the search as one without a reply.
#include "setup/recorders/Form_Search.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/RequestScope.h"
#include "devicecmd/CgiEngine.h"
#include "setup/cameras/Form_CameraSetting.h"
#include "setup/ui/Module_Wheel_Mouse.h"
#include "setup/ui/SetupHost.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tools/simrec/SimRecorder.h"

using namespace std::chrono_literals;

namespace {

// One password serves both ends: StartRecorder gives it to the simulated admin account and
// StoreSlot writes it into the slot, so the two must stay equal or the recorder refuses the
// window's requests.
constexpr const char* kSearchRecorderSecret = "search-admin";

// Counts the paint events a widget gets.
class SearchPaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    // The base filter returns false, which lets the paint event go on to the widget. Returning
    // true would swallow it, and the counted window would stop painting.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Fixture for the search window tests. SetUp puts a plain recorder in slot 1 and a Vorn one in
// slot 2. OpenChannelOne, then Search, lead a test to an answered search window, and SearchesAsked
// tells from the recorder's own log how often it was really asked.
class SearchWindowTest : public testsupport::ConfigDbTest {
protected:
    // The order matters: the recorders start first because StoreSlot copies their ports, the slots
    // are saved before the tables are read back, and the setup host starts only once the tables
    // are filled.
    void SetUp() override {
        ConfigDbTest::SetUp();
        tamblet::CGI_SetDiagnostics(false);
        plain = StartRecorder("127.0.0.2", "192.168.20.");
        vorn = StartRecorder("127.0.0.3", "192.168.30.");
        StoreSlot(0, *plain, "Zelm");
        StoreSlot(1, *vorn, "Zelm740");
        // The tables are emptied between saving and reading, so what the windows show afterwards
        // comes from the database and not from the values StoreSlot left in memory.
        g_ZelmInfo = {};
        g_VornInfo = {};
        Module_DB_Access::GetZelmEx();
        // The edit copies are taken after the read; taken earlier they would hold the blank
        // tables.
        g_ZelmInfoEdit = g_ZelmInfo;
        g_VornInfoEdit = g_VornInfo;
        SetupHost::Install();
        SetupHost::Start();
        setupWindow.resize(1024, 768);
        setupWindow.show();
    }
    // The camera window goes first, while its recorders still run, and the database last. The
    // QPointer is null when a test has already closed the window, which keeps it from being
    // deleted twice.
    void TearDown() override {
        if (window) delete window.data();
        Form_COM::Unload();
        plain.reset();
        vorn.reset();
        ConfigDbTest::TearDown();
    }
    // A recorder seeing two cameras: <net>11 on port 80 (brand 1) and
    // <net>12 on port 8080 (brand 55).
    static std::unique_ptr<simrec::SimRecorder> StartRecorder(const std::string& address,
                                                              const std::string& net, bool garbled = false) {
        simrec::RecorderSetup setup;
        setup.address = address;
        setup.accounts = {{"admin", kSearchRecorderSecret}};
        for (uint16_t c = 1; c <= 2; ++c) setup.channels.push_back({c, "", true, {}, false});
        simrec::SeenCamera first;
        // The net ends in a dot, so "192.168.20." gives 192.168.20.11. Port and brand stay at the
        // simulator's defaults here, while the second camera sets both and can be told apart by
        // them.
        first.ip = net + "11";
        first.model = "SIM-DOME";
        simrec::SeenCamera second;
        second.ip = net + "12";
        second.httpPort = "8080";
        second.brand = "55";
        second.model = "SIM-BOX";
        setup.cameraSearch.cameras = {first, second};
        // A garbled answer carries a further camera with a bad port; the test of the typed boxes
        // finds it in the log as camera 3.
        setup.cameraSearch.garbled = garbled;
        auto recorder = std::make_unique<simrec::SimRecorder>(setup);
        std::string why;
        // EXPECT and not ASSERT, because a gtest ASSERT can't be used in a function that returns a
        // value. A failed start fails the test, but the recorder object is still returned.
        EXPECT_EQ(recorder->Start(&why), rt::kSuccess) << why;
        return recorder;
    }
    // Slot `index` stored with the recorder, its channel 1 holding a camera.
    static void StoreSlot(std::size_t index, const simrec::SimRecorder& recorder, const std::string& type) {
        // The index counts from 0 and the stored number from 1: index 1 becomes recorder 2, which
        // OpenChannelOne opens as slot 2.
        ZelmInfo& z = g_ZelmInfo[index];
        z.iZelm_Num = static_cast<int16_t>(index + 1);
        z.sZelm_Name = type + " hall";
        z.sZelm_DeviceType = type;
        z.sZelm_IP = recorder.Address();
        // Both ports are read from the running recorder, so it must have been started before its
        // slot is stored.
        z.iZelm_HttpPort = recorder.HttpPort();
        z.iZelm_VideoPort = recorder.VtcPort();
        z.sZelm_UserName = "admin";
        z.sZelm_Password = kSearchRecorderSecret;
        z.iZelm_Maxchannel = 2;
        z.iSub_Channel[0] = 1;
        z.sSub_CH_Name[0] = "door";
        // This address lies in neither recorder's searched net, so an address picked from a list
        // can't be mistaken for the stored one.
        z.sSub_CH_IP[0] = "192.168.50.9";
        z.iSub_CH_HttpPort[0] = 80;
        z.sSub_CH_UserName[0] = "root";
        z.sSub_CH_Password[0] = "cam-pass";
        z.iPower[0] = 3;
        z.sSub_CH_VideoFormat[0] = "MJPEG";
        z.sSub_CH_Resolution[0] = "640x480";
        // A failed ASSERT leaves only this helper; SetUp goes on to its next step with the test
        // already marked as failed.
        ASSERT_TRUE(Module_DB_Access::SaveMyZelm(static_cast<int16_t>(index)));
    }
    // Runs the event loop until the condition holds and returns false at the limit. The condition
    // is checked before the deadline, so one that already holds returns at once without handling
    // an event. A condition that is never true simply spends the time.
    static bool Loop(const std::function<bool()>& done, int limitMs = 15000) {
        const QDeadlineTimer deadline(limitMs);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    // The click goes to the viewport because visualItemRect gives viewport coordinates; sent to
    // the grid itself, it would be off by the size of the headers.
    static void ClickCell(QTableWidget* grid, int row) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualItemRect(grid->item(row, 0)).center());
    }
    // As the operator double-clicks: a click, then the second press.
    static void DoubleClickRow(QTableWidget* grid, int row) {
        const QPoint at = grid->visualItemRect(grid->item(row, 1)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }
    // The camera settings window of slot 1..2, channel 1 shown.
    Form_CameraSetting* OpenChannelOne(int16_t slot) {
        // The result is null when the window doesn't open or the alive check hasn't finished
        // within Loop's 15 seconds, so callers assert on it. The slot counts from 1 and
        // g_ZelmAlive from 0: slot 2 waits on entry 1.
        window = Form_CameraSetting::OpenModify(&setupWindow, slot);
        if (!window) return nullptr;
        // A Vorn-family recorder's camera buttons wait for its alive check.
        if (!Loop([slot] { return g_ZelmAlive[slot - 1] == -1; })) return nullptr;
        // Clicking the first row selects channel 1, whose camera StoreSlot filled in.
        ClickCell(window->Grid_Zelm_SubCh(), 0);
        return window.data();
    }
    // The search button → the search window, its search answered.
    Form_Search* Search(Form_CameraSetting* w) {
        // The search window is looked up right after the click, so the click has to return with
        // the window already created and the search still running. Null means no window, or a
        // search still busy after 15 seconds. With a kept list nothing is busy and the window
        // comes back at once.
        QTest::mouseClick(w->Cmd_SearchCam(), Qt::LeftButton);
        auto* search = w->findChild<Form_Search*>();
        if (search == nullptr || !Loop([search] { return !search->Logic().Busy(); })) return nullptr;
        return search;
    }
    // Counts both ways of asking, the HTTP request and command 8194, so one helper serves both
    // families. The count runs from the recorder's start, and a test that searches again expects
    // 2, then 3.
    static std::size_t SearchesAsked(const simrec::SimRecorder& recorder) {
        std::size_t n = 0;
        for (const simrec::LoggedRequest& r : recorder.Requests())
            if ((r.kind == simrec::LoggedRequest::Http &&
                 r.text.find("/system/searchcam.cgi") != std::string::npos) ||
                (r.kind == simrec::LoggedRequest::Command && r.id == 8194))
                ++n;
        return n;
    }
    // A cell without an item reads as an empty text, so an expected "" matches an empty cell and a
    // missing one alike.
    static std::vector<std::string> Column(const QTableWidget* grid, int column) {
        std::vector<std::string> out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out.push_back(grid->item(r, column) ? grid->item(r, column)->text().toStdString() : "");
        return out;
    }

    std::unique_ptr<simrec::SimRecorder> plain;
    std::unique_ptr<simrec::SimRecorder> vorn;
    QMainWindow setupWindow;
    // A QPointer, because the camera window deletes itself when closed; the tests read its null as
    // proof that the window is gone.
    QPointer<Form_CameraSetting> window;
};

TEST_F(SearchWindowTest, BothFamiliesListTheCamerasTheirRecorderSeesAndAPickFillsTheCameraBoxes) {
    // What differs between the families. The simulated cameras are built alike, yet the Vorn
    // recorder's list shows no brand, so its two brand texts are empty.
    struct Case {
        int16_t slot;
        simrec::SimRecorder* recorder;
        const char* net;
        std::vector<std::string> brands;  // the hidden brand column
    };
    for (const Case& c :
         {Case{1, plain.get(), "192.168.20.", {"1", "55"}}, Case{2, vorn.get(), "192.168.30.", {"", ""}}}) {
        SCOPED_TRACE(c.slot);
        Form_CameraSetting* w = OpenChannelOne(c.slot);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->Cmd_SearchCam()->isEnabled());
        // The typed text and the changed power choice are edits not yet applied. A pick that
        // reloaded the channel instead of filling three boxes would lose them, and the comparisons
        // after the pick would show it.
        QTest::keyClicks(w->txtCam(3), "-typed");
        w->CmbPower()->setCurrentIndex(1);
        const QString name = w->txtCam(0)->text(), user = w->txtCam(3)->text(), pass = w->txtCam(4)->text();
        const QString power = w->CmbPower()->currentText(), format = w->cmbFormat()->currentText(),
                      resolution = w->cmbResolution()->currentText();

        Form_Search* search = Search(w);
        ASSERT_NE(search, nullptr);
        EXPECT_TRUE(search->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), search) << "the camera window takes no input meanwhile";
        // Each family has its own recorder, so the expected count is 1 in both passes.
        EXPECT_EQ(SearchesAsked(*c.recorder), 1u);
        QTableWidget* list = search->CameraList();
        ASSERT_EQ(list->rowCount(), 2);
        EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"1", "2"}));
        EXPECT_EQ(Column(list, 1),
                  (std::vector<std::string>{std::string(c.net) + "11", std::string(c.net) + "12"}));
        EXPECT_EQ(Column(list, 3), (std::vector<std::string>{"SIM-DOME", "SIM-BOX"}));
        EXPECT_EQ(Column(list, 4), (std::vector<std::string>{"80", "8080"}));
        EXPECT_EQ(Column(list, 6), c.brands);
        // Columns 5 and 6 are filled but hidden; the pick still takes the brand from column 6.
        EXPECT_TRUE(list->isColumnHidden(5));
        EXPECT_TRUE(list->isColumnHidden(6));

        // The header does nothing; a camera fills the three boxes alone.
        QHeaderView* header = list->horizontalHeader();
        // The middle of the second column's title: its left edge plus half its width. Section
        // positions match viewport positions only while the list isn't scrolled sideways.
        const QPoint title(header->sectionPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, title);
        EXPECT_TRUE(search->isVisible());
        // The second camera is picked because its port 8080 differs from the stored channel's 80.
        // The first camera's port is 80 too, so picking it would not show that the port box was
        // filled.
        DoubleClickRow(list, 1);
        EXPECT_FALSE(search->isVisible());
        EXPECT_EQ(w->txtCam(1)->text().toStdString(), std::string(c.net) + "12");
        EXPECT_EQ(w->txtCam(2)->text(), "8080");
        EXPECT_EQ(w->CamBrandID()->text().toStdString(), c.brands[1]);
        // The boxes and the logic's view are checked apart, since a box could show the new text
        // while the logic still held the old one.
        EXPECT_EQ(w->Logic().View().txtCam[1].text, std::string(c.net) + "12") << "what a detection reads";
        EXPECT_EQ(w->Logic().View().CamBrandID, c.brands[1]);
        EXPECT_EQ(w->txtCam(0)->text(), name);
        EXPECT_EQ(w->txtCam(3)->text(), user);
        EXPECT_EQ(w->txtCam(4)->text(), pass);
        EXPECT_EQ(w->CmbPower()->currentText(), power);
        EXPECT_EQ(w->cmbFormat()->currentText(), format);
        EXPECT_EQ(w->cmbResolution()->currentText(), resolution);
        EXPECT_EQ(g_ZelmInfoTmp.sSub_CH_IP[0], "192.168.50.9") << "the channel changes only by Apply";
        // With the search window hidden, the camera window is the modal one again.
        EXPECT_EQ(QApplication::activeModalWidget(), w);

        QTest::mouseClick(w->Cmd_Save(1), Qt::LeftButton);
        // Deferred deletes wait for the event loop, so they are sent here by hand. The window has
        // to be gone before the next pass opens another, and w must not be used after this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
    }
}

TEST_F(SearchWindowTest, TheKeptListOpensAgainWithoutAskingUntilTheOperatorSearchesOrClosesIt) {
    Form_CameraSetting* w = OpenChannelOne(1);
    ASSERT_NE(w, nullptr);
    // Held as a QPointer because closing the window by its frame deletes it, unlike a pick, which
    // only hides it.
    QPointer<Form_Search> search = Search(w);
    ASSERT_TRUE(search);
    EXPECT_TRUE(Module_Wheel_Mouse::IsHooked(search->CameraList())) << "the wheel scrolls the list";
    DoubleClickRow(search->CameraList(), 0);
    ASSERT_FALSE(search->isVisible());
    // The wheel hook follows the window's visibility: set while the list is shown, dropped when
    // the pick hides it.
    EXPECT_FALSE(Module_Wheel_Mouse::IsHooked(search->CameraList()));
    EXPECT_EQ(w->txtCam(1)->text(), "192.168.20.11");

    QTest::mouseClick(w->Cmd_SearchCam(), Qt::LeftButton);
    EXPECT_EQ(w->findChild<Form_Search*>(), search.data());
    EXPECT_TRUE(search->isVisible());
    EXPECT_EQ(search->CameraList()->rowCount(), 2);
    // No events are handled between the click and this check, so a search started by the click
    // would still be busy here.
    EXPECT_FALSE(search->Logic().Busy());
    EXPECT_EQ(SearchesAsked(*plain), 1u);

    QTest::mouseClick(search->CmdResearch(), Qt::LeftButton);
    // If the click had started no search, this wait would end at once; the count that follows is
    // what proves a second request was sent.
    ASSERT_TRUE(Loop([&] { return !search->Logic().Busy(); }));
    EXPECT_EQ(SearchesAsked(*plain), 2u);

    // Closed by its frame, it goes; the next Search loads a new one.
    search->close();
    // The window is deleted some time after close returns, so the test waits for the pointer to
    // turn null before it searches again.
    ASSERT_TRUE(Loop([&] { return search.isNull(); }));
    EXPECT_EQ(w->txtCam(1)->text(), "192.168.20.11");
    ASSERT_NE(Search(w), nullptr);
    // Three requests in all: the first search, the search button inside the window, and the window
    // loaded anew after the close.
    EXPECT_EQ(SearchesAsked(*plain), 3u);
}

// The recorder boxes as typed name the recorder asked, not the stored slot;
// a garbled answer loses its bad camera alone.
TEST_F(SearchWindowTest, TheBoxesAsTypedNameTheRecorderAndAGarbledAnswerLosesOnlyItsBadCamera) {
    const auto other = StartRecorder("127.0.0.4", "192.168.40.", true);
    Form_CameraSetting* w = OpenChannelOne(1);
    ASSERT_NE(w, nullptr);
    // Only address and port are typed over. The user and password stay the stored ones, which the
    // other recorder accepts because StartRecorder gives every recorder the same account.
    w->TextZelm(1)->setText(QString::fromStdString(other->Address()));
    w->TextZelm(2)->setText(QString::number(other->HttpPort()));
    Form_Search* search = Search(w);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(SearchesAsked(*plain), 0u);
    EXPECT_EQ(SearchesAsked(*other), 1u);
    EXPECT_EQ(Column(search->CameraList(), 1), (std::vector<std::string>{"192.168.40.11", "192.168.40.12"}));
    // The dropped camera leaves a trace in the log, so the operator's shorter list can be
    // explained.
    EXPECT_NE(appPath_.LogText().find("camera 3 left out, its HTTP port"), std::string::npos);
}

TEST_F(SearchWindowTest, ASlowRecorderLeavesTheListDisabledWhileTheCameraWindowPaintsAndCancelEndsIt) {
    // Two seconds outlast the 1.2 seconds spent further down, so the search is still open when its
    // busy state is checked.
    plain->SetReplyDelay(2000ms);
    Form_CameraSetting* w = OpenChannelOne(1);
    ASSERT_NE(w, nullptr);
    SearchPaintCounter counter;
    w->installEventFilter(&counter);
    QTimer repaint;
    // Asks for a repaint every 50 ms, about 24 times in the 1.2 seconds. Five are demanded, which
    // leaves room for a slow machine but still fails if the wait for the recorder blocks the event
    // loop.
    QObject::connect(&repaint, &QTimer::timeout, w, [w] { w->update(); });
    repaint.start(50);

    QTest::mouseClick(w->Cmd_SearchCam(), Qt::LeftButton);
    QPointer<Form_Search> search = w->findChild<Form_Search*>();
    ASSERT_TRUE(search);
    Loop([] { return false; }, 1200);
    EXPECT_GE(counter.paints, 5) << "the camera window keeps painting";
    ASSERT_TRUE(search->Logic().Busy());
    EXPECT_FALSE(search->CameraList()->isEnabled());
    EXPECT_FALSE(search->CmdResearch()->isEnabled());
    ASSERT_TRUE(search->Scope().Indicator()->isVisible());
    // Only the start is compared, text 113 and a space; what follows it is left open.
    EXPECT_TRUE(search->Scope().IndicatorText().startsWith(
        QString::fromStdString(Module_PublicFunction::GetLangText(113) + " ")))
        << search->Scope().IndicatorText().toStdString();

    QTest::mouseClick(search->Scope().CancelButton(), Qt::LeftButton);
    // Cancel ends the search within the click itself, before another event is handled. The list
    // and button are enabled again only later, which is why the test waits for the button.
    EXPECT_FALSE(search->Logic().Busy());
    EXPECT_EQ(search->CameraList()->rowCount(), 0);
    EXPECT_NE(appPath_.LogText().find("Search result : Empty"), std::string::npos);
    ASSERT_TRUE(Loop([&] { return search->CmdResearch()->isEnabled(); }));
    EXPECT_TRUE(search->CameraList()->isEnabled());
    EXPECT_TRUE(search->isVisible());
}

}  // namespace

// A page's requests on the real device command control against a fake
// device whose answer waits for the test: the event loop keeps running (a
// test timer keeps firing), the page takes no input while its indicator
// counts the seconds, Cancel ends the read with no reply, a write shows no
// Cancel and ends with its reply, and a page that goes away lets nothing of
// its flow run afterwards. The indicator says in the page's language which
// device it connects to, and covers none of the page's fields: a page with
// no room for it has it beside the page in its window.
#include "common/ui/RequestScope.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

#include <condition_variable>
#include <mutex>

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/devicecmd/TambletFixture.h"
#include "tests/support/TextFits.h"

#include <gmock/gmock.h>
#include <QLabel>

using namespace std::chrono_literals;

namespace {

using Access = DeviceRequest::Access;

class RequestScopeTest : public tamblet::testing_support::TambletTest {
protected:
    void SetUp() override {
        TambletTest::SetUp();
        Module_PublicFunction::SetLanguage(Module_PublicFunction::kLangEnglish);
        m_sink.onEvent = [this](const tamblet::testing_support::Event& e) {
            if (!e.group) runner.TransmitCommandReceive(e.handle, e.status);
        };
        m_device.SetResponder([this](const fakehttp::RecordedRequest& req, fakehttp::Route& route) {
            std::unique_lock lk(gateLock);
            gateCv.wait_for(lk, 20s, [this] { return gateOpen; });
            route.status = 200;
            route.body = "done " + req.target;
        });
        // The host's 100 ms timer, run faster here; and a timer of the
        // window's own.
        hostTick.setInterval(20);
        QObject::connect(&hostTick, &QTimer::timeout, [this] {
            m_ctrl.Tick();
            runner.Step();
        });
        hostTick.start();
        windowTimer.setInterval(10);
        QObject::connect(&windowTimer, &QTimer::timeout, [this] { ++windowTimerFires; });
        windowTimer.start();
        page.resize(400, 300);
        edit = new QLineEdit(&page);
        button = new QPushButton(QStringLiteral("Go"), &page);
        page.show();
    }
    void TearDown() override {
        OpenGate();
        hostTick.stop();
        TambletTest::TearDown();
    }
    void OpenGate() {
        std::lock_guard lk(gateLock);
        gateOpen = true;
        gateCv.notify_all();
    }
    ModuleCGI::Target Device() const {
        return {"127.0.0.1", m_device.Port(), tamblet::testing_support::kUser,
                tamblet::testing_support::kPassword};
    }
    // Runs the event loop until `done` (real time bounded).
    static bool Loop(const std::function<bool()>& done) {
        const QDeadlineTimer deadline(10000);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    bool PageTakesInput() const { return edit->isEnabled() && button->isEnabled(); }

    DeviceRequestRunner::ControlOf<tamblet::CTamblet2Ctrl> control{m_ctrl};
    DeviceRequestRunner runner{[this]() -> DeviceRequestRunner::Control* { return &control; }};
    QTimer hostTick, windowTimer;
    int windowTimerFires = 0;
    QWidget page;
    QLineEdit* edit = nullptr;
    QPushButton* button = nullptr;
    std::mutex gateLock;
    std::condition_variable gateCv;
    bool gateOpen = false;
};

TEST_F(RequestScopeTest, ASlowReadKeepsThePageBusyAndCountingUntilCancelEndsItWithNoReply) {
    RequestScope scope(&page, &runner);
    std::vector<DeviceReply> read, write;
    bool usableInWrite = false;
    scope.Send(Device(), DeviceRequest::Cgi("/getfwver.cgi", 60, Access::Read),
               [&](const DeviceReply& r) { read.push_back(r); });
    scope.Send(Device(), DeviceRequest::Cgi("/param.cgi?action=set&x=1", 60, Access::Write),
               [&](const DeviceReply& r) {
                   usableInWrite = PageTakesInput();
                   write.push_back(r);
               });
    EXPECT_TRUE(scope.Busy());
    EXPECT_FALSE(PageTakesInput());
    ASSERT_NE(scope.Indicator(), nullptr);
    EXPECT_TRUE(scope.Indicator()->isVisible());
    EXPECT_TRUE(scope.Indicator()->isEnabled());
    EXPECT_EQ(page.cursor().shape(), Qt::BusyCursor);
    const QString address = QStringLiteral("127.0.0.1:%1").arg(m_device.Port());
    EXPECT_EQ(scope.IndicatorText(), QStringLiteral("Connecting %1 - 0 (Sec) (+1)").arg(address));
    EXPECT_TRUE(scope.CancelButton()->isVisible());

    // The device holds its answers: the window's timer keeps firing and the
    // indicator counts the seconds of the clock.
    ASSERT_TRUE(m_device.WaitForRequests(2, 10s));
    const int before = windowTimerFires;
    ASSERT_TRUE(Loop([&] { return windowTimerFires >= before + 10; }));
    m_clock.Advance(5s);
    ASSERT_TRUE(Loop([&] { return scope.IndicatorText().contains(QStringLiteral(" 5 (Sec)")); }))
        << scope.IndicatorText().toStdString();
    EXPECT_TRUE(read.empty());
    EXPECT_FALSE(PageTakesInput());

    // Cancel ends the read at once with no reply; the write goes on, shown
    // without Cancel.
    scope.CancelButton()->click();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].outcome, DeviceOutcome::Cancelled);
    EXPECT_EQ(read[0].text, "");
    EXPECT_TRUE(scope.Busy());
    EXPECT_FALSE(PageTakesInput());
    EXPECT_EQ(scope.IndicatorText(), QStringLiteral("Connecting %1 - 5 (Sec)").arg(address));
    EXPECT_FALSE(scope.CancelButton()->isVisible());
    scope.CancelReads();
    EXPECT_TRUE(write.empty());

    OpenGate();
    ASSERT_TRUE(Loop([&] { return !write.empty() && m_ctrl.GetHandleIDCount(1) == tamblet::kHandleCount; }));
    EXPECT_EQ(write[0].outcome, DeviceOutcome::Reply);
    EXPECT_EQ(write[0].text, "done /param.cgi?action=set&x=1");
    EXPECT_TRUE(usableInWrite);  // usable again before the flow's next step
    EXPECT_FALSE(scope.Busy());
    EXPECT_TRUE(PageTakesInput());
    EXPECT_FALSE(scope.Indicator()->isVisible());
    EXPECT_EQ(read.size(), 1u);
}

TEST_F(RequestScopeTest, APageThatGoesAwayLetsNothingOfItsFlowRunAfterwards) {
    int calls = 0;
    {
        RequestScope scope(&page, &runner);
        scope.Send(Device(), DeviceRequest::Cgi("/getfwver.cgi", 60, Access::Read),
                   [&](const DeviceReply&) { ++calls; });
        scope.Send(Device(), DeviceRequest::Cgi("/set.cgi", 60, Access::Write),
                   [&](const DeviceReply&) { ++calls; });
        ASSERT_TRUE(m_device.WaitForRequests(2, 10s));
    }
    EXPECT_TRUE(PageTakesInput());
    EXPECT_EQ(runner.WaitingRequests().size(), 1u);  // the write goes on
    OpenGate();
    ASSERT_TRUE(
        Loop([&] { return runner.Pending() == 0 && m_ctrl.GetHandleIDCount(1) == tamblet::kHandleCount; }));
    EXPECT_EQ(calls, 0);
}

// Pages as crowded as the setup program's: rows of captions and boxes down
// to a row of buttons. The indicator stands where it covers nothing when
// the page has room; on a page full to its buttons it takes their place
// while it shows (they wait with the page) and gives it back after; a page
// narrower than its text breaks the text into lines. The words are the
// string table's in English and German.
TEST_F(RequestScopeTest, TheIndicatorSaysWhichDeviceItWaitsForAndCoversNoField) {
    struct Case {
        int16_t language;
        const char* connecting;
        const char* seconds;
        int width;
        int height;
        bool replacesButtons;
    };
    const Case cases[] = {
        {Module_PublicFunction::kLangEnglish, "Connecting", "(Sec)", 560, 280, false},
        {Module_PublicFunction::kLangGerman, "Verbindungsaufbau", "(Sek.)", 560, 280, false},
        {Module_PublicFunction::kLangEnglish, "Connecting", "(Sec)", 330, 236, true},
        {Module_PublicFunction::kLangGerman, "Verbindungsaufbau", "(Sek.)", 260, 236, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + " " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        Module_PublicFunction::SetLanguage(c.language);
        QWidget dialog;
        dialog.resize(c.width, c.height);
        for (int row = 0; row < 6; ++row) {
            auto* label = new QLabel(QStringLiteral("Row %1").arg(row), &dialog);
            label->setGeometry(8, 8 + row * 28, 100, 22);
            auto* box = new QLineEdit(QStringLiteral("value %1").arg(row), &dialog);
            box->setGeometry(116, 8 + row * 28, c.width - 124, 22);
        }
        QPushButton* buttons[] = {new QPushButton(QStringLiteral("Add"), &dialog),
                                  new QPushButton(QStringLiteral("Close"), &dialog)};
        buttons[0]->setGeometry(c.width - 176, 180, 80, 26);
        buttons[1]->setGeometry(c.width - 88, 180, 80, 26);
        dialog.show();

        RequestScope scope(&dialog, &runner);
        bool ended = false;
        scope.Send(Device(), DeviceRequest::Cgi("/getfwver.cgi?user=admin&password=a%26b", 60, Access::Read),
                   [&](const DeviceReply&) { ended = true; });
        ASSERT_TRUE(scope.Indicator()->isVisible());
        const QString address = QStringLiteral("127.0.0.1:%1").arg(m_device.Port());
        EXPECT_EQ(scope.IndicatorText(),
                  QStringLiteral("%1 %2 - 0 %3")
                      .arg(QLatin1String(c.connecting), address, QLatin1String(c.seconds)));
        EXPECT_THAT(textfits::CutTexts(&dialog), testing::IsEmpty());
        for (QPushButton* b : buttons)
            EXPECT_EQ(b->isVisible(), !c.replacesButtons) << b->text().toStdString();

        scope.CancelReads();
        EXPECT_TRUE(ended);
        EXPECT_FALSE(scope.Indicator()->isVisible());
        for (QPushButton* b : buttons)
            EXPECT_TRUE(b->isVisible() && b->isEnabled()) << b->text().toStdString();
    }
}

// A page full to its foot (a list down to its edge, no buttons) in the slot
// of a window with room around it: the indicator stands beside the page in
// the window's free room, covering nothing, its Cancel taking a click; it
// goes while another page is taken and comes back with the page, and goes
// home into the page when the wait ends.
TEST_F(RequestScopeTest, APageFullToItsFootHasTheIndicatorBesideItWhileThePageShows) {
    for (const int16_t language : {Module_PublicFunction::kLangEnglish, Module_PublicFunction::kLangGerman}) {
        SCOPED_TRACE(language);
        Module_PublicFunction::SetLanguage(language);
        QWidget window;
        window.resize(620, 420);
        auto* tree = new QTreeWidget(&window);
        tree->setGeometry(8, 8, 150, 404);
        auto* slot = new QStackedWidget(&window);
        slot->setGeometry(166, 8, 446, 360);
        auto* full = new QWidget;
        auto* label = new QLabel(QStringLiteral("Devices"), full);
        label->setGeometry(4, 4, 200, 20);
        auto* list = new QTreeWidget(full);
        list->setGeometry(4, 28, 438, 332);
        auto* other = new QWidget;
        slot->addWidget(full);
        slot->addWidget(other);
        window.show();

        RequestScope scope(full, &runner);
        bool ended = false;
        scope.Send(Device(), DeviceRequest::Cgi("/getdetection.cgi", 60, Access::Read),
                   [&](const DeviceReply& r) { ended = r.outcome == DeviceOutcome::Cancelled; });
        QWidget* indicator = scope.Indicator();
        ASSERT_TRUE(indicator->isVisible());
        EXPECT_FALSE(full->isAncestorOf(indicator));
        const QRect place(indicator->mapTo(&window, QPoint(0, 0)), indicator->size());
        EXPECT_TRUE(window.rect().contains(place));
        EXPECT_FALSE(place.intersects(slot->geometry()));
        EXPECT_THAT(textfits::CutTexts(&window), testing::IsEmpty());
        EXPECT_EQ(scope.CancelButton()->text().toStdString(), Module_PublicFunction::GetLangText(475));

        slot->setCurrentWidget(other);
        EXPECT_FALSE(indicator->isVisible());
        slot->setCurrentWidget(full);
        EXPECT_TRUE(indicator->isVisible());
        EXPECT_FALSE(full->isAncestorOf(indicator));

        QTest::mouseClick(scope.CancelButton(), Qt::LeftButton);
        EXPECT_TRUE(ended);
        EXPECT_FALSE(indicator->isVisible());
        EXPECT_TRUE(full->isAncestorOf(indicator));
        EXPECT_TRUE(list->isEnabled());
    }
}

}  // namespace

// The event monitor's window offscreen: it covers its monitor with the
// panel closed, takes events through the program's list of event windows,
// inserts one row per event, and a reopening after the return button starts
// empty.
#include "client/monitor/Form_EventMonitor.h"
#include "tests/client/monitor/MonitorFakes.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <filesystem>

using namespace monitortest;

namespace {

class EventMonitorFormTest : public ::testing::Test {
protected:
    testsupport::TempAppPath app;
    dravik::FakeDravik dravik;
    FakeShell shell;
    viewertest::LogLines log;
    FakeRequests requests;
    QRect screen;

    void SetUp() override {
        std::filesystem::copy(std::filesystem::path(CADDOW_BIN_DIR) / "Images",
                              std::filesystem::path(g_AppPath) / "Images",
                              std::filesystem::copy_options::recursive);
        screen = QGuiApplication::primaryScreen()->geometry();
        g_MonitorInfo = {MonitorInfoItem{screen.left(), screen.top(), screen.height(), screen.width()}};
        g_MonitorCount = 1;
        g_ScreenEventMonitor = 1;
        g_UserGroup.assign(7, UserGroupItem{});
        g_LoginUserIndex = -1;
        g_LoginUser = "Anonymous_Freeuser";
        AddRecorder(0, "CaddowVorn", 4);
    }

    Form_EventMonitor* Open() {
        EventMonitorModel::Seams seams;
        seams.convert2LocalTime = UtcFields;
        seams.log = log.Fn();
        seams.requests = &requests;
        seams.saveSystemLog = [](int32_t, const std::string&, const std::string&) {};
        auto* w = new Form_EventMonitor(dravik, shell, std::move(seams));
        w->Form_Load();
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }
};

}  // namespace

TEST_F(EventMonitorFormTest, TheWindowCoversItsMonitorWithThePanelClosedAndTakesItsEvents) {
    QPointer<Form_EventMonitor> w = Open();
    EXPECT_EQ(w->frameGeometry(), screen);
    EXPECT_TRUE(log.Of("Form_EventMonitor - Skin_Load").empty()) << "the skin pictures are installed";
    EXPECT_EQ(w->lbTitle()->text(), "Current Event List");
    EXPECT_TRUE(w->gridEventList(0)->isVisible());
    EXPECT_FALSE(w->gridEventList(1)->isVisible());
    EXPECT_FALSE(w->Image_Search()->pixmap().isNull());
    EXPECT_EQ(w->gridEventList(0)->geometry().bottom() + 1,
              w->frameEvent()->y() + w->ImageSkin(4)->height() - w->Video()->height() - 2);
    EXPECT_FALSE(w->imgDevice()->isVisible());
    EXPECT_TRUE(w->Time_Event().isActive());
    EXPECT_EQ(w->Time_Event().interval(), 590);

    IEventReceiver* receiver = EventReceiverList::Instance().Find("Form_EventMonitor");
    ASSERT_EQ(receiver, static_cast<IEventReceiver*>(w.data()));
    QSignalSpy inserted(w->EventListModel(0), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(w->EventListModel(0), &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(w->EventListModel(0), &QAbstractItemModel::modelReset);
    for (int i = 0; i < 401; ++i) receiver->EventReceive("1,MD," + std::to_string(1000 + i) + ",0");
    EXPECT_EQ(inserted.count(), 401) << "one row per event";
    EXPECT_EQ(inserted.front().at(1).toInt(), 0);
    EXPECT_EQ(inserted.front().at(2).toInt(), 0);
    EXPECT_EQ(removed.count(), 1) << "only the 401st drops a row";
    EXPECT_EQ(removed.front().at(1).toInt(), 399);
    EXPECT_EQ(reset.count(), 0);
    const QAbstractItemModel* table = w->EventListModel(0);
    EXPECT_EQ(table->rowCount(), 400);
    EXPECT_EQ(table->data(table->index(0, colItem)).toString(), "401");
    EXPECT_TRUE(table->data(table->index(0, colEventMode), Qt::DecorationRole).value<QPixmap>().width() > 0);
    EXPECT_EQ(table->headerData(colCH, Qt::Horizontal, Qt::DisplayRole).toString(), "CH");
    EXPECT_TRUE(w->imgDevice()->isVisible());
    EXPECT_EQ(w->Video()->lCurrentChannel(), 2112);

    // The moved rows' reachability is news to the view only when it changed.
    const auto reachabilityChanges = [&](const QSignalSpy& spy) {
        std::vector<std::pair<int, int>> rows;
        for (const QList<QVariant>& s : spy)
            if (s.at(0).value<QModelIndex>().column() == colZelmOnLine)
                rows.emplace_back(s.at(0).value<QModelIndex>().row(), s.at(1).value<QModelIndex>().row());
        return rows;
    };
    QSignalSpy changed(w->EventListModel(0), &QAbstractItemModel::dataChanged);
    receiver->EventReceive("1,MD,2000,0");
    EXPECT_TRUE(reachabilityChanges(changed).empty());
    g_ZelmAlive[0] = 0;
    receiver->EventReceive("1,MD,2001,0");
    EXPECT_EQ(reachabilityChanges(changed), (std::vector<std::pair<int, int>>{{1, 399}}));
    EXPECT_EQ(table->data(table->index(399, colZelmOnLine)).toString(), "OFF");

    // The return button: the window unloads and goes.
    QTest::mouseClick(w->imgRetBtn(1), Qt::LeftButton);
    EXPECT_EQ(g_bFormOpen[kFormOpenEventMonitor], 0);
    EXPECT_EQ(EventReceiverList::Instance().Find("Form_EventMonitor"), nullptr);
    EXPECT_EQ(shell.calls.back(), "UnReg_Form Form_EventMonitor");
    QTRY_VERIFY(w.isNull());

    QPointer<Form_EventMonitor> again = Open();
    EXPECT_EQ(again->EventListModel(0)->rowCount(), 0) << "nothing of the last opening stays";
    EXPECT_EQ(again->Model().iEventCount, 0);
    EXPECT_EQ(again->Video()->lCurrentChannel(), -1);
    EXPECT_EQ(again->ChannelDetailGrid()->item(8, 1)->text(), " Off Line");
    delete again.data();
    EXPECT_EQ(g_bFormOpen[kFormOpenEventMonitor], 0);
}

TEST_F(EventMonitorFormTest, TheReturnButtonLightsUnderThePointerAndTheSkinPutsItBack) {
    QPointer<Form_EventMonitor> w = Open();
    QTest::mouseMove(w->imgRetBtn(1));
    EXPECT_TRUE(w->imgRetBtn(0)->isVisible());
    EXPECT_FALSE(w->imgRetBtn(1)->isVisible());
    QTest::mouseMove(w->ImageSkin(1));
    EXPECT_FALSE(w->imgRetBtn(0)->isVisible());
    EXPECT_TRUE(w->imgRetBtn(1)->isVisible());
    w->close();
    QTRY_VERIFY(w.isNull());
}

TEST_F(EventMonitorFormTest, AClickedRowPlaysWithTheWindowBusyUntilTheRecorderAnswers) {
    g_UserGroup[0].bPlaybackEn = -1;
    QPointer<Form_EventMonitor> w = Open();
    w->EventReceive("1,MD,5000,0");
    QTableView* list = w->gridEventList(0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 2)).center());
    ASSERT_EQ(requests.sent.size(), 1U);
    EXPECT_NE(requests.sent[0].find("20481"), std::string::npos);
    EXPECT_FALSE(list->isEnabled()) << "no input while the recorder is asked";
    EXPECT_TRUE(w->Video()->isEnabled()) << "the tile goes on";
    requests.Answer(R"(<RESPONSE><GroupID>4</GroupID></RESPONSE>)");
    requests.Answer("");
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(w->EventListModel(0)->index(0, 7).data().toString(), "Read");
    EXPECT_EQ(dravik.CallsOf(1).back().args[9].toInt(), 4);

    // The start-time box enables the pickers it reads.
    w->chkEventLogSearch(0)->setChecked(true);
    EXPECT_TRUE(w->frameEvent()->findChild<QDateTimeEdit*>("DTPicker1")->isEnabled());
    EXPECT_TRUE(w->Model().bSearchChanged);
    w->close();
    QTRY_VERIFY(w.isNull());
}

// The recorder setting page's LAN search on loopback: the setup window with
// its recorder pages offscreen, the setup program's host on its real
// components, simulated recorders answering the search on their own
// addresses, and the search's clock stepped by the test. The page keeps
// its event loop while the search runs; a found row opens the account
// prompt by a double click or a drag onto the tree, and only then.
#include "setup/recorders/Form_RecorderPages.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

#include "common/config/Module_DB_Access_Zelm.h"
#include "common/host/Form_COM.h"
#include "discovery/SearchEngine.h"
#include "platform/rt/Clock.h"
#include "setup/recorders/Form_UserPass.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/SetupHost.h"
#include "streaming/FakeDravik.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/setup/recorders/RecorderPagesSupport.h"
#include "tests/support/MouseDrag.h"
#include "tools/simrec/SimRecorder.h"

namespace {

using namespace std::chrono_literals;

bool SearchLoop(const std::function<bool()>& done, int limitMs = 10000) {
    const QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class RecorderPagesSearch : public testsupport::ConfigDbTest, public recorderstest::RecorderPagesOnly {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        rt::SetClock(&clock);
        g_ZelmInfoEdit = {};
        SetupHost::Install();
        SetupHost::Start();
        ASSERT_TRUE(Open());
    }
    void TearDown() override {
        window.reset();
        Form_COM::Unload();
        recorders.clear();
        veskor::SEARCH_SetNetworkPlan(veskor::DefaultNetworkPlan());
        rt::SetClock(nullptr);
        ConfigDbTest::TearDown();
    }
    simrec::SimRecorder& Recorder(const std::string& address, const std::string& mac) {
        simrec::RecorderSetup s;
        s.name = "rec-" + address;
        s.address = address;
        s.discoveryPort = 0;
        s.mac = mac;
        s.identity.brandName = "Caddow";
        s.identity.modelName = "SIM-NVR";
        auto r = std::make_unique<simrec::SimRecorder>(s);
        std::string why;
        EXPECT_EQ(r->Start(&why), rt::kSuccess) << why;
        EXPECT_NE(r->DiscoveryPort(), 0);
        recorders.push_back(std::move(r));
        return *recorders.back();
    }
    // Presses the search button and runs the search to its end, stepping
    // its clock a second at a time.
    void Search() {
        QTest::mouseClick(pages->cmdSearchZelm(), Qt::LeftButton);
        ASSERT_TRUE(pages->Logic().Searching());
        EXPECT_FALSE(pages->cmdSearchZelm()->isEnabled());
        EXPECT_TRUE(pages->SearchBar()->isVisible());
        QTest::qWait(300);  // the answers arrive
        for (int s = 0; s < 14 && pages->Logic().Searching(); ++s) {
            clock.Advance(1s);
            ASSERT_TRUE(veskor::SEARCH_Settle());
            QTest::qWait(150);
        }
        ASSERT_TRUE(SearchLoop([&] { return !pages->Logic().Searching(); }));
        EXPECT_TRUE(pages->cmdSearchZelm()->isEnabled());
    }
    std::vector<std::string> GridRow(int row) const {
        std::vector<std::string> cells;
        QTableWidget* grid = pages->Grid_SearchResult();
        for (int c = 0; c < grid->columnCount(); ++c)
            cells.push_back(grid->item(row, c) ? grid->item(row, c)->text().toStdString() : "");
        return cells;
    }
    Form_UserPass* Prompt() const {
        for (Form_UserPass* p : window->findChildren<Form_UserPass*>())
            if (p->isVisible()) return p;
        return nullptr;
    }
    QMessageBox* Box() const {
        for (QMessageBox* b : window->findChildren<QMessageBox*>())
            if (b->isVisible()) return b;
        return nullptr;
    }
    void DoubleClickRow(int row) {
        QTableWidget* grid = pages->Grid_SearchResult();
        const QPoint at = grid->visualItemRect(grid->item(row, 1)).center();
        // As the system delivers a double click: a click, then the second press.
        QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    rt::ManualClock clock;
    std::vector<std::unique_ptr<simrec::SimRecorder>> recorders;
};

TEST_F(RecorderPagesSearch, TheSimulatedRecorderIsListedWhileTheWindowKeepsRunning) {
    simrec::SimRecorder& rec = Recorder("127.0.0.3", "0a-1b-2c-3d-4e-5f");
    recorderstest::SearchOnlyFor(rec);
    int ticks = 0;
    QTimer test;
    QObject::connect(&test, &QTimer::timeout, [&] { ++ticks; });
    test.start(20);
    Search();
    EXPECT_GT(ticks, 20) << "a timer of the window's thread kept firing during the search";
    ASSERT_EQ(pages->Grid_SearchResult()->rowCount(), 1);
    EXPECT_EQ(GridRow(0), (std::vector<std::string>{"1", "127.0.0.3", std::to_string(rec.HttpPort()),
                                                    "Caddow", "SIM-NVR", "0A-1B-2C-3D-4E-5F"}));

    // A second search replaces the rows of the first.
    simrec::SimRecorder& other = Recorder("127.0.0.4", "aa-bb-cc-dd-ee-01");
    recorderstest::SearchOnlyFor(other);
    Search();
    ASSERT_EQ(pages->Grid_SearchResult()->rowCount(), 1);
    EXPECT_EQ(GridRow(0)[1], "127.0.0.4");

    // Opening the page again clears them.
    window->OpenPage(1);
    window->OpenPage(2);
    EXPECT_EQ(pages->Grid_SearchResult()->rowCount(), 0);
}

TEST_F(RecorderPagesSearch, AFoundRowOpensThePromptOnlyWhenASlotIsFree) {
    simrec::SimRecorder& rec = Recorder("127.0.0.3", "0a-1b-2c-3d-4e-5f");
    recorderstest::SearchOnlyFor(rec);
    Search();
    ASSERT_EQ(pages->Grid_SearchResult()->rowCount(), 1);
    QTableWidget* grid = pages->Grid_SearchResult();

    // The header does nothing.
    QTest::mouseDClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
    QTest::qWait(50);
    EXPECT_EQ(Prompt(), nullptr);

    // Sixteen recorders: text 715 "(16)", no prompt.
    for (ZelmInfo& z : g_ZelmInfoEdit) z.sZelm_IP = "10.9.9.9";
    DoubleClickRow(0);
    ASSERT_TRUE(SearchLoop([&] { return Box() != nullptr; }));
    EXPECT_EQ(Box()->text().toStdString(), Module_PublicFunction::GetLangText(715) + "(16)");
    EXPECT_EQ(Prompt(), nullptr);
    Box()->accept();
    ASSERT_TRUE(SearchLoop([&] { return Box() == nullptr; }));

    // A free slot: the prompt; closed by its frame, the add ends in silence.
    g_ZelmInfoEdit[5].sZelm_IP.clear();
    DoubleClickRow(0);
    ASSERT_TRUE(SearchLoop([&] { return Prompt() != nullptr; }));
    EXPECT_TRUE(Prompt()->Text1()->text().isEmpty());
    Prompt()->reject();
    ASSERT_TRUE(SearchLoop([&] { return !pages->Logic().Busy(); }));
    QTest::qWait(100);
    EXPECT_EQ(Box(), nullptr);
    EXPECT_TRUE(g_ZelmInfoEdit[5].sZelm_IP.empty());
    for (const simrec::LoggedRequest& r : rec.Requests())
        EXPECT_NE(r.kind, simrec::LoggedRequest::Http) << r.text;

    // Dragged with the left button onto the tree: the same prompt.
    ASSERT_TRUE(testsupport::DragsByItself(grid->viewport(), grid->visualItemRect(grid->item(0, 1)).center(),
                                           pages->Tree_Zelmlist_fm2()->viewport(), QPoint(30, 30)));
    ASSERT_TRUE(SearchLoop([&] { return Prompt() != nullptr; }));
    Prompt()->reject();
}

}  // namespace

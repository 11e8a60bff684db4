// The SEQ and PATTERN pages of the main viewer on the real components
// against a simulated recorder of eight channels, offscreen, driven through
// the widgets: "SEQ ALL" at four tiles with a 5 s dwell shows channels 1-4,
// then 5-8, stepping only on a tick at which the streaming control is not
// busy; a pattern saved from the grid and applied after a split change
// brings its channels back, and it is in the database.
#include "client/grid/FrameVideoMain.h"
#include "client/viewer/PatternList.h"
#include "client/viewer/SeqController.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Pattern.h"
#include "common/runtime/AppGlobals.h"
#include "display/PellionCtrl.h"
#include "platform/db/Database.h"
#include "tests/client/viewer/ViewerEndToEnd.h"
#include "tests/common/config/ConfigDbTest.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

using namespace std::chrono_literals;

namespace {

class SeqEndToEnd : public viewertest::ViewerEndToEnd {
protected:
    void SetUp() override {
        ViewerEndToEnd::SetUp();
        std::filesystem::create_directories(Module_DB_Access::DatabaseFolder());
        db::BuildDatabase(Module_DB_Access::DatabaseFile(), Module_DB_Access::kShippedDatabasePassword,
                          testsupport::SchemaScripts());
        ASSERT_EQ(Module_DB_Access::InitialDB(), 1);
        g_LoginUser = "ann";
        g_PatternInfo.assign(1, PatternInfo{"", -1, 0, "", ""});
        StartRecorders(
            [](simrec::RecorderSetup& s) {
                for (uint16_t c = 1; c <= 8; ++c) s.channels.push_back({c, "", true, {}});
            },
            nullptr);
        ZelmInfo& z = SimSlot(0, "Zelm", *plain, 8, "Yard");
        for (int c = 0; c < 8; ++c) z.iSub_ChannelID[size_t(c)] = int16_t(c + 1);
        LoadWindow();
        form->show();
        g_ZelmAlive[0] = -1;
    }
    void TearDown() override {
        ViewerEndToEnd::TearDown();
        g_PatternInfo.clear();
        Module_DB_Access::ReleaseDBObject();
    }
    std::vector<int32_t> Tiles(int n) {
        std::vector<int32_t> out;
        for (int i = 0; i < n; ++i) out.push_back(form->VideoMain()->Video(i)->lCurrentChannel());
        return out;
    }
    static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    void Rounds(int n) {
        for (int i = 0; i < n; ++i) Round();
    }
};

}  // namespace

TEST_F(SeqEndToEnd, SeqAllPagesOnlyWhenTheStreamsAreFreeAndAPatternComesBack) {
    // Each stream's reply comes late, so the new tiles keep the streaming
    // control busy for a while.
    plain->SetReplyDelay(1500ms);
    form->lbTabSelect_Click(4);
    EXPECT_TRUE(form->optSEQViewCH(2)->isChecked()) << "eight channels: six tiles at most";
    EXPECT_FALSE(form->optSEQViewCH(3)->isEnabled());
    Click(form->optSEQViewCH(1));
    EXPECT_EQ(model.Grid().iSplitMode, 4);
    EXPECT_EQ(Tiles(4), (std::vector<int32_t>{0, 1, 2, 3}));
    form->txtSEQ()->selectAll();
    QTest::keyClicks(form->txtSEQ(), "5,x");
    EXPECT_EQ(form->txtSEQ()->text(), "5") << "only digits reach the box";
    Click(form->cmdSEQ());
    ASSERT_TRUE(form->timeSEQ().isActive());
    EXPECT_EQ(form->cmdSEQ()->text(), "Stop");
    EXPECT_FALSE(form->frameSEQ(0)->isEnabled());
    // The test runs the ticks itself, with the recorder's traffic between.
    form->timeSEQ().setInterval(3'600'000);
    form->timeSEQ().start();

    const auto& dravik = Form_COM::Instance().Real()->Dravik();
    int ticks = 0;
    int busyTicks = 0;
    std::vector<int32_t> before = Tiles(4);
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (Tiles(4) == before && std::chrono::steady_clock::now() < until) {
        Rounds(10);
        const int busy = dravik.IsBusy();
        busyTicks += busy != 0;
        form->Seq().timeSEQ_Timer();
        ++ticks;
        if (Tiles(4) != before) {
            EXPECT_EQ(busy, 0) << "stepped at tick " << ticks << " while busy";
        }
    }
    EXPECT_EQ(Tiles(4), (std::vector<int32_t>{4, 5, 6, 7}));
    EXPECT_GE(ticks, 6) << "five ticks of dwell first";
    EXPECT_GT(busyTicks, 0) << "the step waited for the streams";
    EXPECT_EQ(form->txtSEQ()->text(), "5");

    // Stop, leave for the PATTERN page: the layout before the sequence returns.
    Click(form->cmdSEQ());
    EXPECT_FALSE(form->timeSEQ().isActive());
    form->lbTabSelect_Click(2);
    EXPECT_EQ(model.Grid().bSEQEnter, 0);

    model.Grid().ChangeSplitMode(0, true, 0, 4);
    ASSERT_EQ(Tiles(4), (std::vector<int32_t>{0, 1, 2, 3}));
    ASSERT_TRUE(form->Img_Pattern(0)->isVisible());
    Click(form->Img_Pattern(0));
    ASSERT_TRUE(form->TxtPatternName()->isVisible());
    QTest::keyClicks(form->TxtPatternName(), "Front");
    QTest::keyClick(form->TxtPatternName(), Qt::Key_Return);
    EXPECT_FALSE(form->TxtPatternName()->isVisible());
    ASSERT_EQ(form->Grid_Pattern()->rowCount(), 1);
    EXPECT_EQ(form->Grid_Pattern()->item(0, 2)->text(), "Front");

    model.Grid().ImageSplit_Click(5);  // sixteen tiles
    EXPECT_EQ(model.Grid().iSplitMode, 16);
    QTableWidget* grid = form->Grid_Pattern();
    const QRect cell = grid->visualItemRect(grid->item(0, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(model.Grid().iSplitMode, 4);
    EXPECT_EQ(Tiles(4), (std::vector<int32_t>{0, 1, 2, 3}));

    Module_DB_Access::GetMyPattern("ann");
    ASSERT_EQ(g_PatternInfo.size(), 1u);
    EXPECT_EQ(g_PatternInfo[0].sName, "Front");
    EXPECT_EQ(g_PatternInfo[0].sCHSequence, "0,1,2,3");
}

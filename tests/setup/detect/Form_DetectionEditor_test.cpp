// The detection editor in the page's window on a stand-in streaming control
// and a test clock: motion mode connects the channel and waits for its
// picture while the window's timers keep running, takes the motion grid the
// control gives for the picture size, and after the wait (or for a size
// without a grid) says so and leaves the grid idle.
#include "setup/detect/Form_DetectionEditor.h"
#include "setup/detect/Form_DetectionPage.h"

#include "common/config/Module_DB_Access_Detect.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/shell/Form_Initial.h"
#include "streaming/FakeDravik.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <memory>

namespace editorformtest {

using namespace std::chrono_literals;
using testsupport::WaitFor;

// Reports no session for each recorder and answers each Open with -2, so the page under test runs
// without any recorder connection.
struct QuietSessions final : DetectionSessions {
    int16_t Status(int16_t) override { return kNone; }
    long Open(int16_t) override { return -2; }
    void Close(int16_t) override {}
};

// Joins the texts of the message boxes on screen and closes each one, so a later call reports just
// the boxes opened since. Nothing separates the texts, so a second, unexpected box makes a
// comparison with a single message fail.
std::string VisibleBoxes() {
    std::string out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
            out += box->text().toStdString();
            box->close();
        }
    return out;
}

class DetectionEditorForm : public ::testing::Test {
protected:
    void SetUp() override {
        clock.Set([this] { return now; });
        // The page works on these global edit records, so they are emptied first to keep one
        // test's channel out of the next.
        g_ZelmInfoEdit = {};
        g_DetectSettingEdit = {};
        ZelmInfo& z = g_ZelmInfoEdit[0];
        z.iZelm_Num = 1;
        z.sZelm_Name = "Lobby";
        z.sZelm_IP = "127.0.0.2";
        z.iZelm_HttpPort = 80;
        z.iZelm_VideoPort = 9877;
        z.iZelm_Maxchannel = 2;
        z.iSub_Channel[1] = 2;
        z.iSub_ChannelID[1] = 7;
        // Puts channel index 1 (channel 2, id 7 on the recorder) among the motion-enabled
        // channels, the one both tests double-click.
        z.bEventSet[1] = kFlagTrue;
        g_MDROIEdit.assign(1, MDROIInfo{});
        // The -1 pair matches neither recorder 1 nor its channel 2, so no stored region applies to
        // the channel.
        g_MDROIEdit[0].iZelm = g_MDROIEdit[0].iCH = -1;
        InitialLogic::Seams seams;
        seams.screens = [] { return std::vector<MonitorRect>{{0, 0, 1920, 1080}}; };
        window = std::make_unique<Form_Initial>(seams);
        page = new Form_DetectionPage(*window, &sessions);
        window->SetPage(DetectionPageLogic::kPage, page);
        editor = &page->editor();
        editor->UseDravik([this] { return &fake; });
        // Results 11 and 12 are the picture's width and height; zero for both means that no
        // picture has come yet.
        fake.SetResult(11, 0);
        fake.SetResult(12, 0);
        // This timer shares the window's event loop, so its count rises only while that loop keeps
        // running.
        beat.setInterval(10);
        QObject::connect(&beat, &QTimer::timeout, [this] { ++beats; });
        beat.start();
    }
    void TearDown() override { VisibleBoxes(); }
    // Steps the clock a second at a time, each step once the window's 10 ms
    // timer has ticked again, until `done` or `seconds` steps.
    bool StepUntil(const std::function<bool()>& done, int seconds) {
        for (int s = 0; s < seconds && !done(); ++s) {
            const int before = beats;
            // Waiting for a tick before moving the clock gives the editor's own timers a chance to
            // see each second. If the loop stalls for 5 s the step fails.
            if (!WaitFor([&] { return beats > before; }, 5s)) return false;
            ++now;
        }
        // The clock now stands still; this real-time wait only lets the editor react to the last
        // step.
        return WaitFor(done, 5s);
    }
    const DetectionEditorLogic::View& View() const { return editor->logic().Show(); }

    int64_t now = 5000;
    testsupport::TestClock clock;
    QuietSessions sessions;
    dravik::FakeDravik fake;
    // Declared after the clock, sessions and fake, so it is destroyed before them; its page holds
    // pointers to the latter two.
    std::unique_ptr<Form_Initial> window;
    Form_DetectionPage* page = nullptr;
    Form_DetectionEditor* editor = nullptr;
    QTimer beat;
    int beats = 0;
};

TEST_F(DetectionEditorForm, ThePictureAfterThreeSecondsSetsTheGridUp) {
    struct Case {
        int width, height;
        int16_t cols, rows;
    };
    // The first size gives cells of 16 by 16 pixels (320/20, 240/15), the second 32 by 32 (704/22,
    // 576/18), so the cell size depends on the picture.
    for (const Case& c : {Case{320, 240, 20, 15}, Case{704, 576, 22, 18}}) {
        SCOPED_TRACE(c.width);
        // Without this the second round would find the first round's size at once and never wait
        // for its picture.
        fake.SetResult(11, 0);
        fake.SetResult(12, 0);
        fake.ClearCalls();
        editor->logic().Grid_MDList_DblClick(std::make_pair(int16_t{0}, int16_t{1}));
        const auto connects = fake.CallsOf(1);
        ASSERT_EQ(connects.size(), 1u);
        EXPECT_EQ(connects[0].args[0].toInt(), 1);
        EXPECT_EQ(connects[0].args[7].toInt(), 7) << "the channel's id on the recorder";
        EXPECT_TRUE(View().waiting);
        EXPECT_FALSE(editor->Cmd_SetEvent()->isEnabled());
        const int64_t start = now;
        // Three steps take the clock from start to start + 3 with the size still zero.
        ASSERT_TRUE(StepUntil([&] { return now - start >= 3; }, 3));
        fake.SetResult(11, c.width);
        fake.SetResult(12, c.height);
        // No clock step is needed here: the editor notices the size by itself while the event loop
        // runs.
        ASSERT_TRUE(WaitFor([&] { return !View().waiting; }, 5s));
        EXPECT_EQ(View().cols, c.cols);
        EXPECT_EQ(View().rows, c.rows);
        // One character per cell, all off: 300 for the first size and 396 for the second.
        EXPECT_EQ(View().cells, std::string(size_t(c.cols) * size_t(c.rows), '0'));
        EXPECT_TRUE(editor->Cmd_SetEvent()->isEnabled());
        EXPECT_TRUE(editor->cmdROI(1)->isEnabled());
        // Asks about visibility relative to the page, so the check holds even if the window itself
        // is not on screen.
        EXPECT_TRUE(editor->PictureImgEvent()->isVisibleTo(page));
        EXPECT_EQ(VisibleBoxes(), "");
        // The picture is drawn from the tile's stream at the picture's size.
        ASSERT_TRUE(WaitFor([&] { return !fake.CallsOf(14).empty(); }, 5s));
        EXPECT_EQ(fake.CallsOf(14)[0].args[1].toInt(), Form_DetectionEditor::kPictureWidth);
        EXPECT_EQ(fake.CallsOf(14)[0].args[2].toInt(), Form_DetectionEditor::kPictureHeight);
    }
}

TEST_F(DetectionEditorForm, NoPictureWithinTheWaitOrNoGridForItsSizeLeavesTheEditorIdle) {
    editor->logic().Grid_MDList_DblClick(std::make_pair(int16_t{0}, int16_t{1}));
    const int64_t start = now;
    const int beatsBefore = beats;
    ASSERT_TRUE(StepUntil([&] { return !View().waiting; }, int(DetectionEditorLogic::kPictureWaitSec)));
    // StepUntil stops as soon as waiting ends, so an editor that gave up long before the limit
    // would leave a smaller difference.
    EXPECT_EQ(now - start, DetectionEditorLogic::kPictureWaitSec);
    EXPECT_GE(beats - beatsBefore, int(DetectionEditorLogic::kPictureWaitSec))
        << "the window kept its timers";
    // Reading the text also closes the box, which keeps it out of the check for the second message
    // below.
    EXPECT_EQ(VisibleBoxes(), Module_PublicFunction::GetLangText(516));
    EXPECT_FALSE(editor->Cmd_SetEvent()->isEnabled());
    EXPECT_FALSE(editor->cmdROI(0)->isEnabled());
    EXPECT_EQ(View().cols, 0);

    // A picture has arrived this time, but 20 by 20 has no motion grid, so the wait ends without a
    // clock step and with a different message.
    fake.SetResult(11, 20);
    fake.SetResult(12, 20);
    editor->logic().Grid_MDList_DblClick(std::make_pair(int16_t{0}, int16_t{1}));
    ASSERT_TRUE(WaitFor([&] { return !View().waiting; }, 5s));
    EXPECT_EQ(VisibleBoxes(), Module_PublicFunction::GetLangText(510));
    EXPECT_FALSE(editor->Cmd_SetEvent()->isEnabled());
}

}  // namespace editorformtest

// The channel selection dialog offscreen over the setup program's own
// window, on the setup host's real components against the
// simulated recorder: the rows, ticks and greyed rows it shows are its
// model's, Submit fills the caller's scratch slot with what the recorder's
// configuration holds (plain family through its channel and parameter
// groups, Vorn family through the channel detail), the close box reports a
// dialog not done, and a slow recorder leaves the dialog disabled with its
// indicator, over none of its fields, while the program's timers go on.
#include "setup/recorders/Form_SelectCH.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_PublicFunction_Escape.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/RequestScope.h"
#include "devicecmd/CgiEngine.h"
#include "setup/ui/SetupHost.h"
#include "tests/setup/ui/SetupWindowSupport.h"
#include "tests/support/TempAppPath.h"
#include "tests/support/TextFits.h"
#include "tools/simrec/SimRecorder.h"

using namespace std::chrono_literals;

namespace {

// Eight cameras of a plain recorder; channel 8's port is no port.
std::vector<simrec::CameraSetup> SelectChPlainCameras() {
    // Each camera that differs does so for one check: channel 2 has two formats, channel 3 brand
    // 55, channel 4 a single format and PTZ, channel 8 the bad port. The tests compute what they
    // expect from this same list.
    std::vector<simrec::CameraSetup> cams;
    for (uint16_t n = 1; n <= 8; ++n) {
        simrec::CameraSetup c;
        c.channel = n;
        c.ip = "192.168.7." + std::to_string(20 + n);
        // The name is stored escaped, as the recorder sends it: "Cam%20" and 1 give "Cam%201",
        // which the dialog must show as "Cam 1".
        c.name = "Cam%20" + std::to_string(n);
        c.user = "cam";
        c.password = "cam-secret";
        cams.push_back(c);
    }
    cams[1].formats = {256, 1024};
    cams[1].resolutions = {"1280x720", "640x480"};
    cams[1].fpsUpper = 25;
    cams[2].brand = "55";
    cams[2].qualityUpper = 9;
    // Format 768 alone is the case where the two families differ: the plain recorder's slot gets
    // no size list for it, the Vorn one's does.
    cams[3].formats = {768};
    cams[3].ptz = true;
    // Above 65535, the highest port there is, so this channel's row must come up greyed.
    cams[7].httpPort = "99999";
    return cams;
}

// Fixture for the channel selection dialog. StartRecorder must run first in a test, since Request
// reads the recorder's address and port and Open needs the window it creates. What the dialog
// reports lands in results, and what it writes lands in slot and slotVorn.
class SelectCHDialogTest : public testsupport::AppPathTest {
protected:
    void SetUp() override {
        tamblet::CGI_SetDiagnostics(false);
        g_ZelmInfoEdit = {};
    }
    // The window goes before the recorder it talks to. The edit table is emptied again so that
    // nothing carries over into the next test.
    void TearDown() override {
        window.reset();
        Form_COM::Unload();
        recorder.reset();
        g_ZelmInfoEdit = {};
    }
    // Returns void so that ASSERT can be used in it. A failed start leaves only this helper, not
    // the calling test.
    void StartRecorder(std::vector<simrec::CameraSetup> cameras, std::chrono::milliseconds delay = 0ms) {
        simrec::RecorderSetup setup;
        setup.accounts = {{"admin", "test-admin"}};
        setup.cameras = std::move(cameras);
        // The delay is part of the setup the recorder is built from, so it has to be set before
        // the recorder is created.
        setup.faults.replyDelay = delay;
        recorder = std::make_unique<simrec::SimRecorder>(setup);
        std::string why;
        ASSERT_EQ(recorder->Start(&why), rt::kSuccess) << why;
        SetupHost::Install();
        window = std::make_unique<setupwindowtest::RealSetupWindow>();
        ASSERT_TRUE(window->shown());
    }
    // The request carries plain pointers to the fixture's two scratch slots. The fixture keeps
    // owning them, and they outlive the dialog because the window is reset in TearDown.
    SelectCHLogic::Request Request(const std::string& type, int16_t channels) {
        SelectCHLogic::Request r;
        r.address = recorder->Address();
        r.httpPort = recorder->HttpPort();
        r.user = "admin";
        r.password = "test-admin";
        r.iZelm = 0;
        r.iMaxCH = channels;
        r.sDeviceType = type;
        r.zelm = slot.get();
        r.vorn = slotVorn.get();
        return r;
    }
    // Results are collected in a list and not in a single variable, so a dialog that reported
    // twice would be noticed. The returned pointer turns null when the dialog deletes itself.
    QPointer<Form_SelectCH> Open(const SelectCHLogic::Request& r) {
        return Form_SelectCH::Open(window->get(), r,
                                   [this](const SelectCHLogic::Result& res) { results.push_back(res); });
    }
    // Checks the condition before the deadline, so one that already holds returns without handling
    // an event. The limit of 20 seconds leaves time for a recorder whose replies are delayed.
    static bool Loop(const std::function<bool()>& done, int limitMs = 20000) {
        const QDeadlineTimer deadline(limitMs);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    // The list as shown must be the model.
    static void ExpectListIsModel(const Form_SelectCH& d) {
        const auto& rows = d.logic().Rows();
        QTreeWidget* list = d.List_Channel();
        // Must be an ASSERT: the loop uses the list's count to index the model's rows and would
        // run past their end if the two differed.
        ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(rows.size()));
        for (int k = 0; k < list->topLevelItemCount(); ++k) {
            const QTreeWidgetItem* item = list->topLevelItem(k);
            const SelectCHLogic::Row& row = rows[static_cast<std::size_t>(k)];
            EXPECT_EQ(item->text(1), QString::number(row.channel));
            EXPECT_EQ(item->text(2).toStdString(), row.name);
            EXPECT_EQ(item->text(3).toStdString(), row.ip);
            EXPECT_EQ(item->checkState(0) == Qt::Checked, row.checked) << row.channel;
            // A greyed row must lose both flags, enabled and checkable; a row that can be imported
            // has both.
            EXPECT_EQ(item->flags().testFlag(Qt::ItemIsEnabled), !row.greyed) << row.channel;
            EXPECT_EQ(item->flags().testFlag(Qt::ItemIsUserCheckable), !row.greyed) << row.channel;
        }
    }

    std::unique_ptr<simrec::SimRecorder> recorder;
    std::unique_ptr<setupwindowtest::RealSetupWindow> window;
    std::unique_ptr<ZelmInfo> slot = std::make_unique<ZelmInfo>();
    std::unique_ptr<VornInfo> slotVorn = std::make_unique<VornInfo>();
    // Empty as long as the dialog hasn't reported, which is what the tests wait on.
    std::vector<SelectCHLogic::Result> results;
};

TEST_F(SelectCHDialogTest, ItShowsItsModelAndTheCloseBoxReportsADialogNotDone) {
    StartRecorder(SelectChPlainCameras());
    // A marker in the scratch slot. It is still there after the close, which shows that closing
    // writes nothing.
    slot->sSub_CH_IP[0] = "kept";
    QPointer<Form_SelectCH> d = Open(Request("Zelm", 8));
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->windowTitle(), QString::fromStdString(Module_PublicFunction::GetLangText(717)));
    EXPECT_EQ(d->lbZelm(2)->text().toStdString(), recorder->Address());
    EXPECT_EQ(d->lbZelm(3)->text(), QString::number(recorder->HttpPort()));
    // Open returns while the channels are still being read, so the rows are looked at only after
    // the wait.
    ASSERT_TRUE(Loop([&] { return !d->logic().Busy(); }));
    ASSERT_EQ(d->logic().Rows().size(), 8u);
    // Entry 7 is channel 8, whose port 99999 is out of range.
    EXPECT_TRUE(d->logic().Rows()[7].greyed);
    EXPECT_EQ(d->logic().Rows()[7].name, "Cam 8");
    EXPECT_EQ(d->logic().Rows()[0].name, "Cam 1");
    ExpectListIsModel(*d);

    // The operator's untick and tick go through the model; the greyed row
    // cannot be ticked.
    QTreeWidget* list = d->List_Channel();
    // Setting the state from code emits the tree's itemChanged signal just as a click would, and
    // the model has to follow it.
    list->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(d->logic().Rows()[2].checked);
    // The item flags hold back the operator but not code, so this call does change the tick. The
    // dialog has to refuse it in the model and take it back in the list, and the comparison with
    // the model checks both.
    list->topLevelItem(7)->setCheckState(0, Qt::Checked);
    EXPECT_FALSE(d->logic().Rows()[7].checked);
    ExpectListIsModel(*d);
    // The check column's header: all off (one row is ticked), then the others' headers do nothing.
    QHeaderView* header = list->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionPosition(0) + header->sectionSize(0) / 2, header->height() / 2));
    // With some rows still ticked, the click on the header clears them all instead of ticking the
    // rest.
    EXPECT_EQ(d->logic().Rows()[0].checked, false);
    // Five pixels inside the name column's title, a place where a sortable list would start
    // sorting.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionPosition(2) + 5, header->height() / 2));
    ExpectListIsModel(*d);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "1") << "the list is not re-sorted";

    d->close();
    ASSERT_TRUE(Loop([&] { return !results.empty(); }));
    EXPECT_EQ(results.size(), 1u);
    // The close box gives 0 and not written. The dialog's own Cancel button gives -1 and
    // cancelled, so a caller can tell the two apart.
    EXPECT_EQ(results[0].bDialogDone, 0);
    EXPECT_EQ(results[0].iSelectCHResult, SelectCHLogic::kNotWritten);
    EXPECT_EQ(slot->sSub_CH_IP[0], "kept");
    ASSERT_TRUE(Loop([&] { return d.isNull(); })) << "it deletes itself once closed";
}

TEST_F(SelectCHDialogTest, SubmitFillsTheScratchSlotWithThePlainRecordersConfiguration) {
    // Kept beside the copy handed to the recorder, so the expected values come from the cameras
    // themselves and not from the dialog.
    const auto cams = SelectChPlainCameras();
    StartRecorder(cams);
    QPointer<Form_SelectCH> d = Open(Request("Zelm", 8));
    // The pointer is tested first because the dialog could be gone before its reading ends.
    ASSERT_TRUE(Loop([&] { return d && !d->logic().Busy(); }));
    int importable = 0;
    for (const auto& row : d->logic().Rows()) importable += row.greyed ? 0 : 1;
    // Eight channels less the greyed one.
    EXPECT_EQ(importable, 7);
    QTest::mouseClick(d->Cmd_Submit(0), Qt::LeftButton);
    ASSERT_TRUE(Loop([&] { return !results.empty(); }));
    // -1 stands for true here, as it does for bChanged and the PTZ flag.
    EXPECT_EQ(results[0].bDialogDone, -1);
    EXPECT_EQ(results[0].iSelectCHResult, SelectCHLogic::kChannelsWritten);

    const ZelmInfo& z = *slot;
    EXPECT_EQ(z.bChanged, -1);
    // Stops before entry 7, the greyed channel, which is checked on its own after the loop.
    for (std::size_t c = 0; c < 7; ++c) {
        const simrec::CameraSetup& cam = cams[c];
        SCOPED_TRACE("channel " + std::to_string(c + 1));
        EXPECT_EQ(z.sSub_CH_Name[c], Module_PublicFunction::Unescape(cam.name));
        EXPECT_EQ(z.sSub_CH_IP[c], cam.ip);
        EXPECT_EQ(z.iSub_CH_HttpPort[c], 80);
        EXPECT_EQ(z.sSub_CH_UserName[c], "cam");
        EXPECT_EQ(z.sSub_CH_Password[c], "cam-secret");
        // The video ID counts from 1 while the slot's arrays count from 0: entry 0 holds ID 1.
        EXPECT_EQ(z.iSub_CH_VideoID[c], static_cast<int16_t>(c + 1));
        EXPECT_EQ(z.sSub_CH_Resolution[c], cam.resolutions.front());
        EXPECT_EQ(z.iCH_FPS[c], cam.fpsUpper);
        EXPECT_EQ(z.iCH_Quality[c], cam.qualityUpper);
        EXPECT_EQ(z.iCH_BitRate[c], cam.bitRateUpper);
        std::string formats;
        // Joins the format numbers with commas and puts none before the first: channel 2 gives
        // "256,1024".
        for (int f : cam.formats) formats += (formats.empty() ? "" : ",") + std::to_string(f);
        EXPECT_EQ(z.sCH_FMTList[c], formats);
        // The size check also guards the second index; with any other number of sizes an empty
        // text is expected.
        const std::string sizes =
            cam.resolutions.size() == 2 ? cam.resolutions[0] + "," + cam.resolutions[1] : "";
        const auto has = [&](int f) {
            return std::find(cam.formats.begin(), cam.formats.end(), f) != cam.formats.end();
        };
        // Three streams, each the sizes of its format or nothing; a single
        // list of MPEG4 alone cannot be told apart from MJPEG's.
        const std::string streams = (has(256) ? sizes : "") + ";" +
                                    (has(768) && cam.formats.size() > 1 ? sizes : "") + ";" +
                                    (has(1024) && cam.formats.size() > 1 ? sizes : "");
        // Channel 2 has formats 256 and 1024, so its first and third parts are filled and the
        // middle one is empty: "1280x720,640x480;;1280x720,640x480". Channel 4, with 768 alone,
        // gives ";;".
        EXPECT_EQ(z.sCH_ResolutionList[c], streams);
        EXPECT_EQ(z.sCH_FPS_Range[c], "1," + std::to_string(cam.fpsUpper));
        EXPECT_EQ(z.sCH_PTZ_Speed_Range[c], "1,8") << "the recorder's PTZ group";
        EXPECT_EQ(z.bSub_CH_PTZ[c], cam.ptz ? -1 : 0);
        // The quality range is expected for brand 55 alone. Channel 3 has that brand and an upper
        // quality of 9, hence "1,9"; for the other channels the text stays empty.
        EXPECT_EQ(z.sCH_Onvif_Quality[c], cam.brand == "55" ? "1,9" : "");
    }
    // Entry 2 is channel 3 again, the brand 55 camera.
    EXPECT_EQ(z.sCH_Onvif_H264_Resolution[2], "640x480,320x240");
    EXPECT_EQ(z.sSub_CH_IP[7], "") << "the greyed channel is not taken";
    // The recorder's 99999 must not reach the slot.
    EXPECT_EQ(z.iSub_CH_HttpPort[7], 80);
    // The camera password was copied into the slot above, yet it must not turn up in the log.
    EXPECT_EQ(appPath_.LogText().find("cam-secret"), std::string::npos);
}

TEST_F(SelectCHDialogTest, AVornRecordersChannelsComeThroughTheChannelDetail) {
    auto cams = SelectChPlainCameras();
    // Leaves channels 1 to 4 and so drops the one with the bad port; all four can be imported.
    cams.resize(4);
    cams[3].audio = 2;
    StartRecorder(cams);
    // The type text picks the family: "Zelm740" has the channels read the Vorn way, while "Zelm"
    // in the other tests takes the plain way.
    QPointer<Form_SelectCH> d = Open(Request("Zelm740", 4));
    ASSERT_TRUE(Loop([&] { return d && !d->logic().Busy(); }));
    ExpectListIsModel(*d);
    ASSERT_EQ(d->logic().Rows().size(), 4u);
    QTest::mouseClick(d->Cmd_Submit(0), Qt::LeftButton);
    ASSERT_TRUE(Loop([&] { return !results.empty(); }));
    EXPECT_EQ(results[0].iSelectCHResult, SelectCHLogic::kChannelsWritten);
    for (std::size_t c = 0; c < 4; ++c) {
        const simrec::CameraSetup& cam = cams[c];
        SCOPED_TRACE("channel " + std::to_string(c + 1));
        EXPECT_EQ(slot->sSub_CH_Name[c], Module_PublicFunction::Unescape(cam.name));
        EXPECT_EQ(slot->sSub_CH_IP[c], cam.ip);
        EXPECT_EQ(slot->iSub_CH_Brand[c], std::stoi(cam.brand));
        EXPECT_EQ(slot->iCH_FPS[c], cam.fpsUpper);
        // Values that only the Vorn family has go into the second scratch slot, under the same
        // channel index as the first.
        EXPECT_EQ(slotVorn->sCH_Vorn_Model[c], cam.model);
        EXPECT_EQ(slotVorn->lCH_Vorn_RTPSPort[c], cam.rtspPort);
        const VornStreamInfo& s = slotVorn->Stream[c];
        // The stream's place in the Vorn slot follows this order: 256 is stream 0, 768 stream 1
        // and 1024 stream 2.
        const int streamFormats[] = {256, 768, 1024};
        for (std::size_t k = 0; k < 3; ++k) {
            const bool streamed =
                std::find(cam.formats.begin(), cam.formats.end(), streamFormats[k]) != cam.formats.end();
            // A single format is enough here: channel 4 has its sizes in stream 1, where the plain
            // family leaves them out. Both sizes are indexed without a check, so every camera used
            // in this test needs at least two.
            EXPECT_EQ(s.sResolutionList[k], streamed ? cam.resolutions[0] + "," + cam.resolutions[1] : "")
                << k;
        }
    }
    EXPECT_EQ(slot->iSub_CH_Audio[3], 2);
    // The first slot gets the same list in its joined form, with the empty middle part for the
    // format channel 2 doesn't have.
    EXPECT_EQ(slot->sCH_ResolutionList[1], "1280x720,640x480;;1280x720,640x480");
}

TEST_F(SelectCHDialogTest, ASlowRecorderLeavesTheDialogDisabledWithItsIndicatorWhileTimersGoOn) {
    // Three seconds outlast the 1.2 seconds waited, so the first reply is still outstanding when
    // the dialog is checked.
    StartRecorder(SelectChPlainCameras(), 3000ms);
    QPointer<Form_SelectCH> d = Open(Request("Zelm", 8));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    Loop([] { return false; }, 1200);
    // A 20 ms timer could fire about 60 times in 1.2 seconds. A third of that is demanded, which a
    // busy machine can reach but a blocked event loop can't.
    EXPECT_GE(ticks, 20);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->logic().Busy());
    EXPECT_FALSE(d->List_Channel()->isEnabled());
    EXPECT_FALSE(d->Cmd_Submit(0)->isEnabled());
    EXPECT_FALSE(d->Cmd_Submit(1)->isEnabled());
    ASSERT_TRUE(d->Scope().Indicator()->isVisible());
    EXPECT_TRUE(d->Scope().IndicatorText().startsWith(
        QString::fromStdString(Module_PublicFunction::GetLangText(113) + " ")))
        << d->Scope().IndicatorText().toStdString();
    // The indicator is showing at this moment, so the check covers its text together with the
    // dialog's own.
    EXPECT_THAT(textfits::CutTexts(d), testing::IsEmpty());
    // Its Cancel ends the reading as a failure would, without a message.
    QTest::mouseClick(d->Scope().CancelButton(), Qt::LeftButton);
    // The reading ends within the click on Cancel; the buttons are enabled a little later, so the
    // test waits for them next.
    EXPECT_FALSE(d->logic().Busy());
    EXPECT_TRUE(d->logic().Rows().empty());
    ASSERT_TRUE(Loop([&] { return d->Cmd_Submit(1)->isEnabled(); }));
    EXPECT_TRUE(d->List_Channel()->isEnabled());
    // Cancelling the reading doesn't close the dialog: nothing is reported until the operator
    // leaves it by a button.
    EXPECT_TRUE(results.empty());
    QTest::mouseClick(d->Cmd_Submit(1), Qt::LeftButton);
    ASSERT_TRUE(Loop([&] { return !results.empty(); }));
    EXPECT_EQ(results[0].bDialogDone, -1);
    // The dialog's own Cancel counts as done, -1, with cancelled as the result.
    EXPECT_EQ(results[0].iSelectCHResult, SelectCHLogic::kCancelled);
}

}  // namespace

// The event-picture strip in the playback window offscreen at 1024 x 768:
// the slots' places, a fill from a real picture file decoded at slot size,
// the arrows lit under the pointer and back off it, a page turn by the
// arrow, and a click on a filled picture that halts and plays its event
// while an empty one takes no click; an event without a picture shows the
// one shipped for it. The installation is a new one: its database, no
// pictures.
#include "client/playback/Form_PlayBack.h"
#include "common/config/Module_DB_Access_EventLog.h"
#include "common/config/Module_DB_Access_EventQuery.h"
#include "common/runtime/AppGlobals.h"
#include "tests/client/monitor/FakeMonitorRequests.h"
#include "tests/client/playback/PlaybackFakes.h"
#include "tests/client/playback/PlaybackForm.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/support/TempAppPath.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <filesystem>

namespace playbacktest {

namespace {

QRect StripTwipsOf(const playback::Rect& r) {
    const PixelRect e =
        Edges({r.x / kTwipsPerPixel, r.y / kTwipsPerPixel, r.w / kTwipsPerPixel, r.h / kTwipsPerPixel});
    return {e.x, e.y, e.w, e.h};
}

class PlayBackStripFormTest : public testsupport::ConfigDbTest {
protected:
    PlaybackState state;
    dravik::FakeDravik dravik;
    monitortest::FakeRequests requests;
    std::vector<std::string> logged;

    void SetUp() override {
        ConfigDbTest::SetUp();
        // The pictures beside the programs, as the program finds them.
        AppGlobals::SetProgramFolder(CADDOW_BIN_DIR);
        ResetStation();
        AddRecorder(0, "Gate");
    }

    Form_PlayBack* OpenWithRequests() {
        PlayBackLogic::Seams seams;
        seams.log = [this](const std::string& source, const std::string& d) {
            logged.push_back(source + ": " + d);
        };
        seams.requests = &requests;
        return ShowPlaybackForm(state, dravik, std::move(seams));
    }
};

}  // namespace

TEST_F(PlayBackStripFormTest, SlotsShowTheirEventsAndArrowsLightUnderThePointer) {
    QPointer<Form_PlayBack> w = OpenWithRequests();
    const Layout& l = w->Logic().AppliedLayout();
    ASSERT_GE(l.iPicPerPage, 2);
    // Slot geometry: the picture 2085 x 1485 twips under the two labels.
    for (int i : {0, l.iPicPerPage - 1}) {
        const EventSlot& slot = l.eventSlots[size_t(i)];
        EXPECT_EQ(w->Control(Ctl::ImgEventShow, i)->geometry(),
                  StripTwipsOf({slot.picture.x, 480, kEventPictureW, kEventPictureH}))
            << i;
        EXPECT_EQ(w->Control(Ctl::Img_EventType, i)->pos(),
                  StripTwipsOf({slot.picture.x, 240, 0, 0}).topLeft());
        EXPECT_EQ(w->Control(Ctl::LbEventShowTime, i)->pos(),
                  StripTwipsOf({slot.picture.x + kEventTypeSide, 240, 0, 0}).topLeft());
    }

    // One event more than a page, the first with a red picture of its own.
    QImage red(320, 240, QImage::Format_RGB32);
    red.fill(Qt::red);
    const std::string file = (appPath_.path() / "event.jpg").string();
    ASSERT_TRUE(red.save(QString::fromStdString(file)));
    g_ZelmInfo[0].sZelm_DeviceType = "CaddowVorn";
    g_EventPlaybackList.assign(size_t(l.iPicPerPage + 1),
                               EventLogItem{"DI", 1, 1, 1'000'000'000, 0, file, 0});
    g_EventPlaybackList.emplace_back();
    state.iEventPageStart = 0;
    state.iEventPage = 0;
    requests.timers.clear();
    w->Strip().StartImageTimer();
    ASSERT_EQ(requests.timers.size(), 1u);
    EXPECT_EQ(requests.timers[0].first, 500);
    requests.Fire();
    auto* picture = static_cast<QLabel*>(w->Control(Ctl::ImgEventShow, 0));
    EXPECT_TRUE(picture->isEnabled());
    EXPECT_EQ(picture->pixmap().size(), picture->size()) << "decoded at the slot's size";
    EXPECT_GE(picture->pixmap().toImage().pixelColor(picture->width() / 2, picture->height() / 2).red(), 240);
    EXPECT_TRUE(w->Control(Ctl::Img_EventType, 0)->isVisible());
    EXPECT_EQ(w->Control(Ctl::Img_EventType, 0)->property("Picture").toInt(), 2);
    EXPECT_EQ(static_cast<QLabel*>(w->Control(Ctl::LbEventShowCH, 1))->text(), "No.2 NVR:1 CH:1");
    EXPECT_EQ(static_cast<QLabel*>(w->Control(Ctl::LbEventShowTime, 1))->text(), "2001/09/09 01:46:40");
    EXPECT_FALSE(w->Control(Ctl::ImgPageControl, 0)->isVisible());
    EXPECT_TRUE(w->Control(Ctl::ImgPageControl, 1)->isVisible());

    // The pointer over each arrow lights it; off it, both go back.
    QWidget* back = w->Control(Ctl::ImgPageControl, 0);
    QWidget* next = w->Control(Ctl::ImgPageControl, 1);
    for (QWidget* arrow : {back, next}) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(arrow, &enter);
    }
    EXPECT_EQ(back->property("Picture").toInt(), 28);
    EXPECT_EQ(next->property("Picture").toInt(), 30);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(next, &leave);
    EXPECT_EQ(back->property("Picture").toInt(), 27);
    EXPECT_EQ(next->property("Picture").toInt(), 29);

    // The next arrow's click turns the page once its fill ran.
    requests.timers.clear();
    QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_EQ(requests.timers.size(), 1u);
    requests.Fire();
    EXPECT_EQ(static_cast<QLabel*>(w->Control(Ctl::LbEventShowCH, 0))->text().toStdString(),
              "No." + std::to_string(l.iPicPerPage + 1) + " NVR:1 CH:1");
    EXPECT_FALSE(w->Control(Ctl::ImgEventShow, 1)->isEnabled());
    EXPECT_FALSE(w->Control(Ctl::LbEventShowCH, 1)->isVisible());
    EXPECT_TRUE(back->isVisible());

    // A click on the filled picture halts and plays its event's moment
    // (each control may wait for the answer to the one before).
    state.iCalYear = 2001;
    state.iCalMonth = 9;
    state.iSelDay = 9;
    requests.sent.clear();
    QTest::mouseClick(w->Control(Ctl::ImgEventShow, 0), Qt::LeftButton);
    for (int k = 0; k < 2 && !requests.pending.empty(); ++k) requests.Answer("");
    ASSERT_EQ(requests.sent.size(), 2u);
    EXPECT_NE(requests.sent[0].find("<Action>0</Action>"), std::string::npos) << requests.sent[0];
    EXPECT_NE(requests.sent[1].find("<Time>1000000000</Time>"), std::string::npos) << requests.sent[1];
    EXPECT_EQ(state.iPaneMode, 4) << "no chosen channel: the layout stays";
    QTest::mouseClick(w->Control(Ctl::ImgEventShow, 1), Qt::LeftButton);
    EXPECT_EQ(requests.sent.size(), 2u) << "an empty slot takes no click";
    EXPECT_TRUE(logged.empty()) << logged.front();
    w->Form_Unload();
    w->close();
}

// An event stored without a picture, read as the hour's load reads it: its
// slot shows the picture shipped for such events, and nothing is missing.
TEST_F(PlayBackStripFormTest, AnEventWithoutAPictureShowsThePictureShippedForIt) {
    QPointer<Form_PlayBack> w = OpenWithRequests();
    ASSERT_EQ(Module_DB_Access::SetEventLog("MD", 1, 1, 1'000'000'000, 1, 0, 0, 0, "", 0, 0, 0, -1), 1);
    ASSERT_EQ(Module_DB_Access::GetEventPlaybackData(1, "1", 999'999'000, 1'000'001'000, 300), 1);
    state.iEventPageStart = 0;
    state.iEventPage = 0;
    requests.timers.clear();
    w->Strip().StartImageTimer();
    ASSERT_EQ(requests.timers.size(), 1u);
    requests.Fire();

    auto* picture = static_cast<QLabel*>(w->Control(Ctl::ImgEventShow, 0));
    EXPECT_EQ(picture->property("Picture").toInt(), 0) << "not the mark of a missing picture";
    QImageReader reader(QString::fromStdString(
        (std::filesystem::path(CADDOW_BIN_DIR) / "Images" / "EventImage.jpg").string()));
    reader.setScaledSize(picture->size());
    const QImage shipped = reader.read();
    ASSERT_FALSE(shipped.isNull()) << "the picture is shipped";
    const QImage shown = picture->pixmap().toImage();
    ASSERT_EQ(shown.size(), picture->size());
    for (const QPoint at :
         {QPoint(1, 1), shown.rect().center(), QPoint(shown.width() - 2, shown.height() - 2)})
        EXPECT_EQ(shown.pixelColor(at).name(), shipped.pixelColor(at).name()) << at.x() << "," << at.y();
    EXPECT_TRUE(logged.empty()) << logged.front();
    const std::string log = appPath_.LogText();
    EXPECT_EQ(log.find("could not be loaded"), std::string::npos) << log;
    EXPECT_EQ(log.find("no picture"), std::string::npos) << log;
    w->Form_Unload();
    w->close();
}

}  // namespace playbacktest

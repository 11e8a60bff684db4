// The playback window offscreen: at 1024 x 768 and 1920 x 1080 its widgets
// take the places the layout computed, the panes' edges meet, a double
// click on a tile enlarges its pane, and the language switch cuts captions
// at the start for language 14, keeps font names under character set 128
// and leaves a numeric tag alone. With PLAYBACK_SCREENSHOTS set to a folder
// the test also saves what the window shows at both sizes.
#include "client/playback/Form_PlayBack.h"
#include "client/playback/PlayBackTransport.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access_RecIndex.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "tests/client/playback/PlaybackFakes.h"
#include "tests/client/playback/PlaybackForm.h"
#include "tests/support/TempAppPath.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace playbacktest {

namespace {

QRect PixelsOf(const playback::Rect& r) {
    const PixelRect e = Edges(r);
    return {e.x, e.y, e.w, e.h};
}

QRect TwipsOf(const playback::Rect& r) {
    return PixelsOf({r.x / kTwipsPerPixel, r.y / kTwipsPerPixel, r.w / kTwipsPerPixel, r.h / kTwipsPerPixel});
}

class PlayBackFormTest : public ::testing::Test {
protected:
    testsupport::TempAppPath app;
    PlaybackState state;
    dravik::FakeDravik dravik;
    std::vector<std::string> logged;
    int16_t language = 1;
    int16_t charset = 0;

    void SetUp() override {
        std::filesystem::copy(std::filesystem::path(CADDOW_BIN_DIR) / "Images",
                              std::filesystem::path(g_AppPath) / "Images",
                              std::filesystem::copy_options::recursive);
        ResetStation();
        AddRecorder(0, "Gate");
        AddRecorder(3, "Yard");
        language = g_Language;
        charset = g_Charset;
    }
    void TearDown() override {
        g_Language = language;
        g_Charset = charset;
    }

    Form_PlayBack* Open(int width, int height) {
        g_MonitorInfo = {MonitorInfoItem{0, 0, height, width}};
        PlayBackLogic::Seams seams;
        seams.log = [this](const std::string& source, const std::string& d) {
            logged.push_back(source + ": " + d);
        };
        return ShowPlaybackForm(state, dravik, std::move(seams));
    }

    static void Screenshot(Form_PlayBack* w, const char* name) {
        const char* folder = std::getenv("PLAYBACK_SCREENSHOTS");
        if (folder && *folder)
            w->grab().save(QString::fromLocal8Bit(folder) + "/" + QString::fromLatin1(name));
    }
};

}  // namespace

TEST_F(PlayBackFormTest, TheWidgetsTakeTheLayoutsPlacesAtBothSizes) {
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        QPointer<Form_PlayBack> w = Open(size.width(), size.height());
        EXPECT_TRUE(logged.empty()) << logged.front();
        EXPECT_EQ(w->size(), size);
        const Layout& l = w->Logic().AppliedLayout();
        for (int n = 0; n < playback::kSkinPieces; ++n)
            EXPECT_EQ(w->ImageSkin(n)->geometry(), PixelsOf(l.skin[size_t(n)])) << n;
        EXPECT_FALSE(w->ImageSkin(4)->pixmap().isNull());
        EXPECT_EQ(w->imgRetBtn(1)->pos(), PixelsOf(l.returnButton).topLeft());
        EXPECT_EQ(w->Frame_Panel()->geometry(), PixelsOf(l.panel));
        EXPECT_EQ(w->Frame_DateShow()->geometry(), TwipsOf(l.dateShow));
        for (int h : {0, 23}) EXPECT_EQ(w->Img_Hour(h)->geometry(), TwipsOf(l.hourBars[size_t(h)]));
        EXPECT_EQ(w->lbH(5)->pos(), TwipsOf(l.hourLabels[5]).topLeft());
        EXPECT_EQ(w->lbH(5)->font().pointSizeF(), 7);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(w->Img_PlayControl(k)->geometry(), TwipsOf(l.playControls[size_t(k)]));
        EXPECT_EQ(w->imfg_Indi_Time()->geometry(), PixelsOf(l.timeFrame));
        EXPECT_EQ(w->lb_PlayTime_Zelm()->text(), "");
        EXPECT_EQ(w->Img_PaintBar()->geometry(), PixelsOf(l.paintBar));
        EXPECT_EQ(w->Img_PaintBar()->x(), w->Logic().State().lIndicatorX[0]);
        EXPECT_EQ(w->Img_Indicator()->geometry(), PixelsOf(l.indicator));
        EXPECT_EQ(w->Frame_EventPICshow()->geometry(), PixelsOf(l.strip));
        // Every slot is in the strip and shown, its picture the empty one.
        for (int i = 0; i < l.iPicPerPage; ++i) {
            QWidget* picture = w->Control(Ctl::ImgEventShow, i);
            EXPECT_EQ(picture->parentWidget(), w->Frame_EventPICshow());
            EXPECT_EQ(picture->pos(), TwipsOf(l.eventSlots[size_t(i)].picture).topLeft()) << i;
            EXPECT_TRUE(picture->isVisible());
            EXPECT_FALSE(picture->isEnabled());
            EXPECT_FALSE(w->Control(Ctl::Img_EventType, i)->isVisible() && i > 0);
        }
        EXPECT_THROW(w->Control(Ctl::ImgEventShow, l.iPicPerPage), std::out_of_range);
        // The four panes share their edges and fill the video area.
        const QRect area = w->ImageSkin(4)->geometry();
        EXPECT_EQ(w->FrameVideo(0)->geometry().topLeft(), area.topLeft());
        EXPECT_EQ(w->FrameVideo(0)->geometry().right() + 1, w->FrameVideo(1)->x());
        EXPECT_EQ(w->FrameVideo(0)->geometry().bottom() + 1, w->FrameVideo(2)->y());
        EXPECT_EQ(w->FrameVideo(3)->geometry().bottomRight(), area.bottomRight());
        for (int i = 0; i < kPanes; ++i) {
            EXPECT_EQ(w->lbVideoTitle(i)->geometry(), QRect(0, 0, w->FrameVideo(i)->width(), 16));
            EXPECT_EQ(w->Video(i)->geometry(),
                      QRect(0, 16, w->FrameVideo(i)->width(), w->FrameVideo(i)->height() - 16));
            EXPECT_EQ(w->shapeICON_State(i)->geometry().right() + 1, w->FrameVideo(i)->width());
            EXPECT_EQ(w->PaneIcon(i, kIconAVI)->geometry().right() + 1, w->PaneIcon(i, kIconKeepRatio)->x());
            EXPECT_EQ(w->lbVideoTitle(i)->text(), QStringLiteral("PlayBack-%1").arg(i + 1));
        }
        // The recorders, the first chosen.
        EXPECT_EQ(w->Combo_Zelm()->count(), 2);
        EXPECT_EQ(w->Combo_Zelm()->itemText(1), "4:Yard");
        EXPECT_EQ(w->RecorderText(), "1:Gate");
        EXPECT_TRUE(w->Timer(Timer::Timer_Avi).isActive());
        EXPECT_EQ(w->Timer(Timer::Timer_Avi).interval(), 500);
        Screenshot(w, size.width() == 1024 ? "playback-1024x768.png" : "playback-1920x1080.png");
        w->imgRetBtn_Click(1);
        EXPECT_FALSE(w && w->Loaded());
        QTest::qWait(1);
    }
}

TEST_F(PlayBackFormTest, ADoubleClickOnATileEnlargesItsPane) {
    QPointer<Form_PlayBack> w = Open(1024, 768);
    const QRect area = w->ImageSkin(4)->geometry();
    QTest::mouseDClick(w->Video(1), Qt::LeftButton);
    EXPECT_EQ(w->Logic().State().iPaneMode, 1);
    EXPECT_TRUE(w->FrameVideo(1)->isVisible());
    EXPECT_FALSE(w->FrameVideo(0)->isVisible());
    EXPECT_EQ(w->FrameVideo(1)->geometry(), area);
    QTest::mouseDClick(w->Video(1), Qt::RightButton);
    EXPECT_EQ(w->Logic().State().iPaneMode, 4);
    EXPECT_TRUE(w->FrameVideo(0)->isVisible());
    delete w.data();
}

TEST_F(PlayBackFormTest, TheLanguageSwitchCutsFitsAndKeepsFonts) {
    QPointer<Form_PlayBack> w = Open(1024, 768);
    QWidget* icon = w->PaneIcon(0, kIconAVI);
    EXPECT_EQ(icon->toolTip(), "Convert to AVI");
    auto* speed = static_cast<QLabel*>(w->Control(Ctl::lnPlayInfo, 4));
    EXPECT_EQ(speed->text(), "Speed:");
    EXPECT_EQ(w->windowTitle(), "Playback");

    // A caption too wide for its control: the start kept, or under
    // language 14 the end.
    speed->setProperty(UiLanguage::kTagProperty, QStringLiteral("Caption:211"));
    speed->setFixedWidth(QFontMetrics(speed->font()).horizontalAdvance(QStringLiteral("Event L~")) + 2);
    w->ChangeLanguage();
    EXPECT_TRUE(speed->text().endsWith('~')) << speed->text().toStdString();
    EXPECT_TRUE(speed->text().startsWith('E'));
    g_Language = 14;
    w->ChangeLanguage();
    EXPECT_TRUE(speed->text().startsWith('~')) << speed->text().toStdString();

    // Character set 128 keeps the font names; any other sets "Verdana".
    QWidget* title = w->lbVideoTitle(0);
    title->setFont(QFont(QStringLiteral("Courier")));
    g_Language = 4;
    g_Charset = 128;
    w->ChangeLanguage();
    EXPECT_EQ(title->font().family(), "Courier");
    EXPECT_EQ(title->property(UiLanguage::kCharsetProperty).toInt(), 128);
    g_Charset = 0;
    w->ChangeLanguage();
    EXPECT_EQ(title->font().family(), "Verdana");

    // A numeric tag is left alone.
    auto* yearBar = static_cast<QLabel*>(w->Control(Ctl::Label_YearBar, 0));
    yearBar->setProperty(UiLanguage::kTagProperty, QStringLiteral("170"));
    yearBar->setFont(QFont(QStringLiteral("Courier")));
    w->ChangeLanguage();
    EXPECT_EQ(yearBar->font().family(), "Courier");
    EXPECT_NE(yearBar->text(), "Search");
    delete w.data();
}

TEST_F(PlayBackFormTest, AClickOnTheAviIconRecordsThePaneAndTheTimerAnimatesIt) {
    QPointer<Form_PlayBack> w = Open(1024, 768);
    PlaybackState& s = w->Logic().State();
    s.colPlayCH = {2};
    s.bPlaybackOn = true;
    w->Video(0)->SetlCurrentChannel(2115);
    dravik.ClearCalls();
    QTest::mouseClick(w->PaneIcon(0, kIconAVI), Qt::LeftButton);
    EXPECT_EQ(dravik.CallIds(), (std::vector<int>{28, 27}));
    EXPECT_TRUE(s.bPaneAVIRec[0]);
    QLabel* icon = w->PaneIcon(0, kIconAVI);
    EXPECT_TRUE(QTest::qWaitFor([&] { return icon->property("Picture").toInt() == 37; }, 2000));
    // A click on the tile's other icons reaches the tile.
    QTest::mouseClick(w->PaneIcon(0, kIconImgEnhance), Qt::LeftButton);
    EXPECT_TRUE(w->Video(0)->bImageEnhanceOn());
    delete w.data();
}

TEST_F(PlayBackFormTest, TheTimeBarSeeksByClickAndByDraggingTheIndicator) {
    constexpr int32_t kHour = 1706749200;  // 2024-02-01 01:00:00 UTC
    QPointer<Form_PlayBack> w = Open(1024, 768);
    PlaybackState& s = w->Logic().State();
    s.lHourBegin = kHour;
    QTest::mouseClick(w->Img_PaintBar(), Qt::LeftButton, {}, QPoint(180, 5));
    EXPECT_EQ(s.lPlayTime, 0) << "no hour on the bar";

    s.bTimeBarReady = true;
    QTest::mouseClick(w->Img_PaintBar(), Qt::RightButton, {}, QPoint(180, 5));
    EXPECT_EQ(s.lPlayTime, kHour + 1800);
    QLabel* indicator = w->Img_Indicator();
    EXPECT_EQ(indicator->x() + indicator->width() / 2, s.lIndicatorX[0] + 180);

    // The indicator keeps the mouse while the button is held.
    const QPoint middle(indicator->width() / 2, 5);
    QTest::mousePress(indicator, Qt::LeftButton, {}, middle);
    EXPECT_TRUE(s.bIndicatorDrag);
    // A move while the button is held, as the grab delivers it.
    const QPoint to = middle + QPoint(-90, 0);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(indicator->mapTo(w.data(), to)),
                     QPointF(indicator->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(indicator, &move);
    QTest::mouseRelease(indicator, Qt::LeftButton, {}, middle + QPoint(-90, 0));
    EXPECT_FALSE(s.bIndicatorDrag);
    // The pointer's x becomes the indicator's left edge: 97 pixels from the
    // bar's start less half the indicator.
    EXPECT_EQ(indicator->x(), s.lIndicatorX[0] + 90);
    EXPECT_EQ(s.lPlayTime, kHour + 970);
    delete w.data();
}

}  // namespace playbacktest

namespace playbacktest {

namespace {

QColor PbBack(QTableWidget* grid, int row, int col) {
    QTableWidgetItem* item = grid->item(row, col);
    return item ? item->background().color() : QColor();
}

}  // namespace

TEST_F(PlayBackFormTest, TheSearchPanelPaintsItsCellsAndHourBarsFromTheirStates) {
    g_ZelmAlive.fill(-1);
    g_ZelmInfo[0].iZelm_Maxchannel = 4;
    g_ZelmInfo[0].sSub_CH_IP[0] = "cam1";
    g_ZelmInfo[0].sSub_CH_IP[1] = "cam2";
    QPointer<Form_PlayBack> w = Open(1024, 768);
    QTableWidget* channels = w->Grid(playback::Grid::Grid_Zelm_SubCH);
    EXPECT_EQ(channels->rowCount(), 3) << "two cell rows and their separator";
    EXPECT_EQ(channels->columnCount(), 15);
    EXPECT_EQ(channels->item(0, 2)->text(), "2");
    EXPECT_EQ(PbBack(channels, 0, 2), QColor(0x01, 0x01, 0x01));
    EXPECT_EQ(PbBack(channels, 0, 4), QColor(0xD9, 0xD9, 0xD9)) << "no camera address";
    EXPECT_EQ(PbBack(channels, 2, 14), QColor(0xD9, 0xD9, 0xD9));

    // A real click on channel 2's cell chooses it, after the panes let go.
    w->Video(1)->SetsOsdString(QStringLiteral("CH9"));
    const QRect cell = channels->visualItemRect(channels->item(0, 2));
    QTest::mouseClick(channels->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(state.colSelCH, std::vector<int16_t>{2});
    EXPECT_TRUE(w->Video(1)->sOsdString().isEmpty());
    EXPECT_EQ(PbBack(channels, 0, 2), QColor(0x00, 0x00, 0xFF));
    EXPECT_EQ(channels->item(0, 2)->foreground().color(), QColor(0xFF, 0x00, 0x00));

    // A searched month: 1 March 2025 (a Saturday) recorded, the 2nd not.
    state.iCalYear = 2025;
    state.iCalMonth = 3;
    state.iSearchYear = 2025;
    state.iSearchMonth = 3;
    state.bSearched = true;
    state.sRecDays = "1" + std::string(30, '0');
    state.lRecBegin = 1;
    state.lRecEnd = 2'000'000'000;
    w->Search()->PutDay(0, 2025, 3);
    QTableWidget* month = w->Grid(playback::Grid::Grid_DateShow);
    EXPECT_EQ(month->item(0, 12)->text(), "1");
    EXPECT_EQ(PbBack(month, 0, 12), QColor(0x55, 0x55, 0x55));
    EXPECT_EQ(month->item(0, 12)->foreground().color(), QColor(0xFF, 0x00, 0x00)) << "Saturday";
    EXPECT_EQ(PbBack(month, 2, 0), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(month->item(10, 2)->text(), "31");
    EXPECT_EQ(month->item(2, 2)->foreground().color(), QColor(0xFF, 0xFF, 0xFF));

    // Hour bars: hour 2 recorded and framed, hour 3 not.
    g_HourRecMap = {};
    g_HourRecMap[2] = std::string(360, '1');
    state.iSelDay = 1;
    EXPECT_TRUE(w->Search()->GetRecordDate(2));
    const QImage recorded = w->Img_Hour(2)->pixmap().toImage();
    EXPECT_EQ(recorded.pixelColor(4, 20), QColor(0x37, 0x37, 0x37));
    EXPECT_EQ(recorded.pixelColor(0, 0), QColor(0xFF, 0x00, 0x00));
    EXPECT_TRUE(w->Img_Hour(2)->isEnabled());
    EXPECT_EQ(w->Img_Hour(3)->pixmap().toImage().pixelColor(4, 20), QColor(0x80, 0x80, 0x80));
    EXPECT_FALSE(w->Img_Hour(3)->isEnabled());

    // Only an enabled bar passes its click on.
    std::vector<int16_t> clicked;
    w->SetHourClick([&](int16_t h) { clicked.push_back(h); });
    QTest::mouseClick(w->Img_Hour(3), Qt::LeftButton);
    QTest::mouseClick(w->Img_Hour(2), Qt::LeftButton);
    EXPECT_EQ(clicked, std::vector<int16_t>{2});
    w->Form_Unload();
    w->close();
}

}  // namespace playbacktest

namespace playbacktest {

// The transport buttons light up under the pointer once an hour is loaded;
// the background, the panel and the skin give every button its normal face
// back (the skin also the page buttons' and the return button's).
TEST_F(PlayBackFormTest, TheButtonsFacesFollowThePointer) {
    QPointer<Form_PlayBack> w = Open(1024, 768);
    QLabel* play = nullptr;
    QLabel* background = w->findChild<QLabel*>(QStringLiteral("Img_PlayControlBG"));
    QLabel* skin = w->findChild<QLabel*>(QStringLiteral("ImageSkin"));
    for (QLabel* b : w->findChildren<QLabel*>(QStringLiteral("Img_PlayControl")))
        if (b->property("Index").toInt() == playback::kPlay) play = b;
    ASSERT_TRUE(play && background && skin);
    const auto face = [&] { return play->property("Picture").toInt(); };
    const auto hover = [](QWidget* over) {
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(over->mapTo(over->window(), QPoint(2, 2))),
                         QPointF(over->mapToGlobal(QPoint(2, 2))), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(over, &move);
    };
    hover(play);
    EXPECT_EQ(face(), 0) << "no hour loaded: the design face stays";
    w->Logic().State().bHourLoaded = true;
    hover(play);
    EXPECT_EQ(face(), 20);
    hover(background);
    EXPECT_EQ(face(), 19);
    hover(play);
    hover(skin);
    EXPECT_EQ(face(), 19);
    // The return button: its highlighted face takes over under the
    // pointer; the skin gives the normal one back.
    QLabel* returnFace[2] = {w->imgRetBtn(0), w->imgRetBtn(1)};
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(returnFace[1], &enter);
    EXPECT_TRUE(returnFace[0]->isVisible());
    EXPECT_FALSE(returnFace[1]->isVisible());
    hover(skin);
    EXPECT_FALSE(returnFace[0]->isVisible());
    EXPECT_TRUE(returnFace[1]->isVisible());
    delete w.data();
}

}  // namespace playbacktest

namespace playbacktest {

namespace {

// The shape a face draws, read from its opaque pixels column by column: a
// run of columns is "<" a triangle pointing left, ">" one pointing right,
// "|" a bar and "#" a block; runs part at an empty column or a jump in
// height.
std::string FaceShape(const QPixmap& face) {
    const QImage img = face.toImage().convertToFormat(QImage::Format_ARGB32);
    std::vector<int> heights;
    for (int x = 0; x < img.width(); ++x) {
        int h = 0;
        for (int y = 0; y < img.height(); ++y) h += qAlpha(img.pixel(x, y)) > 127;
        heights.push_back(h);
    }
    std::string shape;
    std::vector<int> run;
    const auto close = [&] {
        if (run.empty()) return;
        const auto [low, high] = std::minmax_element(run.begin(), run.end());
        if (*high - *low <= 2)
            shape += run.size() >= 6 ? '#' : '|';
        else
            shape += run.front() > run.back() ? '>' : '<';
        run.clear();
    };
    for (int h : heights) {
        if (h == 0 || (!run.empty() && std::abs(h - run.back()) > 4)) close();
        if (h > 0) run.push_back(h);
    }
    close();
    return shape;
}

}  // namespace

// Every transport button wears the picture of what it does, normal and
// under the pointer, and the state picture after a press is the pressed
// button's highlighted face.
TEST_F(PlayBackFormTest, EachTransportButtonShowsThePictureOfItsAction) {
    QPointer<Form_PlayBack> w = Open(1024, 768);
    PlaybackState& s = w->Logic().State();
    std::array<QLabel*, 6> buttons{};
    for (QLabel* b : w->findChildren<QLabel*>(QStringLiteral("Img_PlayControl")))
        buttons.at(size_t(b->property("Index").toInt())) = b;
    QLabel* stateFace = w->findChild<QLabel*>(QStringLiteral("imgPlayState"));
    ASSERT_TRUE(stateFace);
    // Fast reverse, stop, play, pause, fast forward, next.
    const std::array<std::string, 6> drawn{"<<", "#", ">", "||", ">>", ">|"};
    s.bHourLoaded = true;
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(buttons[size_t(k)]);
        EXPECT_EQ(FaceShape(buttons[size_t(k)]->pixmap()), drawn[size_t(k)]) << "normal face";
        w->Logic().Img_PlayControl_MouseMove(int16_t(k));
        const QPixmap lit = buttons[size_t(k)]->pixmap();
        EXPECT_EQ(FaceShape(lit), drawn[size_t(k)]) << "highlighted face";
        // Fast reverse, fast forward and next act while playing.
        s.bPlaybackOn = true;
        s.bStopped = false;
        w->Logic().Img_PlayControl_Click(int16_t(k));
        EXPECT_EQ(stateFace->pixmap().toImage(), lit.toImage()) << "state picture";
    }
    delete w.data();
}

}  // namespace playbacktest

// The player's main window offscreen on the real modules: the command line's
// export plays into the video area, and the database switch opens the
// Playback Setting dialog on its folder.
#include "player/windows/CPlayerDlg.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <filesystem>

#include "player/app/CPlayerApp.h"
#include "player/engine/FCC.h"
#include "player/windows/CAboutDlg.h"
#include "player/windows/CConsistencyCheckDlg.h"
#include "player/windows/CPlaybackSettingDlg.h"
#include "player/windows/CVideoPaneDlg.h"
#include "player/windows/PlayerVideoArea.h"
#include "player/windows/SkinButton.h"
#include "player/windows/SkinSlider.h"
#include "tests/player/app/FakePlayerModules.h"
#include "tests/player/engine/AviTestFiles.h"
#include "tools/testclips/ClipReference.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder named after the process, so test programs running side by side do not share
// one. Tests in one process do reuse the name, one after another, and the destructor empties it
// between them. Declare it before the player and the window: locals are destroyed in reverse
// order, so the folder goes after whatever may still have its files open.
struct WindowFolder {
    WindowFolder() {
        path = fs::temp_directory_path() / ("player-window-" + std::to_string(::getpid()));
        fs::create_directories(path);
    }
    ~WindowFolder() { fs::remove_all(path); }
    fs::path path;
};

// Feeds the player a command line as main() would, with a program name in front of args. The
// pointers borrow the strings of args, so they hold for the duration of the call and no longer.
void ParseArgs(CPlayerApp& app, const std::vector<std::string>& args) {
    std::vector<const char*> argv{"Ombrel"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    app.ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(CPlayerDlg, TheCommandLinesExportPlaysIntoTheVideoArea) {
    WindowFolder folder;
    const testclips::Clip clip = avitest::LoadClip(testclips::kClipH264);
    const fs::path file = avitest::WriteCycleExport(folder.path, clip, 60, false, true);
    const auto reference = testclips::DecodeReference(clip);
    // An empty reference would make the modulo further down divide by zero.
    ASSERT_FALSE(reference.empty());
    CPlayerApp app;
    ParseArgs(app, {file.string()});
    CPlayerDlg window(app);
    window.show();
    window.OpenFromCommandLine();
    EXPECT_EQ(app.State().transport.load(), TransportState::Playing);
    EXPECT_TRUE(window.ValidateAction()->isEnabled()) << "the export carries a digest";
    PlayerVideoArea* video = window.VideoArea();
    // qWaitFor runs the event loop while it waits, up to 10 s, so the window keeps working. Going
    // on without a picture would leave nothing to compare, hence the ASSERT.
    ASSERT_TRUE(QTest::qWaitFor([&] { return video->PicturesComposed() >= 3; }, 10000));
    // The picture and its frame number are taken back to back, because the comparison makes sense
    // only if they belong together.
    const QImage surface = video->Surface();
    const int64_t frame = video->SurfaceFrame();
    ASSERT_GE(frame, 0);
    // The export repeats the clip without fillers: the index names the picture.
    const testclips::Picture& ref = reference[static_cast<std::size_t>(frame) % reference.size()];
    // The row loop takes the width and height from the reference, so the sizes have to agree
    // before any surface line is read.
    ASSERT_EQ(surface.size(), QSize(ref.width, ref.height));
    // QImage wraps the reference's bytes without copying them, so reference must outlive it. The
    // line length is passed because QImage otherwise expects lines padded to 4 bytes: a width of
    // 322 gives 966 bytes here, where QImage would step 968.
    QImage expected(ref.bgr.data(), ref.width, ref.height, ref.width * 3, QImage::Format_BGR888);
    double diff = 0;
    for (int y = 0; y < ref.height; ++y)
        diff += testclips::MeanAbsDiff(surface.constScanLine(y), expected.constScanLine(y),
                                       static_cast<std::size_t>(ref.width) * 3);
    // diff is a sum of row means, so dividing by the height gives the mean per colour byte. The
    // limit leaves room for small rounding differences between two conversions to BGR.
    EXPECT_LT(diff / ref.height, 2.0);
    // The window fitted itself to the picture; the picture is painted letterboxed.
    QTest::qWait(100);
    const QImage grab = video->grab().toImage();
    const QRect area = video->PictureRect();
    ASSERT_FALSE(area.isEmpty());
    EXPECT_NE(grab.pixelColor(area.center()), QColor(Qt::black));
    window.OnExit();
    EXPECT_FALSE(window.isVisible());
}

TEST(CPlayerDlg, TheDatabaseSwitchOpensThePlaybackSettingDialogOnItsFolder) {
    WindowFolder folder;
    CPlayerApp app;
    ParseArgs(app, {"-mdb", folder.path.string()});
    CPlayerDlg window(app);
    window.show();
    window.OpenFromCommandLine();
    // The cast gives null both when no dialog is open and when it is one of another class, so a
    // single check covers the two cases.
    auto* dialog = qobject_cast<CPlaybackSettingDlg*>(window.OpenDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // The folder was passed without a trailing slash; the dialog holds it with one.
    EXPECT_EQ(dialog->Folder(), QString::fromStdString(folder.path.string() + "/"));
    dialog->reject();
}

// The program icon, big and small, on the main window and the dialogs it
// opens (the about box shows it too).
TEST(CPlayerDlg, TheWindowAndItsDialogsCarryTheProgramIcon) {
    WindowFolder folder;
    CPlayerApp app;
    ParseArgs(app, {"-mdb", folder.path.string()});
    CPlayerDlg window(app);
    window.show();
    // Image comparison takes the pixel format into account, so both sides are converted to ARGB32
    // first.
    const QImage big = QImage(QStringLiteral(":/skin/program-32.png")).convertToFormat(QImage::Format_ARGB32);
    // Two null images compare equal, so a missing resource must stop the test here.
    ASSERT_FALSE(big.isNull());
    auto carries = [&](QWidget* w) {
        const QIcon icon = w->windowIcon();
        // The list comparison depends on order: 16 x 16 comes before 32 x 32.
        EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}})) << w->metaObject()->className();
        EXPECT_EQ(icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32), big);
    };
    carries(&window);
    window.OpenFromCommandLine();
    ASSERT_NE(window.OpenDialog(), nullptr);
    carries(window.OpenDialog());
    // Each dialog is closed before the next one opens, so that OpenDialog() cannot hand back the
    // earlier one.
    window.OpenDialog()->close();
    window.OnOsdSetting();
    ASSERT_NE(window.OpenDialog(), nullptr);
    carries(window.OpenDialog());
    window.OpenDialog()->close();
    window.OnAbout();
    auto* about = qobject_cast<CAboutDlg*>(window.OpenDialog());
    ASSERT_NE(about, nullptr);
    carries(about);
    EXPECT_EQ(about->IconLabel()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32), big);
    about->close();
}

TEST(CPlayerDlg, AFailedStartIsShownOnceAndTheWindowOpensWithoutPlayback) {
    WindowFolder folder;
    const fs::path file =
        avitest::WriteCycleExport(folder.path, avitest::LoadClip(testclips::kClipH264), 10, false);
    playertest::CallLog log;
    // The fake modules work on this log, and the failure has to be set before the player and its
    // window start up.
    log.failOn = "MPM_CreateMediaCache 2";
    CPlayerApp app(std::make_unique<playertest::FakePlayerModules>(log));
    ParseArgs(app, {file.string()});
    CPlayerDlg window(app);
    window.show();
    // The message is already up before OpenFromCommandLine() is called. Control has returned to
    // the test, so the box does not block in an event loop of its own.
    auto* box = qobject_cast<QMessageBox*>(window.OpenDialog());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QStringLiteral("playback is not available")));
    box->accept();
    // Gives the event loop a turn to finish closing the box before the window is asked for its
    // open dialog again.
    QTest::qWait(20);
    window.OpenFromCommandLine();
    EXPECT_EQ(window.OpenDialog(), nullptr) << "shown once, and no file opened";
    EXPECT_FALSE(app.State().loaded.load());
}

TEST(CPlayerDlg, ValidateChecksTheOpenExportAndResumesPlayback) {
    WindowFolder folder;
    const fs::path file =
        avitest::WriteCycleExport(folder.path, avitest::LoadClip(testclips::kClipH264), 30, false, true);
    CPlayerApp app;
    ParseArgs(app, {file.string()});
    CPlayerDlg window(app);
    window.show();
    window.OpenFromCommandLine();
    ASSERT_TRUE(window.ValidateAction()->isEnabled());
    window.ValidateAction()->trigger();
    EXPECT_EQ(app.State().transport.load(), TransportState::Paused);
    // findChild searches the window's object tree, so the check dialog has to be a child of the
    // window to be found.
    auto* check = window.findChild<CConsistencyCheckDlg*>();
    ASSERT_NE(check, nullptr);
    // The check goes on while the event loop runs, so the status is polled until it leaves the
    // running state, for at most 10 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return check->Status() != FCC_STATUS_RUNNING; }, 10000));
    EXPECT_EQ(check->Status(), FCC_STATUS_AUTHENTIC);
    check->accept();
    // Opening the check paused playback; accepting the finished check has to set it going again.
    EXPECT_EQ(app.State().transport.load(), TransportState::Playing);
}

// Mean absolute difference of two pictures of one size, per channel.
double PictureDiff(const QImage& a, const QImage& b) {
    // Both pictures become packed 24-bit RGB, so width * 3 bytes cover the pixels of a row and any
    // padding stays out of the sum. The loop takes its bounds from the first picture, so the
    // second must be at least as large.
    const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        sum += testclips::MeanAbsDiff(x.constScanLine(row), y.constScanLine(row),
                                      static_cast<std::size_t>(x.width()) * 3);
    // For empty pictures this is 0 / 0, a NaN, which fails the callers' less-than checks.
    return sum / x.height();
}

// A shown window playing a ten-second export (fast forward does not reach
// its end while a test looks), with its first pictures composed.
struct PlayingWindow {
    // ASSERT macros return from the function they stand in and cannot be used in a constructor, so
    // the outcome is kept in opened for each test to check first. If the file does not open, the
    // && skips the wait for pictures.
    PlayingWindow() {
        const fs::path file =
            avitest::WriteCycleExport(folder.path, avitest::LoadClip(testclips::kClipH264), 250, false);
        window.show();
        opened = window.OpenAviPath(QString::fromStdString(file.string())) &&
                 QTest::qWaitFor([&] { return window.VideoArea()->PicturesComposed() >= 2; }, 10000);
    }
    // The order matters: the window refers to the player and both work with files in the folder,
    // so destruction runs window, player, folder.
    WindowFolder folder;
    CPlayerApp app;
    CPlayerDlg window{app};
    bool opened = false;
};

TEST(CPlayerDlg, ButtonsLetterboxSnapshotDropAndFullScreenAt1024x768) {
    PlayingWindow p;
    ASSERT_TRUE(p.opened);
    CPlayerDlg& window = p.window;
    CPlayerApp& app = p.app;
    const WindowFolder& folder = p.folder;
    PlayerVideoArea* video = window.VideoArea();
    // The window fitted its client area to the picture with the controls'
    // room, and no narrower than the controls need.
    const QSize picture = video->SurfaceSize();
    // The picture gets 20 pixels of extra width and 105 of extra height, with 443 as the least
    // width. A 352 x 288 picture would give 443 x 393, a 640 x 480 one 660 x 585.
    const QSize fitted(std::max(443, picture.width() + 20), picture.height() + 105);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.centralWidget()->size() == fitted; }, 2000));
    window.resize(1024, 768);
    QTest::qWait(60);

    // The buttons drive the engine; Play and Pause take turns.
    PlayerState& s = app.State();
    // While a file plays, the Pause button is the visible one of the pair; in fast forward, below,
    // it is Play.
    EXPECT_TRUE(window.Button(kBtnPause)->isVisible());
    window.Button(kBtnFastForward)->click();
    window.Button(kBtnFastForward)->click();
    EXPECT_EQ(s.transport.load(), TransportState::FastForward);
    EXPECT_EQ(s.speed.load(), 4);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.SpeedLabel()->text() == QStringLiteral("4x"); }, 2000));
    EXPECT_TRUE(window.Button(kBtnPlay)->isVisible());
    window.Button(kBtnStop)->click();
    EXPECT_EQ(s.transport.load(), TransportState::Stopped);
    window.Button(kBtnPlay)->click();
    EXPECT_EQ(s.transport.load(), TransportState::Playing);
    // Two more pictures are required after the restart, so a single one left over from before the
    // stop does not pass for playback.
    const uint64_t before = video->PicturesComposed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return video->PicturesComposed() > before + 1; }, 10000));
    // A click beside the thumb pages the slider and seeks where it landed.
    SkinSlider* position = window.PositionSlider();
    // Worked out before the click, since the click changes the value. The click lands 3 pixels
    // from the right end, yet the slider is to move by one page step and not jump there.
    const int landed = position->value() + position->pageStep();
    QTest::mouseClick(position, Qt::LeftButton, {}, QPoint(position->width() - 3, position->height() / 2));
    EXPECT_EQ(position->value(), landed);
    EXPECT_EQ(s.seekSlider.load(), landed);
    // The volume dragged to 0 switches the sound off.
    SkinSlider* volume = window.VolumeSlider();
    // The press has to hit the thumb to begin a drag; beside it, a click pages the slider, as
    // above. The pointer then goes to the left end, which is 0.
    QTest::mousePress(volume, Qt::LeftButton, {}, volume->ThumbRect().center());
    QTest::mouseMove(volume, QPoint(0, volume->height() / 2));
    QTest::mouseRelease(volume, Qt::LeftButton, {}, QPoint(0, volume->height() / 2));
    EXPECT_EQ(volume->value(), 0);
    EXPECT_FALSE(window.Logic().AudioOn());
    // Pausing holds one picture still, so the grab, the surface and the snapshot below can be
    // compared with each other. The wait lets the last picture reach the screen.
    window.Button(kBtnPause)->click();
    EXPECT_EQ(s.transport.load(), TransportState::Paused);
    QTest::qWait(100);

    // Letterboxed: the area is wider than the picture, with black bars beside it.
    const QImage grab = video->grab().toImage();
    const QRect area = video->PictureRect();
    // The bars are sampled at half their width, so they must be wide enough for that point to lie
    // clear of the picture's edge. A top of 0 means the picture takes the full height and the bars
    // are at the sides.
    ASSERT_GT(area.left(), 10);
    EXPECT_EQ(area.top(), 0);
    EXPECT_EQ(grab.pixelColor(area.left() / 2, grab.height() / 2), QColor(Qt::black));
    EXPECT_EQ(grab.pixelColor(grab.width() - area.left() / 2, grab.height() / 2), QColor(Qt::black));
    // The picture is scaled here separately from the window's own painting. The two may
    // interpolate differently, so the limit is looser than for unscaled pictures.
    const QImage scaledShown = video->Surface().scaled(area.size());
    EXPECT_LT(PictureDiff(grab.copy(area), scaledShown), 12.0);

    // The snapshot decodes to the picture shown.
    const QString jpeg = QString::fromStdString((folder.path / "a.jpg").string());
    QString error;
    ASSERT_TRUE(window.SaveSnapshot(jpeg, &error)) << error.toStdString();
    const QImage shown = video->Surface();
    const QImage decoded(jpeg);
    ASSERT_EQ(decoded.size(), shown.size());
    // JPEG is lossy, so the decoded picture is close to the one shown but not identical.
    EXPECT_LT(PictureDiff(decoded, shown), 6.0);

    // A dropped "a.jpg" opens as an image.
    ASSERT_TRUE(window.OpenDroppedPath(jpeg));
    EXPECT_EQ(s.sourceKind.load(), SourceKind::EventImage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return video->SurfaceSize() == decoded.size(); }, 5000));

    // Full screen on the window's screen; any key returns.
    QTest::mouseDClick(video, Qt::LeftButton, {}, video->rect().center());
    ASSERT_TRUE(window.FullScreen());
    EXPECT_TRUE(window.Pane()->isVisible());
    // The pane takes the screen's whole geometry, including any space the desktop reserves for
    // panels.
    EXPECT_EQ(window.Pane()->geometry(), window.screen()->geometry());
    QTest::keyClick(window.Pane(), Qt::Key_A);
    EXPECT_FALSE(window.FullScreen());
    EXPECT_FALSE(window.Pane()->isVisible());
    window.OnExit();
}

TEST(CPlayerDlg, TheWheelZoomsTheVideoAreaWithItsOverviewBoxAndTheRightButtonLeaves) {
    PlayingWindow p;
    ASSERT_TRUE(p.opened);
    CPlayerDlg& window = p.window;
    PlayerVideoArea* video = window.VideoArea();
    window.resize(800, 600);
    // Paused so that the picture stays the same between the zoom steps and the grab.
    window.OnPause();
    QTest::qWait(60);
    // A delta of 120 is one notch of an ordinary wheel. sendEvent delivers at once and does not
    // take ownership, so the event can live on the stack and the zoom state can be checked right
    // after the call.
    auto wheel = [&](int delta) {
        const QPointF at = QRectF(video->rect()).center();
        QWheelEvent e(at, video->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(video, &e);
    };
    // The first notch switches zooming on; the magnification is checked after the second.
    wheel(120);
    ASSERT_TRUE(window.Zoom().zoomed);
    wheel(120);
    EXPECT_NE(window.Zoom().view.Viewport(), window.Zoom().view.Bounds()) << "the second notch magnifies";
    // The overview box is drawn in red in the lower right of the picture.
    const QImage grab = video->grab().toImage();
    const QRect picture = video->PictureRect();
    const ZoomRect box = window.Zoom().box;
    // The point is the middle of the box's left edge. The box is measured from the picture's
    // corner, not the area's, so the picture's left and top are added. The red and green limits
    // allow for a shade that is not pure red.
    const QColor edge =
        grab.pixelColor(picture.left() + box.left, picture.top() + (box.top + box.bottom) / 2);
    EXPECT_GT(edge.red(), 200);
    EXPECT_LT(edge.green(), 60);
    // The press alone leaves the zoom; no release is sent.
    QTest::mousePress(video, Qt::RightButton, {}, video->rect().center());
    EXPECT_FALSE(window.Zoom().zoomed);
    window.OnExit();
}

TEST(CPlayerDlg, AMagnifiedViewStaysMagnifiedAcrossFullScreen) {
    PlayingWindow p;
    ASSERT_TRUE(p.opened);
    CPlayerDlg& window = p.window;
    PlayerVideoArea* video = window.VideoArea();
    window.OnPause();
    QTest::mouseDClick(video, Qt::LeftButton, {}, video->rect().center());
    ASSERT_TRUE(window.FullScreen());
    CVideoPaneDlg* pane = window.Pane();
    EXPECT_EQ(window.Zoom().areaWidth, pane->width()) << "the geometry follows the pane";
    // As in the window, one notch starts the zoom and the second magnifies, this time with events
    // sent to the pane, since it is what shows the picture now.
    for (int i = 0; i < 2; ++i) {
        const QPointF at = QRectF(pane->rect()).center();
        QWheelEvent e(at, pane->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(pane, &e);
    }
    ASSERT_TRUE(window.Zoom().zoomed);
    // A copy taken before leaving full screen, to compare with the view afterwards.
    const ZoomRect magnified = window.Zoom().view.Viewport();
    QTest::keyClick(pane, Qt::Key_Escape);
    EXPECT_FALSE(window.FullScreen());
    EXPECT_TRUE(window.Zoom().zoomed);
    // The view must stay the same although the area's width changes from the pane's to the video
    // area's: the magnified part does not depend on where it is shown.
    EXPECT_EQ(window.Zoom().view.Viewport(), magnified);
    EXPECT_EQ(window.Zoom().areaWidth, video->width());
    window.OnExit();
}

// The whole text of a label inside its rectangle, as its font measures it.
::testing::AssertionResult Fits(const QLabel* label) {
    // Wrapped text is measured in a rectangle of the label's width and practically unlimited
    // height, which yields the height its lines need. Other text is taken as one line: its advance
    // by the font's height. Text that fills the room exactly still fits, and on failure the result
    // carries both sizes.
    const QFontMetrics fm(label->font());
    const QRect room = label->contentsRect();
    const QSize need = label->wordWrap()
                           ? fm.boundingRect(QRect(0, 0, room.width(), 1 << 20),
                                             int(label->alignment()) | Qt::TextWordWrap, label->text())
                                 .size()
                           : QSize(fm.horizontalAdvance(label->text()), fm.height());
    if (need.width() <= room.width() && need.height() <= room.height()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "\"" << label->text().toStdString() << "\" needs " << need.width() << " x " << need.height()
           << " in " << room.width() << " x " << room.height();
}

// The clock, the speed and the range labels show whole at the smallest and
// the opening size of each layout, and the range labels never overlap.
TEST(CPlayerDlg, EveryLabelsTextFitsItsRectangleAtTheMinimumAndTheDefaultSize) {
    // No file is opened: the test writes the player's state itself and lets Refresh() turn it into
    // label texts.
    CPlayerApp app;
    CPlayerDlg window(app);
    window.show();
    PlayerState& s = app.State();
    s.timeZone = 20;
    s.summerTime = 1;
    const uint32_t march30 = 1743296399;  // 2025-03-30 00:59:59 UTC: the widest digits
    for (const SourceKind kind : {SourceKind::AviFile, SourceKind::MediaDatabase}) {
        s.sourceKind = kind;
        s.transport = TransportState::FastForward;
        s.speed = 32;
        s.playTime = march30;
        // The range ends 300 days later, in January 2026, so both labels hold a complete date and
        // time.
        window.Logic().SetRangeLabels(march30, march30 + 86400 * 300);
        // Asking for 0 x 0 gets clamped up to the smallest size this kind of source allows.
        const PlayerSize minimum = ClampClientSize(kind, 0, 0);
        for (const QSize size : {QSize(minimum.w, minimum.h), QSize(443, 97), QSize(1024, 700)}) {
            SCOPED_TRACE(std::to_string(int(kind)) + " at " + std::to_string(size.width()) + " x " +
                         std::to_string(size.height()));
            // The sizes go straight to Layout(), so the result does not hang on the window system
            // granting a resize. Both the rectangles and the texts must be up to date before
            // anything is measured.
            window.Layout(size.width(), size.height());
            window.Logic().Refresh();
            EXPECT_EQ(window.SpeedLabel()->text(), QStringLiteral("32x"));
            EXPECT_TRUE(Fits(window.TimeText()));
            EXPECT_TRUE(Fits(window.SpeedLabel()));
            if (kind != SourceKind::MediaDatabase) {
                // With an AVI file the clock does not show the playTime set above and stays at
                // zero. The range labels are checked for the database alone, so the rest is
                // skipped.
                EXPECT_EQ(window.TimeText()->text(), QStringLiteral("00:00:00"));
                continue;
            }
            // 00:59:59 UTC is the last second before summer time starts in zone 20, so the offset
            // is still one hour: 01:59:59.
            EXPECT_EQ(window.TimeText()->text(), QStringLiteral("2025/03/30 01:59:59"));
            EXPECT_TRUE(window.BeginLabel()->text().startsWith(QStringLiteral("Begin Time: 2025/03/30")));
            EXPECT_TRUE(Fits(window.BeginLabel()));
            EXPECT_TRUE(Fits(window.EndLabel()));
            EXPECT_FALSE(window.BeginLabel()->geometry().intersects(window.EndLabel()->geometry()));
        }
    }
    // With nothing to show the database clock's placeholder fits as well.
    s.transport = TransportState::Stopped;
    // The loop ended on the database at 1024 x 700, and that layout is still in place. Stopping is
    // enough to bring up the placeholder, though playTime keeps its value.
    window.Logic().Refresh();
    EXPECT_EQ(window.TimeText()->text().toStdString(), kNoTimeText);
    EXPECT_TRUE(Fits(window.TimeText()));
}

TEST(CPlayerDlg, ASnapshotWithoutAPictureWritesNoFile) {
    WindowFolder folder;
    CPlayerApp app;
    CPlayerDlg window(app);
    const fs::path path = folder.path / "none.jpg";
    QString error;
    // Nothing has been opened, so there is no picture to save: the call has to fail and give a
    // reason.
    EXPECT_FALSE(window.SaveSnapshot(QString::fromStdString(path.string()), &error));
    EXPECT_FALSE(error.isEmpty());
    // The folder itself exists, so the file is absent because nothing was written, not because the
    // path was unusable.
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace

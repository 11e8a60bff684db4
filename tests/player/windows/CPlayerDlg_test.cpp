// The player's main window offscreen on the real modules: the command line's
// export plays into the video area, and the database switch opens the
// Playback Setting dialog on its folder.
#include "player/windows/CPlayerDlg.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QTest>
#include <filesystem>

#include "player/app/CPlayerApp.h"
#include "player/engine/FCC.h"
#include "player/windows/CConsistencyCheckDlg.h"
#include "player/windows/CPlaybackSettingDlg.h"
#include "player/windows/PlayerVideoArea.h"
#include "tests/player/app/FakePlayerModules.h"
#include "tests/player/engine/AviTestFiles.h"
#include "tools/testclips/ClipReference.h"

namespace {

namespace fs = std::filesystem;

struct WindowFolder {
    WindowFolder() {
        path = fs::temp_directory_path() / ("player-window-" + std::to_string(::getpid()));
        fs::create_directories(path);
    }
    ~WindowFolder() { fs::remove_all(path); }
    fs::path path;
};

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
    ASSERT_FALSE(reference.empty());
    CPlayerApp app;
    ParseArgs(app, {file.string()});
    CPlayerDlg window(app);
    window.show();
    window.OpenFromCommandLine();
    EXPECT_EQ(app.State().transport.load(), TransportState::Playing);
    EXPECT_TRUE(window.ValidateAction()->isEnabled()) << "the export carries a digest";
    PlayerVideoArea* video = window.VideoArea();
    ASSERT_TRUE(QTest::qWaitFor([&] { return video->PicturesComposed() >= 3; }, 10000));
    const QImage surface = video->Surface();
    const int64_t frame = video->SurfaceFrame();
    ASSERT_GE(frame, 0);
    // The export repeats the clip without fillers: the index names the picture.
    const testclips::Picture& ref = reference[static_cast<std::size_t>(frame) % reference.size()];
    ASSERT_EQ(surface.size(), QSize(ref.width, ref.height));
    QImage expected(ref.bgr.data(), ref.width, ref.height, ref.width * 3, QImage::Format_BGR888);
    double diff = 0;
    for (int y = 0; y < ref.height; ++y)
        diff += testclips::MeanAbsDiff(surface.constScanLine(y), expected.constScanLine(y),
                                       static_cast<std::size_t>(ref.width) * 3);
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
    auto* dialog = qobject_cast<CPlaybackSettingDlg*>(window.OpenDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->Folder(), QString::fromStdString(folder.path.string() + "/"));
    dialog->reject();
}

TEST(CPlayerDlg, AFailedStartIsShownOnceAndTheWindowOpensWithoutPlayback) {
    WindowFolder folder;
    const fs::path file =
        avitest::WriteCycleExport(folder.path, avitest::LoadClip(testclips::kClipH264), 10, false);
    playertest::CallLog log;
    log.failOn = "MPM_CreateMediaCache 2";
    CPlayerApp app(std::make_unique<playertest::FakePlayerModules>(log));
    ParseArgs(app, {file.string()});
    CPlayerDlg window(app);
    window.show();
    auto* box = qobject_cast<QMessageBox*>(window.OpenDialog());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QStringLiteral("playback is not available")));
    box->accept();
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
    auto* check = window.findChild<CConsistencyCheckDlg*>();
    ASSERT_NE(check, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return check->Status() != FCC_STATUS_RUNNING; }, 10000));
    EXPECT_EQ(check->Status(), FCC_STATUS_AUTHENTIC);
    check->accept();
    EXPECT_EQ(app.State().transport.load(), TransportState::Playing);
}

}  // namespace

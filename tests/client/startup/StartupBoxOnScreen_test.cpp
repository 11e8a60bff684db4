// The main client on a real X server (Xvfb) with no window manager, on a new
// installation: the first-start reminder, mapped over the frameless start-up
// window, is painted where the operator sees it. Read back from the screen
// with ScreenGrab: a box of the message box's own background colour, with
// its text's dark pixels beside the icon, not a black rectangle. A request
// to end (SIGTERM) then closes the box and the program ends with 0 through its
// exit sequence.
#include "common/config/Module_DB_Access.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/MessageBox.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace startupboxonscreentest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The X server's program on the PATH; empty when it is not installed.
std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path candidate = fs::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

// A virtual screen as the start script's (1920x1080, no TCP), on the first
// free display, which the server picks itself and names on its output.
class VirtualScreen {
public:
    explicit VirtualScreen(const std::string& program, const fs::path& log)
        : server_(program, {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"}, {},
                  log.string(), true) {
        if (!server_.started()) return;
        const std::optional<std::string> number = server_.ReadLine(20s);
        if (number && !number->empty()) display_ = ":" + *number;
    }
    ~VirtualScreen() {
        // SIGTERM starts blocked in a child; the server ends as cleanly on
        // SIGQUIT, its lock and socket removed.
        server_.Signal(SIGQUIT);
        server_.Wait(10s);
    }
    // ":N", or empty when the server did not start.
    const std::string& display() const { return display_; }

private:
    testsupport::ChildProgram server_;
    std::string display_;
};

bool Grab(const std::string& display, const fs::path& file, QImage& shot) {
    testsupport::ChildProgram grab(testsupport::BuiltProgram("ScreenGrab"), {file.string()},
                                   {{"DISPLAY", display}, {"QT_QPA_PLATFORM", "xcb"}});
    const auto status = grab.Wait(30s);
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return false;
    shot = QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
    return !shot.isNull();
}

// The smallest rectangle holding every pixel of `colour`.
QRect ColourBounds(const QImage& shot, QRgb colour) {
    QRect bounds;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == (colour & 0xFFFFFF)) bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// Of the pixels in `area`: the share of `colour`, and the count of dark ones.
struct AreaPixels {
    double share = 0;
    int dark = 0;
};
AreaPixels Count(const QImage& shot, const QRect& area, QRgb colour) {
    AreaPixels pixels;
    long same = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            same += (p & 0xFFFFFF) == (colour & 0xFFFFFF);
            pixels.dark += qGray(p) < 96;
        }
    }
    const long all = long(area.width()) * area.height();
    pixels.share = all > 0 ? double(same) / double(all) : 0;
    return pixels;
}

TEST(StartupBoxOnScreen, TheFirstStartReminderIsPaintedOverTheStartupWindowWithoutAWindowManager) {
    const std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "no Xvfb on this machine";
    ASSERT_EQ(Module_PublicFunction::GetLangText(92), "Please add a NVR first!");

    // The box as it looks, built here offscreen the way the client builds it:
    // its background colour, and a size to compare the one on the screen with.
    const auto model = UiMessageBox::Build(nullptr, Module_PublicFunction::GetLangText(92),
                                           Module_PublicFunction::GetLangText(570), g_MsgBoxInfoStyle);
    model->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(model.get()));
    const QImage look = model->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = look.pixel(2, look.height() - 2);
    ASSERT_GT(qGray(background), 160) << "a light box";
    model->hide();

    testsupport::TempDir scratch;
    const fs::path home = scratch.path() / "caddow";  // a new installation: no database yet
    fs::create_directories(home);
    VirtualScreen screen(xvfb, scratch.path() / "xvfb.txt");
    ASSERT_FALSE(screen.display().empty()) << "Xvfb did not start";

    testsupport::ChildProgram client(
        testsupport::BuiltProgram("Feltmark"), {},
        {{"DISPLAY", screen.display()}, {"QT_QPA_PLATFORM", "xcb"}, {"CADDOW_HOME", home.string()}},
        (scratch.path() / "client.txt").string());
    ASSERT_TRUE(client.started());

    // Grabbed until a box of that colour shows, as large as the model.
    QImage shot;
    QRect box;
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(Grab(screen.display(), scratch.path() / "screen.png", shot));
        box = ColourBounds(shot, background);
        if (box.width() >= look.width() * 3 / 4 && box.height() >= look.height() * 3 / 4) break;
        std::this_thread::sleep_for(300ms);  // the client is still starting
    }
    ASSERT_FALSE(box.isEmpty()) << "no box of the message box's colour on the screen";
    EXPECT_NEAR(box.width(), look.width(), look.width() / 4);
    EXPECT_NEAR(box.height(), look.height(), look.height() / 4);
    EXPECT_FALSE(fs::exists(home / "Running.txt")) << "the start waits for the reminder";

    // Mostly its background; the upper half right of the icon holds the
    // message's dark letters.
    EXPECT_GT(Count(shot, box, background).share, 0.5);
    const QRect message(box.left() + box.width() / 4, box.top(), box.width() * 3 / 4, box.height() / 2);
    const AreaPixels text = Count(shot, message, background);
    EXPECT_GT(text.share, 0.5);
    EXPECT_GE(text.dark, 60) << "the text is painted";

    client.Signal(SIGTERM);
    const auto status = client.Wait(30s);
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    // By the exit sequence, as the menus' Exit ends it: its close logged last.
    db::Connection c;
    ASSERT_EQ(c.Open(home / "Database" / "Database.mdb", Module_DB_Access::kShippedDatabasePassword),
              db::OpenStatus::kOpen);
    db::Recordset rs;
    rs.OpenQuery(c, "SELECT Description FROM SystemLog ORDER BY rowid DESC LIMIT 1");
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Field("Description").ToText(), "Close Caddow Feltmark");
}

}  // namespace
}  // namespace startupboxonscreentest

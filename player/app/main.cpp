// The offline player: plays exported video files, event images and copied
// media databases.
#include <QApplication>
#include <QTimer>

#include "common/runtime/AppGlobals.h"
#include "common/ui/SanitizerSuppressions.h"
#include "common/ui/SignalQuit.h"
#include "player/app/CPlayerApp.h"
#include "player/windows/CPlayerDlg.h"
#include "player/windows/PlayerProgramIcon.h"

namespace {

// Runs the main window until it closes; what the command line names is
// opened once the window shows.
int InitInstance(CPlayerApp& app) {
    CPlayerDlg window(app);
    window.show();
    QTimer::singleShot(0, &window, [&window] { window.OpenFromCommandLine(); });
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    SignalQuit::Install();
    AppGlobals::InitAppPath();

    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ombrel"));
    QApplication::setWindowIcon(PlayerProgramIcon());
    SignalQuit::Attach();

    // Start-up on construction, shut-down on destruction.
    CPlayerApp app;
    app.ParseCommandLine(argc, argv);
    return InitInstance(app);
}

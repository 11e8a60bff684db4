// The setup program: recorders, cameras, users, events and layouts are configured here.
#include "common/runtime/AppGlobals.h"
#include "common/runtime/ShutdownRequest.h"
#include "common/startup/StartupDatabase.h"
#include "common/ui/MessageBox.h"
#include "common/ui/SignalQuit.h"
#include "common/ui/UpgradeProgressWindow.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    SignalQuit::Install();
    AppGlobals::InitAppPath();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Harlowe"));
    SignalQuit::Attach();
    UiMessageBox::Install();

    // The upgrade of an older database shows its progress window; the setup
    // program goes on whatever its result.
    UpgradeProgressWindow progress;
    StartupDatabase::OpenConfiguration(&progress);
    // Asked to end during the start-up: it ends now, cleanly.
    if (ShutdownRequest::IsSet()) return 0;

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Harlowe"));
    window.resize(1024, 768);
    window.show();
    return QApplication::exec();
}

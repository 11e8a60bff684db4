// The main client: the operator's day-to-day program.
#include "common/runtime/AppGlobals.h"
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
    QApplication::setApplicationName(QStringLiteral("Caddow Feltmark"));
    SignalQuit::Attach();
    UiMessageBox::Install();

    // The upgrade of an older database shows its progress window; the main
    // client does not start on a database whose upgrade failed.
    UpgradeProgressWindow progress;
    int32_t upgraded = 1;
    StartupDatabase::OpenConfiguration(&progress, &upgraded);
    if (upgraded < 0) return 1;

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Caddow Feltmark"));
    window.resize(1024, 768);
    window.show();
    return QApplication::exec();
}

// The main client: the operator's day-to-day program.
#include "client/host/Form_COM.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/ShutdownRequest.h"
#include "common/startup/StartupDatabase.h"
#include "common/ui/MessageBox.h"
#include "common/ui/SignalQuit.h"
#include "common/ui/StartupReport.h"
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
    // Asked to end during the start-up: the steps stopped where they could;
    // it ends now, cleanly, without opening its window.
    if (ShutdownRequest::IsSet()) return 0;
    if (const auto failure = StartupDatabase::LastFailure(); failure != StartupDatabase::Failure::kNone) {
        // The operator is told what happened and where the log is; the
        // main client does not start without its database.
        StartupReport::Show(StartupDatabase::FailureReport(failure), QApplication::applicationName());
        return 1;
    }
    if (upgraded < 0) return 1;

    // The hidden host of the components comes first, before the windows
    // that reach the components through it; it goes last.
    Form_COM::Instance();

    int result = 0;
    {
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Caddow Feltmark"));
        window.resize(1024, 768);
        window.show();
        result = QApplication::exec();
    }
    Form_COM::Unload();
    return result;
}

// The main client: the operator's day-to-day program.
#include "client/host/Form_COM.h"
#include "client/startup/ClientStart.h"
#include "client/startup/StandInWindows.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/ui/MessageBox.h"
#include "common/ui/SignalQuit.h"

#include <QApplication>

int main(int argc, char** argv) {
    SignalQuit::Install();
    AppGlobals::InitAppPath();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Caddow Feltmark"));
    SignalQuit::Attach();
    UiMessageBox::Install();

    int result = 0;
    {
        // The windows of the parts the start-up opens; these stand-ins log
        // their calls and show a placeholder main window.
        StandInWindows windows;
        ClientStart start(windows);
        // A second instance, a database that cannot be used or a request to
        // end during the start-up ends here, without the main windows.
        if (const auto end = start.Begin()) return *end;
        result = QApplication::exec();
        // The marker of a running program goes with it.
        Module_Log::LogSave("", Module_Log::kMarker, "", "", "SHUTDOWN");
    }
    // The component host goes last, after every window that reached the
    // components through it.
    Form_COM::Unload();
    return result;
}

// The setup program: recorders, cameras, users, events and layouts are configured here.
#include "common/host/Form_COM.h"
#include "common/runtime/AppGlobals.h"
#include "common/ui/MessageBox.h"
#include "common/ui/SanitizerSuppressions.h"
#include "common/ui/SignalQuit.h"
#include "setup/ui/SetupStart.h"

#include <QApplication>

int main(int argc, char** argv) {
    SignalQuit::Install();
    AppGlobals::InitAppPath();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Harlowe"));
    // The program ends by its exit or by a refusal at its start, never
    // because a window closed: for a while the login dialog may be its only
    // window.
    QApplication::setQuitOnLastWindowClosed(false);
    SignalQuit::Attach();
    UiMessageBox::Install();

    int result = 0;
    {
        // The database is opened (and an older one upgraded, its progress
        // shown) by the start, once the instance lock is taken.
        SetupStart start;
        start.Begin();
        result = QApplication::exec();
    }
    Form_COM::Unload();
    return result;
}

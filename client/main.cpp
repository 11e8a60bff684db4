// The main client: the operator's day-to-day program.
#include "common/startup/AppGlobals.h"
#include "common/startup/StartupDatabase.h"
#include "common/ui/MessageBox.h"
#include "common/ui/SignalQuit.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    SignalQuit::Install();
    AppGlobals::InitAppPath();
    StartupDatabase::OpenConfiguration();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Caddow Feltmark"));
    SignalQuit::Attach();
    UiMessageBox::Install();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Caddow Feltmark"));
    window.resize(1024, 768);
    window.show();
    return QApplication::exec();
}

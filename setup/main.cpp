// The setup program: recorders, cameras, users, events and layouts are configured here.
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
    QApplication::setApplicationName(QStringLiteral("Harlowe"));
    SignalQuit::Attach();
    UiMessageBox::Install();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Harlowe"));
    window.resize(1024, 768);
    window.show();
    return QApplication::exec();
}

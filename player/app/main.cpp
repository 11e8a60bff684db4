// The offline player: plays exported video files and copied media databases.
#include "common/runtime/AppGlobals.h"
#include "common/ui/SignalQuit.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    SignalQuit::Install();
    AppGlobals::InitAppPath();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ombrel"));
    SignalQuit::Attach();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Ombrel"));
    window.resize(1024, 768);
    window.show();
    return QApplication::exec();
}

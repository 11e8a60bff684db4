// The bare side of the start-up benchmark: Qt Widgets showing the main
// client's empty main window (same size and title kind), nothing else.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(1024, 768);
    window.show();
    return QApplication::exec();
}

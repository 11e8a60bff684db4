#include "common/ui/StartupReport.h"

#include "common/runtime/ShutdownRequest.h"

#include <QTimer>

#include <cstdio>

namespace StartupReport {

std::unique_ptr<QMessageBox> Build(const std::string& text, const QString& caption) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, caption, QString::fromStdString(text),
                                             QMessageBox::Ok);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);  // the log's place can be copied
    return box;
}

void Show(const std::string& text, const QString& caption) {
    // Also for a program started from a terminal or by a service manager,
    // whose output is kept where the window is not seen.
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    if (ShutdownRequest::IsSet()) return;
    const auto box = Build(text, caption);
    // A request to end closes the report too: the program never waits on it.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, box.get(), [&box] {
        if (ShutdownRequest::IsSet()) box->reject();
    });
    watch.start(100);
    box->exec();
}

}  // namespace StartupReport

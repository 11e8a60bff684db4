#include "common/ui/StartupReport.h"

#include "common/ui/SignalQuit.h"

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
    const auto box = Build(text, caption);
    SignalQuit::ExecUntilShutdown(*box);
}

}  // namespace StartupReport

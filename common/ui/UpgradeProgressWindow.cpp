#include "common/ui/UpgradeProgressWindow.h"

#include "common/ui/formProgressBar.h"

#include <QCoreApplication>

#include <stdexcept>

void UpgradeProgressWindow::Show(const std::string& title) {
    Module_PublicFunction::proStartProgressBar();
    if (g_ProgressForm == nullptr) throw std::runtime_error("The progress window cannot be created");
    g_ProgressForm->SetCount(10, title, 10, owner_, -1);
    g_ProgressForm->show();
    ProcessEvents();
}

void UpgradeProgressWindow::ProcessEvents() {
    QCoreApplication::processEvents();
}

void UpgradeProgressWindow::Close() {
    if (g_ProgressForm == nullptr) return;
    g_ProgressForm->SetExit();
    delete g_ProgressForm;
    g_ProgressForm = nullptr;
}

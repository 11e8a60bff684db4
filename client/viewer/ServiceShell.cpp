/*
 * Passes the main viewer's requests on to the hidden service window: form registration, hiding,
 * the tray's lock items and the language menu. The window pointer may be null, so each of these
 * tests it first. The exit, the lock and the opening of other windows do not touch that window;
 * they write a log line through Note, and the exit then ends Qt's event loop.
 */
#include "client/viewer/ServiceShell.h"

#include "client/service/Form_Service.h"
#include "common/runtime/Module_Log.h"

#include <QCoreApplication>
#include <QPoint>

namespace {

// `what` is the subject of a fixed sentence, so pass a capitalised noun phrase without a full
// stop.
void Note(const char* call, const std::string& what) {
    Module_Log::LogError(std::string("ServiceShell - ") + call, what + " is not part of this build");
}

const char* WindowName(mainviewer::MenuWindow which) {
    using mainviewer::MenuWindow;
    switch (which) {
        case MenuWindow::EventMonitor:
            return "The event monitor";
        case MenuWindow::PlayBack:
            return "The playback window";
        case MenuWindow::EMapMonitor:
            return "The e-map monitor";
        case MenuWindow::Console:
            return "The video-wall console";
        case MenuWindow::OverView:
            return "The recorder overview";
    }
    // Reached for a value without a case above, so the log line still has a subject.
    return "The window";
}

}  // namespace

void ServiceShell::Reg_Form(const std::string& formName) {
    if (m_service) m_service->Reg_Form(formName);
}

void ServiceShell::UnReg_Form(const std::string& formName) {
    if (m_service) m_service->UnReg_Form(formName);
}

void ServiceShell::SetCloseSystem() {
    Note("SetCloseSystem", "The exit sequence");
    // The event loop ends; the program unloads its windows on the way out.
    QCoreApplication::quit();
}

void ServiceShell::SetHideInSystem() {
    // Unlike the registrations, which do nothing without a service window, this leaves a log line.
    if (m_service) {
        m_service->SetHideInSystem();
    } else {
        Note("SetHideInSystem", "The service window");
    }
}

void ServiceShell::SetLockItems(bool lockEnabled, bool unlockEnabled) {
    if (!m_service) return;
    m_service->Menus().mnu_Lock->setEnabled(lockEnabled);
    m_service->Menus().mnu_Unlock->setEnabled(unlockEnabled);
}

void ServiceShell::WindowsLock(bool lock) {
    Note("WindowsLock", lock ? "The screen lock" : "The screen unlock");
}

void ServiceShell::PopupLanguageMenu(int x, int y) {
    if (m_service) m_service->Menus().mnu_lang.popup(QPoint(x, y));
}

void ServiceShell::OpenWindow(mainviewer::MenuWindow which) {
    Note("OpenWindow", WindowName(which));
}

// The service shell as the main viewer reaches it: the hidden service
// window's register of event windows, its exit sequence, system mode, screen
// lock and Language menu. The other main windows are stand-ins here until
// they are built: opening one writes one system-log line.
#pragma once

#include "client/viewer/MainViewerView.h"

#include <functional>

class Form_Service;

class ServiceShell final : public mainviewer::MainViewerShell {
public:
    // service: the loaded service window, or null when there is none (then
    // the exit just ends the event loop).
    explicit ServiceShell(Form_Service* service = nullptr) : m_service(service) {}

    void Reg_Form(const std::string& formName) override;
    void UnReg_Form(const std::string& formName) override;
    // Refused while the screen is locked: a locked station ends only with
    // the password (or a signal to the process).
    void SetCloseSystem() override;
    // Refused without a tray, with a message to the operator.
    void SetHideInSystem() override;
    void SetLockItems(bool lockEnabled, bool unlockEnabled) override;
    void WindowsLock(bool lock) override;
    void PopupLanguageMenu(int x, int y) override;
    void OpenWindow(mainviewer::MenuWindow which) override;

    // Opens the main windows this build has; it answers false for a window
    // it does not open, which stays a stand-in.
    using WindowOpener = std::function<bool(mainviewer::MenuWindow which)>;
    void SetWindowOpener(WindowOpener opener) { m_opener = std::move(opener); }

private:
    Form_Service* m_service;
    WindowOpener m_opener;
};

// The service shell as the main viewer reaches it: the hidden service
// window's register of event windows, its Language menu and its tray's lock
// items, and system mode. The exit sequence, the screen lock and the other
// main windows are stand-ins here until they are built: each call writes
// one system-log line, and the exit ends the event loop, so the program
// still closes (its windows then go in order, the component host last).
#pragma once

#include "client/viewer/MainViewerView.h"

class Form_Service;

class ServiceShell final : public mainviewer::MainViewerShell {
public:
    // service: the loaded service window, or null when there is none.
    explicit ServiceShell(Form_Service* service = nullptr) : m_service(service) {}

    void Reg_Form(const std::string& formName) override;
    void UnReg_Form(const std::string& formName) override;
    void SetCloseSystem() override;
    void SetHideInSystem() override;
    void SetLockItems(bool lockEnabled, bool unlockEnabled) override;
    void WindowsLock(bool lock) override;
    void PopupLanguageMenu(int x, int y) override;
    void OpenWindow(mainviewer::MenuWindow which) override;

private:
    Form_Service* m_service;
};

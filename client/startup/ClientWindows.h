// The windows the start-up opens, as this build has them: the real service
// window and main viewer, and stand-ins (StandInWindows) for the sender
// window, the system event actions and the other main windows.
//
//   Form_Service service;                       // before the component host
//   Form_COM::Install(RealComponents::Factory(&service), &service);
//   ClientWindows windows(service);
//   ClientStart start(windows);
//   ...
//   windows.UnloadMainViewer();                 // on the way out
#pragma once

#include "client/startup/StandInWindows.h"
#include "client/viewer/MainViewerModel.h"
#include "client/viewer/ServiceShell.h"

#include <functional>
#include <memory>

class Form_MainViewer;
class Form_Service;
namespace dravik {
class DravikControl;
}

class ClientWindows final : public StartupWindows {
public:
    // The streaming control the windows hand their tiles to; by default the
    // component host's real one.
    using DravikSource = std::function<dravik::DravikControl*()>;

    explicit ClientWindows(Form_Service& service, DravikSource dravik = {});
    ~ClientWindows() override;
    ClientWindows(const ClientWindows&) = delete;
    ClientWindows& operator=(const ClientWindows&) = delete;

    bool LoadSender() override;
    bool LoadService() override;
    void RunEventAction(const std::string& group, int32_t channel, const std::string& text) override;
    void SetHideInSystem() override;
    void EnableMainViewerItem() override;
    void StartWallSequence() override;
    void OpenWindow(StartupWindow which, int16_t index, int16_t mode) override;

    // The main viewer while it is loaded, else null.
    Form_MainViewer* mainViewer() const { return m_mainViewer.get(); }
    mainviewer::MainViewerModel& mainViewerModel() { return m_model; }
    // Unloads and destroys the main viewer when it is loaded.
    void UnloadMainViewer();

private:
    Form_Service& m_service;
    DravikSource m_dravik;
    StandInWindows m_standIns;
    ServiceShell m_shell;
    mainviewer::MainViewerModel m_model;
    std::unique_ptr<Form_MainViewer> m_mainViewer;
};

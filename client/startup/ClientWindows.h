// The windows the start-up opens, as this build has them: the real service
// window, event actions, main viewer (whose reset grid lists the service
// window's events awaiting reset), full-screen windows, video walls and
// event monitor,
// the real sender window, and stand-ins (StandInWindows) for the other main
// windows. It is
// also the service window's view of the program's windows (ShellWindows):
// the tray, system mode, the language switch, the screen lock and the exit
// reach the windows through it.
//
//   Form_Service service;                       // before the component host
//   Form_COM::Install(RealComponents::Factory(&service), &service);
//   ClientWindows windows(service);
//   ClientStart start(windows);
//   ...
//   windows.UnloadMainViewer();                 // on the way out
#pragma once

#include "client/monitor/EventMonitorView.h"
#include "client/playback/PlaybackState.h"
#include "client/service/ShellWindows.h"
#include "client/startup/StandInWindows.h"
#include "client/viewer/MainViewerModel.h"
#include "client/viewer/ServiceShell.h"

#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Form_Console;
class Form_EMapMonitor;
class Form_EventMonitor;
class Form_PlayBack;
class Form_OverView;
namespace overview {
class DnsNameResolver;
class OverViewLogic;
}  // namespace overview
class HostPtzCommandControl;
namespace mainviewer {
class HostPtzRequests;
class HostStatusTransport;
}  // namespace mainviewer
class DravikPtzJoystick;
class PtzCommands;
class Form_MainViewer;
namespace rt {
class Clock;
}
class Form_Service;
namespace dravik {
class DravikControl;
}
namespace fullscreen {
class FullScreenWindows;
}
namespace wall {
class WallWindows;
}

class ClientWindows final : public StartupWindows,
                            public ShellWindows,
                            private eventmonitor::EventMonitorShell {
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

    // ShellWindows: the component host, the sender and the main viewer in
    // the order they loaded.
    std::vector<std::string> LoadedWindows() override;
    void UnloadWindow(const std::string& name) override;
    void EnableWindow(const std::string& name, int16_t index, bool enabled) override;
    void ChangeLanguage(const std::string& name) override;
    void SetCaption(const std::string& name, int16_t index, const std::string& caption) override;
    void OpenMainViewer() override;
    void OpenVideoWall(int16_t wall) override;

    // The main viewer while it is loaded, else null.
    Form_MainViewer* mainViewer() const { return m_mainViewer.get(); }
    mainviewer::MainViewerModel& mainViewerModel() { return m_model; }
    // Unloads and destroys the main viewer when it is loaded.
    void UnloadMainViewer();

    // The event monitor while it is loaded, else null.
    Form_EventMonitor* eventMonitor() const;
    // Shows the event monitor, loading it when it is not loaded, and brings
    // it to the front.
    void OpenEventMonitor();
    // Unloads and destroys the event monitor when it is loaded.
    void UnloadEventMonitor();
    // The e-map window while it is loaded, else null.
    Form_EMapMonitor* eMapMonitor() const;
    // Shows the e-map window, loading it when it is not loaded.
    void OpenEMapMonitor();
    void UnloadEMapMonitor();
    // The playback window while it is loaded, else null.
    Form_PlayBack* playBack() const;
    // Shows the playback window, loading it when it is not loaded, and
    // brings it to the front.
    void OpenPlayBack();
    // Unloads and destroys the playback window when it is loaded.
    void UnloadPlayBack();
    // The playback window's fields, kept for the whole run.
    playback::PlaybackState& playBackState() { return m_playBackState; }
    // The recorder overview while it is open, else null.
    Form_OverView* overView() const;
    // Opens the recorder overview window-modal over the main viewer (or
    // alone without one), or brings the open one to the front.
    void OpenOverView();
    overview::OverViewLogic& overViewLogic() { return *m_overView; }

    // The video wall console while it is loaded, else null.
    Form_Console* console() const;
    // Shows the console, loading it when it is not loaded, and brings it to
    // the front; nothing on a station of one monitor.
    void OpenConsole();
    void UnloadConsole();

    // The full-screen windows, one per monitor.
    fullscreen::FullScreenWindows& fullScreens() { return *m_fullScreens; }
    // The video wall windows, one per wall.
    wall::WallWindows& walls() { return *m_walls; }
    // The PTZ command path every window steers through; the streaming
    // control's joystick feeds it from the service window's load on, with
    // or without the main viewer.
    PtzCommands& ptzCommands() { return *m_ptz; }

    // The clock whose seconds time the event monitor's shows from its next
    // opening on (the process clock when null).
    void SetEventMonitorClock(const rt::Clock* clock) { m_monitorClock = clock; }

private:
    // EventMonitorShell
    void Reg_Form(const std::string& formName) override;
    void UnReg_Form(const std::string& formName) override;
    bool MainViewerSystemLogRec(const std::string& text) override;
    bool LoadMainViewer();
    void ShowMainViewer();
    void Loaded(const std::string& name);
    void Unloaded(const std::string& name);

    Form_Service& m_service;
    std::vector<std::string> m_loaded;
    DravikSource m_dravik;
    StandInWindows m_standIns;
    ServiceShell m_shell;
    mainviewer::MainViewerModel m_model;
    // The PTZ command path, its requests and the joystick; the timer
    // completes the requests and runs the commands' Tick() every 100 ms.
    std::unique_ptr<HostPtzCommandControl> m_ptzControl;
    std::unique_ptr<mainviewer::HostPtzRequests> m_ptzRequests;
    std::unique_ptr<DravikPtzJoystick> m_ptzJoystick;
    std::unique_ptr<PtzCommands> m_ptz;
    QTimer m_ptzTimer;
    // The streaming control whose joystick feeds the commands.
    QPointer<dravik::DravikControl> m_joystickSource;
    std::unique_ptr<Form_MainViewer> m_mainViewer;
    std::unique_ptr<fullscreen::FullScreenWindows> m_fullScreens;
    std::unique_ptr<wall::WallWindows> m_walls;
    // The event monitor deletes itself when it closes.
    QPointer<Form_EventMonitor> m_eventMonitor;
    // The e-map window deletes itself when it closes.
    QPointer<Form_EMapMonitor> m_eMapMonitor;
    playback::PlaybackState m_playBackState;
    // The playback window deletes itself when it closes.
    QPointer<Form_PlayBack> m_playBack;
    const rt::Clock* m_monitorClock = nullptr;
    // The overview's poll outlives its window: late answers still reach the store.
    std::unique_ptr<mainviewer::HostStatusTransport> m_overViewTransport;
    std::unique_ptr<overview::DnsNameResolver> m_overViewResolver;
    std::unique_ptr<overview::OverViewLogic> m_overView;
    QPointer<Form_OverView> m_overViewForm;
    // The console deletes itself when it closes.
    QPointer<Form_Console> m_console;
};

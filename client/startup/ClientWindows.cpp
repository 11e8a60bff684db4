#include "client/startup/ClientWindows.h"

#include "client/emap/Form_EMapMonitor.h"
#include "client/events/EventReset.h"
#include "client/fullscreen/Form_FullScreen.h"
#include "client/fullscreen/FullScreenLogic.h"
#include "client/fullscreen/FullScreenWindows.h"
#include "client/fullscreen/form_SEQConfig.h"
#include "client/grid/LiveTiles.h"
#include "client/monitor/Form_EventMonitor.h"
#include "client/overview/DnsNameResolver.h"
#include "client/overview/Form_OverView.h"
#include "client/overview/OverViewLogic.h"
#include "client/playback/Form_PlayBack.h"
#include "client/service/Form_Service.h"
#include "client/startup/StartupGlobals.h"
#include "client/viewer/Form_MainViewer.h"
#include "client/viewer/HostPtzRequests.h"
#include "client/viewer/HostStatusTransport.h"
#include "client/wall/Form_Console.h"
#include "client/wall/Form_VideoWall.h"
#include "client/wall/WallWindows.h"
#include "common/command/PtzCommands.h"
#include "common/host/DravikPtzJoystick.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "common/notify/EventActions.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "display/PellionCtrl.h"
#include "session/VornControlCOM.h"
#include "streaming/Dravik.h"

#include <QCoreApplication>
#include <QDateTime>
#include <algorithm>
#include <stdexcept>

namespace {

constexpr int kPtzTickMs = 100;
// " Information", the caption of the sequence questions.
constexpr int32_t kSeqQuestionCaption = 570;

}  // namespace

ClientWindows::ClientWindows(Form_Service& service, DravikSource dravik)
    : m_service(service), m_dravik(std::move(dravik)), m_shell(&service) {
    if (!m_dravik) {
        m_dravik = []() -> dravik::DravikControl* {
            RealComponents* real = Form_COM::Instance().Real();
            return real ? &real->Dravik() : nullptr;
        };
    }
    // One PTZ command path for every window, so that a release in any of
    // them stops what another one started.
    m_ptzControl = std::make_unique<HostPtzCommandControl>();
    m_ptzRequests = std::make_unique<mainviewer::HostPtzRequests>();
    m_ptzJoystick = std::make_unique<DravikPtzJoystick>([this] { return m_dravik(); });
    m_ptz = std::make_unique<PtzCommands>(
        PtzCommands::Seams{m_ptzControl.get(), m_ptzRequests.get(), m_ptzJoystick.get(), {}, {}, nullptr});
    m_ptzJoystick->SetCommands(m_ptz.get());
    m_model.SetPtzCommands(m_ptz.get());
    m_ptzTimer.setInterval(kPtzTickMs);
    QObject::connect(&m_ptzTimer, &QTimer::timeout, [this] {
        m_ptzRequests->Poll();
        m_ptz->Tick();
    });
    m_ptzTimer.start();
    // The full-screen windows log their opening in the main viewer when it
    // is loaded, and give the first monitor back to its tiles.
    fullscreen::FullScreenWindows::Hooks fullScreenHooks;
    fullScreenHooks.ptz = m_ptz.get();
    fullScreenHooks.mainViewerSystemLogRec = [this](const std::string& text) {
        return MainViewerSystemLogRec(text);
    };
    fullScreenHooks.opened = [this] { Loaded(fullscreen::FullScreenLogic::kFormName); };
    fullScreenHooks.closed = [this](int index) {
        if (m_mainViewer) m_mainViewer->MonitorButtons().FullScreenClosed(index);
    };
    // A right click on a full-screen pane opens the service window's pop-up
    // for that pane, whose commands act on the open windows.
    fullScreenHooks.paneMenu = [this](int index, int pane, const QPoint& at) {
        m_service.PanePopups().PopupFullscreen(int16_t(index), int16_t(pane), at);
    };
    // One set of sequence items serves every window.
    fullScreenHooks.sequenceMarks = [this](int index, int16_t kind) {
        m_service.PanePopups().Logic().UpdateFullscreenSEQPopmenu(int16_t(index), kind, true);
    };
    m_fullScreens = std::make_unique<fullscreen::FullScreenWindows>(m_dravik, std::move(fullScreenHooks));
    // The video walls likewise log their opening; a wall the running wall
    // sequence rotates takes no mouse commands while the console is open,
    // and a right press on a wall pane opens the service window's wall
    // pop-up for that pane.
    wall::WallWindows::Hooks wallHooks;
    wallHooks.mainViewerSystemLogRec = [this](const std::string& text) {
        return MainViewerSystemLogRec(text);
    };
    wallHooks.opened = [this] { Loaded(wall::WallWindowLogic::kFormName); };
    wallHooks.consoleChangeSplitMode = [this](int16_t w, int16_t split) {
        if (Form_Console* c = console()) c->ChangeSplitMode(w, split);
    };
    wallHooks.wallSequenceRunning = [this] { return m_service.Timer(ServiceTimer::Timer_VW_SEQ).isActive(); };
    wallHooks.popupPaneMenu = [this](const wall::WallPaneMenu& menu, const QPoint& at) {
        m_service.PanePopups().PopupVideoWall(menu.wall, menu.pane, at);
    };
    m_walls = std::make_unique<wall::WallWindows>(m_dravik, std::move(wallHooks));
    // The wall sequence steps the loaded walls; the console, while loaded,
    // names and marks each pattern shown.
    m_service.SetWallSequenceWindows([this](int w) { return m_walls ? m_walls->Wall(w) : nullptr; },
                                     [this](int16_t w, const std::string& name) {
                                         if (Form_Console* c = console()) c->SequenceStepped(w, name);
                                     });
    // The pop-ups' commands act on the open windows.
    fullscreen::PaneMenuWindows paneMenuWindows;
    paneMenuWindows.fullScreen = [this](int16_t index) -> fullscreen::FullScreenLogic* {
        Form_FullScreen* w = m_fullScreens ? m_fullScreens->Window(index) : nullptr;
        return w ? &w->Logic() : nullptr;
    };
    paneMenuWindows.unloadFullScreen = [this](int16_t index) {
        if (m_fullScreens) m_fullScreens->Unload(index);
    };
    paneMenuWindows.wallPane = [this](int16_t wall, int16_t pane) -> livegrid::ITilePane* {
        Form_VideoWall* w = m_walls ? m_walls->Window(wall) : nullptr;
        return w && pane >= 0 && pane < wall::kPanes ? w->TilePane(pane) : nullptr;
    };
    paneMenuWindows.focusWallPane = [this](int16_t wall, int16_t pane) {
        Form_VideoWall* w = m_walls ? m_walls->Window(wall) : nullptr;
        if (w && pane >= 0 && pane < wall::kPanes) w->Video(pane)->setFocus();
    };
    // The sequence questions and the set-up dialog belong to the window.
    paneMenuWindows.ask = [this](int16_t index, int32_t text) {
        Form_FullScreen* w = m_fullScreens ? m_fullScreens->Window(index) : nullptr;
        return Module_PublicFunction::MsgBox(w, Module_PublicFunction::GetLangText(text),
                                             Module_PublicFunction::GetLangText(kSeqQuestionCaption),
                                             g_MsgBoxQuestionStyle) ==
               Module_PublicFunction::MsgBoxResult::Yes;
    };
    paneMenuWindows.openSeqConfig = [this](int16_t index, int16_t page) {
        Form_FullScreen* w = m_fullScreens ? m_fullScreens->Window(index) : nullptr;
        form_SEQConfig::Open(w, index, page, {});
    };
    m_service.PanePopups().SetWindows(std::move(paneMenuWindows));
    // The main viewer's reset grid lists the service window's events that
    // await reset and resets them there.
    m_model.SetResetSource(
        [] {
            std::vector<mainviewer::ResetEventItem> entries;
            for (const NonResetEventItem& e : g_NonResetEvents)
                entries.push_back({e.bReset, e.iChannel, e.lTimestamp, e.sType, e.iTriggerID});
            return entries;
        },
        [this](int32_t index, const std::string& type, int32_t channel, int32_t time, int32_t trigger) {
            m_service.ResetEvent(index, type, channel, time, trigger);
        });
    m_service.SetRefreshResetLists([this] {
        if (m_mainViewer) m_mainViewer->RefreshResetList();
        if (Form_Console* c = console()) c->RefreshResetList();
    });
    // A live tile's snapshot opens the service window's viewer over the main
    // viewer, which keeps the snapshot-pending flag the viewer clears.
    livegrid::LiveTiles& tiles = m_model.Grid().Tiles();
    m_service.Snapshots().SetPendingFlag([&tiles] { return tiles.GetSnapshotVar(); },
                                         [&tiles](int16_t pending) { tiles.SetSnapshotVar(pending); });
    tiles.GetHooks().showSnapshotViewer = [this] {
        m_service.Snapshots().ShowSnapshotViewer(m_mainViewer.get());
    };
    m_overViewTransport = std::make_unique<mainviewer::HostStatusTransport>();
    m_overViewResolver = std::make_unique<overview::DnsNameResolver>([](std::function<void()> fn) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
    });
    m_overView = std::make_unique<overview::OverViewLogic>(
        *m_overViewTransport, *m_overViewResolver,
        [](const std::string& source, const std::string& what) { Module_Log::LogError(source, what); });
    m_service.SetOverviewReplies({[this](int16_t rec, int16_t ch, const std::string& reply) {
                                      m_overView->GetNVRStatus(rec, ch, reply);
                                  },
                                  [this](const std::string& kind, int16_t rec, int32_t status) {
                                      m_overView->RequestCompleted(kind, rec, status);
                                      // The status page learns which of its requests were answered.
                                      m_model.Status().RequestCompleted(kind, rec, status);
                                  }});
    m_shell.SetWindowOpener([this](mainviewer::MenuWindow which) {
        if (which == mainviewer::MenuWindow::EventMonitor) {
            OpenEventMonitor();
            return true;
        }
        if (which == mainviewer::MenuWindow::EMapMonitor) {
            OpenEMapMonitor();
            return true;
        }
        if (which == mainviewer::MenuWindow::PlayBack) {
            OpenPlayBack();
            return true;
        }
        if (which == mainviewer::MenuWindow::OverView) {
            OpenOverView();
            return true;
        }
        if (which == mainviewer::MenuWindow::Console) {
            OpenConsole();
            return true;
        }
        return false;
    });
    // A playback snapshot's name takes the recorder the playback window shows.
    m_service.Snapshots().SetPlaybackRecorder(
        [this] { return playBack() ? playBack()->RecorderText() : std::string(); });
    m_service.SetShellWindows(this);
}

ClientWindows::~ClientWindows() {
    m_service.SetWallSequenceWindows({}, {});
    m_service.PanePopups().SetWindows({});
    m_service.SetRefreshResetLists({});
    m_service.SetShellWindows(nullptr);
    m_service.SetOverviewReplies({});
    delete m_overViewForm.data();
    m_service.Snapshots().SetPlaybackRecorder({});
    UnloadPlayBack();
    UnloadEventMonitor();
    UnloadEMapMonitor();
    UnloadConsole();
    m_walls->UnloadAll();
    m_fullScreens->UnloadAll();
    UnloadMainViewer();
    m_walls.reset();
    m_fullScreens.reset();
    m_ptzTimer.stop();
    // The streaming control may outlive the windows (it goes with the host).
    if (m_joystickSource) m_joystickSource->SetPtzCommandSink(nullptr);
    m_model.SetPtzCommands(nullptr);
    // The service window outlives the tiles that kept its pending flag.
    m_service.Snapshots().SetPendingFlag({}, {});
}

void ClientWindows::Loaded(const std::string& name) {
    if (std::find(m_loaded.begin(), m_loaded.end(), name) == m_loaded.end()) m_loaded.push_back(name);
}

void ClientWindows::Unloaded(const std::string& name) {
    std::erase(m_loaded, name);
}

bool ClientWindows::LoadSender() {
    const bool loaded = m_standIns.LoadSender();
    if (loaded) Loaded("Form_SendEvent");
    return loaded;
}

bool ClientWindows::LoadService() {
    Form_COM& com = Form_COM::Instance();
    Loaded("Form_COM");
    // The joystick steers through the program's PTZ command path.
    m_joystickSource = m_dravik();
    if (m_joystickSource) m_joystickSource->SetPtzCommandSink(m_ptzJoystick.get());
    return m_service.Form_Load({&com.Host(), m_dravik(), g_TimeZoneOffsetTable, g_WallSEQFlag});
}

void ClientWindows::RunEventAction(const std::string& group, int32_t channel, const std::string& text) {
    Module_PublicFunction::RunEventAction(group, channel, text);
}

void ClientWindows::SetHideInSystem() {
    m_service.SetHideInSystem();
}

void ClientWindows::EnableMainViewerItem() {
    m_service.Menus().mnu_MainViewer->setEnabled(true);
    // Without a tray nothing could bring the main viewer up later, and the
    // program would run with no way to reach or end it.
    if (!m_service.Tray().visible()) OpenWindow(StartupWindow::MainViewer, 0, 0);
}

void ClientWindows::StartWallSequence() {
    m_service.WallSeq().Start(wall::WallSequence::By::Automatic);
    if (Form_Console* c = console()) c->SequenceStarted();
}

void ClientWindows::OpenWindow(StartupWindow which, int16_t index, int16_t mode) {
    if (which == StartupWindow::EventMonitor) {
        OpenEventMonitor();
        return;
    }
    if (which == StartupWindow::EMapMonitor) {
        OpenEMapMonitor();
        return;
    }
    if (which == StartupWindow::PlayBack) {
        OpenPlayBack();
        return;
    }
    if (which == StartupWindow::FullScreen) {
        m_fullScreens->Open(index, mode);
        return;
    }
    if (which == StartupWindow::VideoWall) {
        m_walls->Open(index - 1);
        return;
    }
    if (which == StartupWindow::Console) {
        OpenConsole();
        return;
    }
    if (which != StartupWindow::MainViewer) {
        m_standIns.OpenWindow(which, index, mode);
        return;
    }
    if (LoadMainViewer()) ShowMainViewer();
}

bool ClientWindows::LoadMainViewer() {
    if (m_mainViewer) return true;
    dravik::DravikControl* dravik = m_dravik();
    if (!dravik) {
        Module_Log::LogError("ClientWindows - OpenWindow", "no streaming control for the main viewer");
        return false;
    }
    m_mainViewer = std::make_unique<Form_MainViewer>(m_model, *dravik, m_shell);
    m_mainViewer->SetFullScreenWindows(*m_fullScreens);
    Loaded("Form_MainViewer");
    m_mainViewer->Form_Load();
    return true;
}

void ClientWindows::ShowMainViewer() {
    m_mainViewer->show();
    m_mainViewer->raise();
    m_mainViewer->activateWindow();
}

void ClientWindows::UnloadMainViewer() {
    if (!m_mainViewer) return;
    Unloaded("Form_MainViewer");
    m_mainViewer->Form_Unload();
    m_mainViewer.reset();
}

Form_EventMonitor* ClientWindows::eventMonitor() const {
    return m_eventMonitor && m_eventMonitor->Loaded() ? m_eventMonitor.data() : nullptr;
}

void ClientWindows::OpenEventMonitor() {
    // A window that was unloaded is on its way out; the next one is new.
    if (!eventMonitor()) {
        dravik::DravikControl* dravik = m_dravik();
        if (!dravik) {
            Module_Log::LogError("ClientWindows - OpenEventMonitor",
                                 "no streaming control for the event monitor");
            return;
        }
        eventmonitor::EventMonitorModel::Seams seams;
        seams.clock = m_monitorClock;
        seams.convert2LocalTime = [](int32_t utc) -> std::string {
            Form_COM* com = Form_COM::Existing();
            RealComponents* real = com ? com->Real() : nullptr;
            return real ? real->VornControlCOM().Convert2LocalTime(utc) : std::string("-1");
        };
        m_eventMonitor = new Form_EventMonitor(*dravik, *this, std::move(seams));
        m_eventMonitor->Form_Load();
    }
    m_eventMonitor->show();
    m_eventMonitor->raise();
    m_eventMonitor->activateWindow();
}

Form_EMapMonitor* ClientWindows::eMapMonitor() const {
    return m_eMapMonitor && m_eMapMonitor->Loaded() ? m_eMapMonitor.data() : nullptr;
}

void ClientWindows::OpenEMapMonitor() {
    if (!eMapMonitor()) {
        dravik::DravikControl* dravik = m_dravik();
        if (!dravik) {
            Module_Log::LogError("ClientWindows - OpenEMapMonitor",
                                 "no streaming control for the e-map window");
            return;
        }
        m_eMapMonitor = new Form_EMapMonitor(*dravik, *this);
        m_eMapMonitor->Form_Load();
    }
    m_eMapMonitor->show();
    m_eMapMonitor->raise();
    m_eMapMonitor->activateWindow();
}

void ClientWindows::UnloadEMapMonitor() {
    if (!m_eMapMonitor) return;
    m_eMapMonitor->Form_Unload();
    delete m_eMapMonitor.data();
}

Form_OverView* ClientWindows::overView() const {
    return m_overViewForm.data();
}

void ClientWindows::OpenOverView() {
    if (!m_overViewForm) {
        m_overViewForm = new Form_OverView(*m_overView, m_mainViewer.get());
        m_overViewForm->Form_Load();
        // Modal without a loop of its own: the caller returns at once and
        // every window's timers keep running.
        m_overViewForm->open();
    }
    m_overViewForm->raise();
    m_overViewForm->activateWindow();
}

Form_PlayBack* ClientWindows::playBack() const {
    return m_playBack && m_playBack->Loaded() ? m_playBack.data() : nullptr;
}

void ClientWindows::OpenPlayBack() {
    // Showing a loaded window only brings it to the front.
    if (!playBack()) {
        dravik::DravikControl* dravik = m_dravik();
        if (!dravik) {
            Module_Log::LogError("ClientWindows - OpenPlayBack",
                                 "no streaming control for the playback window");
            return;
        }
        playback::PlayBackLogic::Seams seams;
        seams.mainViewerSystemLogRec = [this](const std::string& text) {
            return MainViewerSystemLogRec(text);
        };
        // A pane's snapshot raises the main viewer's pending flag, kept by
        // the live tiles, and opens the service window's viewer over the
        // playback window.
        livegrid::LiveTiles& tiles = m_model.Grid().Tiles();
        seams.setSnapshotVar = [&tiles](bool pending) { tiles.SetSnapshotVar(pending ? -1 : 0); };
        seams.showSnapshotViewer = [this] { m_service.Snapshots().ShowSnapshotViewer(m_playBack.data()); };
        m_playBack = new Form_PlayBack(m_playBackState, *dravik, std::move(seams));
        m_playBack->Form_Load();
    }
    m_playBack->show();
    m_playBack->raise();
    m_playBack->activateWindow();
}

void ClientWindows::UnloadPlayBack() {
    if (!m_playBack) return;
    m_playBack->Form_Unload();
    delete m_playBack.data();
}

void ClientWindows::UnloadEventMonitor() {
    if (!m_eventMonitor) return;
    m_eventMonitor->Form_Unload();
    delete m_eventMonitor.data();
}

void ClientWindows::Reg_Form(const std::string& formName) {
    m_service.Reg_Form(formName);
}

void ClientWindows::UnReg_Form(const std::string& formName) {
    m_service.UnReg_Form(formName);
}

bool ClientWindows::MainViewerSystemLogRec(const std::string& text) {
    if (!m_mainViewer) return false;
    m_mainViewer->SystemLogRec(text);
    return true;
}

// ---------------------------------------------------------------- the service window's view

std::vector<std::string> ClientWindows::LoadedWindows() {
    // The event monitor can unload itself (its return button), so whether it
    // is open is asked of the window rather than kept in the list.
    std::vector<std::string> loaded;
    for (const std::string& name : m_loaded) {
        if (name == fullscreen::FullScreenLogic::kFormName && !m_fullScreens->AnyLoaded()) continue;
        if (name == wall::WallWindowLogic::kFormName && !m_walls->AnyLoaded()) continue;
        loaded.push_back(name);
    }
    if (eventMonitor()) loaded.emplace_back(eventmonitor::EventMonitorModel::kFormName);
    if (eMapMonitor()) loaded.emplace_back(emap::EMapMonitorLogic::kFormName);
    if (playBack()) loaded.emplace_back(playback::PlayBackLogic::kFormName);
    if (console()) loaded.emplace_back(wall::ConsoleLogic::kFormName);
    return loaded;
}

void ClientWindows::UnloadWindow(const std::string& name) {
    if (name == "Form_MainViewer") {
        UnloadMainViewer();
    } else if (name == "Form_SendEvent") {
        Unloaded(name);
        if (Form_SendEvent* sender = m_standIns.sender()) sender->Form_Unload();
    } else if (name == "Form_COM") {
        Unloaded(name);
        Form_COM::Unload();
    } else if (name == eventmonitor::EventMonitorModel::kFormName) {
        UnloadEventMonitor();
    } else if (name == emap::EMapMonitorLogic::kFormName) {
        UnloadEMapMonitor();
    } else if (name == playback::PlayBackLogic::kFormName) {
        UnloadPlayBack();
    } else if (name == wall::ConsoleLogic::kFormName) {
        UnloadConsole();
    } else if (name == fullscreen::FullScreenLogic::kFormName) {
        Unloaded(name);
        m_fullScreens->UnloadAll();
    } else if (name == wall::WallWindowLogic::kFormName) {
        Unloaded(name);
        m_walls->UnloadAll();
    }
}

void ClientWindows::EnableWindow(const std::string& name, int16_t index, bool enabled) {
    if (name == "Form_MainViewer" && m_mainViewer) m_mainViewer->setEnabled(enabled);
    if (name == fullscreen::FullScreenLogic::kFormName) m_fullScreens->EnableWindow(index, enabled);
    if (name == wall::WallWindowLogic::kFormName) m_walls->EnableWindow(index, enabled);
    if (name == eventmonitor::EventMonitorModel::kFormName && eventMonitor())
        eventMonitor()->setEnabled(enabled);
    if (name == emap::EMapMonitorLogic::kFormName && eMapMonitor()) eMapMonitor()->setEnabled(enabled);
    if (name == playback::PlayBackLogic::kFormName && playBack()) playBack()->setEnabled(enabled);
    if (name == wall::ConsoleLogic::kFormName && console()) console()->setEnabled(enabled);
}

void ClientWindows::ChangeLanguage(const std::string& name) {
    if (name == "Form_MainViewer" && m_mainViewer) m_mainViewer->ChangeLanguage();
    if (name == eventmonitor::EventMonitorModel::kFormName && eventMonitor())
        eventMonitor()->ChangeLanguage();
    if (name == emap::EMapMonitorLogic::kFormName && eMapMonitor()) eMapMonitor()->ChangeLanguage();
    if (name == playback::PlayBackLogic::kFormName && playBack()) playBack()->ChangeLanguage();
    if (name == fullscreen::FullScreenLogic::kFormName) m_fullScreens->ChangeLanguage();
    if (name == wall::ConsoleLogic::kFormName && console()) console()->ChangeLanguage();
}

void ClientWindows::SetCaption(const std::string& name, int16_t index, const std::string& caption) {
    if (name == fullscreen::FullScreenLogic::kFormName) m_fullScreens->SetCaption(index, caption);
    if (name == wall::WallWindowLogic::kFormName) m_walls->SetCaption(index, caption);
}

void ClientWindows::OpenMainViewer() {
    if (!LoadMainViewer()) return;
    m_mainViewer->RefreshResetList();
    ShowMainViewer();
}

Form_Console* ClientWindows::console() const {
    return m_console && m_console->Loaded() ? m_console.data() : nullptr;
}

void ClientWindows::OpenConsole() {
    if (g_MonitorCount < 2) {
        Module_Log::LogError("ClientWindows - OpenConsole", "the console needs a second monitor");
        return;
    }
    if (!console()) {
        wall::ConsoleLogic::Seams seams;
        seams.wall = [this](int w) { return m_walls->Wall(w); };
        seams.regForm = [this](const std::string& n) { m_service.Reg_Form(n); };
        seams.unRegForm = [this](const std::string& n) { m_service.UnReg_Form(n); };
        seams.mainViewerSystemLogRec = [this](const std::string& text) {
            return MainViewerSystemLogRec(text);
        };
        seams.wallSequenceRunning = [this] { return m_service.Timer(ServiceTimer::Timer_VW_SEQ).isActive(); };
        seams.openOverView = [this] { OpenOverView(); };
        seams.sequence = &m_service.WallSeq();
        seams.now = [] {
            return QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")).toStdString();
        };
        seams.dravik = [this] { return m_dravik(); };
        // No question: a double click on a waiting event resets it.
        seams.resetEvent = [this](int32_t index, const std::string& type, int32_t channel, int32_t time,
                                  int32_t trigger) {
            m_service.ResetEvent(index, type, channel, time, trigger);
        };
        // The console's PTZ panel steers through the program's one command
        // path and joystick; its brand-20 commands measure the wall's tile.
        wall::ConsolePtz::Seams ptz;
        ptz.commands = m_ptz.get();
        ptz.joystick = m_ptzJoystick.get();
        ptz.pictureSize = [this](int16_t w, int pane) {
            Form_VideoWall* window = m_walls->Window(w);
            dravik::DravikControl* d = m_dravik();
            if (!window || !d) throw std::out_of_range("no window of the wall");
            pellion::CPellionCtrl* tile = window->Video(pane);
            return std::pair<int, int>(d->VideoWidth(tile), d->VideoHeight(tile));
        };
        m_console = new Form_Console(std::move(seams), std::move(ptz));
        m_console->Form_Load();
    }
    m_console->show();
    m_console->raise();
    m_console->activateWindow();
}

void ClientWindows::UnloadConsole() {
    if (!m_console) return;
    m_console->Form_Unload();
    delete m_console.data();
}

void ClientWindows::OpenVideoWall(int16_t wall) {
    m_walls->Open(wall);
}

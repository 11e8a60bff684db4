#include "client/startup/ClientWindows.h"

#include "client/events/EventActions.h"
#include "client/events/EventReset.h"
#include "client/grid/LiveTiles.h"
#include "client/host/Form_COM.h"
#include "client/host/RealComponents.h"
#include "client/monitor/Form_EventMonitor.h"
#include "client/service/Form_Service.h"
#include "client/startup/StartupGlobals.h"
#include "client/viewer/Form_MainViewer.h"
#include "common/runtime/Module_Log.h"
#include "session/VornControlCOM.h"
#include "streaming/Dravik.h"

ClientWindows::ClientWindows(Form_Service& service, DravikSource dravik)
    : m_service(service), m_dravik(std::move(dravik)), m_shell(&service) {
    if (!m_dravik) {
        m_dravik = []() -> dravik::DravikControl* {
            RealComponents* real = Form_COM::Instance().Real();
            return real ? &real->Dravik() : nullptr;
        };
    }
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
    });
    // A live tile's snapshot opens the service window's viewer over the main
    // viewer, which keeps the snapshot-pending flag the viewer clears.
    livegrid::LiveTiles& tiles = m_model.Grid().Tiles();
    m_service.Snapshots().SetPendingFlag([&tiles] { return tiles.GetSnapshotVar(); },
                                         [&tiles](int16_t pending) { tiles.SetSnapshotVar(pending); });
    tiles.GetHooks().showSnapshotViewer = [this] {
        m_service.Snapshots().ShowSnapshotViewer(m_mainViewer.get());
    };
    m_shell.SetWindowOpener([this](mainviewer::MenuWindow which) {
        if (which != mainviewer::MenuWindow::EventMonitor) return false;
        OpenEventMonitor();
        return true;
    });
}

ClientWindows::~ClientWindows() {
    m_service.SetRefreshResetLists({});
    UnloadEventMonitor();
    UnloadMainViewer();
    // The service window outlives the tiles that kept its pending flag.
    m_service.Snapshots().SetPendingFlag({}, {});
}

bool ClientWindows::LoadSender() {
    return m_standIns.LoadSender();
}

bool ClientWindows::LoadService() {
    Form_COM& com = Form_COM::Instance();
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
}

void ClientWindows::StartWallSequence() {
    m_standIns.StartWallSequence();
}

void ClientWindows::OpenWindow(StartupWindow which, int16_t index, int16_t mode) {
    if (which == StartupWindow::EventMonitor) {
        OpenEventMonitor();
        return;
    }
    if (which != StartupWindow::MainViewer) {
        m_standIns.OpenWindow(which, index, mode);
        return;
    }
    if (!m_mainViewer) {
        dravik::DravikControl* dravik = m_dravik();
        if (!dravik) {
            Module_Log::LogError("ClientWindows - OpenWindow", "no streaming control for the main viewer");
            return;
        }
        m_mainViewer = std::make_unique<Form_MainViewer>(m_model, *dravik, m_shell);
        m_mainViewer->Form_Load();
    }
    m_mainViewer->show();
    m_mainViewer->raise();
    m_mainViewer->activateWindow();
}

void ClientWindows::UnloadMainViewer() {
    if (!m_mainViewer) return;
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

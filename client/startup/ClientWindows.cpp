#include "client/startup/ClientWindows.h"

#include "client/host/Form_COM.h"
#include "client/host/RealComponents.h"
#include "client/service/Form_Service.h"
#include "client/startup/StartupGlobals.h"
#include "client/viewer/Form_MainViewer.h"
#include "common/runtime/Module_Log.h"
#include "streaming/Dravik.h"

#include <algorithm>

ClientWindows::ClientWindows(Form_Service& service, DravikSource dravik)
    : m_service(service), m_dravik(std::move(dravik)), m_shell(&service) {
    if (!m_dravik) {
        m_dravik = []() -> dravik::DravikControl* {
            RealComponents* real = Form_COM::Instance().Real();
            return real ? &real->Dravik() : nullptr;
        };
    }
    m_service.SetShellWindows(this);
}

ClientWindows::~ClientWindows() {
    m_service.SetShellWindows(nullptr);
    UnloadMainViewer();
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
    return m_service.Form_Load({&com.Host(), m_dravik(), g_TimeZoneOffsetTable, g_WallSEQFlag});
}

void ClientWindows::RunEventAction(const std::string& group, int32_t channel, const std::string& text) {
    m_standIns.RunEventAction(group, channel, text);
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
    m_standIns.StartWallSequence();
}

void ClientWindows::OpenWindow(StartupWindow which, int16_t index, int16_t mode) {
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

// ---------------------------------------------------------------- the service window's view

std::vector<std::string> ClientWindows::LoadedWindows() {
    return m_loaded;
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
    }
}

void ClientWindows::EnableWindow(const std::string& name, int16_t, bool enabled) {
    if (name == "Form_MainViewer" && m_mainViewer) m_mainViewer->setEnabled(enabled);
}

void ClientWindows::ChangeLanguage(const std::string& name) {
    if (name == "Form_MainViewer" && m_mainViewer) m_mainViewer->ChangeLanguage();
}

void ClientWindows::SetCaption(const std::string&, int16_t, const std::string&) {
    // The full-screen and video-wall windows are stand-ins that never open.
}

void ClientWindows::OpenMainViewer() {
    if (!LoadMainViewer()) return;
    m_mainViewer->RefreshResetList();
    ShowMainViewer();
}

void ClientWindows::OpenVideoWall(int16_t wall) {
    m_standIns.OpenWindow(StartupWindow::VideoWall, static_cast<int16_t>(wall + 1), 0);
}

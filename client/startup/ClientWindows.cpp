#include "client/startup/ClientWindows.h"

#include "client/host/Form_COM.h"
#include "client/host/RealComponents.h"
#include "client/service/Form_Service.h"
#include "client/startup/StartupGlobals.h"
#include "client/viewer/Form_MainViewer.h"
#include "common/runtime/Module_Log.h"
#include "streaming/Dravik.h"

ClientWindows::ClientWindows(Form_Service& service, DravikSource dravik)
    : m_service(service), m_dravik(std::move(dravik)), m_shell(&service) {
    if (!m_dravik) {
        m_dravik = []() -> dravik::DravikControl* {
            RealComponents* real = Form_COM::Instance().Real();
            return real ? &real->Dravik() : nullptr;
        };
    }
}

ClientWindows::~ClientWindows() {
    UnloadMainViewer();
}

bool ClientWindows::LoadSender() {
    return m_standIns.LoadSender();
}

bool ClientWindows::LoadService() {
    Form_COM& com = Form_COM::Instance();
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
}

void ClientWindows::StartWallSequence() {
    m_standIns.StartWallSequence();
}

void ClientWindows::OpenWindow(StartupWindow which, int16_t index, int16_t mode) {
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

#include "client/service/TrayShell.h"

#include "client/service/Form_Password.h"
#include "client/service/Form_Service.h"
#include "client/service/Form_Unlock.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_SystemLog.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/Module_ToolBar.h"
#include "common/startup/EventQueueTable.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/Form_Login.h"
#include "common/ui/Form_SendEvent.h"
#include "common/ui/formProgressBar.h"
#include "discovery/VeskorCtrl.h"
#include "platform/rt/Clock.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QProcess>

#include <array>
#include <stdexcept>

namespace {

constexpr const char* kPasswordForm = "Form_Password";
constexpr const char* kUnlockForm = "Form_Unlock";
constexpr int32_t kBalloonMs = 1000;
// The progress window of the exit: a cycling bar of ten steps.
constexpr int16_t kProgressCount = 10;
// The service timers the exit waits for.
constexpr std::array<ServiceTimer, 3> kDrainedTimers{ServiceTimer::Timer_Process, ServiceTimer::Timer_SynRec,
                                                     ServiceTimer::Timer_MDTriProc};

}  // namespace

TrayShell::TrayShell(Form_Service& service)
    : service_(service),
      starter_([](const std::string& program) {
          return QProcess::startDetached(QString::fromStdString(program), {});
      }),
      mode_(*this, {service.Logic().bSystemMode, service.Logic().bSystemModeRequest,
                    service.Logic().m_iAutoSearchTicks}),
      lock_(*this),
      exit_(*this, service.Logic().iCloseState),
      tray_(*this, mode_, lock_, exit_) {}

TrayShell::~TrayShell() {
    delete password_.data();
    delete unlock_.data();
}

Form_Password* TrayShell::PasswordDialog() const {
    return password_;
}

Form_Unlock* TrayShell::UnlockWindow() const {
    return unlock_;
}

QAction* TrayShell::Item(TrayItem item) {
    ServiceMenus& m = service_.Menus();
    switch (item) {
        case TrayItem::MainViewer:
            return m.mnu_MainViewer;
        case TrayItem::Setup:
            return m.mnu_Setup;
        case TrayItem::EventNotify:
            return m.mnu_EventNotify;
        case TrayItem::AutoSearchNotify:
            return m.mnu_AutoSearchNotify;
        case TrayItem::ManualEventSync:
            return m.mnu_ManualEventSync;
        case TrayItem::Lock:
            return m.mnu_Lock;
        case TrayItem::Unlock:
            return m.mnu_Unlock;
        case TrayItem::Exit:
            return m.mnu_Exit;
    }
    throw std::logic_error("no such tray item");
}

std::string TrayShell::SetupProgramPath() {
    return AppGlobals::InstalledProgram(kSetupProgram);
}

// ---------------------------------------------------------------- the program's windows

std::vector<std::string> TrayShell::LoadedWindows() {
    std::vector<std::string> names = windows_ ? windows_->LoadedWindows() : std::vector<std::string>{};
    if (password_) names.emplace_back(kPasswordForm);
    if (unlock_) names.emplace_back(kUnlockForm);
    return names;
}

void TrayShell::UnloadWindow(const std::string& name) {
    if (name == kPasswordForm) return ClosePasswordDialog();
    if (name == kUnlockForm) return ShowUnlockWindow(false);
    // Nothing of the service window may reach the components once they go.
    if (name == "Form_COM") service_.StopWork();
    if (windows_) windows_->UnloadWindow(name);
}

void TrayShell::EnableWindow(const std::string& name, int16_t index, bool enabled) {
    if (name == kPasswordForm && password_) return password_->setEnabled(enabled);
    if (name == kUnlockForm && unlock_) return unlock_->setEnabled(enabled);
    if (windows_) windows_->EnableWindow(name, index, enabled);
}

void TrayShell::ChangeLanguage(const std::string& name) {
    if (windows_) windows_->ChangeLanguage(name);
}

void TrayShell::SetCaption(const std::string& name, int16_t index, const std::string& caption) {
    if (windows_) windows_->SetCaption(name, index, caption);
}

void TrayShell::OpenMainViewer() {
    if (!windows_) throw std::runtime_error("this program has no main viewer to open");
    windows_->OpenMainViewer();
}

void TrayShell::OpenVideoWall(int16_t wall) {
    if (windows_) windows_->OpenVideoWall(wall);
}

void TrayShell::StartWallSequence() {
    if (windows_) windows_->StartWallSequence();
}

void TrayShell::RunEventAction(const std::string& group, int32_t channel, const std::string& text) {
    if (windows_) windows_->RunEventAction(group, channel, text);
}

// ---------------------------------------------------------------- the tray

bool TrayShell::TrayShown() {
    return service_.Tray().visible();
}

void TrayShell::PopupTrayMenu() {
    service_.Menus().mnu_HideMenu.popup(QCursor::pos());
}

void TrayShell::CaptionTrayMenu() {
    UiLanguage::ChangeLanguage(&service_.Menus().mnu_HideMenu);
}

void TrayShell::SetItemEnabled(TrayItem item, bool enabled) {
    Item(item)->setEnabled(enabled);
}

void TrayShell::SetItemChecked(TrayItem item, bool checked) {
    Item(item)->setChecked(checked);
}

bool TrayShell::ItemChecked(TrayItem item) {
    return Item(item)->isChecked();
}

void TrayShell::ShowBalloon(const std::string& text) {
    Module_ToolBar::ShowTrayBalloon(text, " ", Module_ToolBar::kNiifInfo, kBalloonMs);
}

void TrayShell::RemoveTrayIcon() {
    service_.Tray().Remove();
}

void TrayShell::SetVideoWallMenuTitle(const std::string& text) {
    service_.Menus().mnu_VideoWall_display->setText(QString::fromStdString(text));
}

void TrayShell::ShowMessage(const std::string& text, const std::string& caption) {
    Module_PublicFunction::MsgBox(nullptr, text, caption, g_MsgBoxInfoStyle);
}

bool TrayShell::Ask(const std::string& text, const std::string& caption) {
    return Module_PublicFunction::MsgBox(nullptr, text, caption, g_MsgBoxQuestionStyle) ==
           Module_PublicFunction::MsgBoxResult::Yes;
}

// ---------------------------------------------------------------- the lock's windows

void TrayShell::ShowPasswordDialog() {
    if (!password_) {
        password_ = new Form_Password([this](const std::string& typed) { return lock_.Cmd_OK_Click(typed); });
        password_->setAttribute(Qt::WA_DeleteOnClose);
    }
    password_->show();
    password_->raise();
    password_->activateWindow();
}

void TrayShell::ClosePasswordDialog() {
    if (password_) password_->close();
}

void TrayShell::ShowUnlockWindow(bool shown) {
    if (!shown) {
        if (unlock_) unlock_->close();
        return;
    }
    if (!unlock_) {
        unlock_ = new Form_Unlock([this] { tray_.mnu_Unlock_Click(); });
        unlock_->setAttribute(Qt::WA_DeleteOnClose);
    }
    unlock_->Place();
    unlock_->show();
    unlock_->raise();
}

bool TrayShell::CheckPassword(const std::string& user, const std::string& typed) {
    return Module_DB_Access::CheckUnlockPassword(user, typed);
}

// ---------------------------------------------------------------- system mode

void TrayShell::LoadPopups() {
    // The windows are made when an event first uses their slot; system mode
    // starts with every slot free.
    service_.Popups().UnloadAll();
    g_PopupInUse.fill(0);
}

void TrayShell::SaveDefaultStart() {
    Module_DB_Access::SaveDefaultStart();
}

void TrayShell::StartSearchService() {
    Form_COM* com = Form_COM::Existing();
    RealComponents* real = com ? com->Real() : nullptr;
    if (!real) throw std::runtime_error("there is no discovery component to search with");
    real->VeskorCtrl1().StartSearchService();
}

void TrayShell::GetEventsFromZelm() {
    service_.GetEventsFromZelm();
}

// ---------------------------------------------------------------- the exit

void TrayShell::DeleteRunningMarker() {
    Module_Log::LogSave("", Module_Log::kMarker, "", "", "SHUTDOWN");
}

void TrayShell::StopSenderTimer() {
    if (Form_SendEvent* sender = Form_SendEvent::Existing()) sender->Timer1().stop();
}

void TrayShell::EnableCloseTimer(bool enabled) {
    service_.SetTimerEnabled(ServiceTimer::Timer_Close, enabled);
}

bool TrayShell::LoginVisible() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<Form_Login*>(w) && w->isVisible()) return true;
    return false;
}

void TrayShell::StartProgress(const std::string& title) {
    Module_PublicFunction::proStartProgressBar();
    if (title.empty() || !g_ProgressForm) return;
    g_ProgressForm->SetCount(kProgressCount, title, kProgressCount, nullptr, -1);
    g_ProgressForm->show();
}

void TrayShell::EndProgress() {
    formProgressBar* progress = g_ProgressForm;
    if (!progress) return;
    g_ProgressForm = nullptr;
    progress->SetExit();
    progress->deleteLater();
}

void TrayShell::SaveSystemLog(int32_t timeStamp, const std::string& user, const std::string& text) {
    Module_DB_Access::SaveSystemLog(timeStamp, user, text);
}

void TrayShell::ReleaseEventQueues() {
    if (EventQueueTable* queues = service_.Logic().EventQueue()) queues->ReleaseQueuesButHighest();
}

void TrayShell::UnloadPopups() {
    // Each window drops its stream and frees its slot as it goes.
    service_.Popups().UnloadAll();
}

void TrayShell::SenderStep() {
    if (Form_SendEvent* sender = Form_SendEvent::Existing()) sender->CheckNeedToSend();
}

bool TrayShell::SenderIdle() {
    return !Form_SendEvent::Existing() || SendEventLogic::Idle();
}

std::string TrayShell::SenderBacklog() {
    return SendEventLogic::Backlog();
}

std::vector<std::string> TrayShell::ServiceTimersRunning() {
    std::vector<std::string> names;
    for (ServiceTimer timer : kDrainedTimers)
        if (service_.Timer(timer).isActive())
            names.push_back(service_.Timer(timer).objectName().toStdString());
    return names;
}

void TrayShell::ReleaseDatabase() {
    service_.StopWork();
    Module_DB_Access::ReleaseDBObject();
}

void TrayShell::StartSetup() {
    const std::string program = SetupProgramPath();
    if (!starter_ || !starter_(program))
        Log(ExitSequence::kTickSource, "The setup program " + program + " did not start");
}

void TrayShell::UnloadService() {
    service_.Form_Unload();
}

void TrayShell::Log(const std::string& source, const std::string& message) {
    Module_Log::LogError(source, message);
}

int32_t TrayShell::NowUtc() {
    return static_cast<int32_t>(rt::GetClock().Now().sec);
}

#include "client/startup/StandInWindows.h"

#include "common/runtime/Module_Log.h"

namespace {

void Note(const char* call, const std::string& what) {
    Module_Log::LogError(std::string("StandInWindows - ") + call, what + " is not part of this build");
}

const char* WindowName(StartupWindow which) {
    switch (which) {
        case StartupWindow::MainViewer:
            return "The main viewer";
        case StartupWindow::EMapMonitor:
            return "The e-map monitor";
        case StartupWindow::EventMonitor:
            return "The event monitor";
        case StartupWindow::FullScreen:
            return "The full-screen window";
        case StartupWindow::PlayBack:
            return "The playback window";
        case StartupWindow::VideoWall:
            return "The video-wall window";
        case StartupWindow::Console:
            return "The video-wall console";
    }
    return "The window";
}

}  // namespace

bool StandInWindows::LoadSender() {
    if (!sender_) sender_ = std::make_unique<Form_SendEvent>();
    sender_->Form_Load();
    return true;
}

bool StandInWindows::LoadService() {
    Note("LoadService", "The service window");
    return true;
}

void StandInWindows::RunEventAction(const std::string& group, int32_t, const std::string&) {
    Note("RunEventAction", "The event action of group " + group);
}

void StandInWindows::SetHideInSystem() {
    Note("SetHideInSystem", "The tray's system mode");
}

void StandInWindows::EnableMainViewerItem() {
    Note("EnableMainViewerItem", "The tray menu");
}

void StandInWindows::StartWallSequence() {
    Note("StartWallSequence", "The video-wall sequence");
}

void StandInWindows::OpenWindow(StartupWindow which, int16_t, int16_t) {
    if (which != StartupWindow::MainViewer) {
        Note("OpenWindow", WindowName(which));
        return;
    }
    if (!mainWindow_) {
        mainWindow_ = std::make_unique<QMainWindow>();
        mainWindow_->setWindowTitle(QString::fromLatin1(Module_Log::kAppTitle));
        mainWindow_->resize(1024, 768);
    }
    mainWindow_->show();
    mainWindow_->raise();
}

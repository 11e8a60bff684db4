#include "common/ui/TrayIcon.h"

namespace {

constexpr uint32_t kCallbackMouseMove = 512;
constexpr uint32_t kIconId = 1;
constexpr uint32_t kBalloonVersion = 3;

QSystemTrayIcon::MessageIcon BalloonIcon(uint32_t flags) {
    switch (flags & 3u) {
        case Module_ToolBar::kNiifInfo:
            return QSystemTrayIcon::Information;
        case Module_ToolBar::kNiifWarning:
            return QSystemTrayIcon::Warning;
        case Module_ToolBar::kNiifError:
            return QSystemTrayIcon::Critical;
        default:
            return QSystemTrayIcon::NoIcon;
    }
}

}  // namespace

TrayIcon::TrayIcon(QObject* parent) : QObject(parent) {
    connect(&tray_, &QSystemTrayIcon::activated, this, &TrayIcon::activated);
}

TrayIcon::~TrayIcon() {
    Remove();
}

bool TrayIcon::Add(const QIcon& icon, const std::string& tip) {
    const bool available = QSystemTrayIcon::isSystemTrayAvailable();
    g_bTrayWide = -1;  // texts are always Unicode here
    g_bTrayBalloon = available && QSystemTrayIcon::supportsMessages() ? -1 : 0;

    Module_ToolBar::NotifyIconDataW& d = Module_ToolBar::TrayDataW();
    d.uID = kIconId;
    d.uFlags = Module_ToolBar::kNifMessage | Module_ToolBar::kNifIcon | Module_ToolBar::kNifTip;
    d.uCallbackMessage = kCallbackMouseMove;
    Module_ToolBar::CopyStringToBytes(tip, d.szTip.data(),
                                      Module_ToolBar::GetCharBytes(g_bTrayBalloon != 0 ? 128 : 64));
    if (g_bTrayBalloon != 0) {
        d.uTimeoutOrVersion = kBalloonVersion;
    }
    d.cbSize = static_cast<uint32_t>(Module_ToolBar::GetNotifyIconDataSize());

    if (!available) {
        return false;
    }
    tray_.setIcon(icon);
    tray_.setToolTip(QString::fromStdString(
        Module_ToolBar::BytesToString(d.szTip.data(), static_cast<int32_t>(d.szTip.size()))));
    tray_.show();
    Module_ToolBar::SetTrayShell(this);
    return true;
}

void TrayIcon::Remove() {
    if (Module_ToolBar::GetTrayShell() == this) {
        Module_ToolBar::SetTrayShell(nullptr);
    }
    tray_.hide();
}

void TrayIcon::ShowBalloon(const std::string& title, const std::string& text, uint32_t iconFlags,
                           int32_t timeoutMs) {
    if (!tray_.isVisible()) {
        return;
    }
    tray_.showMessage(QString::fromStdString(title), QString::fromStdString(text), BalloonIcon(iconFlags),
                      timeoutMs);
}

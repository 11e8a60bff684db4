// The main client's tray icon. Without a system tray (or on a display that
// has none) the icon is not shown and every call does nothing.
#pragma once

#include "common/runtime/Module_ToolBar.h"

#include <QObject>
#include <QSystemTrayIcon>

#include <string>

class TrayIcon : public QObject, public Module_ToolBar::ITrayShell {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // Sets the tray flags from what the desktop offers, fills the icon
    // record, shows the icon with its tip and routes balloons to it.
    // False when the desktop has no tray.
    bool Add(const QIcon& icon, const std::string& tip);

    // Takes the icon away again; balloons go nowhere afterwards.
    void Remove();

    void ShowBalloon(const std::string& title, const std::string& text, uint32_t iconFlags,
                     int32_t timeoutMs) override;

    bool visible() const { return tray_.isVisible(); }

signals:
    // Mouse clicks on the icon, for the service window to act on.
    void activated(QSystemTrayIcon::ActivationReason reason);

private:
    QSystemTrayIcon tray_;
};

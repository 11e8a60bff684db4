// Stand-ins for the windows that other parts of the main client bring: each
// call writes one system-log line and goes on, and the main viewer is a plain
// placeholder window, so the start-up runs to its end in a build without
// them. The notification sender is the real one.
#pragma once

#include "client/startup/StartupWindows.h"
#include "common/ui/Form_SendEvent.h"

#include <QMainWindow>

#include <memory>

class StandInWindows : public StartupWindows {
public:
    bool LoadSender() override;
    bool LoadService() override;
    void RunEventAction(const std::string& group, int32_t channel, const std::string& text) override;
    void SetHideInSystem() override;
    void EnableMainViewerItem() override;
    void StartWallSequence() override;
    void OpenWindow(StartupWindow which, int16_t index, int16_t mode) override;

    // The placeholder main window once it opened.
    QMainWindow* mainWindow() const { return mainWindow_.get(); }
    // The sender window once it loaded.
    Form_SendEvent* sender() const { return sender_.get(); }

private:
    std::unique_ptr<Form_SendEvent> sender_;
    std::unique_ptr<QMainWindow> mainWindow_;
};

// The exit's seams (setup/shell/ExitFlow.h) on the real window, sender and
// process:
//   - boxes of the shared style opened over `window` without waiting
//     (UiMessageBox::Open), their texts from the string table;
//   - the sender window of the program (Form_SendEvent::Existing(); none
//     counts as idle) and SendEventLogic's count of what is left;
//   - while the exit waits, `window` disabled with a busy bar inside it and
//     "Event Notification is still ongoing. (n)" ("Closing..." at 0);
//   - the main client started detached without arguments;
//   - the closing row through the system-log writer, the database released;
//   - the windows unloaded by `unload` (when none is given: every other
//     top-level window closed, then `window`), the program ended by
//     QCoreApplication::exit.
#pragma once

#include "setup/shell/ExitFlow.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

class ExitShell final : public ExitSeams {
public:
    explicit ExitShell(QWidget* window, std::function<void()> unload = {});
    ~ExitShell() override;

    void Ask(int32_t text, const MsgBoxStyle& style, Answer answer) override;
    void StopSenderTimer() override;
    void StartSenderTimer() override;
    void SenderStep() override;
    bool SenderIdle() override;
    std::size_t SenderLinesLeft() override;
    std::string SenderBacklog() override;
    void ShowWaiting(std::size_t linesLeft) override;
    void ShowSaveWaiting(bool waiting) override;
    bool FileExists(const std::filesystem::path& file) override;
    bool StartProgram(const std::string& program) override;
    void SaveSystemLog(int32_t timeUtc, const std::string& user, const std::string& text) override;
    void ReleaseDatabase() override;
    void UnloadWindows() override;
    void EndProgram() override;

    // The busy panel inside the window while the exit waits; none before.
    QWidget* WaitingPanel() const { return panel_; }

private:
    QPointer<QWidget> window_;
    std::function<void()> unload_;
    QPointer<QWidget> panel_;
    QPointer<QLabel> label_;
};

/*
 * Carries out the single steps of a program exit on the real window, sender, database and process,
 * and leaves their order to the caller. The sender is looked up afresh at each step that drives or
 * queries it, so it may appear or vanish between two calls. The window is held by a guarded
 * pointer, and the steps that change it do nothing once it is gone.
 */
#include "setup/ui/ExitShell.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_SystemLog.h"
#include "common/notify/SendEventLogic.h"
#include "common/ui/Form_SendEvent.h"
#include "common/ui/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QVBoxLayout>

#include <system_error>

namespace {

constexpr int32_t kCaptionText = 570;
constexpr int32_t kStillSendingText = 62;
constexpr int32_t kClosingText = 65;

}  // namespace

ExitShell::ExitShell(QWidget* window, std::function<void()> unload)
    : window_(window), unload_(std::move(unload)) {}

ExitShell::~ExitShell() {
    // The panel is a child of the window, so a window destroyed first has already deleted it; the
    // guarded pointer is then null and the delete does nothing.
    delete panel_.data();
}

void ExitShell::Ask(int32_t text, const MsgBoxStyle& style, Answer answer) {
    UiMessageBox::Open(window_, Module_PublicFunction::GetLangText(text),
                       Module_PublicFunction::GetLangText(kCaptionText), style, std::move(answer));
}

void ExitShell::StopSenderTimer() {
    if (Form_SendEvent* sender = Form_SendEvent::Existing()) sender->Timer1().stop();
}

void ExitShell::StartSenderTimer() {
    if (Form_SendEvent* sender = Form_SendEvent::Existing()) sender->Timer1().start();
}

void ExitShell::SenderStep() {
    if (Form_SendEvent* sender = Form_SendEvent::Existing()) sender->CheckNeedToSend();
}

bool ExitShell::SenderIdle() {
    return !Form_SendEvent::Existing() || SendEventLogic::Idle();
}

std::size_t ExitShell::SenderLinesLeft() {
    // Without a sender the count is 0, in agreement with SenderIdle.
    return Form_SendEvent::Existing() ? SendEventLogic::LinesLeft() : 0;
}

std::string ExitShell::SenderBacklog() {
    return SendEventLogic::Backlog();
}

void ExitShell::ShowWaiting(std::size_t linesLeft) {
    if (!window_) return;
    // The first call locks the window and builds the panel; later calls change the text alone.
    if (!panel_) {
        window_->setEnabled(false);
        window_->setCursor(Qt::BusyCursor);
        panel_ = new QWidget(window_);
        panel_->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(panel_);
        label_ = new QLabel(panel_);
        label_->setAlignment(Qt::AlignCenter);
        auto* bar = new QProgressBar(panel_);
        bar->setRange(0, 0);  // busy, without an end
        bar->setTextVisible(false);
        layout->addWidget(label_);
        layout->addWidget(bar);
        // In a window 1000 by 700 the panel is 360 by 80 at (320, 310); in one 300 wide it takes
        // the full width at x = 0.
        panel_->resize(qMin(window_->width(), 360), 80);
        panel_->move((window_->width() - panel_->width()) / 2, (window_->height() - panel_->height()) / 2);
        // A child created after its parent is visible stays hidden until shown; raise() puts it
        // above its siblings.
        panel_->show();
        panel_->raise();
    }
    using Module_PublicFunction::GetLangText;
    // With 3 lines left the text ends in " (3)"; at 0 the closing text stands without a number.
    label_->setText(linesLeft == 0 ? QString::fromStdString(GetLangText(kClosingText))
                                   : QString::fromStdString(GetLangText(kStillSendingText)) +
                                         QStringLiteral(" (%1)").arg(linesLeft));
}

// Works in both directions and without a panel: false enables the window again and gives back its
// normal cursor.
void ExitShell::ShowSaveWaiting(bool waiting) {
    if (!window_) return;
    window_->setEnabled(!waiting);
    if (waiting)
        window_->setCursor(Qt::BusyCursor);
    else
        window_->unsetCursor();
}

bool ExitShell::FileExists(const std::filesystem::path& file) {
    std::error_code error;
    // The overload with an error code does not throw; a path that cannot be checked counts as
    // missing.
    return std::filesystem::exists(file, error);
}

bool ExitShell::StartProgram(const std::string& program) {
    return QProcess::startDetached(QString::fromStdString(program), {});
}

void ExitShell::SaveSystemLog(int32_t timeUtc, const std::string& user, const std::string& text) {
    Module_DB_Access::SaveSystemLog(timeUtc, user, text);
}

void ExitShell::ReleaseDatabase() {
    Module_DB_Access::ReleaseDBObject();
}

void ExitShell::UnloadWindows() {
    // A given unload replaces the default closing below entirely, window_ included.
    if (unload_) return unload_();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != window_ && w->isVisible()) w->close();
    if (window_) window_->close();
}

void ExitShell::EndProgram() {
    // This asks the event loop to end and then returns, so the caller's code after it still runs.
    QCoreApplication::exit(0);
}

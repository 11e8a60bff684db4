// The start-up window of the main client: a borderless picture with the
// slogan and one line of loading text, centred on the screen. Form_Load
// prepares the process (LoadingLogic) before the window shows; its 100 ms
// timer then drives the step machine, which opens the login dialog when
// users exist, opens the main windows and finally hides this window for good.
#pragma once

#include "client/startup/LoadingLogic.h"
#include "common/ui/Form_Login.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;

class Form_Loading : public QWidget, private LoadingView {
    Q_OBJECT
public:
    static constexpr int kTimerIntervalMs = 100;

    // Without seams.openConfiguration the window opens the database itself,
    // with the upgrade's progress window over it.
    Form_Loading(StartupWindows& windows, LoadingLogic::Seams seams);
    ~Form_Loading() override;

    // The load sequence; on Run the window shows and its timer starts. A
    // database that cannot be opened is reported to the operator here.
    LoadingLogic::LoadOutcome Form_Load();
    // The exit code of a load sequence that ends the program.
    static int ExitCode(LoadingLogic::LoadOutcome outcome);

    LoadingLogic& logic() { return logic_; }
    QTimer& Timer100() { return timer_; }
    QLabel* Load_Desp() const { return Load_Desp_; }
    QLabel* lbSlogan() const { return lbSlogan_; }
    // The login dialog while it is open.
    Form_Login* loginDialog() const { return login_; }

signals:
    // The window's first paint has reached the screen (sent from the event
    // loop after it): what the start-up window does not need starts here.
    void FirstPainted();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    // LoadingView
    QWidget* Owner() override { return this; }
    void ChangeLanguage() override;
    void ShowText(const std::string& text) override;
    void ShowSlogan(const std::string& text) override;
    void SetTimerEnabled(bool on) override;
    void OpenLogin() override;
    void Unload() override;
    void EndProgram() override;

    // The desktop behind the window's place as its background, so that the
    // start-up picture's transparent parts show what lies behind.
    void PaintInitLoading();
    QPoint CentredPlace() const;

    LoadingLogic logic_;
    QTimer timer_;
    QLabel* Picture1_ = nullptr;
    QLabel* img_Load_ = nullptr;
    QLabel* lbSlogan_ = nullptr;
    QLabel* Load_Desp_ = nullptr;
    QPointer<Form_Login> login_;
    bool painted_ = false;
};

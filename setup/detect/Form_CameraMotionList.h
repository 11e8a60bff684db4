// The detection page's camera motion list: its drops and
// Submit (CameraMotionLogic's rules), the progress bar ProgressBar_Sending,
// and the XML commands over a "Zelm740" recorder's session, sent without
// waiting and answered through the session control's reply hook, each
// within kReplyBoundSec. The page owns it and hands it its camera list's
// frame, Submit button and tick.
#pragma once

#include "session/VornControlCOM.h"
#include "setup/detect/CameraMotionLogic.h"

#include <QObject>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

class Form_Initial;
class QProgressBar;
class QPushButton;
class QWidget;

class Form_CameraMotionList final : public QObject, private CameraMotionView {
    Q_OBJECT
public:
    static constexpr int64_t kReplyBoundSec = 60;

    // page: the whole page, disabled while Submit runs; redraw: the page's
    // camera list drawing.
    Form_CameraMotionList(Form_Initial& window, QWidget& page, QWidget* frame, QPushButton* submit,
                          DetectionPageLogic& logic, DeviceRequests& requests, DetectionSessions& sessions,
                          std::function<void()> redraw);
    ~Form_CameraMotionList() override;

    CameraMotionLogic& logic() { return *logic_; }
    QProgressBar* ProgressBar_Sending() const { return bar_; }
    void Tick();

private:
    // CameraMotionView
    void ShowCameraList() override;
    void Inform(const std::string& text, const std::string& caption, std::function<void()> closed) override;
    void SetWaiting(bool waiting) override;
    void SetSubmitEnabled(bool enabled) override;
    void SetSending(bool sending) override;
    void SetProgress(int value, int maximum) override;

    // The host's session control, through its reply hook.
    class HostCommands final : public SessionCommands, public ResponseHook {
    public:
        ~HostCommands() override;
        void Send(int16_t rec, const std::string& xml, Then then) override;
        void VornControl_ReceiveResponse(long lServiceID, const std::string& szContent,
                                         bool& handled) override;
        // Hands over the replies come and the commands past their bound.
        void Deliver();

    private:
        struct Waiting {
            long serviceId = -1;
            int32_t command = 0;
            std::chrono::microseconds deadline{0};
            Then then;
            std::string reply;
            bool done = false;
        };
        DVornControlCOM* hooked_ = nullptr;
        std::deque<Waiting> waiting_;
    };

    Form_Initial& window_;
    QWidget& page_;
    QPushButton* submit_;
    QProgressBar* bar_ = nullptr;
    std::function<void()> redraw_;
    HostCommands commands_;
    std::unique_ptr<CameraMotionLogic> logic_;
};

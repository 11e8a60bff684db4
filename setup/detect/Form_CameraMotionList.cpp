#include "setup/detect/Form_CameraMotionList.h"

#include "common/command/Module_PublicFunction_XmlResponse.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "common/runtime/Module_PublicFunction_DeviceArray.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/VornControl.h"
#include "common/ui/FlowPrompts.h"
#include "platform/rt/Clock.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/SetupDialog.h"

#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <cstdlib>
#include <vector>

Form_CameraMotionList::Form_CameraMotionList(Form_Initial& window, QWidget& page, QWidget* frame,
                                             QPushButton* submit, DetectionPageLogic& logic,
                                             DeviceRequests& requests, DetectionSessions& sessions,
                                             std::function<void()> redraw)
    : window_(window), page_(page), submit_(submit), redraw_(std::move(redraw)) {
    bar_ = new QProgressBar(frame);
    bar_->setObjectName(QStringLiteral("ProgressBar_Sending"));
    bar_->setGeometry(SetupDialog::Rect(5440, 800, 1200, 300));
    bar_->setTextVisible(false);
    bar_->setRange(0, 1);
    bar_->setValue(0);
    logic_ = std::make_unique<CameraMotionLogic>(static_cast<CameraMotionView&>(*this), logic, requests,
                                                 sessions, commands_);
    connect(submit_, &QPushButton::clicked, this, [this] { logic_->Submit(); });
}

Form_CameraMotionList::~Form_CameraMotionList() = default;

void Form_CameraMotionList::Tick() {
    commands_.Deliver();
    logic_->Tick();
}

void Form_CameraMotionList::ShowCameraList() {
    redraw_();
}

void Form_CameraMotionList::Inform(const std::string& text, const std::string& caption,
                                   std::function<void()> closed) {
    // The box belongs to the window: a page gone meanwhile takes no step.
    FlowPrompts::Ask(
        &window_, text, g_MsgBoxInfoStyle,
        [self = QPointer<Form_CameraMotionList>(this),
         closed = std::move(closed)](Module_PublicFunction::MsgBoxResult) {
            if (self && closed) closed();
        },
        caption);
}

void Form_CameraMotionList::SetWaiting(bool waiting) {
    if (waiting)
        page_.setCursor(Qt::WaitCursor);
    else
        page_.unsetCursor();
}

void Form_CameraMotionList::SetSubmitEnabled(bool enabled) {
    submit_->setEnabled(enabled);
}

void Form_CameraMotionList::SetSending(bool sending) {
    // Disabled, the page still paints; the boxes belong to the window.
    page_.setEnabled(!sending);
}

void Form_CameraMotionList::SetProgress(int value, int maximum) {
    bar_->setRange(0, maximum);
    bar_->setValue(value);
}

// ---------------------------------------------------------------- the session commands

Form_CameraMotionList::HostCommands::~HostCommands() {
    Form_COM* host = Form_COM::Existing();
    if (hooked_ != nullptr && host != nullptr && host->Real() != nullptr &&
        &host->Real()->VornControlCOM() == hooked_)
        hooked_->UnHookOnResponse(this);
}

void Form_CameraMotionList::HostCommands::Send(int16_t rec, const std::string& xml, Then then) {
    const auto now = rt::GetClock().Monotonic();
    Waiting w{-1, 0, now + std::chrono::seconds(kReplyBoundSec), std::move(then), {}, true};
    RealComponents* real = Form_COM::Instance().Real();
    const int16_t service = Module_PublicFunction::GetVornConnectionHandle(g_MyVornControl, rec);
    if (real != nullptr && service >= 0) {
        if (hooked_ != &real->VornControlCOM()) {
            hooked_ = &real->VornControlCOM();
            hooked_->HookOnResponse(this);
        }
        // The command's id names its reply.
        const size_t at = xml.find("ID=\"");
        w.command = at == std::string::npos ? 0 : std::atoi(xml.c_str() + at + 4);
        w.serviceId = service;
        w.done = hooked_->SendRequest(service, false, xml) != "1";
    }
    waiting_.push_back(std::move(w));
}

void Form_CameraMotionList::HostCommands::VornControl_ReceiveResponse(long lServiceID,
                                                                      const std::string& szContent,
                                                                      bool& handled) {
    const int32_t command = Module_PublicFunction::Load_XML_RESPONSE(szContent);
    for (Waiting& w : waiting_)
        if (!w.done && w.serviceId == lServiceID && w.command == command) {
            w.reply = szContent;
            w.done = true;
            handled = true;
            return;
        }
}

void Form_CameraMotionList::HostCommands::Deliver() {
    const auto now = rt::GetClock().Monotonic();
    for (Waiting& w : waiting_)
        if (!w.done && now >= w.deadline) w.done = true;
    // Taken out first: a continuation may send again.
    std::vector<Waiting> ready;
    for (auto it = waiting_.begin(); it != waiting_.end();)
        if (it->done) {
            ready.push_back(std::move(*it));
            it = waiting_.erase(it);
        } else {
            ++it;
        }
    for (Waiting& w : ready)
        if (w.then) w.then(w.reply);
}

/*
 * Puts PopupLogic's pop-ups on the screen: each form passes its timer ticks and its close box to
 * the logic under its slot number and carries out the window and stream requests that come back.
 * PopupForms makes a form at the first request for its slot and hands out the same one until
 * UnloadAll destroys it. The streaming control has to be set before the first form is made.
 */
#include "client/popup/Form_Popup.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include <stdexcept>

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "display/PellionCtrl.h"
#include "streaming/DravikControl.h"

namespace {

// The tile texts of the live grid's states.
constexpr int32_t kPopupTextVideoLoss = 114;

}  // namespace

Form_Popup::Form_Popup(PopupLogic& logic, dravik::DravikControl& dravik, int16_t slot)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      m_logic(logic),
      m_dravik(dravik),
      m_slot(slot),
      m_video(new pellion::CPellionCtrl(this)) {
    setObjectName(QStringLiteral("Form_Popup%1").arg(slot));
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_video->setObjectName(QStringLiteral("Video1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_video);
    setFixedSize(kClientWidth, kClientHeight);
    connect(m_video, &pellion::CPellionCtrl::OnConnectionStatus, this,
            [this](int, int status) { ShowStatus(status); });
    m_connect.setObjectName(QStringLiteral("Timer_ConnectVideo"));
    m_connect.setInterval(100);
    // One tick per ArmConnect; arming again before the tick starts the 100 ms anew.
    m_connect.setSingleShot(true);
    connect(&m_connect, &QTimer::timeout, this, [this] { m_logic.Timer_ConnectVideo_Timer(m_slot); });
    m_unload.setObjectName(QStringLiteral("Timer_unload"));
    m_unload.setInterval(200);
    connect(&m_unload, &QTimer::timeout, this, [this] { m_logic.Timer_unload_Timer(m_slot); });
    // Runs from construction on, also while the window is hidden; the logic ignores ticks of a
    // slot whose lKeepTime is 0.
    m_unload.start();
}

Form_Popup::~Form_Popup() {
    m_connect.stop();
    m_unload.stop();
}

void Form_Popup::SetCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
}

void Form_Popup::Move(int32_t leftTwips, int32_t topTwips) {
    // Qt places windows in pixels: 35835 twips become 2389.
    move(leftTwips / PopupLogic::kTwipsPerPixel, topTwips / PopupLogic::kTwipsPerPixel);
}

void Form_Popup::ArmConnect() {
    m_connect.start();
}

void Form_Popup::ShowTopmost() {
    show();
    raise();
}

void Form_Popup::Hide() {
    hide();
}

void Form_Popup::DisconnectVideo(bool clean) {
    m_dravik.DisconnectVideo(m_video);
    if (clean) m_video->CleanVideo();
    // Cleared with or without clean, so a video-loss text does not carry over to the slot's next
    // channel.
    m_video->SetsOsdString(QString());
}

void Form_Popup::ConnectVideo(int32_t key, const std::string& address, int32_t httpPort, int32_t videoPort,
                              const std::string& user, const std::string& password, int32_t channelId) {
    m_dravik.ConnectVideo(key, m_video, QString::fromStdString(address), httpPort, videoPort,
                          QString::fromStdString(user), QString::fromStdString(password), channelId, 0, 0);
}

// A status without a case of its own leaves the present text standing.
void Form_Popup::ShowStatus(int status) {
    switch (status) {
        case 1:  // connected
        case 5:  // shown again
            m_video->SetsOsdString(QString());
            break;
        case 4:
            m_video->SetOsdColor(255, 0, 0, -1, -1, -1);
            m_video->SetsOsdString(
                QString::fromStdString(Module_PublicFunction::GetLangText(kPopupTextVideoLoss)));
            break;
        default:
            break;
    }
}

void Form_Popup::closeEvent(QCloseEvent* event) {
    // The close box: the stream ends and the slot is free at once; the
    // window stays for the slot's next use.
    m_connect.stop();
    m_logic.Form_Unload(m_slot);
    // Accepting only hides the window, as WA_DeleteOnClose is not set; PopupForms goes on owning
    // the object.
    event->accept();
}

// ---------------------------------------------------------------- the windows

PopupForms::PopupForms(PopupLogic::LogFn log) : m_logic(*this, std::move(log)) {}

// Unloading calls into m_logic, so it has to happen here, while the members still exist.
PopupForms::~PopupForms() {
    UnloadAll();
}

PopupWindow& PopupForms::Window(int16_t slot) {
    // at() throws for a slot out of range, a negative one included, since the cast turns it into a
    // huge index. A form keeps the control it was made with; a later SetDravik reaches only forms
    // made afterwards.
    auto& form = m_forms.at(static_cast<std::size_t>(slot));
    if (!form) {
        if (!m_dravik) throw std::logic_error("the pop-ups have no streaming control");
        form = std::make_unique<Form_Popup>(m_logic, *m_dravik, slot);
    }
    return *form;
}

void PopupForms::UnloadAll() {
    for (int16_t i = 0; i < PopupLogic::kSlots; ++i) {
        auto& form = m_forms[static_cast<std::size_t>(i)];
        if (!form) continue;
        // Has to come before the reset: for a taken slot it disconnects through Window(i), which
        // would make a new form if this one were gone.
        m_logic.Form_Unload(i);
        form.reset();
    }
}

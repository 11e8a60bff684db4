/*
 * Calls m_logic.CheckNeedToSend() from a repeating timer that runs between Form_Load() and
 * Form_Unload(). Both of these, the timer tick and the direct check go through Guarded(), which
 * logs a std::exception instead of letting it reach Qt's event loop.
 */
#include "common/ui/Form_SendEvent.h"

#include "common/command/Form_COM.h"
#include "common/runtime/Module_Log.h"

namespace {

Form_SendEvent* g_loaded = nullptr;

void Guarded(const char* source, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        Module_Log::LogError(source, e.what());
    }
}

}  // namespace

Form_SendEvent::Form_SendEvent(SendEventLogic::Seams seams, QObject* parent)
    : QObject(parent), m_logic(std::move(seams)) {
    setObjectName(QStringLiteral("Form_SendEvent"));
    m_timer.setInterval(SendEventLogic::kTimerIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &Form_SendEvent::Timer1_Timer);
    g_loaded = this;
}

Form_SendEvent::~Form_SendEvent() {
    // A later instance may have taken the pointer over, and then it must stay.
    if (g_loaded == this) g_loaded = nullptr;
}

Form_SendEvent* Form_SendEvent::Existing() {
    return g_loaded;
}

SendEventLogic::Seams Form_SendEvent::HostSeams() {
    SendEventLogic::Seams seams;
    seams.alert = [](const ModuleCGI::Target& to, const std::string& path, int32_t timeoutSec) -> int32_t {
        // Looked up at each alert and not kept; without a host the answer is -1.
        FormCom::Host* host = FormCom::Host::Existing();
        return host ? host->Components().GeneralCGI(to, path, "-", timeoutSec) : -1;
    };
    return seams;
}

void Form_SendEvent::Form_Load() {
    Guarded("formSendEvent - Form_Load", [this] {
        m_logic.Form_Load();
        // Not reached when m_logic.Form_Load() throws, so the timer is not started then.
        m_timer.start();
    });
}

void Form_SendEvent::Form_Unload() {
    Guarded("formSendEvent - Form_Unload", [this] {
        m_timer.stop();
        m_logic.Form_Unload();
    });
}

void Form_SendEvent::CheckNeedToSend() {
    Guarded("formSendEvent - CheckNeedToSend", [this] { m_logic.CheckNeedToSend(); });
}

void Form_SendEvent::Timer1_Timer() {
    Guarded("formSendEvent - Timer1_Timer", [this] { m_logic.CheckNeedToSend(); });
}

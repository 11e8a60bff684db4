#include "common/host/Form_COM.h"

#include "common/host/RealComponents.h"

namespace {

Form_COM*& Single() {
    static Form_COM* form = nullptr;
    return form;
}
bool& Installed() {
    static bool installed = false;
    return installed;
}

}  // namespace

void Form_COM::Install(FormCom::Host::Factory factory, FormCom::ServiceTargets* targets,
                       FormCom::Program program) {
    FormCom::Host::Install(std::move(factory), targets, program);
    Installed() = true;
}

Form_COM& Form_COM::Instance() {
    if (!Single()) {
        if (!Installed()) Install(RealComponents::Factory(), nullptr);
        Single() = new Form_COM();
    }
    return *Single();
}

Form_COM* Form_COM::Existing() {
    return Single();
}

void Form_COM::Unload() {
    Form_COM* form = Single();
    if (!form) return;
    form->m_timer.stop();
    Single() = nullptr;
    FormCom::Host::Unload();
    delete form;
}

Form_COM::Form_COM() : m_host(&FormCom::Host::Instance()) {
    m_timer.setInterval(kTimerIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &Form_COM::Timer100_Timer);
    m_timer.start();
}

Form_COM::~Form_COM() = default;

RealComponents* Form_COM::Real() {
    return dynamic_cast<RealComponents*>(&m_host->Components());
}

void Form_COM::Timer100_Timer() {
    m_host->Tick();
}

// The component host window of both programs: never shown, made by its
// first reference, it owns the four components for the life of the process
// (through FormCom::Host and the component set its factory builds) and runs
// the 100 ms timer whose tick runs the components' ticks (their events come
// from there), then the main client's group and transmit steps, then the
// windows' requests (FormCom::Host::Requests()).
//
//   Form_COM::Install(RealComponents::Factory(&replies), &service);  // optional
//   Form_COM::Instance().Host().SetVornToControlCOM();
//   ...
//   Form_COM::Unload();  // exit: the components stop in their order
//
// The setup program installs its own targets and rules:
//   Form_COM::Install(RealComponents::Factory(), &targets, FormCom::Program::Setup);
#pragma once

#include <QObject>
#include <QTimer>

#include "common/command/Form_COM.h"

class RealComponents;

class Form_COM final : public QObject {
    Q_OBJECT

public:
    static constexpr int kTimerIntervalMs = 100;

    // What the next first reference builds, where its events go and which
    // program's rules it keeps; without a call, the main client's real
    // components with nowhere to forward to.
    static void Install(FormCom::Host::Factory factory, FormCom::ServiceTargets* targets,
                        FormCom::Program program = FormCom::Program::MainClient);
    // The window, made and loaded on first reference.
    static Form_COM& Instance();
    static Form_COM* Existing();
    // Stops the timer and unloads the host (the components' stop order).
    static void Unload();

    FormCom::Host& Host() { return *m_host; }
    // The real components, or nullptr when the factory built others.
    RealComponents* Real();
    const QTimer& Timer100() const { return m_timer; }

    // One tick of the 100 ms timer (tests call it by hand).
    void Timer100_Timer();

private:
    Form_COM();
    ~Form_COM() override;

    FormCom::Host* m_host = nullptr;
    QTimer m_timer;
};

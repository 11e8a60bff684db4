// The notification sender window of both programs: never shown, it runs
// the sender's 500 ms tick (Timer1) over SendEventLogic and sends alerts
// through the component host. The start-up loads it before the first event
// action; the exit stops Timer1 and then runs CheckNeedToSend on its own
// ticks until SendEventLogic::Idle() (or its own bound).
//
//   Form_SendEvent sender;
//   sender.Form_Load();
//   ... Module_PublicFunction::SendQueueStr_Set(row, text, true) from the event actions
//   ... exit: Form_SendEvent::Existing()->Timer1().stop(); then CheckNeedToSend() on each tick
#pragma once

#include <QObject>
#include <QTimer>

#include "common/notify/SendEventLogic.h"

class Form_SendEvent final : public QObject {
    Q_OBJECT

public:
    explicit Form_SendEvent(SendEventLogic::Seams seams = HostSeams(), QObject* parent = nullptr);
    ~Form_SendEvent() override;

    // The window loaded last and not yet destroyed, else nullptr.
    static Form_SendEvent* Existing();
    // Alerts through the component host when it exists, and the main
    // client's closing rule (the setup program sets its own).
    static SendEventLogic::Seams HostSeams();

    // Starts Timer1; the sender counts as idle until its first tick.
    void Form_Load();
    // Stops Timer1; queued lines are dropped.
    void Form_Unload();

    // One sender tick (Timer1's, and the exit sequence's).
    void CheckNeedToSend();

    QTimer& Timer1() { return m_timer; }
    SendEventLogic& Logic() { return m_logic; }

private:
    void Timer1_Timer();

    SendEventLogic m_logic;
    QTimer m_timer;
};

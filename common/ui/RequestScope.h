// A window's share of the device requests: while a request sent through
// the scope waits, its page (a page of a window, or a whole dialog) takes no
// input (its controls disabled, the busy pointer) and a busy indicator
// says, in the language in force, which device it is connecting to and
// for how many seconds ("Connecting 192.168.0.5:80 - 6 (Sec)"). It stands
// where it covers no field: the page's lowest spot that covers nothing,
// else in the place of buttons that wait with the page (their own work
// suspended, its Cancel standing in for theirs), which go while it shows;
// a page full to its foot has it beside the page, in the free room of the
// widget holding the page (a setup page's below its slot in the window),
// showing while the page shows.
// A read offers Cancel, which ends it as "no reply"; a write shows its
// progress only. The window keeps painting and its timers keep running.
//
//   RequestScope scope(page);  // the component host's runner
//   scope.Send(to, ModuleCGI::CheckLoginRequest(), [this](const DeviceReply& r) {
//       Next(ModuleCGI::CheckLoginFromReply(r.text, r.outcome == DeviceOutcome::Unauthorised));
//   });
//
// Threads, outcomes and time-outs are the runner's
// (common/command/DeviceRequestRunner.h): everything on the UI thread, a
// continuation from the host's tick or from Cancel, never inside Send.
// When the page's last request ends, the page is usable again before that
// request's continuation runs, so the flow goes on (or sends again) from
// there. A scope destroyed with requests under way cancels its reads and
// drops every continuation still due: none runs after it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

#include "common/command/DeviceRequestRunner.h"

class QLabel;
class QPushButton;
class QWidget;

class RequestScope final : public QObject, public DeviceRequests {
    Q_OBJECT

public:
    static constexpr int kRefreshMs = 250;

    // runner: by default the component host's (FormCom::Host::Requests());
    // it outlives the scope (the host goes after every window).
    explicit RequestScope(QWidget* page, DeviceRequestRunner* runner = nullptr);
    ~RequestScope() override;

    Id Send(const ModuleCGI::Target& to, const DeviceRequest& request, Then then) override;
    bool Cancel(Id id) override;
    // Cancels every read of the page still waiting (the indicator's button).
    void CancelReads();

    bool Busy() const { return !m_waiting.empty(); }
    QWidget* Indicator() const;
    QString IndicatorText() const;
    QPushButton* CancelButton() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The indicator's text for a request to `address` ("host:port") that
    // has waited `seconds`, with `others` more requests waiting.
    static QString WaitText(const std::string& address, int64_t seconds, std::size_t others);
    void Refresh();
    // Sizes the indicator to its text within `width`.
    void SizeWithin(int width);
    // Sizes the indicator and puts it in its spot.
    void Place();
    // The buttons the indicator stood in for, back.
    void ShowReplaced();
    void EnterBusy();
    void LeaveBusy();
    void Ended(Id id);

    QPointer<QWidget> m_page;
    DeviceRequestRunner* m_runner;
    std::vector<Id> m_waiting;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // The page's controls this scope disabled, given back when it is idle.
    std::vector<QPointer<QWidget>> m_disabled;
    // The buttons the indicator stands in for, hidden while it shows.
    std::vector<QPointer<QWidget>> m_replaced;
    QPointer<QWidget> m_indicator;
    QLabel* m_text = nullptr;  // children of the indicator
    QPushButton* m_cancel = nullptr;
    QTimer m_refresh;
};

// A page's requests whose scope is made at its first request: a page built
// before the component host exists (the start builds the window first)
// reaches for the host's runner only when it asks something.
//
//   LazyRequestScope requests(tab, options.runner);
//   Logic::Seams seams;
//   seams.requests = &requests;
class LazyRequestScope final : public DeviceRequests {
public:
    // runner: by default the component host's, as for RequestScope.
    explicit LazyRequestScope(QWidget* page, DeviceRequestRunner* runner = nullptr);
    ~LazyRequestScope() override;

    Id Send(const ModuleCGI::Target& to, const DeviceRequest& request, Then then) override;
    bool Cancel(Id id) override;
    RequestScope& Scope();
    bool Busy() const { return m_scope && m_scope->Busy(); }

private:
    QPointer<QWidget> m_page;
    DeviceRequestRunner* m_runner;
    std::unique_ptr<RequestScope> m_scope;
};

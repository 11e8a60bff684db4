#include "common/ui/RequestScope.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <algorithm>

#include "common/command/Form_COM.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

RequestScope::RequestScope(QWidget* page, DeviceRequestRunner* runner)
    : m_page(page), m_runner(runner ? runner : &FormCom::Host::Instance().Requests()) {
    auto* frame = new QFrame(page);
    frame->setObjectName(QStringLiteral("RequestScopeIndicator"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(frame);
    m_text = new QLabel(frame);
    m_cancel = new QPushButton(QString::fromStdString(Module_PublicFunction::GetLangText(475)), frame);
    row->addWidget(m_text);
    row->addWidget(m_cancel);
    frame->hide();
    m_indicator = frame;
    connect(m_cancel, &QPushButton::clicked, this, &RequestScope::CancelReads);
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &RequestScope::Refresh);
}

RequestScope::~RequestScope() {
    // Nothing of the page runs once it is gone; its reads need not go on.
    *m_alive = false;
    const std::vector<Id> waiting = m_waiting;
    for (Id id : waiting) m_runner->Cancel(id);
    LeaveBusy();
}

DeviceRequests::Id RequestScope::Send(const ModuleCGI::Target& to, const DeviceRequest& request, Then then) {
    // The runner never answers inside Send, so the id is known by the time
    // the continuation runs.
    auto slot = std::make_shared<Id>(0);
    const Id id = m_runner->Send(to, request,
                                 [this, alive = m_alive, slot, then = std::move(then)](const DeviceReply& r) {
                                     if (!*alive) return;
                                     Ended(*slot);
                                     if (then) then(r);
                                 });
    *slot = id;
    m_waiting.push_back(id);
    if (m_waiting.size() == 1) EnterBusy();
    Refresh();
    return id;
}

bool RequestScope::Cancel(Id id) {
    if (std::find(m_waiting.begin(), m_waiting.end(), id) == m_waiting.end()) return false;
    return m_runner->Cancel(id);
}

void RequestScope::CancelReads() {
    const std::vector<Id> waiting = m_waiting;
    for (Id id : waiting) m_runner->Cancel(id);
}

QWidget* RequestScope::Indicator() const {
    return m_indicator;
}

QString RequestScope::IndicatorText() const {
    return m_indicator ? m_text->text() : QString();
}

QPushButton* RequestScope::CancelButton() const {
    return m_indicator ? m_cancel : nullptr;
}

void RequestScope::Ended(Id id) {
    m_waiting.erase(std::remove(m_waiting.begin(), m_waiting.end(), id), m_waiting.end());
    if (m_waiting.empty())
        LeaveBusy();
    else
        Refresh();
}

void RequestScope::EnterBusy() {
    if (!m_page) return;
    m_disabled.clear();
    for (QObject* child : m_page->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w == m_indicator || w->isWindow() || !w->isEnabled()) continue;
        w->setEnabled(false);
        m_disabled.emplace_back(w);
    }
    m_page->setCursor(Qt::BusyCursor);
    m_indicator->show();
    m_indicator->raise();
    m_refresh.start();
}

void RequestScope::LeaveBusy() {
    m_refresh.stop();
    for (const QPointer<QWidget>& w : m_disabled)
        if (w) w->setEnabled(true);
    m_disabled.clear();
    if (m_indicator) m_indicator->hide();
    if (m_page) m_page->unsetCursor();
}

void RequestScope::Refresh() {
    if (m_waiting.empty() || !m_indicator) return;
    bool cancellable = false;
    DeviceRequestRunner::Waiting shown;
    bool found = false;
    for (Id id : m_waiting) {
        DeviceRequestRunner::Waiting w;
        if (!m_runner->Find(id, w)) continue;
        if (!found) shown = w;
        found = true;
        cancellable = cancellable || w.cancellable;
    }
    if (!found) return;  // refused at once: ends at the next tick
    QString text = QStringLiteral("%1 - %2 - %3 s")
                       .arg(QString::fromStdString(shown.what), QString::fromStdString(shown.address))
                       .arg(shown.elapsedSec);
    if (m_waiting.size() > 1) text += QStringLiteral(" (+%1)").arg(m_waiting.size() - 1);
    m_text->setText(text);
    m_cancel->setVisible(cancellable);
    m_indicator->adjustSize();
    if (m_page) {
        const QSize size = m_indicator->size();
        m_indicator->move((m_page->width() - size.width()) / 2, (m_page->height() - size.height()) / 2);
    }
}

LazyRequestScope::LazyRequestScope(QWidget* page, DeviceRequestRunner* runner)
    : m_page(page), m_runner(runner) {}

LazyRequestScope::~LazyRequestScope() = default;

RequestScope& LazyRequestScope::Scope() {
    if (!m_scope) m_scope = std::make_unique<RequestScope>(m_page, m_runner);
    return *m_scope;
}

DeviceRequests::Id LazyRequestScope::Send(const ModuleCGI::Target& to, const DeviceRequest& request,
                                          Then then) {
    return Scope().Send(to, request, std::move(then));
}

bool LazyRequestScope::Cancel(Id id) {
    return Scope().Cancel(id);
}

#include "common/ui/RequestScope.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <optional>

#include "common/command/Form_COM.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

namespace {

constexpr int32_t kConnectingText = 113;
constexpr int32_t kSecondsText = 116;
constexpr int32_t kCancelText = 475;
constexpr int kIndicatorMargin = 4;
// The search's steps over the page, in pixels.
constexpr int kSpotStepY = 4;
constexpr int kSpotStepX = 8;

// What the indicator must not cover: the fields of the page (captions,
// boxes, lists, grids, check and option buttons, group titles and any
// widget without parts of its own) and, kept apart, the buttons it
// disabled, which wait with the page.
struct PageParts {
    std::vector<QRect> fields;
    std::vector<std::pair<QRect, QWidget*>> waitingButtons;
};

bool ShowsAsOne(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractScrollArea*>(w);
}

void CollectParts(const QWidget& page, const QWidget& w, const QWidget& indicator, PageParts& parts) {
    for (QObject* child : w.children()) {
        auto* c = qobject_cast<QWidget*>(child);
        if (!c || c == &indicator || c->isWindow() || !c->isVisibleTo(&page)) continue;
        const QRect place(c->mapTo(&page, QPoint(0, 0)), c->size());
        const bool button = qobject_cast<const QPushButton*>(c) || qobject_cast<const QToolButton*>(c);
        if (button && !c->isEnabled()) {
            parts.waitingButtons.emplace_back(place, c);
            continue;
        }
        const bool hasParts =
            std::any_of(c->children().begin(), c->children().end(), [&page](const QObject* o) {
                const auto* cw = qobject_cast<const QWidget*>(o);
                return cw && !cw->isWindow() && cw->isVisibleTo(&page);
            });
        if (ShowsAsOne(c) || !hasParts) {
            parts.fields.push_back(place);
            continue;
        }
        if (const auto* group = qobject_cast<const QGroupBox*>(c); group && !group->title().isEmpty()) {
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxLabel;
            const QRect title =
                group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
            parts.fields.push_back(title.translated(place.topLeft()));
        }
        CollectParts(page, *c, indicator, parts);
    }
}

bool Clear(const QRect& spot, const std::vector<QRect>& fields) {
    return std::none_of(fields.begin(), fields.end(), [&spot](const QRect& r) { return r.intersects(spot); });
}

std::vector<QWidget*> Under(const QRect& spot, const PageParts& parts) {
    std::vector<QWidget*> under;
    for (const auto& [place, button] : parts.waitingButtons)
        if (place.intersects(spot)) under.push_back(button);
    return under;
}

// Where the indicator stands, and the waiting buttons it takes the place of.
struct Spot {
    QPoint at;
    std::vector<QWidget*> replaces;
};

// The lowest spot of `area` (the page, or a widget holding it), as near
// `centre` across as can be, where the indicator covers no part of it and
// keeps a margin from the area's edges; failing that, with `overButtons`,
// the lowest where it covers waiting buttons only, up to the edges as the
// buttons may run (a row of buttons at a dialog's foot).
std::optional<Spot> IndicatorSpot(const QWidget& area, const QWidget& indicator, int centre,
                                  bool overButtons) {
    PageParts parts;
    CollectParts(area, area, indicator, parts);
    const QSize size = indicator.size();
    const int lastX = std::max(0, area.width() - size.width());
    const int lastY = std::max(0, area.height() - size.height());
    const int left = kIndicatorMargin;
    const int right = std::max(left, lastX - kIndicatorMargin);
    const int bottom = std::max(kIndicatorMargin, lastY - kIndicatorMargin);
    const int middle = std::clamp(centre - size.width() / 2, 0, lastX);
    std::optional<Spot> found;
    for (int y = lastY; y >= 0; y -= kSpotStepY) {
        for (int step = 0; middle - step >= 0 || middle + step <= lastX; step += kSpotStepX) {
            for (const int x : {middle - step, middle + step}) {
                if (x < 0 || x > lastX) continue;
                const QRect spot(QPoint(x, y), size);
                if (!Clear(spot, parts.fields)) continue;
                std::vector<QWidget*> under = Under(spot, parts);
                const bool inside = x >= left && x <= right && y >= kIndicatorMargin && y <= bottom;
                if (under.empty()) {
                    if (inside) return Spot{spot.topLeft(), {}};
                } else if (overButtons && !found) {
                    found = Spot{spot.topLeft(), std::move(under)};
                }
            }
        }
    }
    return found;
}

}  // namespace

RequestScope::RequestScope(QWidget* page, DeviceRequestRunner* runner)
    : m_page(page), m_runner(runner ? runner : &FormCom::Host::Instance().Requests()) {
    auto* frame = new QFrame(page);
    frame->setObjectName(QStringLiteral("RequestScopeIndicator"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(frame);
    // Low, so that it finds room between a page's fields.
    row->setContentsMargins(6, 2, 6, 2);
    m_text = new QLabel(frame);
    m_cancel = new QPushButton(frame);
    row->addWidget(m_text);
    row->addWidget(m_cancel);
    frame->hide();
    m_indicator = frame;
    // Standing beside the page, it follows the page's showing and hiding
    // (another page of the window taken meanwhile), and goes with the page.
    page->installEventFilter(this);
    connect(page, &QObject::destroyed, this, [this] { delete m_indicator.data(); });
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

bool RequestScope::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == m_page && Busy() &&
        (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Resize))
        Place();
    return QObject::eventFilter(watched, event);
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
    ShowReplaced();
    for (const QPointer<QWidget>& w : m_disabled)
        if (w) w->setEnabled(true);
    m_disabled.clear();
    if (m_indicator) {
        m_indicator->hide();
        // Home in its page for the next wait.
        if (m_page && m_indicator->parentWidget() != m_page) m_indicator->setParent(m_page);
    }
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
    m_text->setText(WaitText(shown.address, shown.elapsedSec, m_waiting.size() - 1));
    // In the language in force, as the text: a page keeps its scope, and a
    // wait, across a switch of the language.
    m_cancel->setText(QString::fromStdString(Module_PublicFunction::GetLangText(kCancelText)));
    m_cancel->setVisible(cancellable);
    Place();
}

QString RequestScope::WaitText(const std::string& address, int64_t seconds, std::size_t others) {
    using Module_PublicFunction::GetLangText;
    QString text =
        QStringLiteral("%1 %2 - %3 %4")
            .arg(QString::fromStdString(GetLangText(kConnectingText)), QString::fromStdString(address))
            .arg(seconds)
            .arg(QString::fromStdString(GetLangText(kSecondsText)));
    if (others > 0) text += QStringLiteral(" (+%1)").arg(others);
    return text;
}

void RequestScope::SizeWithin(int width) {
    // As wide as its text; a narrow room breaks the text into lines.
    const int room = std::max(1, width - 2 * kIndicatorMargin);
    m_text->setWordWrap(false);
    QSize size = m_indicator->sizeHint();
    if (size.width() > room) {
        m_text->setWordWrap(true);
        size =
            QSize(room, std::max(m_indicator->heightForWidth(room), m_indicator->minimumSizeHint().height()));
    }
    m_indicator->resize(size);
}

void RequestScope::Place() {
    if (!m_page || !m_indicator) return;
    // In the page's letters wherever it stands.
    m_indicator->setFont(m_page->font());
    ShowReplaced();
    // In the page where it finds room; else beside it, in the nearest
    // widget holding the page (up to its window) with room outside the
    // page's fields, below the page's middle where it can; else at the
    // page's foot. Beside the page only while the page shows in its
    // window: a page put away takes it home and shows it again on coming
    // back.
    QWidget* stand = m_page;
    SizeWithin(m_page->width());
    std::optional<Spot> spot = IndicatorSpot(*m_page, *m_indicator, m_page->width() / 2, true);
    if (!spot && m_page->isVisibleTo(m_page->window())) {
        for (QWidget* up = m_page; !spot && !up->isWindow() && up->parentWidget() != nullptr;) {
            up = up->parentWidget();
            SizeWithin(up->width());
            spot = IndicatorSpot(*up, *m_indicator, m_page->mapTo(up, m_page->rect().center()).x(), false);
            if (spot) stand = up;
        }
    }
    if (!spot) {
        SizeWithin(m_page->width());
        spot = Spot{
            QPoint(std::max(kIndicatorMargin, (m_page->width() - m_indicator->width()) / 2),
                   std::max(kIndicatorMargin, m_page->height() - m_indicator->height() - kIndicatorMargin)),
            {}};
    }
    if (m_indicator->parentWidget() != stand) {
        m_indicator->setParent(stand);
        m_indicator->show();
        m_indicator->raise();
    }
    m_indicator->move(spot->at);
    // The buttons it stands over wait with the page: they go while it shows.
    for (QWidget* button : spot->replaces) {
        button->hide();
        m_replaced.emplace_back(button);
    }
}

void RequestScope::ShowReplaced() {
    for (const QPointer<QWidget>& w : m_replaced)
        if (w) w->show();
    m_replaced.clear();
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

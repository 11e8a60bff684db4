// A drag with the mouse as the operator makes one, for tests of windows:
// the left button pressed on a widget, the pointer moved in small steps to a
// point on another (or the same) widget and the button released there.
//
// The mouse events go through the window, as the window system sends them,
// so Qt itself picks the widget under the pointer and keeps the pointer with
// it until the release: a widget that follows a drag by itself gets the
// moves and the release. A widget that starts a Qt drag (QDrag::exec) hands
// the pointer to the drag: on a desktop the drag's own loop carries it over
// the windows and drops on the release. The offscreen platform the tests
// run on has no pointer to follow; its QDrag::exec returns at once
// (IgnoreAction) and runs no loop. So once a move has started a QDrag, this
// plays the window system's part with the drag the source made, as Qt's own
// windows pass it on: at each further step an enter (when the pointer comes
// to another widget), a move and a leave to the widget under the pointer
// that takes drops, with the drag's data and actions; at the release the
// drop when the last move was taken, else a leave. No widget sees that
// release, as none does after a real drag (Qt lets go of the pressed widget
// when a drag begins). The source's exec has returned by the time the drop
// arrives: a source must not act on exec's answer.
//
// Everything runs on the UI thread; each mouse event lets the event loop
// run once, as QTest's window events do, and nothing waits, so the tests
// may run side by side.
#pragma once

#include <gtest/gtest.h>

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QChildEvent>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// What a drag with the mouse came to.
struct MouseDragOutcome {
    bool pressed = false;                          // the press landed on the widget meant
    bool qtDrag = false;                           // a move started a Qt drag
    QPointer<QWidget> dropTarget;                  // the widget the drop went to; null when none took it
    Qt::DropAction action = Qt::IgnoreAction;      // the drop's answer; IgnoreAction when refused or none
    Qt::DropAction overAction = Qt::IgnoreAction;  // the last move's answer, which the pointer shows
    std::string path;                              // the widgets that took part, for a failure's report
};

namespace mousedrag {

inline std::string Name(const QObject* o) {
    if (o == nullptr) return "nothing";
    const QString name = o->objectName();
    return std::string(o->metaObject()->className()) + (name.isEmpty() ? "" : " " + name.toStdString());
}

// The top-level window under a point, those of the drag's two widgets first
// (offscreen windows may lie on one another).
inline QWidget* WindowAt(const QPoint& global, QWidget* to, QWidget* from) {
    for (QWidget* w : {to->window(), from->window()})
        if (w->isVisible() && w->frameGeometry().contains(global)) return w;
    return QApplication::topLevelAt(global);
}

// The widget that takes drops at a point of window, as Qt's widget windows
// find it: the one under the point or its first parent that takes drops.
inline QWidget* DropTargetAt(QWidget* window, const QPoint& global) {
    QWidget* w = window->childAt(window->mapFromGlobal(global));
    if (w == nullptr) w = window;
    while (!w->isWindow() && !w->acceptDrops()) w = w->parentWidget();
    return w->acceptDrops() ? w : nullptr;
}

// Catches the QDrag a widget makes while it lives and keeps it for its data
// and actions until the drop: once exec has returned, Qt deletes the drag
// at the event loop's next turn, which the window's mouse events run.
class DragKeeper final : public QObject {
public:
    DragKeeper() { QCoreApplication::instance()->installEventFilter(this); }
    ~DragKeeper() override {
        QCoreApplication::instance()->removeEventFilter(this);
        for (const QPointer<QObject>& d : kept_) delete d.data();
    }
    DragKeeper(const DragKeeper&) = delete;
    DragKeeper& operator=(const DragKeeper&) = delete;

    // The drag made so far (with its data), or null.
    QDrag* Made() const {
        for (const QPointer<QObject>& o : added_)
            if (auto* d = qobject_cast<QDrag*>(o.data()); d != nullptr && d->mimeData() != nullptr) return d;
        return nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // A new child is not built yet when its parent hears of it; it is
        // told a drag later.
        if (e->type() == QEvent::ChildAdded) added_.emplace_back(static_cast<QChildEvent*>(e)->child());
        if (e->type() != QEvent::DeferredDelete || qobject_cast<QDrag*>(watched) == nullptr) return false;
        for (const QPointer<QObject>& o : added_)
            if (o == watched) {
                kept_.emplace_back(watched);
                return true;
            }
        return false;
    }

private:
    std::vector<QPointer<QObject>> added_;
    std::vector<QPointer<QObject>> kept_;
};

template <class Event>
bool Send(QWidget* to, Event& e) {
    QSpontaneKeyEvent::setSpontaneous(&e);
    return QApplication::sendEvent(to, &e);
}

// The action a drag event proposes while the drag runs: the drag's own
// default, changed by the modifiers, as the platform reckons it. (Once
// QDrag::exec has returned, Qt would reckon without the drag.)
inline Qt::DropAction Proposed(const QDrag* drag, Qt::KeyboardModifiers modifiers) {
    Qt::DropAction action =
        drag->defaultAction() != Qt::IgnoreAction ? drag->defaultAction() : Qt::CopyAction;
    if ((modifiers & Qt::ControlModifier) && (modifiers & Qt::ShiftModifier))
        action = Qt::LinkAction;
    else if (modifiers & Qt::ControlModifier)
        action = Qt::CopyAction;
    else if (modifiers & Qt::ShiftModifier)
        action = Qt::MoveAction;
    else if (modifiers & Qt::AltModifier)
        action = Qt::LinkAction;
    const Qt::DropActions possible = drag->supportedActions();
    if (possible & action) return action;
    for (const Qt::DropAction a : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction})
        if (possible & a) return a;
    return Qt::IgnoreAction;
}

// A drag event proposing the drag's action.
template <class Base>
class Proposing final : public Base {
public:
    template <class... Args>
    explicit Proposing(Qt::DropAction proposed, Args&&... args) : Base(std::forward<Args>(args)...) {
        this->m_defaultAction = this->m_dropAction = proposed;
    }
};

// The window system's side of a running Qt drag.
class Carrier {
public:
    Carrier(QDrag* drag, Qt::KeyboardModifiers modifiers, MouseDragOutcome& outcome)
        : data_(drag->mimeData()),
          actions_(drag->supportedActions()),
          proposed_(Proposed(drag, modifiers)),
          modifiers_(modifiers),
          outcome_(outcome) {}

    void MoveTo(const QPoint& global, QWidget* to, QWidget* from) {
        QWidget* window = WindowAt(global, to, from);
        QWidget* under = window != nullptr ? DropTargetAt(window, global) : nullptr;
        if (under == nullptr) {
            Leave();
            return;
        }
        const QPoint at = under->mapFromGlobal(global);
        if (under != target_) {
            Leave();
            target_ = under;
            outcome_.path += " > " + Name(under);
            Proposing<QDragEnterEvent> enter(proposed_, at, actions_, data_, Qt::LeftButton, modifiers_);
            Send(under, enter);
            taken_ = enter.isAccepted() && enter.dropAction() != Qt::IgnoreAction;
            action_ = enter.dropAction();
        }
        if (target_.isNull()) return;
        // A move always follows, carrying the last answer.
        Proposing<QDragMoveEvent> move(proposed_, at, actions_, data_, Qt::LeftButton, modifiers_);
        if (taken_ && (actions_ & action_)) {
            move.setDropAction(action_);
            move.accept();
        }
        Send(target_.data(), move);
        taken_ = move.isAccepted() && move.dropAction() != Qt::IgnoreAction;
        action_ = taken_ ? move.dropAction() : Qt::IgnoreAction;
        outcome_.overAction = action_;
    }

    void Release(const QPoint& global) {
        if (target_.isNull() || !taken_) {
            Leave();
            return;
        }
        Proposing<QDropEvent> drop(proposed_, QPointF(target_->mapFromGlobal(global)), actions_, data_,
                                   Qt::NoButton, modifiers_);
        QPointer<QWidget> target = target_;
        target_ = nullptr;
        Send(target.data(), drop);
        if (drop.isAccepted() && drop.dropAction() != Qt::IgnoreAction) {
            outcome_.dropTarget = target;
            outcome_.action = drop.dropAction();
        }
    }

private:
    void Leave() {
        outcome_.overAction = Qt::IgnoreAction;
        if (target_.isNull()) return;
        QDragLeaveEvent leave;
        QPointer<QWidget> target = target_;
        target_ = nullptr;
        taken_ = false;
        Send(target.data(), leave);
    }

    const QMimeData* data_;
    Qt::DropActions actions_;
    Qt::DropAction proposed_;
    Qt::KeyboardModifiers modifiers_;
    MouseDragOutcome& outcome_;
    QPointer<QWidget> target_;
    bool taken_ = false;
    Qt::DropAction action_ = Qt::IgnoreAction;
};

}  // namespace mousedrag

// Presses the left button at `fromAt` on `from`, moves the pointer in steps
// of at most 4 pixels to `toAt` on `to` and releases it there. The mouse
// events go to `from`'s window as the window system sends them, so Qt
// itself gives the press to the widget under the pointer and keeps the
// pointer with it. When that widget is not `from` or one inside it (`from`
// hidden or covered), nothing is pressed and the outcome says so.
inline MouseDragOutcome MouseDrag(QWidget* from, QPoint fromAt, QWidget* to, QPoint toAt,
                                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    using namespace mousedrag;
    MouseDragOutcome outcome;
    const QPoint start = from->mapToGlobal(fromAt);
    const QPoint end = to->mapToGlobal(toAt);
    QWidget* window = from->window();
    QWindow* handle = window->windowHandle();
    QWidget* pressed = nullptr;
    if (handle != nullptr && window->isVisible() && window->rect().contains(window->mapFromGlobal(start))) {
        pressed = window->childAt(window->mapFromGlobal(start));
        if (pressed == nullptr) pressed = window;
    }
    if (pressed == nullptr || (pressed != from && !from->isAncestorOf(pressed))) {
        outcome.path = "the press on " + Name(from) + " lands on " + Name(pressed);
        return outcome;
    }
    outcome.pressed = true;
    outcome.path = Name(pressed);
    const auto local = [handle](const QPoint& global) { return handle->mapFromGlobal(global); };
    const DragKeeper keeper;
    QTest::mousePress(handle, Qt::LeftButton, modifiers, local(start));

    const QPoint way = end - start;
    const int steps = std::max(2, int(std::ceil(std::hypot(way.x(), way.y()) / 4.0)));
    for (int step = 1; step <= steps; ++step) {
        const QPoint at = start + way * step / steps;
        QTest::mouseMove(handle, local(at));
        QDrag* drag = keeper.Made();
        if (drag == nullptr) continue;
        outcome.qtDrag = true;
        outcome.path += " (drag)";
        Carrier carrier(drag, modifiers, outcome);
        // The drag starts where the pointer is, then follows it.
        carrier.MoveTo(at, to, from);
        for (++step; step <= steps; ++step) carrier.MoveTo(start + way * step / steps, to, from);
        carrier.Release(end);
        break;
    }
    // After a drag no widget takes it: Qt let go of the pressed widget
    // when the drag began.
    QTest::mouseRelease(handle, Qt::LeftButton, modifiers, local(end));
    return outcome;
}

// The same drag, which must start a Qt drag whose drop `to` (or a widget
// inside it, or one it lies in) takes.
inline ::testing::AssertionResult DropsWithMouse(QWidget* from, QPoint fromAt, QWidget* to, QPoint toAt,
                                                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const MouseDragOutcome outcome = MouseDrag(from, fromAt, to, toAt, modifiers);
    if (!outcome.pressed) return ::testing::AssertionFailure() << outcome.path;
    if (!outcome.qtDrag) return ::testing::AssertionFailure() << "no drag started: " << outcome.path;
    QWidget* took = outcome.dropTarget.data();
    if (took == nullptr) return ::testing::AssertionFailure() << "the drop was refused: " << outcome.path;
    if (took != to && !to->isAncestorOf(took) && !took->isAncestorOf(to))
        return ::testing::AssertionFailure()
               << "dropped on " << mousedrag::Name(took) << ": " << outcome.path;
    return ::testing::AssertionSuccess();
}

// The same drag on widgets that follow it by themselves: the widget pressed
// keeps the pointer and acts on the release; it must start no Qt drag.
inline ::testing::AssertionResult DragsByItself(QWidget* from, QPoint fromAt, QWidget* to, QPoint toAt,
                                                Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const MouseDragOutcome outcome = MouseDrag(from, fromAt, to, toAt, modifiers);
    if (!outcome.pressed) return ::testing::AssertionFailure() << outcome.path;
    if (outcome.qtDrag) return ::testing::AssertionFailure() << "a Qt drag started: " << outcome.path;
    return ::testing::AssertionSuccess();
}

}  // namespace testsupport

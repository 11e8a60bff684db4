/*
 * Tells an event filter whether to drop an event: null pointers, non-widgets and event types
 * outside the IsInput list are let through, then the widget's enabled state decides.
 */
#include "common/ui/InputGate.h"

#include <QEvent>
#include <QWidget>

namespace InputGate {

namespace {

// Paint, focus, enter and leave events fall to the default, so filters still see them on a
// disabled widget.
bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool Refused(const QObject* watched, const QEvent* event) {
    // The isWidgetType() test must precede the static_cast below, which checks nothing itself.
    if (!watched || !event || !watched->isWidgetType() || !IsInput(event->type())) return false;
    return !static_cast<const QWidget*>(watched)->isEnabled();
}

}  // namespace InputGate

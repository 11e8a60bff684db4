// The one rule every window's event filter applies before it dispatches:
// a widget that is disabled (itself, or through its window, as the screen
// lock disables the monitoring windows) takes no operator input.
//
// Qt hands an object's event filters the mouse, key and drag events of a
// disabled widget too (only the widget's own handlers refuse them), so a
// filter that reacts to clicks would let a locked window react.
//
//   bool Form_X::eventFilter(QObject* watched, QEvent* e) {
//       if (InputGate::Refused(watched, e)) return QWidget::eventFilter(watched, e);
//       ...
#pragma once

class QEvent;
class QObject;

namespace InputGate {

// True for operator input (mouse, wheel, key, drag and drop, context menu,
// touch, tablet) aimed at a widget that is not enabled.
bool Refused(const QObject* watched, const QEvent* event);

}  // namespace InputGate

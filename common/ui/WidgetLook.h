// Small helpers the windows share when they build their controls in code:
// a control's colours, a font of the window's design, and the element
// number a control of a control array carries.
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstdint>

namespace WidgetLook {

// Back colour (filled) and text colour; an invalid colour leaves that one.
inline void Paint(QWidget* w, const QColor& back, const QColor& ink = {}) {
    QPalette p = w->palette();
    if (back.isValid()) {
        p.setColor(QPalette::Window, back);
        p.setColor(QPalette::Base, back);
        w->setAutoFillBackground(true);
    }
    if (ink.isValid()) {
        p.setColor(QPalette::WindowText, ink);
        p.setColor(QPalette::Text, ink);
    }
    w->setPalette(p);
}

inline QFont DesignFont(const char* family, double points, bool bold = false) {
    QFont f(QString::fromLatin1(family));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// The element of a control array, from its dynamic property "Index".
inline int16_t IndexOf(const QObject* o) {
    return int16_t(o->property("Index").toInt());
}

}  // namespace WidgetLook

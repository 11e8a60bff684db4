// What the setup program's small dialogs share: their window, laid out in
// twips as their designs give it, modal without waiting for it, and gone
// once closed.
#pragma once

#include "common/runtime/Module_PublicFunction_Draw.h"

#include <QRect>

class QDialog;

namespace SetupDialog {

// A rectangle given in twips, in whole pixels.
inline QRect Rect(int x, int y, int width, int height) {
    using Module_PublicFunction::TwipsToPixels;
    return QRect(TwipsToPixels(x), TwipsToPixels(y), TwipsToPixels(width), TwipsToPixels(height));
}

// Makes dialog a fixed tool window of the given size, absent from the task
// bar, modal to its owner (to the program without one) once opened, and
// deleted when it closes.
void Prepare(QDialog* dialog, int widthTwips, int heightTwips);

}  // namespace SetupDialog

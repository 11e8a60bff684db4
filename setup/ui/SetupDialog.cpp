#include "setup/ui/SetupDialog.h"

#include <QDialog>

namespace SetupDialog {

void Prepare(QDialog* dialog, int widthTwips, int heightTwips) {
    dialog->setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(dialog->parentWidget() != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setFixedSize(Module_PublicFunction::TwipsToPixels(widthTwips),
                         Module_PublicFunction::TwipsToPixels(heightTwips));
}

}  // namespace SetupDialog

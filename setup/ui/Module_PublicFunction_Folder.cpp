#include "setup/ui/Module_PublicFunction_Folder.h"

#include <QDir>
#include <QFileDialog>

namespace Module_PublicFunction {

QFileDialog* OpenDirectoryTV(const std::string& title, QWidget* owner,
                             std::function<void(const std::string& folder)> chosen) {
    auto* dialog = new QFileDialog(owner, QString::fromStdString(title), QDir::homePath());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Our own dialog on every desktop: only folders of the file system, and
    // nothing on them can be renamed or removed from here.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setOption(QFileDialog::ReadOnly);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setWindowModality(owner != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [dialog, chosen = std::move(chosen)](int result) {
                         std::string folder;
                         if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
                             folder = QDir::toNativeSeparators(dialog->selectedFiles().front()).toStdString();
                         }
                         if (chosen) chosen(folder);
                     });
    dialog->open();
    return dialog;
}

}  // namespace Module_PublicFunction

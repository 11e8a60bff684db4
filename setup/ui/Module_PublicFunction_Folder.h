// Choosing a folder anywhere on the workstation (the log export's target),
// without waiting: the dialog opens and the answer comes to a continuation.
#pragma once

#include <QString>

#include <functional>
#include <string>

class QFileDialog;
class QWidget;

namespace Module_PublicFunction {

// Opens a folder chooser owned by owner, with title above its folders.
// chosen gets the full path of the folder the user confirms, or "" when
// the user cancels; the dialog deletes itself when it closes. Returns the
// open dialog.
QFileDialog* OpenDirectoryTV(const std::string& title, QWidget* owner,
                             std::function<void(const std::string& folder)> chosen);

}  // namespace Module_PublicFunction

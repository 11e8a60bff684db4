// The report shown when a program cannot start on its database or its
// installation folder: what happened, in the program's language, and where
// the log is. Nothing of it is only in the log.
#pragma once

#include <QMessageBox>

#include <memory>
#include <string>

namespace StartupReport {

// The report's window, not yet shown.
std::unique_ptr<QMessageBox> Build(const std::string& text, const QString& caption);

// Writes the text to standard error, then shows it and waits until the
// operator closes it (or the program is asked to end).
void Show(const std::string& text, const QString& caption);

}  // namespace StartupReport

// The system message boxes of both programs, in the shared styles.
#pragma once

#include "common/runtime/Module_PublicFunction_Lang.h"

#include <QMessageBox>

#include <memory>
#include <string>

namespace UiMessageBox {

// A message box set up in the given style (icon, buttons, alignment), not
// yet shown.
std::unique_ptr<QMessageBox> Build(QWidget* owner, const std::string& text, const std::string& caption,
                                   const MsgBoxStyle& style);

// Shows it modally and waits for the answer.
Module_PublicFunction::MsgBoxResult Show(QWidget* owner, const std::string& text, const std::string& caption,
                                         const MsgBoxStyle& style);

// Makes Module_PublicFunction::MsgBox show these boxes; each program calls
// it once its QApplication exists.
void Install();

}  // namespace UiMessageBox

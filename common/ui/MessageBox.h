// The system message boxes of both programs, in the shared styles.
#pragma once

#include "common/runtime/Module_PublicFunction_Lang.h"

#include <QMessageBox>

#include <functional>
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

// Opens it without waiting (open(), window-modal to its owner) and calls
// `answer` with the button pressed once it closes (No for a question closed
// otherwise); the box deletes itself. For windows that must not wait on a
// question, such as the setup program's.
void Open(QWidget* owner, const std::string& text, const std::string& caption, const MsgBoxStyle& style,
          std::function<void(Module_PublicFunction::MsgBoxResult)> answer);

// Makes Module_PublicFunction::MsgBox show these boxes; each program calls
// it once its QApplication exists.
void Install();

}  // namespace UiMessageBox

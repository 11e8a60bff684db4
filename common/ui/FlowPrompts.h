// The questions and dialogs of a flow that waits for nobody: each opens
// with open() over its window and returns at once; the operator's answer
// continues the flow. No exec(), no nested event loop: the windows keep
// painting and the component host keeps ticking while the box is up. (The
// blocking Module_PublicFunction::MsgBox stays for the start-up, before any
// request.)
//
//   FlowPrompts::Ask(this, GetLangText(721), g_MsgBoxQuestionStyle, [this](MsgBoxResult a) {
//       if (a == MsgBoxResult::Yes) RemoveRecorder();
//   });
//   FlowPrompts::OpenDialog(&m_selectChannels, [this](int result) { ... });
//
// Everything on the UI thread; each continuation runs once, from the event
// loop, after the box or dialog has closed.
#pragma once

#include <functional>
#include <string>

#include "common/runtime/Module_PublicFunction_Lang.h"

class QDialog;
class QMessageBox;

namespace FlowPrompts {

using Answer = std::function<void(Module_PublicFunction::MsgBoxResult)>;

// A message box in the style (UiMessageBox::Build), window-modal over
// `owner`, captioned text 570 unless `caption` is given. `then` gets Ok
// from an information box, Yes or No from a question (No when it is closed
// by its frame or Escape). The box deletes itself once answered; it is
// returned for the caller's tests.
QMessageBox* Ask(QWidget* owner, const std::string& text, const MsgBoxStyle& style, Answer then,
                 const std::string& caption = {});

// Opens the caller's dialog with open(); `then` runs once with its result
// (QDialog::Accepted, Rejected or the code its done() gave) when it closes.
void OpenDialog(QDialog* dialog, std::function<void(int)> then);

}  // namespace FlowPrompts

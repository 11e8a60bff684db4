/*
 * Turns a text, a caption and a MsgBoxStyle into a QMessageBox and maps the pressed button to a
 * MsgBoxResult. Show and Open both start from Build: Show blocks its caller until the box closes,
 * while Open returns at once and answers through a callback. Install registers Show, so boxes
 * raised through that handler block.
 */
#include "common/ui/MessageBox.h"

#include "common/ui/SignalQuit.h"

namespace UiMessageBox {

std::unique_ptr<QMessageBox> Build(QWidget* owner, const std::string& text, const std::string& caption,
                                   const MsgBoxStyle& style) {
    auto box = std::make_unique<QMessageBox>(owner);
    box->setWindowTitle(QString::fromStdString(caption));
    box->setText(QString::fromStdString(text));
    box->setIcon(style.icon == MsgBoxStyle::Icon::Question ? QMessageBox::Question
                                                           : QMessageBox::Information);
    if (style.yesNo) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Enter answers Yes, as the default button.
        box->setDefaultButton(QMessageBox::Yes);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
    }
    // Right-aligned text for a language written from right to left.
    box->setLayoutDirection(style.rightAligned ? Qt::RightToLeft : Qt::LeftToRight);
    return box;
}

Module_PublicFunction::MsgBoxResult Show(QWidget* owner, const std::string& text, const std::string& caption,
                                         const MsgBoxStyle& style) {
    using Module_PublicFunction::MsgBoxResult;
    const auto box = Build(owner, text, caption, style);
    // Asked to end while the box waits: it closes, and a question is answered
    // "No", the answer that changes nothing.
    const int answer = SignalQuit::ExecUntilShutdown(*box);
    // A box with only OK gives Ok however it was closed, a shutdown included.
    if (!style.yesNo) return MsgBoxResult::Ok;
    return answer == QMessageBox::Yes ? MsgBoxResult::Yes : MsgBoxResult::No;
}

void Open(QWidget* owner, const std::string& text, const std::string& caption, const MsgBoxStyle& style,
          std::function<void(Module_PublicFunction::MsgBoxResult)> answer) {
    using Module_PublicFunction::MsgBoxResult;
    // From here no smart pointer owns the box: it is deleted when it closes, or with its owner if
    // that goes first.
    QMessageBox* box = Build(owner, text, caption, style).release();
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The lambda owns the callback, since Open has returned by the time it runs.
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, yesNo = style.yesNo, answer = std::move(answer)] {
                         if (!answer) return;
                         // A box without a Yes button gets null from button(), so yesNo is tested
                         // first below.
                         const bool yes = box->clickedButton() == box->button(QMessageBox::Yes);
                         answer(!yesNo ? MsgBoxResult::Ok : yes ? MsgBoxResult::Yes : MsgBoxResult::No);
                     });
    box->open();
}

void Install() {
    Module_PublicFunction::SetMessageBoxHandler(&Show);
}

}  // namespace UiMessageBox

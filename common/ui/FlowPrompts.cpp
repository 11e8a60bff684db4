#include "common/ui/FlowPrompts.h"

#include <QDialog>
#include <QMessageBox>

#include "common/ui/MessageBox.h"

namespace FlowPrompts {

using Module_PublicFunction::MsgBoxResult;

QMessageBox* Ask(QWidget* owner, const std::string& text, const MsgBoxStyle& style, Answer then,
                 const std::string& caption) {
    QMessageBox* box =
        UiMessageBox::Build(owner, text, caption.empty() ? Module_PublicFunction::GetLangText(570) : caption,
                            style)
            .release();
    box->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    if (style.yesNo) box->setEscapeButton(QMessageBox::No);
    QObject::connect(box, &QDialog::finished, box, [box, yesNo = style.yesNo, then = std::move(then)](int) {
        MsgBoxResult answer = MsgBoxResult::Ok;
        if (yesNo)
            answer = box->standardButton(box->clickedButton()) == QMessageBox::Yes ? MsgBoxResult::Yes
                                                                                   : MsgBoxResult::No;
        box->deleteLater();
        if (then) then(answer);
    });
    box->open();
    return box;
}

void OpenDialog(QDialog* dialog, std::function<void(int)> then) {
    QObject::connect(
        dialog, &QDialog::finished, dialog,
        [then = std::move(then)](int result) {
            if (then) then(result);
        },
        Qt::SingleShotConnection);
    dialog->open();
}

}  // namespace FlowPrompts

#include "setup/recorders/Form_UserPass.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/FlowPrompts.h"
#include "setup/ui/SetupDialog.h"

namespace {

using SetupDialog::Rect;

constexpr int32_t kUserPassCaption = 660;

void UserPassTag(QObject* control, int32_t text) {
    control->setProperty(UiLanguage::kTagProperty, QStringLiteral("Caption:%1").arg(text));
}

}  // namespace

Form_UserPass::Form_UserPass(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("Form_UserPass"));
    SetupDialog::Prepare(this, 3900, 1800);
    m_userLabel = new QLabel(this);
    m_userLabel->setGeometry(Rect(120, 180, 1200, 315));
    m_userLabel->setObjectName(QStringLiteral("Label1"));
    UserPassTag(m_userLabel, 465);
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("Text1"));
    m_user->setGeometry(Rect(1440, 180, 2280, 315));
    m_passwordLabel = new QLabel(this);
    m_passwordLabel->setObjectName(QStringLiteral("Label2"));
    m_passwordLabel->setGeometry(Rect(120, 600, 1200, 315));
    UserPassTag(m_passwordLabel, 466);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Text2"));
    m_password->setGeometry(Rect(1440, 600, 2280, 315));
    m_password->setEchoMode(QLineEdit::Password);
    m_submit = new QPushButton(this);
    m_submit->setObjectName(QStringLiteral("Command1"));
    m_submit->setGeometry(Rect(2520, 1080, 1200, 375));
    m_submit->setAutoDefault(false);
    UserPassTag(m_submit, 396);
    for (QLineEdit* box : {m_user, m_password}) box->installEventFilter(this);
    connect(m_submit, &QPushButton::clicked, this, &Form_UserPass::Submit);
    ChangeLanguage();
}

Form_UserPass* Form_UserPass::Open(QWidget* owner, Closed closed) {
    auto* prompt = new Form_UserPass(owner);
    FlowPrompts::OpenDialog(prompt, [prompt, closed = std::move(closed)](int) {
        if (!closed) return;
        if (prompt->bDialogDone())
            closed(prompt->Typed());
        else
            closed(std::nullopt);
    });
    return prompt;
}

void Form_UserPass::ChangeLanguage() {
    UiLanguage::ChangeLanguage(this);
    setWindowTitle(QString::fromStdString(Module_PublicFunction::GetLangText(kUserPassCaption)));
}

Form_UserPass::Account Form_UserPass::Typed() const {
    return {m_user->text().toStdString(), m_password->text().toStdString()};
}

void Form_UserPass::Submit() {
    m_done = true;
    accept();
}

bool Form_UserPass::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box != nullptr && event->type() == QEvent::FocusIn) {
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
    } else if (box != nullptr && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter submits from the password box; in the user box it does nothing.
            if (box == m_password) Submit();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

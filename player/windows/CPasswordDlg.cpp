/*
 * Provides two small child dialogs that their owner can keep and open repeatedly. The password
 * prompt hands its text over through m_password, to be read once accepted() arrives; the loading
 * notice reports only its dismissal.
 */
#include "player/windows/CPasswordDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CPasswordDlg::CPasswordDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Password"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Please enter password"), this));
    m_edit = new QLineEdit(this);
    m_edit->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The text is copied before the edit is cleared, and both happen before accept(), whose
    // accepted() signal is the owner's cue to call Password().
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        m_password = m_edit->text();
        m_edit->clear();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        m_edit->clear();
        reject();
    });
    layout->addWidget(buttons);
}

CLoadingDlg::CLoadingDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Ombrel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Loading MDB..."), this));
}

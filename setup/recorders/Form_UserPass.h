// The account prompt of adding a recorder found on the network: a user
// box, a password box (shown as "*", Enter submits) and Submit; no Cancel:
// closing it by its frame (or Escape) cancels. Its boxes start empty, a box
// that takes the focus has its text selected. It opens with open(), modal
// to its owner, and nothing waits:
//
//   Form_UserPass::Open(setupWindow, [](std::optional<Form_UserPass::Account> a) {
//       if (!a) return;       // closed by its frame
//       ... a->user, a->password, as typed (not trimmed)
//   });
//
// It deletes itself once closed.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>

#include "setup/recorders/RecorderPagesLogic.h"

class QLabel;
class QLineEdit;
class QPushButton;

class Form_UserPass : public QDialog {
    Q_OBJECT

public:
    using Account = RecorderPagesLogic::Account;
    using Closed = std::function<void(std::optional<Account>)>;

    explicit Form_UserPass(QWidget* owner);
    static Form_UserPass* Open(QWidget* owner, Closed closed);

    void ChangeLanguage();
    QLineEdit* Text1() const { return m_user; }
    QLineEdit* Text2() const { return m_password; }
    QPushButton* Command1() const { return m_submit; }
    // Set by Submit alone.
    bool bDialogDone() const { return m_done; }
    Account Typed() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Submit();

    QLabel* m_userLabel = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_submit = nullptr;
    bool m_done = false;
};

// The screen lock's password dialog: one password box and Submit. It is
// modal over the locked windows without waiting in an event loop of its
// own; the screen lock checks what was typed (ScreenLock::Cmd_OK_Click) and
// closes the dialog when the windows unlock. It has no Cancel: closing it
// leaves the station locked, and Unlock Screen opens it again. Nothing typed
// is logged.
#pragma once

#include "client/service/ScreenLock.h"

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

class Form_Password : public QDialog {
    Q_OBJECT
public:
    // What Submit does with the typed text.
    using Submit = std::function<ScreenLock::Outcome(const std::string& typed)>;

    static constexpr int32_t kBlankText = 43;
    static constexpr int32_t kWrongText = 44;
    static constexpr int32_t kRefusedText = 796;
    static constexpr int32_t kInformationText = 570;

    explicit Form_Password(Submit submit, QWidget* parent = nullptr);

    void Form_Load();
    void ChangeLanguage();
    void Cmd_OK_Click();
    void txtLogin_GotFocus();

    QLabel* lbLogin() const { return lbLogin_; }
    QLineEdit* txtLogin() const { return txtLogin_; }
    QPushButton* Cmd_OK() const { return Cmd_OK_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Inform(int32_t text);

    Submit submit_;
    QLabel* lbLogin_ = nullptr;
    QLineEdit* txtLogin_ = nullptr;
    QPushButton* Cmd_OK_ = nullptr;
};

// The login dialog of both programs: a user name and a password checked
// against the loaded users (g_UserData). It never runs an event loop of its
// own: open it with show() (it is application-modal) and go on when
// finished() comes. On success it closes accepted with the login state set
// (g_LoginUser, g_LoginUserIndex, g_bLoginOK); Cancel, Escape or any other
// way of closing it ends rejected with g_bLoginOK cleared and g_bClosing set.
#pragma once

#include "common/startup/Form_Login_Logic.h"

#include <QDialog>
#include <QPoint>

#include <array>

class QLabel;
class QLineEdit;

class Form_Login : public QDialog {
    Q_OBJECT
public:
    // `title`: the program's name in the title labels. `messagesWait`
    // false: the dialog's messages open without waiting for their OK (the
    // setup program, whose windows never wait), the dialog staying open
    // behind them.
    explicit Form_Login(QWidget* owner = nullptr,
                        const QString& title = QString::fromLatin1(Form_Login_Logic::kTitle),
                        bool messagesWait = true);

    // Re-captions the dialog in the current language.
    void ChangeLanguage();
    // Shows the logo picture, fitted to its place (none when it is missing).
    void UpdatingLogo();

    // The OK and Cancel actions (also reached by the button pictures and,
    // for OK, by Enter in the password box).
    void imgBtn_OK_Click();
    void imgBtn_Exit_Click();

    const Form_Login_Logic& logic() const { return logic_; }
    QLineEdit* txtLogin(int index) const { return txtLogin_[static_cast<size_t>(index)]; }
    QLabel* imgBtn_OK(int index) const { return imgBtn_OK_[static_cast<size_t>(index)]; }
    QLabel* imgBtn_Exit(int index) const { return imgBtn_Exit_[static_cast<size_t>(index)]; }
    QLabel* Image1() const { return Image1_; }
    // The title and its shadow.
    QLabel* Label1(int index) const { return Label1_[static_cast<size_t>(index)]; }

    // Every way of closing but a successful OK goes the Cancel way.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void PullTexts();
    void PushState();
    void Finish(Form_Login_Logic::Outcome outcome);

    Form_Login_Logic logic_;
    std::array<QLineEdit*, 2> txtLogin_{};
    std::array<QLabel*, 2> lbLogin_{};
    std::array<QLabel*, 2> Label1_{};
    std::array<QLabel*, 2> imgBtn_OK_{};
    std::array<QLabel*, 2> imgBtn_Exit_{};
    QLabel* Image1_ = nullptr;
    // Dragging the borderless dialog: the point pressed, in its own pixels.
    bool bDragging_ = false;
    QPoint pressed_;
    bool finishing_ = false;
};

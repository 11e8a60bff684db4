/*
 * Runs a frameless login window whose decisions are made in logic_. An OK click and Enter in the
 * password box take the same steps: PullTexts() copies the boxes into logic_, logic_ judges them,
 * PushState() writes texts and focus back, and Finish() closes the dialog if the outcome is final.
 * The buttons are labels, so their clicks and highlighting come out of eventFilter(), and the
 * window is dragged by its own mouse handlers. finishing_ is set once the outcome is final and
 * shuts the OK and Cancel actions.
 */
#include "common/ui/Form_Login.h"

#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Draw.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/MessageBox.h"
#include "common/ui/Module_PublicFunction_DrawUi.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <exception>

namespace {

using LoginLogic = Form_Login_Logic;
constexpr int kTwips = Module_PublicFunction::kTwipsPerPixel;

int LoginPixels(int32_t twips) {
    return static_cast<int>(twips / kTwips);
}

// Takes the points as a double, since the design uses 8.25, 9.75 and 14.25, which setPointSize()
// could not hold.
QFont DesignFont(const QString& family, double points, bool bold = false) {
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void LogError(const char* handler, const std::exception& e) {
    Module_Log::LogError(std::string("Form_Login - ") + handler, e.what());
}

// One picture of a two-picture button: (1) lies over (0) and hides while the
// pointer is over it, so that the highlighted (0) shows.
QLabel* ButtonPicture(QWidget* parent, QStyle::StandardPixmap picture, bool highlighted, const QRect& place,
                      const char* tag) {
    auto* label = new QLabel(parent);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignCenter);
    const QIcon icon = parent->style()->standardIcon(picture);
    // The pixmap may take three quarters of the place, so a 40 by 40 place gets at most 30 by 30,
    // centred. The highlighted label also needs auto-fill, or its Window colour would not be
    // painted.
    label->setPixmap(icon.pixmap(place.size() * 3 / 4, highlighted ? QIcon::Active : QIcon::Normal));
    if (highlighted) {
        label->setAutoFillBackground(true);
        QPalette pal = label->palette();
        pal.setColor(QPalette::Window, QColor(255, 236, 170));
        label->setPalette(pal);
    }
    label->setProperty(UiLanguage::kTagProperty, QString::fromLatin1(tag));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

}  // namespace

Form_Login::Form_Login(QWidget* owner, const QString& title, bool messagesWait)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
    // logic_ keeps its own way of showing messages unless they are not to wait. The replacement
    // opens the box with no continuation, so logic_ goes on while the box is still up.
    if (!messagesWait) {
        logic_.SetNotify([](QWidget* box, const std::string& text, const std::string& caption) {
            UiMessageBox::Open(box, text, caption, g_MsgBoxInfoStyle, nullptr);
        });
    }
    setWindowTitle(QStringLiteral("Login"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(LoginPixels(6000), LoginPixels(4500));
    setFont(DesignFont(QStringLiteral("Verdana"), 8.25));
    setWindowIcon(QApplication::windowIcon());
    // Without tracking, moves arrive only while a button is held, and mouseMoveEvent() could not
    // bring back the normal pictures when the pointer just leaves a button.
    setMouseTracking(true);

    Image1_ = new QLabel(this);
    Image1_->setGeometry(15, 8, LoginPixels(LoginLogic::kLogoMaxWidth),
                         LoginPixels(LoginLogic::kLogoMaxHeight));
    Image1_->setAlignment(Qt::AlignCenter);

    // The title twice: a grey shadow one pixel down and right, the red title
    // over it.
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(title, this);
        label->setFont(DesignFont(QStringLiteral("Bodoni MT Black"), 14.25, true));
        label->setGeometry(i == 0 ? 21 : 20, i == 0 ? 104 : 103, 360, 30);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(i == 0 ? QStringLiteral("color: #808080; background: transparent")
                                    : QStringLiteral("color: #ff0000; background: transparent"));
        Label1_[static_cast<size_t>(i)] = label;
    }

    // The index is also the LoginLogic::Field value, as PushState() casts it back. The rows lie 36
    // pixels apart, at y 148 and 184.
    for (int i = 0; i < 2; ++i) {
        auto* caption = new QLabel(this);
        caption->setGeometry(20, 148 + 36 * i, 112, 24);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        caption->setFont(DesignFont(QStringLiteral("Verdana"), 9.75));
        caption->setProperty(UiLanguage::kTagProperty,
                             i == 0 ? QStringLiteral("Caption:40") : QStringLiteral("Caption:41"));
        lbLogin_[static_cast<size_t>(i)] = caption;

        auto* box = new QLineEdit(this);
        box->setGeometry(142, 148 + 36 * i, 210, 24);
        box->setFont(DesignFont(QStringLiteral("Verdana"), 8.25));
        box->installEventFilter(this);
        txtLogin_[static_cast<size_t>(i)] = box;
    }
    txtLogin_[LoginLogic::kPassword]->setEchoMode(QLineEdit::Password);
    // The same steps as imgBtn_OK_Click(), entered through KeyPress with 13, the carriage return
    // code.
    connect(txtLogin_[LoginLogic::kPassword], &QLineEdit::returnPressed, this, [this] {
        try {
            PullTexts();
            const auto outcome = logic_.KeyPress(LoginLogic::kPassword, 13, this);
            PushState();
            Finish(outcome);
        } catch (const std::exception& e) {
            LogError("txtLogin_KeyPress", e);
        }
    });
    setTabOrder(txtLogin_[LoginLogic::kUser], txtLogin_[LoginLogic::kPassword]);

    const QRect ok(252, 228, LoginPixels(750), LoginPixels(750));
    const QRect exit(316, 228, LoginPixels(750), LoginPixels(750));
    for (int i = 0; i < 2; ++i) {
        imgBtn_OK_[static_cast<size_t>(i)] =
            ButtonPicture(this, QStyle::SP_DialogOkButton, i == 0, ok, "ToolTip:396");
        imgBtn_Exit_[static_cast<size_t>(i)] =
            ButtonPicture(this, QStyle::SP_DialogCancelButton, i == 0, exit, "ToolTip:475");
    }
    for (QLabel* picture : {imgBtn_OK_[0], imgBtn_OK_[1], imgBtn_Exit_[0], imgBtn_Exit_[1]})
        picture->installEventFilter(this);
    imgBtn_OK_[1]->raise();
    imgBtn_Exit_[1]->raise();

    try {
        UpdatingLogo();
        ChangeLanguage();
    } catch (const std::exception& e) {
        LogError("Form_Load", e);
    }
    txtLogin_[LoginLogic::kUser]->setFocus();
}

void Form_Login::ChangeLanguage() {
    UiLanguage::ChangeLanguage(this);
}

// FitLogo works in twips, so the size is converted both ways. Its two sides are used as they are,
// which is why scaled() is told to ignore the aspect ratio. A file that does not load leaves the
// place empty.
void Form_Login::UpdatingLogo() {
    const std::string file = AppGlobals::InstalledFile("Images/Caddow_Icon.gif");
    QPixmap picture;
    if (!picture.load(QString::fromStdString(file))) {
        Image1_->clear();
        return;
    }
    const auto fitted = LoginLogic::FitLogo(picture.width() * kTwips, picture.height() * kTwips);
    Image1_->setPixmap(picture.scaled(LoginPixels(fitted[0]), LoginPixels(fitted[1]), Qt::IgnoreAspectRatio,
                                      Qt::SmoothTransformation));
}

void Form_Login::PullTexts() {
    logic_.SetText(LoginLogic::kUser, txtLogin_[LoginLogic::kUser]->text().toStdString());
    logic_.SetText(LoginLogic::kPassword, txtLogin_[LoginLogic::kPassword]->text().toStdString());
}

// setText() moves the cursor and drops the selection and the undo history, so a box whose text is
// already right is left alone.
void Form_Login::PushState() {
    for (int i = 0; i < 2; ++i) {
        const auto field = static_cast<LoginLogic::Field>(i);
        const QString text = QString::fromStdString(logic_.text(field));
        if (txtLogin_[static_cast<size_t>(i)]->text() != text)
            txtLogin_[static_cast<size_t>(i)]->setText(text);
    }
    txtLogin_[logic_.focus()]->setFocus();
}

// Any other outcome leaves the dialog open. Cancelled calls QDialog::reject() by name: this
// class's reject() leads to imgBtn_Exit_Click(), which returns at once when finishing_ is set, and
// the dialog would stay open.
void Form_Login::Finish(Form_Login_Logic::Outcome outcome) {
    if (outcome == LoginLogic::Outcome::LoggedIn) {
        finishing_ = true;
        accept();
    } else if (outcome == LoginLogic::Outcome::Cancelled) {
        finishing_ = true;
        QDialog::reject();
    }
}

// finishing_ drops a click that arrives after the dialog has been settled. PullTexts() must run
// first, since logic_ judges its own copy of the texts.
void Form_Login::imgBtn_OK_Click() {
    if (finishing_) return;
    try {
        PullTexts();
        const auto outcome = logic_.imgBtn_OK_Click(this);
        PushState();
        Finish(outcome);
    } catch (const std::exception& e) {
        LogError("imgBtn_OK_Click", e);
    }
}

void Form_Login::imgBtn_Exit_Click() {
    if (finishing_) return;
    try {
        Finish(logic_.imgBtn_Exit_Click());
    } catch (const std::exception& e) {
        LogError("imgBtn_Exit_Click", e);
    }
}

// Escape and a closing window both reach a dialog through reject(), so they take the exit route.
// After Finish() has closed the dialog, a further call does nothing.
void Form_Login::reject() {
    imgBtn_Exit_Click();
}

bool Form_Login::eventFilter(QObject* watched, QEvent* e) {
    for (int i = 0; i < 2; ++i) {
        QLineEdit* box = txtLogin_[static_cast<size_t>(i)];
        if (watched == box && e->type() == QEvent::FocusIn) {
            // A box that receives the focus selects its whole text (after the
            // click that focused it, which would place the cursor).
            logic_.SetFocus(static_cast<LoginLogic::Field>(i));
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
        }
    }
    const bool ok = watched == imgBtn_OK_[0] || watched == imgBtn_OK_[1];
    const bool exit = watched == imgBtn_Exit_[0] || watched == imgBtn_Exit_[1];
    if (ok || exit) {
        // The upper picture is hidden when the pointer enters it. The lower one then gets the
        // pointer and the clicks, so both pictures of a pair count as the same button.
        if (e->type() == QEvent::Enter && (watched == imgBtn_OK_[1] || watched == imgBtn_Exit_[1])) {
            static_cast<QWidget*>(watched)->hide();
        } else if (e->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            if (ok) imgBtn_OK_Click();
            if (exit) imgBtn_Exit_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void Form_Login::keyPressEvent(QKeyEvent* e) {
    // Enter is the password box's (its returnPressed). The dialog has no
    // push button of its own: the one a dialog's Enter would press is the OK
    // of a message box it owns, which would close as it opens.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    // Other keys keep the dialog's handling, so Escape still ends in reject().
    QDialog::keyPressEvent(e);
}

void Form_Login::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        bDragging_ = true;
        pressed_ = e->position().toPoint();
    }
    QDialog::mousePressEvent(e);
}

void Form_Login::mouseMoveEvent(QMouseEvent* e) {
    // Over the background both buttons show their normal picture again.
    imgBtn_OK_[1]->show();
    imgBtn_Exit_[1]->show();
    // Keeps the pressed point under the pointer: pressed at (30, 20) and with the pointer now at
    // screen (500, 400), the window moves to (470, 380).
    if (bDragging_) move(e->globalPosition().toPoint() - pressed_);
    QDialog::mouseMoveEvent(e);
}

void Form_Login::mouseReleaseEvent(QMouseEvent* e) {
    bDragging_ = false;
    QDialog::mouseReleaseEvent(e);
}

void Form_Login::paintEvent(QPaintEvent* e) {
    // The background picture; the borderless dialog has no frame of its own.
    Module_PublicFunction::PaintPanelBackground(this);
    QDialog::paintEvent(e);
}

// With an owner the position is left to QDialog. Without one the window goes to the middle of the
// primary screen's available area; its fixed size makes rect() final by now.
void Form_Login::showEvent(QShowEvent* e) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (parentWidget() == nullptr && screen != nullptr)
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(e);
}

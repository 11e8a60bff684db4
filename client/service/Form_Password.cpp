/*
 * Builds the password dialog in code and hands the typed text to the submit_ callback, which
 * judges it. The constructor creates and tags the widgets, then Form_Load fills in their captions
 * for the current language. A click on the button runs submit_, and each outcome except Unlocked
 * is answered by Inform, which shows a message and readies the box for another try. The handlers
 * log standard exceptions instead of letting them reach Qt's event loop.
 */
#include "client/service/Form_Password.h"

#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Draw.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <exception>

namespace {

// The layout is given in twips; the cast drops a fraction of a pixel rather than rounding it.
int Pixels(int32_t twips) {
    return static_cast<int>(twips / Module_PublicFunction::kTwipsPerPixel);
}

QRect Place(int32_t left, int32_t top, int32_t width, int32_t height) {
    return {Pixels(left), Pixels(top), Pixels(width), Pixels(height)};
}

QFont Verdana(double points) {
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(points);
    return font;
}

// Names the text a widget shows: 41 gives "Caption:41", stored under kTagProperty for
// UiLanguage::ChangeLanguage to find.
QString Tag(int32_t text) {
    return QStringLiteral("Caption:%1").arg(text);
}

void LogError(const char* handler, const std::exception& e) {
    Module_Log::LogError(std::string("Form_Password - ") + handler, e.what());
}

}  // namespace

Form_Password::Form_Password(Submit submit, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      submit_(std::move(submit)) {
    setObjectName(QStringLiteral("Form_Password"));
    setWindowTitle(QStringLiteral("Password Input"));
    setProperty(UiLanguage::kTagProperty, Tag(41));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(Pixels(3570), Pixels(915));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    lbLogin_ = new QLabel(this);
    lbLogin_->setObjectName(QStringLiteral("lbLogin"));
    lbLogin_->setGeometry(Place(240, 120, 975, 375));
    lbLogin_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbLogin_->setFont(Verdana(9.75));
    lbLogin_->setProperty(UiLanguage::kTagProperty, Tag(41));

    txtLogin_ = new QLineEdit(this);
    txtLogin_->setObjectName(QStringLiteral("txtLogin"));
    txtLogin_->setGeometry(Place(1320, 120, 2040, 285));
    txtLogin_->setEchoMode(QLineEdit::Password);
    txtLogin_->setFont(Verdana(8.25));
    // Focus events go to the line edit and not to the dialog, so the dialog has to watch them
    // through a filter.
    txtLogin_->installEventFilter(this);

    Cmd_OK_ = new QPushButton(this);
    Cmd_OK_->setObjectName(QStringLiteral("Cmd_OK"));
    Cmd_OK_->setGeometry(Place(240, 480, 3135, 375));
    Cmd_OK_->setProperty(UiLanguage::kTagProperty, Tag(396));
    // As the default button it is also pressed by Enter in the password box.
    Cmd_OK_->setDefault(true);
    connect(Cmd_OK_, &QPushButton::clicked, this, &Form_Password::Cmd_OK_Click);

    // Comes after the tags are set, because the captions are looked up from them; the label and
    // button have no text before this.
    Form_Load();
    // The fixed size was set above, so rect() already has its final centre. Without a primary
    // screen the position is left to the window system.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    txtLogin_->setFocus();
}

void Form_Password::Form_Load() {
    try {
        ChangeLanguage();
    } catch (const std::exception& e) {
        LogError("Form_Load", e);
    }
}

void Form_Password::ChangeLanguage() {
    UiLanguage::ChangeLanguage(this);
}

void Form_Password::txtLogin_GotFocus() {
    try {
        txtLogin_->selectAll();
    } catch (const std::exception& e) {
        LogError("txtLogin_GotFocus", e);
    }
}

bool Form_Password::eventFilter(QObject* watched, QEvent* event) {
    // Only adds the selection: the event is passed on to the base class, so the line edit still
    // gets its focus handling.
    if (watched == txtLogin_ && event->type() == QEvent::FocusIn) txtLogin_GotFocus();
    return QDialog::eventFilter(watched, event);
}

void Form_Password::Inform(int32_t text) {
    Module_PublicFunction::MsgBox(this, Module_PublicFunction::GetLangText(text),
                                  Module_PublicFunction::GetLangText(kInformationText), g_MsgBoxInfoStyle);
    // Selecting the rejected text means the next key typed replaces it, so the user need not clear
    // the box first.
    txtLogin_->setFocus();
    txtLogin_->selectAll();
}

void Form_Password::Cmd_OK_Click() {
    try {
        // Unlocked: the screen lock closes the dialog.
        switch (submit_(txtLogin_->text().toStdString())) {
            case ScreenLock::Outcome::Blank:
                Inform(kBlankText);
                break;
            case ScreenLock::Outcome::Wrong:
                Inform(kWrongText);
                break;
            case ScreenLock::Outcome::Refused:
                Inform(kRefusedText);
                break;
            case ScreenLock::Outcome::Unlocked:
                break;
        }
    } catch (const std::exception& e) {
        LogError("Cmd_OK_Click", e);
    }
}

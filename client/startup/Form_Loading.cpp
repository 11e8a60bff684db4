#include "client/startup/Form_Loading.h"

#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Draw.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/Form_Login.h"
#include "common/ui/Module_PublicFunction_DrawUi.h"
#include "common/ui/StartupReport.h"
#include "common/ui/UpgradeProgressWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

#include <exception>

namespace {

constexpr int kTwips = Module_PublicFunction::kTwipsPerPixel;
// 13410 x 3600 twips.
constexpr int kWidth = 13410 / kTwips;
constexpr int kHeight = 3600 / kTwips;

QFont LoadingFont(double points) {
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

QLabel* TransparentLabel(QWidget* parent, const QColor& colour, double points) {
    auto* label = new QLabel(parent);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(LoadingFont(points));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}

LoadingLogic::Seams WithDatabase(LoadingLogic::Seams seams, QWidget* owner) {
    if (seams.openConfiguration) return seams;
    seams.openConfiguration = [owner] {
        // An older database is upgraded here, its progress over this window.
        UpgradeProgressWindow progress(owner);
        LoadingLogic::DatabaseResult result;
        StartupDatabase::OpenConfiguration(&progress, &result.upgraded);
        result.failure = StartupDatabase::LastFailure();
        result.damagedKeptAs = StartupDatabase::DamagedKeptAs();
        return result;
    };
    return seams;
}

}  // namespace

Form_Loading::Form_Loading(StartupWindows& windows, LoadingLogic::Seams seams)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      logic_(*this, windows, WithDatabase(std::move(seams), this)) {
    setWindowTitle(QStringLiteral("Loading"));
    setWindowIcon(QApplication::windowIcon());
    setFixedSize(kWidth, kHeight);
    setFont(LoadingFont(9));

    Picture1_ = new QLabel(this);
    Picture1_->setGeometry(rect());
    img_Load_ = new QLabel(this);
    img_Load_->setGeometry(rect());
    img_Load_->setAttribute(Qt::WA_TranslucentBackground);
    lbSlogan_ = TransparentLabel(this, QColor(0xC0, 0, 0), 9);
    lbSlogan_->setGeometry(0, kHeight / 2 + 24, kWidth, 24);
    lbSlogan_->setVisible(false);
    Load_Desp_ = TransparentLabel(this, QColor(0x22, 0x22, 0x22), 9.75);
    Load_Desp_->setGeometry(0, kHeight - 34, kWidth, 26);

    timer_.setInterval(kTimerIntervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { logic_.Timer100_Timer(); });
}

Form_Loading::~Form_Loading() {
    timer_.stop();
    if (login_) delete login_.data();
}

int Form_Loading::ExitCode(LoadingLogic::LoadOutcome outcome) {
    using O = LoadingLogic::LoadOutcome;
    return outcome == O::DatabaseFailure || outcome == O::UpgradeFailed ? 1 : 0;
}

LoadingLogic::LoadOutcome Form_Loading::Form_Load() {
    const auto outcome = logic_.Form_Load();
    if (outcome == LoadingLogic::LoadOutcome::DatabaseFailure) {
        // The operator is told what happened and where the log is; the main
        // client does not start without its database.
        StartupReport::Show(StartupDatabase::FailureReport(logic_.database().failure),
                            QString::fromLatin1(Module_Log::kAppTitle));
    }
    if (outcome != LoadingLogic::LoadOutcome::Run) return outcome;
    try {
        const std::string file = AppGlobals::InstalledFile("Images/Loading.gif");
        QPixmap picture;
        if (picture.load(QString::fromStdString(file)))
            img_Load_->setPixmap(picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        lbSlogan_->setVisible(true);
        PaintInitLoading();
    } catch (const std::exception& e) {
        Module_Log::LogError("Form_Loading - Form_Load", e.what());
    }
    move(CentredPlace());
    show();
    timer_.start();
    return outcome;
}

QPoint Form_Loading::CentredPlace() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return QPoint(0, 0);
    const QRect area = screen->geometry();
    return area.topLeft() + QPoint((area.width() - width()) / 2, (area.height() - height()) / 2);
}

void Form_Loading::PaintInitLoading() {
    try {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr) return;
        const QPoint place = CentredPlace() - screen->geometry().topLeft();
        // The window is not shown yet, so the copy holds the desktop alone.
        const QPixmap desktop = screen->grabWindow(0, place.x(), place.y(), width(), height());
        if (!desktop.isNull()) Picture1_->setPixmap(desktop);
    } catch (const std::exception& e) {
        Module_Log::LogError("Form_Loading - PaintInitLoading", e.what());
    }
}

void Form_Loading::paintEvent(QPaintEvent* e) {
    // Beneath the desktop copy and the picture, for a desktop that cannot be
    // copied or a missing picture.
    Module_PublicFunction::PaintPanelBackground(this);
    QWidget::paintEvent(e);
    if (!painted_) {
        painted_ = true;
        // Queued: the paint is flushed to the screen before anything runs.
        QMetaObject::invokeMethod(this, &Form_Loading::FirstPainted, Qt::QueuedConnection);
    }
}

void Form_Loading::ChangeLanguage() {
    UiLanguage::ChangeLanguage(this);
}

void Form_Loading::ShowText(const std::string& text) {
    Load_Desp_->setText(QString::fromStdString(text));
    // Each step's text shows before its work, which holds the event loop.
    if (isVisible()) Load_Desp_->repaint();
}

void Form_Loading::ShowSlogan(const std::string& text) {
    lbSlogan_->setText(QString::fromStdString(text));
}

void Form_Loading::SetTimerEnabled(bool on) {
    if (on) {
        timer_.start();
    } else {
        timer_.stop();
    }
}

void Form_Loading::OpenLogin() {
    // Application-modal, without an event loop of its own: the step machine
    // goes on from the dialog's finished signal.
    auto* dialog = new Form_Login(nullptr);
    login_ = dialog;
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        dialog->deleteLater();
        logic_.LoginClosed();
    });
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void Form_Loading::Unload() {
    timer_.stop();
    hide();
    // The window is not shown again: its two window-sized pictures and its
    // surface (together about 2.5 MB) go with it, not only from the screen.
    Picture1_->clear();
    img_Load_->clear();
    destroy();
}

void Form_Loading::EndProgram() {
    QCoreApplication::exit(0);
}

#include "common/ui/formProgressBar.h"

#include "common/runtime/StateReset.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

formProgressBar* g_ProgressForm = nullptr;

namespace {
const StateReset::Group kStateReset([] {
    delete g_ProgressForm;
    g_ProgressForm = nullptr;
});
}  // namespace

namespace {

formProgressBarLogic::Rect ToRect(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

}  // namespace

formProgressBar::formProgressBar()
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ProgressBar(new QProgressBar(this)),
      lbStatus(new QLabel(QStringLiteral("1111111"), this)) {
    setWindowTitle(QStringLiteral("-"));
    setFixedSize(432, 25);
    ProgressBar->setGeometry(0, 0, 433, 25);
    ProgressBar->setTextVisible(false);
    ProgressBar->setRange(0, 100);
    // Below the visible client area, as designed.
    lbStatus->setGeometry(112, 32, 15, 18);
    lbStatus->setAlignment(Qt::AlignCenter);
    Timer1000.setInterval(formProgressBarLogic::kTickMs);
    connect(&Timer1000, &QTimer::timeout, this, &formProgressBar::Tick);
}

void formProgressBar::SetCount(int16_t tmpCount, const std::string& pTittle, int16_t iTiming, QWidget* oForm,
                               int16_t RecycleDisplay) {
    owner_ = oForm;
    logic_.SetCount(tmpCount, pTittle, iTiming, RecycleDisplay);
    Sync();
}

void formProgressBar::SetExit() {
    logic_.SetExit();
    Sync();
}

void formProgressBar::Tick() {
    logic_.Tick();
    Sync();
}

void formProgressBar::Sync() {
    ProgressBar->setRange(0, logic_.maximum());
    ProgressBar->setValue(logic_.value());
    setWindowTitle(QString::fromStdString(logic_.caption()));
    lbStatus->setText(QString::fromStdString(logic_.statusText()));
    if (logic_.timerRunning() && !Timer1000.isActive()) {
        Timer1000.start();
    } else if (!logic_.timerRunning()) {
        Timer1000.stop();
    }
    if (!logic_.loaded()) {
        owner_ = nullptr;  // unloading releases the owner
        hide();
    }
}

void formProgressBar::Centre() {
    QScreen* screen = owner_ ? owner_->screen() : this->screen();
    if (screen == nullptr) {
        return;
    }
    std::optional<formProgressBarLogic::Rect> owner;
    if (owner_) {
        owner = ToRect(owner_->frameGeometry());
    }
    const auto r =
        formProgressBarLogic::CenterPosition(ToRect(frameGeometry()), owner, ToRect(screen->geometry()));
    move(r.left, r.top);
}

bool formProgressBar::event(QEvent* e) {
    if (e->type() == QEvent::Show || e->type() == QEvent::WindowActivate) {
        Centre();
    }
    return QWidget::event(e);
}

namespace Module_PublicFunction {

int16_t proStartProgressBar() {
    if (g_ProgressForm != nullptr) {
        return 0;
    }
    try {
        g_ProgressForm = new formProgressBar();
        return -1;
    } catch (...) {
        g_ProgressForm = nullptr;
        return 0;
    }
}

}  // namespace Module_PublicFunction

#include "client/service/Form_Unlock.h"

#include "common/runtime/Module_Log.h"
#include "common/ui/ChangeLanguage.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int kUnlockMargin = 16;

}  // namespace

Form_Unlock::Form_Unlock(std::function<void()> unlock, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("Form_Unlock"));
    setWindowTitle(QString::fromLatin1(Module_Log::kAppTitle));
    Cmd_Unlock_ = new QPushButton(this);
    Cmd_Unlock_->setObjectName(QStringLiteral("Cmd_Unlock"));
    Cmd_Unlock_->setProperty(UiLanguage::kTagProperty, QStringLiteral("Caption:%1").arg(kUnlockText));
    Cmd_Unlock_->setMinimumWidth(180);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Cmd_Unlock_);
    connect(Cmd_Unlock_, &QPushButton::clicked, this, [unlock = std::move(unlock)] {
        if (unlock) unlock();
    });
}

void Form_Unlock::Place() {
    UiLanguage::ChangeLanguage(this);
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        move(free.right() - width() - kUnlockMargin, free.bottom() - height() - kUnlockMargin);
    }
}

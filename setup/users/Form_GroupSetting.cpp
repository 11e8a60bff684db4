#include "setup/users/Form_GroupSetting.h"

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/FlowPrompts.h"
#include "setup/ui/SetupDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

using SetupDialog::Rect;

void TagAs(QObject* control, int caption) {
    control->setProperty(UiLanguage::kTagProperty, QStringLiteral("Caption:%1").arg(caption));
}

}  // namespace

Form_GroupSetting::Form_GroupSetting(QWidget* owner) : QDialog(owner), logic_([this] { Refresh(); }) {
    setObjectName(QStringLiteral("Form_GroupSetting"));
    SetupDialog::Prepare(this, 4600, 4300);
    const auto label = [this](int n, int caption, int y) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("Lb_group(%1)").arg(n));
        l->setGeometry(Rect(240, y + 45, 1600, 300));
        TagAs(l, caption);
    };
    label(0, 630, 240);
    groups_ = new QComboBox(this);
    groups_->setObjectName(QStringLiteral("CmbZelmSel"));
    groups_->setGeometry(Rect(1900, 240, 2400, 330));
    label(1, 631, 720);
    levels_ = new QComboBox(this);
    levels_->setObjectName(QStringLiteral("CmbPower"));
    levels_->setGeometry(Rect(1900, 720, 2400, 330));

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(Rect(240, 1260, 4060, 2160));
    TagAs(frame, 632);
    constexpr int kRightCaptions[] = {0, 633, 634, 635, 150};
    for (int r = 0; r < 5; ++r) {
        auto* box = new QCheckBox(frame);
        box->setObjectName(QStringLiteral("ChkPermission(%1)").arg(r));
        box->setGeometry(Rect(240, 300 + (r - 1) * 420, 3500, 330));
        if (r == 0) {
            box->hide();
        } else {
            TagAs(box, kRightCaptions[r]);
            connect(box, &QCheckBox::clicked, this,
                    [this, r](bool ticked) { logic_.ChkPermission_Click(r, ticked); });
        }
        rights_[static_cast<size_t>(r)] = box;
    }
    exit_ = new QPushButton(this);
    exit_->setObjectName(QStringLiteral("CmdOP"));
    exit_->setGeometry(Rect(3100, 3600, 1200, 400));
    TagAs(exit_, 319);
    connect(exit_, &QPushButton::clicked, this, [this] { accept(); });
    connect(groups_, &QComboBox::activated, this, [this](int index) { logic_.CmbZelmSel_Click(index); });
    connect(levels_, &QComboBox::activated, this, [this](int index) { logic_.CmbPower_Click(index); });

    logic_.Form_Load();
    ChangeLanguage();
}

Form_GroupSetting* Form_GroupSetting::Open(QWidget* owner, std::function<void()> closed) {
    auto* dialog = new Form_GroupSetting(owner);
    FlowPrompts::OpenDialog(dialog, [closed = std::move(closed)](int) {
        if (closed) closed();
    });
    return dialog;
}

void Form_GroupSetting::ChangeLanguage() {
    try {
        UiLanguage::ChangeLanguage(this);
    } catch (...) {
    }
    setWindowTitle(QString::fromStdString(Module_PublicFunction::GetLangText(GroupSettingLogic::kCaption)));
}

void Form_GroupSetting::Refresh() {
    if (groups_->count() != static_cast<int>(logic_.Groups().size())) {
        groups_->clear();
        for (const std::string& name : logic_.Groups()) groups_->addItem(QString::fromStdString(name));
    }
    if (levels_->count() != static_cast<int>(logic_.Levels().size())) {
        levels_->clear();
        for (const std::string& level : logic_.Levels()) levels_->addItem(QString::fromStdString(level));
    }
    groups_->setCurrentIndex(logic_.GroupSelected());
    levels_->setCurrentIndex(logic_.LevelSelected());
    levels_->setEnabled(logic_.Editable());
    for (int r = GroupSettingLogic::kPlayback; r <= GroupSettingLogic::kAudio; ++r) {
        QCheckBox* box = rights_[static_cast<size_t>(r)];
        box->setChecked(logic_.Ticked(r));
        box->setEnabled(logic_.Editable());
    }
}

#include "setup/users/Form_UserSetting.h"

#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/FlowPrompts.h"
#include "setup/shell/Form_OpenFile.h"
#include "setup/ui/SetupDialog.h"

#include <QComboBox>
#include <QEvent>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <memory>

namespace {

using SetupDialog::Rect;
using Logic = UserSettingLogic;

constexpr int kUserSettingWidth = 7400;
constexpr int kUserSettingHeight = 5300;
constexpr int kPhotoLeft = 5340;
// A decoded picture may take at most this many bytes (four a pixel).
constexpr qint64 kPictureBytes = 256LL * 1024 * 1024;

void TagOf(QObject* control, const QString& tag) {
    control->setProperty(UiLanguage::kTagProperty, tag);
}

QLabel* NewLabel(QWidget* dialog, int number, int text, QRect place, bool red = false) {
    auto* label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("lbUser(%1)").arg(number));
    label->setGeometry(place);
    TagOf(label, QStringLiteral("Caption:%1").arg(text));
    if (red) label->setStyleSheet(QStringLiteral("color: red"));
    return label;
}

QPushButton* NewPictureButton(QWidget* dialog, const QString& name, QStyle::StandardPixmap picture,
                              int toolTip, QRect place) {
    auto* button = new QPushButton(dialog);
    button->setObjectName(name);
    button->setGeometry(place);
    button->setIcon(dialog->style()->standardIcon(picture));
    TagOf(button, QStringLiteral("ToolTip:%1").arg(toolTip));
    return button;
}

// The photo frame's picture before a photo is loaded.
QPixmap DefaultPhoto(QSize size) {
    QPixmap picture(size);
    picture.fill(QColor(213, 213, 213));
    return picture;
}

}  // namespace

UserSettingLogic::Picture Form_UserSetting::ShowPicture(QLabel* label, const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    const QSize claimed = reader.size();
    if (claimed.isValid() && static_cast<qint64>(claimed.width()) * claimed.height() * 4 > kPictureBytes)
        return Logic::Picture::TooLarge;
    const QImage image = reader.read();
    if (image.isNull()) return Logic::Picture::Undecodable;
    if (label != nullptr) label->setPixmap(QPixmap::fromImage(image));
    return Logic::Picture::Shown;
}

Form_UserSetting::Form_UserSetting(QWidget* owner, int16_t userSeled) : QDialog(owner) {
    setObjectName(QStringLiteral("Form_UserSetting"));
    SetupDialog::Prepare(this, kUserSettingWidth, kUserSettingHeight);

    // Box number, label number, caption text, row.
    struct Line {
        int box;
        int label;
        int text;
        int row;
    };
    constexpr Line kLines[] = {{Logic::kName, 0, 649, 0},      {Logic::kPassword, 1, 575, 1},
                               {Logic::kConfirm, 8, 650, 2},   {Logic::kCompany, 2, 417, 4},
                               {Logic::kTelephone, 3, 418, 5}, {Logic::kMobile, 6, 421, 6},
                               {Logic::kMainMail, 4, 419, 7},  {Logic::kSubMail, 5, 420, 8}};
    const auto top = [](int row) { return 240 + row * 420; };
    for (const Line& line : kLines) {
        NewLabel(this, line.label, line.text, Rect(240, top(line.row) + 45, 1900, 300));
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("txtUser(%1)").arg(line.box));
        box->setGeometry(Rect(2200, top(line.row), 2700, 330));
        const bool password = line.box == Logic::kPassword || line.box == Logic::kConfirm;
        if (password) box->setEchoMode(QLineEdit::Password);
        box->setMaxLength(password || line.box == Logic::kName ? Logic::kNameLimit : Logic::kTextLimit);
        box->installEventFilter(this);
        connect(box, &QLineEdit::textEdited, this,
                [this, b = line.box](const QString& text) { logic_->SetText(b, text.toStdString()); });
        boxes_[static_cast<size_t>(line.box)] = box;
    }
    NewLabel(this, 7, 423, Rect(240, top(3) + 45, 1900, 300));
    groups_ = new QComboBox(this);
    groups_->setObjectName(QStringLiteral("cmbUser"));
    groups_->setGeometry(Rect(2200, top(3), 2700, 330));
    connect(groups_, &QComboBox::activated, this, [this](int index) { logic_->SelectGroup(index); });

    // The photo's column keeps clear of the Check button beside the name.
    NewLabel(this, 9, 646, Rect(kPhotoLeft, 240, 1900, 300));
    image_ = new QLabel(this);
    image_->setObjectName(QStringLiteral("Image1"));
    image_->setGeometry(Rect(kPhotoLeft, 600, 1900, 2300));
    image_->setScaledContents(true);
    image_->setFrameShape(QFrame::Box);
    image_->setPixmap(DefaultPhoto(image_->size()));
    image_->installEventFilter(this);
    // The hint breaks into lines under the photo rather than be cut.
    QLabel* hint = NewLabel(this, 10, 647, Rect(kPhotoLeft, 2950, 1900, 600), true);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    NewLabel(this, 11, 651, Rect(240, top(9) + 45, 3000, 300), true);

    check_ = NewPictureButton(this, QStringLiteral("cmdUser(0)"), QStyle::SP_DialogHelpButton, 648,
                              Rect(4950, top(0), 330, 330));
    submit_ = NewPictureButton(this, QStringLiteral("cmdSearch(1)"), QStyle::SP_DialogApplyButton, 517,
                               Rect(kPhotoLeft, 4500, 840, 480));
    cancel_ = NewPictureButton(this, QStringLiteral("cmdSearch(2)"), QStyle::SP_DialogCancelButton, 475,
                               Rect(kPhotoLeft + 1000, 4500, 840, 480));
    connect(check_, &QPushButton::clicked, this, [this] { logic_->Check(); });
    connect(submit_, &QPushButton::clicked, this, [this] { logic_->Submit(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { logic_->Cancel(); });

    Logic::Seams seams;
    seams.inform = [this](int32_t text) {
        FlowPrompts::Ask(this, Module_PublicFunction::GetLangText(text), g_MsgBoxInfoStyle, nullptr);
    };
    seams.chooseFile = [this](const std::string& caption, const std::string& folder,
                              const std::string& pattern, std::function<void(const std::string&)> chosen) {
        ChooseFile(caption, folder, pattern, std::move(chosen));
    };
    seams.showPicture = [this](const std::string& path) { return ShowPicture(image_, path); };
    seams.focus = [this](int box) {
        QWidget* target = box < 0 ? static_cast<QWidget*>(groups_) : boxes_[static_cast<size_t>(box)];
        target->setFocus();
    };
    seams.closed = [this](bool saved) {
        saved_ = saved;
        ended_ = true;
        QDialog::done(saved ? Accepted : Rejected);
    };
    seams.changed = [this] { Refresh(); };
    logic_ = std::make_unique<UserSettingLogic>(userSeled, std::move(seams));
    logic_->Form_Load();
    ChangeLanguage();
}

Form_UserSetting::~Form_UserSetting() = default;

Form_UserSetting* Form_UserSetting::Open(QWidget* owner, int16_t userSeled, Closed closed) {
    auto* dialog = new Form_UserSetting(owner, userSeled);
    FlowPrompts::OpenDialog(dialog, [closed = std::move(closed)](int result) {
        if (closed) closed(result == QDialog::Accepted);
    });
    dialog->logic().Form_Activate();
    return dialog;
}

void Form_UserSetting::ChangeLanguage() {
    try {
        UiLanguage::ChangeLanguage(this);
    } catch (...) {
    }
    setWindowTitle(QString::fromStdString(Module_PublicFunction::GetLangText(Logic::kCaption)));
}

void Form_UserSetting::done(int result) {
    if (!ended_) {
        // The close box and Escape are a Cancel.
        logic_->Cancel();
        if (!ended_) QDialog::done(result);
        return;
    }
    QDialog::done(result);
}

bool Form_UserSetting::eventFilter(QObject* watched, QEvent* event) {
    if (watched == image_ && event->type() == QEvent::MouseButtonDblClick) {
        logic_->Image1_DblClick();
        return true;
    }
    if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
    }
    return QDialog::eventFilter(watched, event);
}

void Form_UserSetting::Refresh() {
    for (int b = 0; b < Logic::kBoxes; ++b) {
        QLineEdit* box = boxes_[static_cast<size_t>(b)];
        const QString text = QString::fromStdString(logic_->Text(b));
        if (box->text() != text) box->setText(text);
    }
    if (groups_->count() != static_cast<int>(logic_->Groups().size())) {
        groups_->clear();
        for (const std::string& name : logic_->Groups()) groups_->addItem(QString::fromStdString(name));
    }
    groups_->setCurrentIndex(logic_->GroupSelected());
    groups_->setEnabled(logic_->GroupEnabled());
    boxes_[Logic::kName]->setEnabled(logic_->NameEnabled());
}

void Form_UserSetting::ChooseFile(const std::string& caption, const std::string& folder,
                                  const std::string& pattern,
                                  std::function<void(const std::string&)> chosen) {
    auto* chooser = new Form_OpenFile(this);
    chooser->setWindowTitle(QString::fromStdString(caption));
    auto path = std::make_shared<std::string>();
    chooser->GetFileSelect([path](const std::string& text) { *path = text; }, folder, pattern);
    QPointer<Form_UserSetting> self(this);
    FlowPrompts::OpenDialog(chooser, [self, path, chosen = std::move(chosen)](int) {
        if (self) chosen(*path);
    });
}

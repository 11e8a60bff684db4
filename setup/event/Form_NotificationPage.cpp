#include "setup/event/Form_NotificationPage.h"

#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/MessageBox.h"
#include "common/ui/RequestScope.h"
#include "setup/shell/Form_Initial.h"
#include "setup/shell/Form_OpenFile.h"
#include "setup/shell/WorkingCopies.h"
#include "setup/ui/GridSpecView.h"
#include "setup/ui/TreeSpecView.h"

#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <filesystem>
#include <system_error>

using namespace notification;

namespace {

constexpr int kInformationCaption = 570;
constexpr int kChooserTitle = 524;
constexpr const char* kOverviewNode = "Event Action Config";

constexpr int Px(int twips) {
    return twips / 15;
}

template <class W>
W* Tagged(W* w, const QString& name, const QString& tag) {
    w->setObjectName(name);
    if (!tag.isEmpty()) w->setProperty(UiLanguage::kTagProperty, tag);
    return w;
}

QString Caption(int text) {
    return QStringLiteral("Caption:%1").arg(text);
}

// The grids are nearly as wide as the page (9975 twips): they stand in its
// middle, so that their right edge shows.
constexpr int kGridWidth = 9855;
constexpr int kGridLeft = Px(9975 - kGridWidth) / 2;

// The control array and index a field is known by.
QString FieldName(Field f) {
    static const char* const names[kFieldCount] = {
        "txtMail(0)",       "txtMail(1)",       "txtMail(2)",  "txtMail(3)",  "txtMail(4)",
        "txtMailClient(0)", "txtMailClient(1)", "txtFTP(0)",   "txtFTP(1)",   "txtFTP(2)",
        "txtFTP(3)",        "txtFTP(4)",        "txtAlert(0)", "txtAlert(1)", "txtAlert(2)",
        "txtAlert(3)",      "txtAlert(4)",      "txtWarn(0)",  "txtWarn(1)"};
    return QString::fromLatin1(names[static_cast<size_t>(f)]);
}

// Hints of the fields that have one.
QString Hint(Field f) {
    switch (f) {
        case Field::MailFrom:
            return QStringLiteral("ex: station@site.example");
        case Field::MailServer:
            return QStringLiteral("ex: mail.site.example");
        case Field::MailPort:
            return QStringLiteral("ex:25");
        case Field::MailUser:
            return QStringLiteral("User Account");
        case Field::MailPassword:
            return QStringLiteral("Password");
        case Field::MailName:
            return QStringLiteral("ex: Mr.XXX");
        case Field::MailReceipt:
            return QStringLiteral("ex: guard@site.example");
        case Field::FtpServer:
        case Field::AlertServer:
            return QStringLiteral("ex: 192.168.1.10");
        case Field::FtpPort:
            return QStringLiteral("ex:21");
        case Field::AlertPort:
            return QStringLiteral("ex:10000");
        default:
            return {};
    }
}

// The frames' titles, grids and groups by kind: title label index, frame
// name, grid name, group captions.
struct KindControls {
    const char* frame;
    const char* grid;
    int title;
    int group1;
    int group2;  // 0: none
};
// The buttons Test, Save and Cancel carry their texts as tool tips; Exit
// its caption.
constexpr int kButtonTips[3] = {474, 317, 475};
constexpr int kExitCaption = 319;

constexpr KindControls kKindControls[kKinds] = {
    {"Frame_Mail", "Grid_Mail_List", 459, 464, 476},
    {"Frame_FTP", "Grid_FTP_List", 460, 477, 56},
    {"Frame_Msg", "Grid_Alert_List", 461, 478, 479},
    {"Frame_Sound", "Grid_Warn_List", 462, 480, 0},
};

}  // namespace

Form_NotificationPage& Form_NotificationPage::Install(Form_Initial& window, DeviceRequestRunner* runner,
                                                      rt::Clock* clock) {
    auto* page = new Form_NotificationPage(window, runner, clock);
    window.SetPage(kPage, page);
    for (int k = 0; k < kKinds; ++k) {
        const Kind kind = static_cast<Kind>(k);
        window.SetOpener(PageCode(kind), [page, kind] {
            page->logic_.Open(kind);
            page->window_.LoadFrame(kPage);
        });
    }
    window.AddLanguageHook([page] { page->ChangeLanguage(); });
    return *page;
}

Form_NotificationPage::Form_NotificationPage(Form_Initial& window, DeviceRequestRunner* runner,
                                             rt::Clock* clock)
    : window_(window),
      runner_(runner),
      testers_(std::make_unique<NotificationTesters>(
          [this]() -> DeviceRequests* {
              if (!scope_) scope_ = std::make_unique<RequestScope>(this, runner_);
              return scope_.get();
          },
          clock)),
      logic_(*this,
             NotificationPageLogic::Seams{
                 testers_.get(), [this] { ExitToOverview(); },
                 [this](std::function<void(const std::string&)> chosen) { ChooseSound(std::move(chosen)); },
                 [](const std::string& path) -> std::optional<int64_t> {
                     std::error_code error;
                     const auto size = std::filesystem::file_size(path, error);
                     if (error) return std::nullopt;
                     return static_cast<int64_t>(size);
                 },
                 [] { return g_BasicDefaultEdit.sSystemName; },
                 [this] { return GridSpecView::MeasuringWindow(grids_[kMail]); }}) {
    Build();
    step_.setInterval(kStepMs);
    connect(&step_, &QTimer::timeout, this, [this] { testers_->Step(); });
    step_.start();
}

Form_NotificationPage::~Form_NotificationPage() {
    step_.stop();
}

void Form_NotificationPage::Build() {
    for (int k = 0; k < kKinds; ++k) {
        const KindControls& c = kKindControls[k];
        auto* title =
            Tagged(new QLabel(this), QStringLiteral("Label1(%1)").arg(TitleCode(static_cast<Kind>(k))),
                   Caption(c.title));
        title->setGeometry(12, 8, 400, 24);
        titles_[static_cast<size_t>(k)] = title;

        auto* grid = Tagged(new QTableWidget(this), QString::fromLatin1(c.grid), {});
        grid->setGeometry(kGridLeft, 36, Px(kGridWidth), Px(1095) + 20);
        grid->verticalHeader()->hide();
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grids_[static_cast<size_t>(k)] = grid;
        connect(grid, &QTableWidget::cellClicked, this, [this](int row, int) { logic_.GridClick(row + 1); });
        connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this](int) { logic_.GridClick(0); });

        auto* frame = Tagged(new QGroupBox(this), QString::fromLatin1(c.frame), {});
        frame->setGeometry(12, 150, Px(9855), 230);
        frame->setFlat(true);
        frames_[static_cast<size_t>(k)] = frame;

        auto* group1 = Tagged(new QGroupBox(frame), QString::fromLatin1(c.frame) + "01", Caption(c.group1));
        group1->setGeometry(0, 0, c.group2 ? 330 : 640, 220);
        QGroupBox* group2 = nullptr;
        if (c.group2) {
            group2 = Tagged(new QGroupBox(frame), QString::fromLatin1(c.frame) + "02", Caption(c.group2));
            group2->setGeometry(340, 0, 300, 220);
        }
        int row1 = 0, row2 = 0;
        for (Field f : FieldsOf(static_cast<Kind>(k))) {
            const FieldInfo& info = InfoOf(f);
            const bool second = group2 && (f == Field::MailName || f == Field::MailReceipt ||
                                           f == Field::FtpPath || f == Field::AlertText);
            QGroupBox* group = second ? group2 : group1;
            int& row = second ? row2 : row1;
            auto* label = Tagged(new QLabel(group), FieldName(f) + "_label", Caption(info.label));
            label->setGeometry(8, 22 + row * 36, 120, 24);
            auto* edit = Tagged(new QLineEdit(group), FieldName(f), {});
            edit->setGeometry(130, 22 + row * 36, second ? 160 : 180, 24);
            edit->setMaxLength(static_cast<int>(info.maxLength));
            edit->setToolTip(Hint(f));
            if (info.password) edit->setEchoMode(QLineEdit::Password);
            edit->installEventFilter(this);
            connect(edit, &QLineEdit::textChanged, this,
                    [this, f](const QString& text) { logic_.FieldText(f, text.toStdString()); });
            fields_[static_cast<size_t>(f)] = edit;
            ++row;
        }
        if (k == kSound) {
            imgFile_ = Tagged(new QToolButton(group1), QStringLiteral("Img_file(0)"), {});
            imgFile_->setText(QStringLiteral("..."));
            imgFile_->setGeometry(316, 22 + 36, 24, 24);
            connect(imgFile_, &QToolButton::clicked, this, [this] { logic_.img_file_Click(); });
        }
    }
    for (int i = 0; i < 4; ++i) {
        auto* b = Tagged(new QPushButton(this), QStringLiteral("cmdEvent(%1)").arg(i),
                         i == 3 ? Caption(kExitCaption) : QStringLiteral("ToolTip:%1").arg(kButtonTips[i]));
        b->setGeometry(12 + i * 110, 400, 100, 28);
        connect(b, &QPushButton::clicked, this, [this, i] { logic_.cmdEvent_Click(i); });
        buttons_[static_cast<size_t>(i)] = b;
    }
    busy_ = Tagged(new QLabel(this), QStringLiteral("NotificationBusy"), {});
    busy_->setGeometry(460, 400, 300, 28);
    busy_->hide();
    ShowButtonTexts();
    ShowKind(kMail);
}

void Form_NotificationPage::ChangeLanguage() {
    ShowButtonTexts();
    // The grid headers are drawn from the string table.
    logic_.DrawGrid(logic_.kind());
}

void Form_NotificationPage::ShowButtonTexts() {
    // Without their pictures the buttons show their tool tips' texts, in
    // the language in force.
    for (int i = 0; i < 3; ++i)
        buttons_[static_cast<size_t>(i)]->setText(
            QString::fromStdString(Module_PublicFunction::GetLangText(kButtonTips[i])));
}

bool Form_NotificationPage::eventFilter(QObject* watched, QEvent* e) {
    for (size_t i = 0; i < kFieldCount; ++i) {
        if (fields_[i] != watched) continue;
        const Field f = static_cast<Field>(i);
        if (e->type() == QEvent::FocusIn) {
            fields_[i]->selectAll();
        } else if (e->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(e);
            const QString text = key->text();
            char typed = 0;
            if (key->key() == Qt::Key_Backspace)
                typed = '\b';
            else if (text.size() == 1 && text.at(0).isPrint())
                typed = text.at(0).toLatin1() ? text.at(0).toLatin1() : 'x';
            if (typed != 0 && !logic_.KeyPress(f, typed)) return true;
        }
        break;
    }
    return QFrame::eventFilter(watched, e);
}

void Form_NotificationPage::ShowKind(Kind kind) {
    for (int k = 0; k < kKinds; ++k) {
        const bool shown = k == kind;
        titles_[static_cast<size_t>(k)]->setVisible(shown);
        grids_[static_cast<size_t>(k)]->setVisible(shown);
        frames_[static_cast<size_t>(k)]->setVisible(shown);
        if (shown) {
            grids_[static_cast<size_t>(k)]->raise();
            frames_[static_cast<size_t>(k)]->raise();
        }
    }
}

void Form_NotificationPage::DrawGrid(Kind kind, const GridSpec& grid) {
    GridSpecView::DrawGrid(grids_[static_cast<size_t>(kind)], grid);
}

void Form_NotificationPage::ShowField(Field field, const std::string& text) {
    fields_[static_cast<size_t>(field)]->setText(QString::fromStdString(text));
}

void Form_NotificationPage::EnableFields(Kind kind, bool enabled) {
    frames_[static_cast<size_t>(kind)]->setEnabled(enabled);
}

void Form_NotificationPage::ShowButtons(bool save, bool cancel, bool test) {
    buttons_[1]->setEnabled(save);
    buttons_[2]->setEnabled(cancel);
    buttons_[0]->setEnabled(test);
}

void Form_NotificationPage::Focus(Field field) {
    fields_[static_cast<size_t>(field)]->setFocus();
}

void Form_NotificationPage::Inform(const std::string& text) {
    UiMessageBox::Open(&window_, text, Module_PublicFunction::GetLangText(kInformationCaption),
                       g_MsgBoxInfoStyle, [](Module_PublicFunction::MsgBoxResult) {});
}

void Form_NotificationPage::ShowBusy(bool busy, const std::string& what) {
    // Nothing on the page takes input while a test runs; Exit and the other
    // pages wait too, so the save cannot run in the middle of a test.
    for (QTableWidget* g : grids_) g->setEnabled(!busy);
    for (QGroupBox* f : frames_) f->setAttribute(Qt::WA_TransparentForMouseEvents, busy);
    for (QLineEdit* f : fields_) f->setReadOnly(busy);
    if (busy) {
        buttons_[1]->setEnabled(false);
        buttons_[2]->setEnabled(false);
    }
    buttons_[3]->setEnabled(!busy);
    window_.Tree_Function_List()->setEnabled(!busy);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
    // The alert's request shows its own indicator inside the page.
    const bool own = busy && logic_.kind() != kAlert;
    busy_->setText(QString::fromStdString(what));
    busy_->setVisible(own);
}

void Form_NotificationPage::ChooseSound(std::function<void(const std::string&)> chosen) {
    auto* chooser = new Form_OpenFile(&window_);
    chooser->setWindowTitle(QString::fromStdString(Module_PublicFunction::GetLangText(kChooserTitle)));
    chooser->GetFileSelect([chosen = std::move(chosen)](const std::string& path) { chosen(path); },
                           (std::filesystem::path(g_AppPath) / "wav").string() + "/", "*.wav");
    chooser->open();
}

void Form_NotificationPage::ExitToOverview() {
    if (QTreeWidgetItem* node = TreeSpecView::FindItem(window_.Tree_Function_List(), kOverviewNode)) {
        window_.Tree_Function_List()->setCurrentItem(node);
        node->setSelected(true);
    }
    // The overview is drawn anew, so that it shows the profiles just saved.
    window_.OpenPage(NotificationPageLogic::kOverviewPage);
}

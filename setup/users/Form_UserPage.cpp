#include "setup/users/Form_UserPage.h"

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/FlowPrompts.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/GridSpecView.h"
#include "setup/ui/SetupDialog.h"
#include "setup/ui/TreeSpecView.h"
#include "setup/users/Form_GroupSetting.h"
#include "setup/users/Form_UserSetting.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

using SetupDialog::Rect;

void Tag(QObject* control, const char* tag) {
    control->setProperty(UiLanguage::kTagProperty, QString::fromLatin1(tag));
}

QTableWidget* NewGrid(QGroupBox* frame, const char* name, const char* toolTipTag) {
    auto* grid = new QTableWidget(frame);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setGeometry(Rect(90, 270, 6620, frame->height() * 15 - 360));
    Tag(grid, toolTipTag);
    return grid;
}

}  // namespace

Form_UserPage::Form_UserPage(QWidget* owner, Dialogs dialogs)
    : owner_(owner), dialogs_(std::move(dialogs)), logic_(*this) {
    resize(Rect(0, 0, 9975, 9600).size());
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("lbTitle(7)"));
    title_->setGeometry(Rect(120, 60, 6000, 360));
    Tag(title_, "Caption:308");

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("Tree_UserList"));
    tree_->setGeometry(Rect(120, 480, 2800, 9000));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    tree_->viewport()->installEventFilter(this);

    auto* userFrame = new QGroupBox(this);
    userFrame->setObjectName(QStringLiteral("frameUser"));
    userFrame->setGeometry(Rect(3050, 480, 6800, 4700));
    Tag(userFrame, "Caption:440");
    userGrid_ = NewGrid(userFrame, "Grid_UserList(0)", "ToolTip:440");

    auto* groupFrame = new QGroupBox(this);
    groupFrame->setObjectName(QStringLiteral("Frame_Group"));
    groupFrame->setGeometry(Rect(3050, 5300, 6800, 3500));
    Tag(groupFrame, "Caption:441");
    groupGrid_ = NewGrid(groupFrame, "MSFlex_Group(0)", "ToolTip:441");

    // The four picture buttons: the style's own pictures.
    constexpr QStyle::StandardPixmap kPictures[] = {QStyle::SP_FileDialogNewFolder, QStyle::SP_TrashIcon,
                                                    QStyle::SP_FileDialogDetailedView,
                                                    QStyle::SP_FileDialogInfoView};
    constexpr const char* kToolTips[] = {"ToolTip:442", "ToolTip:443", "ToolTip:444", "ToolTip:445"};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("cmdUser(%1)").arg(i));
        button->setGeometry(Rect(3050 + i * 600, 8950, 480, 480));
        button->setIcon(style()->standardIcon(kPictures[i]));
        Tag(button, kToolTips[i]);
        connect(button, &QPushButton::clicked, this,
                [this, i] { logic_.cmdUser_Click(static_cast<int16_t>(i)); });
        buttons_[static_cast<size_t>(i)] = button;
    }
    SetUserButtons(false, false);
}

Form_UserPage::~Form_UserPage() = default;

Form_UserPage* Form_UserPage::Install(Form_Initial& window) {
    auto* page = new Form_UserPage(&window, ProgramDialogs());
    window.SetPage(UserPageLogic::kPage, page);
    page->showPage_ = [&window] { window.LoadFrame(UserPageLogic::kPage); };
    window.SetOpener(UserPageLogic::kPage, [page] { page->logic_.OpenUserConfigFrame(); });
    window.AddLanguageHook([page] { page->ChangeLanguage(); });
    return page;
}

Form_UserPage::Dialogs Form_UserPage::ProgramDialogs() {
    Dialogs dialogs;
    dialogs.user = [](QWidget* owner, int16_t userSeled, std::function<void(bool)> closed) {
        Form_UserSetting::Open(owner, userSeled, std::move(closed));
    };
    dialogs.group = [](QWidget* owner, std::function<void()> closed) {
        Form_GroupSetting::Open(owner, std::move(closed));
    };
    return dialogs;
}

void Form_UserPage::ChangeLanguage() {
    logic_.ChangeLanguage();
}

bool Form_UserPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QTreeWidgetItem* item = tree_->itemAt(mouse->position().toPoint());
        logic_.Tree_UserList_MouseUp(item != nullptr ? TreeSpecView::ItemKey(item) : std::string());
    }
    return QFrame::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the view

GridSpec Form_UserPage::NewUserGrid() {
    return GridSpecView::NewSpec(userGrid_);
}

GridSpec Form_UserPage::NewGroupGrid() {
    return GridSpecView::NewSpec(groupGrid_);
}

GridWindow Form_UserPage::UserGridWindow() {
    return GridSpecView::MeasuringWindow(userGrid_);
}

GridWindow Form_UserPage::GroupGridWindow() {
    return GridSpecView::MeasuringWindow(groupGrid_);
}

void Form_UserPage::ShowUserGrid(const GridSpec& grid) {
    GridSpecView::DrawGrid(userGrid_, grid);
}

void Form_UserPage::ShowGroupGrid(const GridSpec& grid) {
    GridSpecView::DrawGrid(groupGrid_, grid);
}

void Form_UserPage::ShowTree(const TreeSpec& tree) {
    TreeSpecView::DrawTree(tree_, tree);
    tree_->expandAll();
}

void Form_UserPage::HighlightNode(const std::string& key) {
    if (QTreeWidgetItem* item = TreeSpecView::FindItem(tree_, key)) tree_->setCurrentItem(item);
}

void Form_UserPage::SetUserButtons(bool removeEnabled, bool modifyEnabled) {
    buttons_[UserPageLogic::kRemoveUser]->setEnabled(removeEnabled);
    buttons_[UserPageLogic::kModifyUser]->setEnabled(modifyEnabled);
}

void Form_UserPage::ShowPage() {
    if (showPage_) showPage_();
}

void Form_UserPage::Ask(int32_t text, std::function<void(bool yes)> answer) {
    FlowPrompts::Ask(owner_, Module_PublicFunction::GetLangText(text), g_MsgBoxQuestionStyle,
                     [answer = std::move(answer)](Module_PublicFunction::MsgBoxResult a) {
                         answer(a == Module_PublicFunction::MsgBoxResult::Yes);
                     });
}

void Form_UserPage::Inform(int32_t text, std::function<void()> closed) {
    FlowPrompts::Ask(owner_, Module_PublicFunction::GetLangText(text), g_MsgBoxInfoStyle,
                     [closed = std::move(closed)](Module_PublicFunction::MsgBoxResult) { closed(); });
}

void Form_UserPage::OpenUserDialog(int16_t userSeled, std::function<void(bool saved)> closed) {
    if (dialogs_.user) {
        dialogs_.user(owner_, userSeled, std::move(closed));
    } else {
        closed(false);
    }
}

void Form_UserPage::OpenGroupDialog(std::function<void()> closed) {
    if (dialogs_.group) {
        dialogs_.group(owner_, std::move(closed));
    } else {
        closed();
    }
}

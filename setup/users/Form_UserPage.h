// Page 13's frame, the users and groups: the title, the account tree at the
// left, the user grid and the group grid at the right, and the four
// buttons (add, remove and modify an account; modify the groups). Its rules
// are UserPageLogic's; the frame draws what the logic builds and forwards
// the clicks. Install puts the frame into slot 13 of the setup window with
// its opener (page code 13) and its language hook.
#pragma once

#include "setup/users/UserPageLogic.h"

#include <QFrame>

#include <array>
#include <functional>
#include <memory>

class Form_Initial;
class QLabel;
class QPushButton;
class QTableWidget;
class QTreeWidget;

class Form_UserPage : public QFrame, private UserPageView {
    Q_OBJECT
public:
    // How the account and group dialogs open over the window: each returns
    // at once and runs its continuation once the dialog is gone.
    struct Dialogs {
        std::function<void(QWidget* owner, int16_t userSeled, std::function<void(bool saved)> closed)> user;
        std::function<void(QWidget* owner, std::function<void()> closed)> group;
    };

    // owner: the window whose questions and dialogs these are.
    explicit Form_UserPage(QWidget* owner, Dialogs dialogs = {});
    ~Form_UserPage() override;

    // The page in slot 13 of window, opened by page code 13.
    static Form_UserPage* Install(Form_Initial& window);
    // The dialogs the setup program opens from this page.
    static Dialogs ProgramDialogs();

    UserPageLogic& logic() { return logic_; }
    // The account tree; each node carries its key (TreeSpecView::kKeyRole).
    QTreeWidget* Tree_UserList() const { return tree_; }
    QTableWidget* Grid_UserList() const { return userGrid_; }
    QTableWidget* MSFlex_Group() const { return groupGrid_; }
    // 0 add, 1 remove, 2 modify an account, 3 modify the groups.
    QPushButton* cmdUser(int index) const { return buttons_[static_cast<size_t>(index)]; }

    // The tree's headerless captions in the language in force.
    void ChangeLanguage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // UserPageView
    GridSpec NewUserGrid() override;
    GridSpec NewGroupGrid() override;
    GridWindow UserGridWindow() override;
    GridWindow GroupGridWindow() override;
    void ShowUserGrid(const GridSpec& grid) override;
    void ShowGroupGrid(const GridSpec& grid) override;
    void ShowTree(const TreeSpec& tree) override;
    void HighlightNode(const std::string& key) override;
    void SetUserButtons(bool removeEnabled, bool modifyEnabled) override;
    void ShowPage() override;
    void Ask(int32_t text, std::function<void(bool yes)> answer) override;
    void Inform(int32_t text, std::function<void()> closed) override;
    void OpenUserDialog(int16_t userSeled, std::function<void(bool saved)> closed) override;
    void OpenGroupDialog(std::function<void()> closed) override;

    QWidget* owner_;
    Dialogs dialogs_;
    UserPageLogic logic_;
    std::function<void()> showPage_;
    QLabel* title_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QTableWidget* userGrid_ = nullptr;
    QTableWidget* groupGrid_ = nullptr;
    std::array<QPushButton*, 4> buttons_{};
};

// The account dialog: name, password twice (shown as stars), group,
// company, telephone, cell phone, two mail addresses and a photo (a double
// click chooses it), with Check, Submit and Cancel. Its rules are
// UserSettingLogic's; the window shows them and forwards what is typed.
//
// Callers open it with Open(): the dialog is made over `owner` for entry
// userSeled of g_UserDataEdit (below 0: a new account) and opens with
// open(); `closed` runs once after it has gone, with true when Submit
// stored the account. Cancel and the close box store nothing. The dialog
// deletes itself once closed. It takes its entry again (Form_Activate) when
// it opens and when the file chooser it opened has gone; its own messages
// leave the typing alone.
#pragma once

#include "setup/users/UserSettingLogic.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Form_UserSetting : public QDialog {
    Q_OBJECT
public:
    using Closed = std::function<void(bool saved)>;
    // The picture a photo file holds, shown stretched into label; TooLarge
    // when the file claims more than the decoder may allocate (then nothing
    // is decoded).
    static UserSettingLogic::Picture ShowPicture(QLabel* label, const std::string& path);

    Form_UserSetting(QWidget* owner, int16_t userSeled);
    ~Form_UserSetting() override;
    static Form_UserSetting* Open(QWidget* owner, int16_t userSeled, Closed closed);

    void ChangeLanguage();

    UserSettingLogic& logic() { return *logic_; }
    QLineEdit* txtUser(int box) const { return boxes_[static_cast<size_t>(box)]; }
    QComboBox* cmbUser() const { return groups_; }
    QLabel* Image1() const { return image_; }
    // 0 Check.
    QPushButton* cmdUser(int) const { return check_; }
    // 1 Submit, 2 Cancel.
    QPushButton* cmdSearch(int index) const { return index == 1 ? submit_ : cancel_; }

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refresh();
    void ChooseFile(const std::string& caption, const std::string& folder, const std::string& pattern,
                    std::function<void(const std::string&)> chosen);

    std::unique_ptr<UserSettingLogic> logic_;
    Closed closed_;
    bool saved_ = false;
    bool ended_ = false;
    std::array<QLineEdit*, UserSettingLogic::kBoxes> boxes_{};
    QComboBox* groups_ = nullptr;
    QLabel* image_ = nullptr;
    QPushButton* check_ = nullptr;
    QPushButton* submit_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

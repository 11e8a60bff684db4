// The group dialog: the group list, the level list ("1" to "15"), the four
// right boxes (playback, PTZ, system set-up, audio) and Exit. Its rules are
// GroupSettingLogic's: every click goes into g_UserGroupEdit at once, so
// Exit and the close box both keep the changes.
//
// Callers open it with Open(): made over `owner`, opened with open();
// `closed` runs once after it has gone. It deletes itself once closed.
#pragma once

#include "setup/users/GroupSettingLogic.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;

class Form_GroupSetting : public QDialog {
    Q_OBJECT
public:
    explicit Form_GroupSetting(QWidget* owner = nullptr);
    static Form_GroupSetting* Open(QWidget* owner, std::function<void()> closed);

    void ChangeLanguage();

    const GroupSettingLogic& logic() const { return logic_; }
    QComboBox* CmbZelmSel() const { return groups_; }
    QComboBox* CmbPower() const { return levels_; }
    // 1 playback, 2 PTZ, 3 set-up, 4 audio (0 is hidden).
    QCheckBox* ChkPermission(int right) const { return rights_[static_cast<size_t>(right)]; }
    QPushButton* CmdOP() const { return exit_; }

private:
    void Refresh();

    GroupSettingLogic logic_;
    QComboBox* groups_ = nullptr;
    QComboBox* levels_ = nullptr;
    std::array<QCheckBox*, 5> rights_{};
    QPushButton* exit_ = nullptr;
};

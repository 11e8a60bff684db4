// The modal two-list selection dialog: the user picks an ordered list of
// recorders or of own patterns out of the candidates. Open it, call one
// SetSetting operation, exec() it, then read g_ListSelectResult: "cancel",
// or the chosen keys joined by ",".
#pragma once

#include "common/runtime/Form_List_Select_Logic.h"

#include <QDialog>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;

// The dialog's answer, written when it closes.
extern std::string g_ListSelectResult;

class Form_List_Select : public QDialog {
    Q_OBJECT
public:
    // recorders gives the recorder slots for the recorder mode.
    explicit Form_List_Select(ListSelectRecorderSource recorders = {}, QWidget* owner = nullptr);

    void SetSettingLiveNVR(int16_t mode, const std::string& listText, int16_t sorted);
    void SetSettingPattern(int16_t mode, const std::vector<PatternInfo>& patterns,
                           const std::string& listText, int16_t sorted);

    // Re-captions the window in the current language.
    void ChangeLanguage();

    // The two message boxes (a notice with OK, a Yes/No question); tests
    // put their own in place.
    using Notice = std::function<void(const QString& text, const QString& caption)>;
    using Question = std::function<bool(const QString& text, const QString& caption)>;
    void SetMessageBoxes(Notice notice, Question question);

    const Form_List_Select_Logic& logic() const { return logic_; }
    QTreeWidget* lstSet(int index) const { return lists_[static_cast<size_t>(index)]; }
    QToolButton* cmdDirection(int index) const { return arrows_[static_cast<size_t>(index)]; }
    QPushButton* cmdOK(int index) const { return okCancel_[static_cast<size_t>(index)]; }

    // Escape goes the close box's way, so the answer is always written.
    void reject() override;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Activate();
    void SetUpColumns();
    void FillLists();
    void PullRowSelection(Form_List_Select_Logic::List list);
    void PushRowSelection();
    void SyncButtons();
    void OnRowClick(Form_List_Select_Logic::List list, bool mouseRelease);
    void OnHeaderClick();
    void OnDirection(Form_List_Select_Logic::Button button);
    void OnOk();
    void OnCancel();
    void FocusList();
    QString ProductName() const;

    Form_List_Select_Logic logic_;
    std::array<QTreeWidget*, 2> lists_{};
    std::array<QToolButton*, 4> arrows_{};
    std::array<QPushButton*, 2> okCancel_{};  // [0] Cancel, [1] OK
    QLabel* lbAllList = nullptr;
    QLabel* Label1_ = nullptr;
    bool filling_ = false;
    Notice notice_;
    Question question_;
};

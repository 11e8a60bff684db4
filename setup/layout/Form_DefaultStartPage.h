// Page 15 of the setup window, the start-up layout page: the list of
// windows against the monitors and the three option frames under it, over
// StartupSettingsLogic. Install puts it into its slot and its opener into
// the window; the window opens it at start for a group without the set-up
// right. The widgets only show the logic's state: each act of the operator
// goes to its handler, and the page is shown again from the logic.
#pragma once

#include "setup/layout/StartupSettingsLogic.h"

#include <QFrame>

#include <array>
#include <functional>
#include <string>

class Form_Initial;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

class Form_DefaultStartPage final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kPage = 15;

    // The page of `window`, on its working copies, the program's boxes and
    // the two-list selection dialog.
    static Form_DefaultStartPage& Install(Form_Initial& window);
    // The same with other boxes and dialog (tests).
    static Form_DefaultStartPage& Install(
        Form_Initial& window, std::function<void(const std::string&)> notice,
        std::function<void(const StartupSettingsLogic::ListRequest&, StartupSettingsLogic::ListAnswer)>
            listSelect);

    StartupSettingsLogic& logic() { return logic_; }
    // OpenDefaultStartConfigFrame: the list rebuilt, no options, the page shown.
    void Open();

    QTableWidget* gridStartdefaultList() const { return grid_; }
    QGroupBox* Frame_DefaultStartup(int i) const { return frames_.at(static_cast<size_t>(i)); }
    QRadioButton* optStartupSetting(int i) const { return startupSetting_.at(static_cast<size_t>(i)); }
    QRadioButton* optStartup_Fixdisplay(int i) const { return fixDisplay_.at(static_cast<size_t>(i)); }
    QComboBox* cmbStartup_Fixisplay(int i) const { return fixLists_.at(static_cast<size_t>(i)); }
    QRadioButton* optStartup_SEQdisplay(int i) const { return seqDisplay_.at(static_cast<size_t>(i)); }
    QPushButton* cmdDefaultstartLiveSEQ(int i) const { return seqButtons_.at(static_cast<size_t>(i)); }
    QRadioButton* optFullScreenStartMode(int i) const { return fsModes_.at(static_cast<size_t>(i)); }
    QComboBox* cmbVideoWallDefaultStartItem() const { return wallItems_; }
    QRadioButton* optVideoWallDefaultSetting(int i) const { return wallSet_.at(static_cast<size_t>(i)); }
    QRadioButton* optVideoWallFixDisplay(int i) const { return wallFix_.at(static_cast<size_t>(i)); }
    QComboBox* cmbVideoWallFixDisplay(int i) const { return wallLists_.at(static_cast<size_t>(i)); }
    QPushButton* cmdVideoWallSEQPattern() const { return wallButton_; }
    // The key of a list row (from 0, under the heading).
    QString RowKey(int row) const;
    // The mark's picture key of a list row ("op02", "op01"; empty: none).
    QString MarkAt(int row, int column) const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    Form_DefaultStartPage(Form_Initial& window, StartupSettingsLogic::Sources sources);

    void Show();
    void ShowList();
    void ShowFrames();
    void FitColumns(bool scrollBar);
    void Act(const std::function<void()>& handler);

    Form_Initial& window_;
    StartupSettingsLogic logic_;
    QTableWidget* grid_ = nullptr;
    std::array<QGroupBox*, 3> frames_{};
    std::array<QRadioButton*, 2> startupSetting_{};
    std::array<QGroupBox*, 2> liveGroups_{};
    std::array<QRadioButton*, 3> fixDisplay_{};
    std::array<QComboBox*, 2> fixLists_{};
    std::array<QRadioButton*, 3> seqDisplay_{};
    std::array<QPushButton*, 2> seqButtons_{};
    std::array<QRadioButton*, 4> fsModes_{};
    QLabel* fsIndex_ = nullptr;
    QComboBox* wallItems_ = nullptr;
    std::array<QRadioButton*, 2> wallSet_{};
    std::array<QGroupBox*, 2> wallGroups_{};
    std::array<QRadioButton*, 3> wallFix_{};
    std::array<QComboBox*, 2> wallLists_{};
    QRadioButton* wallSeq_ = nullptr;
    QPushButton* wallButton_ = nullptr;
    int listTop_ = 0;
};

// Page 0 of the setup window, the system page: its controls over
// SystemPageLogic. Install puts it into its slot, its opener into the
// window, its share of the start and its timer's stop at every tree click.
#pragma once

#include "setup/shell/SystemPageLogic.h"

#include <QFrame>

#include <array>

class Form_Initial;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class SystemPage final : public QFrame, private SystemPageView {
    Q_OBJECT
public:
    static constexpr int kPage = 0;

    // The page of `window`, on its system information and a 1 s Qt timer.
    static SystemPage& Install(Form_Initial& window);
    // The same on other sources and timers (tests).
    static SystemPage& Install(Form_Initial& window, SystemInfoSource info, TimerFactory timers);

    SystemPageLogic& logic() { return logic_; }
    // OpenSystemConfigFrame: the page filled, its rows printed, then shown.
    void Open();

    QLineEdit* Text1_fm0() const { return name_; }
    QComboBox* ImageCombo1() const { return languages_; }
    QRadioButton* optStartUp(int i) const { return options_.at(static_cast<size_t>(i)); }
    QComboBox* Cmb_Snap() const { return snaps_; }
    // Label2_fm0(n) of the rows: 0 version, 2 OS, 5 computer name, 6 disks,
    // 8 time, 9 monitors, 10 processor load.
    QLabel* Label2_fm0(int n) const;

private:
    SystemPage(Form_Initial& window, SystemInfoSource info, TimerFactory timers);

    // SystemPageView
    void ShowName(const std::string& name) override;
    void ShowVersion(const std::string& version) override;
    void ShowLanguages(int selected) override;
    void ShowStartUp(int option) override;
    void ShowSnapCounts(int selected) override;
    void FocusName() override;
    void ShowRow(Row row, const std::string& text) override;
    void Recaption() override;

    Form_Initial& window_;
    SystemPageLogic logic_;
    QLineEdit* name_ = nullptr;
    QLabel* version_ = nullptr;
    QComboBox* languages_ = nullptr;
    std::array<QRadioButton*, 3> options_{};
    QComboBox* snaps_ = nullptr;
    std::array<QLabel*, 6> rows_{};
};

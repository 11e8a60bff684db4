// Page 9's frame, the log export: the tabbed control with the event export
// (recorder grid, Select All, time range, event type, format, Export and
// its progress) and the system-log export (time range, user, format,
// preview grid, Preview, Export and its progress). Its rules are
// LogExportLogic's; the frame draws what the logic decides, forwards the
// clicks with the controls' values and opens the folder chooser. Install
// puts it into slot 9 of the setup window with its opener and language hook.
#pragma once

#include "setup/event/LogExportLogic.h"

#include <QFrame>
#include <QTimer>

#include <array>
#include <memory>

class Form_Initial;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTimeEdit;

class Form_LogExportPage : public QFrame, private LogExport::LogExportView {
    Q_OBJECT
public:
    explicit Form_LogExportPage(Form_Initial& window);
    ~Form_LogExportPage() override;

    static Form_LogExportPage* Install(Form_Initial& window);
    static Form_LogExportPage* Of(Form_Initial& window);

    LogExport::LogExportLogic& logic() { return *logic_; }
    QTabWidget* SSTab_Export() const { return tabs_; }
    QTableWidget* Grid_Zelmlist() const { return zelmGrid_; }
    QTableWidget* Grid_SystemLog() const { return logGrid_; }
    QCheckBox* Chk_SelectAll() const { return selectAll_; }
    QCheckBox* Chk_Condition(int i) const { return condition_[static_cast<size_t>(i)]; }
    QCheckBox* Chk_LogCondition(int i) const { return logCondition_[static_cast<size_t>(i)]; }
    QComboBox* cmb_EventType() const { return eventType_; }
    QComboBox* Cmb_UserSelect() const { return userSelect_; }
    QRadioButton* Opt_Export(int i) const { return format_[static_cast<size_t>(i)]; }
    QRadioButton* Opt_ExportLog(int i) const { return logFormat_[static_cast<size_t>(i)]; }
    QPushButton* Cmd_Export() const { return export_; }
    QPushButton* Cmd_ExportLog() const { return exportLog_; }
    QPushButton* Cmd_Preview() const { return preview_; }
    QProgressBar* ProgressBar_Export(int i) const { return progress_[static_cast<size_t>(i)]; }
    // Pickers of a tab (0 events, 1 system log): 0 start, 1 end.
    QDateEdit* DatePicker(int tab, int i) const { return dates_[static_cast<size_t>(tab * 2 + i)]; }
    QTimeEdit* TimePicker(int tab, int i) const { return times_[static_cast<size_t>(tab * 2 + i)]; }

private:
    // LogExportView
    void ShowRecorders(const LogExport::RecorderSelection& selection) override;
    void ShowUsers(const std::vector<std::string>& users) override;
    void ShowPreview(const std::vector<SystemLogItem>* rows) override;
    void SetLogRange(modTimeZone::DateTime start, modTimeZone::DateTime end) override;
    void ResetConditions(modTimeZone::DateTime yesterday, modTimeZone::DateTime now) override;
    void ChooseFolder(std::function<void(const std::string& folder)> chosen) override;
    void Inform(const std::string& text) override;
    void SetBusy(bool busy) override;
    void SetProgress(int tab, int percent) override;
    void RunJob(std::function<bool()> tick) override;
    void ShowPage() override;

    void BuildEventTab(QWidget* tab);
    void BuildLogTab(QWidget* tab);
    // The start and end pickers of a tab (date and time each) with their labels.
    void BuildPickers(QWidget* frame, int tab, const QString& name, int firstLabel, int top, int step);
    void ApplyLanguage();
    LogExport::TimeCondition Range(int tab, bool ticked) const;
    void SetPickers(int tab, int i, modTimeZone::DateTime local);

    Form_Initial& window_;
    QTabWidget* tabs_ = nullptr;
    QTableWidget* zelmGrid_ = nullptr;
    QTableWidget* logGrid_ = nullptr;
    QCheckBox* selectAll_ = nullptr;
    std::array<QCheckBox*, 2> condition_{};
    std::array<QCheckBox*, 2> logCondition_{};
    QComboBox* eventType_ = nullptr;
    QComboBox* userSelect_ = nullptr;
    std::array<QRadioButton*, 2> format_{};
    std::array<QRadioButton*, 2> logFormat_{};
    QPushButton* export_ = nullptr;
    QPushButton* exportLog_ = nullptr;
    QPushButton* preview_ = nullptr;
    std::array<QProgressBar*, 2> progress_{};
    std::array<QDateEdit*, 4> dates_{};
    std::array<QTimeEdit*, 4> times_{};
    QTimer job_;
    std::function<bool()> tick_;
    bool showing_ = false;  // the logic is drawing: the controls' signals are not clicks
    std::unique_ptr<LogExport::LogExportLogic> logic_;
};

// The "File Consistency Check" dialog: starts the check of one AVI export
// file, shows its progress on a 100 ms timer and then its verdict. The
// button cancels the check while it runs and closes the dialog. It never
// blocks: open it with open() or show(), and continue (reopen the file,
// restore playback) on finished(); by then the check has ended.
#pragma once

#include <QDialog>
#include <atomic>
#include <chrono>

#include "player/windows/ConsistencyCheckLogic.h"

class QLabel;
class QPushButton;
class QTimer;
struct FCC_Job;

class CConsistencyCheckDlg : public QDialog {
    Q_OBJECT
public:
    explicit CConsistencyCheckDlg(const QString& path, QWidget* parent = nullptr,
                                  std::chrono::milliseconds retryWait = std::chrono::milliseconds(500));
    ~CConsistencyCheckDlg() override;

    // The check status (FCC_STATUS_*): running until the check reports.
    int Status() const { return m_status.load(); }
    QString Text() const;
    QString ButtonText() const;

    void done(int result) override;

private:
    void OnTick();
    void Show(const ConsistencyCheckLogic::View& view);
    void EndCheck();

    std::atomic<int> m_status;
    FCC_Job* m_job = nullptr;
    ConsistencyCheckLogic m_logic;
    QLabel* m_text = nullptr;
    QPushButton* m_button = nullptr;
    QTimer* m_timer = nullptr;
};

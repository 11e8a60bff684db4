/*
 * Runs a background file check behind a small modal dialog. The constructor starts the job, which
 * reports through the atomic m_status; a timer then lets the logic read status and percentage and
 * shows the resulting text and button. Closing by any result passes through done(), which ends the
 * job before the dialog reports that it finished.
 */
#include "player/windows/CConsistencyCheckDlg.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "player/engine/FCC.h"

namespace {

// RUNNING is stored before the job starts, so it cannot overwrite a verdict from a fast worker.
// The encoded path is a temporary that lives only until FCC_Start returns.
FCC_Job* StartCheck(const QString& path, std::atomic<int>& status, std::chrono::milliseconds retryWait) {
    status.store(FCC_STATUS_RUNNING);
    return FCC_Start(QFile::encodeName(path).constData(), FCC_SetCheckStatus, &status, retryWait);
}

}  // namespace

// The initialisers depend on the member order in the header: m_status must exist before the job
// gets its address, and m_job before m_logic tests it.
CConsistencyCheckDlg::CConsistencyCheckDlg(const QString& path, QWidget* parent,
                                           std::chrono::milliseconds retryWait)
    : QDialog(parent),
      m_status(FCC_STATUS_RUNNING),
      m_job(StartCheck(path, m_status, retryWait)),
      m_logic(
          m_job != nullptr, [this] { return FCC_GetPercent(m_job); }, m_status) {
    setWindowTitle(QStringLiteral("File Consistency Check"));
    setModal(true);
    m_text = new QLabel(this);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setMinimumWidth(300);
    m_button = new QPushButton(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_button, 0, Qt::AlignCenter);
    // Both branches reach done(), so the button needs no clean-up of its own.
    connect(m_button, &QPushButton::clicked, this, [this] { m_logic.Ended() ? accept() : reject(); });
    Show(m_logic.Current());
    m_timer = new QTimer(this);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &CConsistencyCheckDlg::OnTick);
    // The logic may count as ended from the start; its view is already shown and no tick is
    // needed.
    if (!m_logic.Ended()) m_timer->start();
}

// Covers a dialog destroyed without being closed: the worker must be gone before m_status is.
CConsistencyCheckDlg::~CConsistencyCheckDlg() {
    EndCheck();
}

QString CConsistencyCheckDlg::Text() const {
    return m_text->text();
}
QString CConsistencyCheckDlg::ButtonText() const {
    return m_button->text();
}

void CConsistencyCheckDlg::OnTick() {
    Show(m_logic.Tick());
    if (m_logic.Ended()) m_timer->stop();
}

void CConsistencyCheckDlg::Show(const ConsistencyCheckLogic::View& view) {
    m_text->setText(QString::fromStdString(view.text));
    if (m_button->text() != QString::fromStdString(view.button))
        m_button->setText(QString::fromStdString(view.button));
}

// Cancels a running check and waits for its worker, which stops after its
// current 1024-byte block.
void CConsistencyCheckDlg::EndCheck() {
    m_timer->stop();
    FCC_Cancel(m_job);
    FCC_Free(m_job);
    m_job = nullptr;
}

void CConsistencyCheckDlg::done(int result) {
    EndCheck();
    QDialog::done(result);
}

#include "client/snapshot/SnapshotService.h"

#include "client/grid/LiveTiles.h"
#include "client/service/ServiceMenus.h"
#include "client/snapshot/SnapshotResult.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Checks.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/MessageBox.h"
#include "common/ui/QtTimerControl.h"
#include "streaming/DravikControl.h"
#include "streaming/Jorvel.h"

#include <QAction>
#include <QMessageBox>
#include <QPushButton>

namespace fs = std::filesystem;

namespace {

std::string SnapshotText(int32_t number) {
    return Module_PublicFunction::GetLangText(number);
}

QString QText(int32_t number) {
    return QString::fromStdString(SnapshotText(number));
}

void ShowInfoBox(const std::string& text, const std::string& caption) {
    QMessageBox* box = UiMessageBox::Build(nullptr, text, caption, g_MsgBoxInfoStyle).release();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void AskQuestion(QWidget* owner, const std::string& text, const std::string& caption,
                 std::function<void(bool yes)> answer) {
    QMessageBox* box = UiMessageBox::Build(owner, text, caption, g_MsgBoxQuestionStyle).release();
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Closing the box without a choice keeps the pictures.
    box->setEscapeButton(box->button(QMessageBox::Yes));
    QObject::connect(box, &QMessageBox::finished, box, [box, answer = std::move(answer)](int) {
        answer(box->clickedButton() != box->button(QMessageBox::No));
    });
    box->open();
}

}  // namespace

SnapshotService::SnapshotService(ServiceMenus& menus, QObject* parent)
    : QObject(parent),
      m_menus(menus),
      m_info(&ShowInfoBox),
      m_question(&AskQuestion),
      m_timers(QtTimerFactory()) {
    m_convert = [](const std::string& bitmap, const std::string& jpeg) {
        jorvel::Jorvel encoder;
        return encoder.ConvertBMPToJPG(QString::fromStdString(bitmap), QString::fromStdString(jpeg));
    };
    connect(m_menus.mnu_Snapshot_savetojpg, &QAction::triggered, this,
            [this] { mnu_Snapshot_savetojpg_Click(); });
    connect(m_menus.mnu_Snapshot_Exit, &QAction::triggered, this, [this] { mnu_Snapshot_Exit_Click(); });
}

SnapshotService::~SnapshotService() {
    if (m_viewer) delete m_viewer.data();
}

void SnapshotService::SetPendingFlag(std::function<int16_t()> get, std::function<void(int16_t)> set) {
    m_pendingGet = std::move(get);
    m_pendingSet = std::move(set);
}

void SnapshotService::SetPlaybackRecorder(std::function<std::string()> selectorText) {
    m_playbackSelector = std::move(selectorText);
}

void SnapshotService::SetBoxes(InfoBox info, Question question) {
    m_info = std::move(info);
    m_question = std::move(question);
}

void SnapshotService::SetTimerFactory(TimerFactory timers) {
    m_timers = std::move(timers);
    m_giveUp.reset();
}

void SnapshotService::Log(const std::string& message) const {
    Module_Log::LogError(kSource, message);
}

bool SnapshotService::Pending() const {
    return m_pendingGet && m_pendingGet() != 0;
}

fs::path SnapshotService::SnapshotFolder() {
    return livegrid::LiveTiles::SnapshotFolder();
}

// ---------------------------------------------------------------- the viewer

void SnapshotService::ShowSnapshotViewer(QWidget* owner) {
    if (m_viewer) {
        // One viewer at a time; the modal one already open keeps its burst.
        Log("a snapshot viewer is open already");
        return;
    }
    m_viewer = new Form_Snapshot(*this, g_BasicDefault.iSnapCount, owner);
    m_viewer->show();
    StartGiveUp();
}

void SnapshotService::StartGiveUp() {
    if (!m_giveUp && m_timers) m_giveUp = m_timers("Timer_SnapshotGiveUp");
    if (!m_giveUp) return;
    const int timeOut = m_dravik ? m_dravik->TimeOutMSec() : kDefaultTimeOutMs;
    m_giveUp->Start(timeOut + kGiveUpExtraMs, [this] { GiveUp(); });
}

void SnapshotService::GiveUp() {
    if (m_giveUp) m_giveUp->Stop();
    if (!m_viewer || m_viewer->Filled()) return;
    Log("the snapshot burst did not complete");
    m_info(SnapshotText(kTextSnapshotError), SnapshotText(kTextInformation));
    Unload();
}

void SnapshotService::Unload() {
    if (m_viewer) m_viewer->close();
}

void SnapshotService::SnapshotViewerClosed() {
    if (m_giveUp) m_giveUp->Stop();
    m_viewer = nullptr;
}

void SnapshotService::SetSnapshotVar(bool pending) {
    if (m_pendingSet) m_pendingSet(pending ? -1 : 0);
}

void SnapshotService::AskSave(QWidget* owner, std::function<void(bool yes)> answer) {
    m_question(owner, SnapshotText(kTextSaveQuestion), SnapshotText(kTextInformation), std::move(answer));
}

// ---------------------------------------------------------------- the result

void SnapshotService::Dravik_OnGetSnapshot(long lID, long lIndex, const std::string& szFullFilePath) {
    if (g_bClosing != 0) return;
    switch (snapshot::KindOfStream(lID)) {
        case snapshot::StreamKind::EventPicture:
            EventPicture(szFullFilePath);
            return;
        case snapshot::StreamKind::Other:
            return;
        default:
            break;
    }
    if (!Pending()) return;
    if (lIndex != g_BasicDefault.iSnapCount) {
        // An earlier picture of the burst: the viewer waits on.
        if (m_viewer && !m_viewer->Filled() && lIndex >= 1 && lIndex < g_BasicDefault.iSnapCount)
            StartGiveUp();
        return;
    }
    FillViewer(lID);
}

void SnapshotService::EventPicture(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        Log("event picture " + path + " is not there");
        return;
    }
    if (!snapshot::HasBitmapExtension(path)) {
        Log("event picture " + path + " is not a bitmap");
        return;
    }
    std::string why;
    if (!snapshot::ConvertReplacing(path, snapshot::EventPictureJpegPath(path), m_convert, &why)) Log(why);
}

void SnapshotService::FillViewer(long lID) {
    Form_Snapshot* viewer = m_viewer;
    if (!viewer) {
        Log("no snapshot viewer is open for the burst of stream " + std::to_string(lID));
        return;
    }
    const std::string requestTime = livegrid::g_SnapshotTime;
    std::string why;
    const auto burst = snapshot::BurstOf(lID, m_playbackSelector ? m_playbackSelector() : std::string(),
                                         requestTime, SnapshotText(kTextSnapshot), &why);
    if (!burst) Log(why);
    const fs::path first = snapshot::PagePath(SnapshotFolder(), burst ? burst->baseName : std::string(), 1);
    std::error_code ec;
    if (!burst || !fs::is_regular_file(first, ec)) {
        m_info(SnapshotText(kTextSnapshotError), SnapshotText(kTextInformation));
        Unload();
        return;
    }
    m_menus.mnu_Snapshot_Path->setText(
        QString::fromStdString(snapshot::PathLine(SnapshotText(kTextPath), g_AppPath)));
    if (!viewer->LoadPicture(first)) Log(first.string() + " cannot be read");
    viewer->setWindowTitle(QString::fromStdString(burst->title));
    m_menus.mnu_Snapshot_CH->setText(QString::fromStdString(burst->channelLine));
    viewer->NewSnapshot();
    viewer->SetBurst(burst->baseName, requestTime);
    if (m_giveUp) m_giveUp->Stop();
}

// ---------------------------------------------------------------- the pop-up menu

void SnapshotService::PopupSnapshotMenu(const QPoint& at) {
    m_menus.mnu_osd_ch->setText(QText(57));
    m_menus.mnu_osd_time->setText(QText(58));
    m_menus.mnu_Snapshot_savetojpg->setText(QText(59));
    m_menus.mnu_Snapshot_Exit->setText(QText(51));
    m_menus.mnu_Snapshot.popup(at);
}

void SnapshotService::mnu_Snapshot_Exit_Click() {
    Unload();
}

void SnapshotService::mnu_Snapshot_savetojpg_Click() {
    const std::string folder = snapshot::FolderOfPathLine(m_menus.mnu_Snapshot_Path->text().toStdString());
    if (folder.empty()) {
        Module_Log::LogError("Form_Service - mnu_Snapshot_savetojpg_Click",
                             "the snapshot folder is not known");
        return;
    }
    Module_PublicFunction::CheckDir(folder);
    if (!m_viewer || !m_viewer->Filled()) return;
    snapshot::SaveJob job;
    job.folder = folder;
    job.baseName = m_viewer->sFileName();
    job.count = m_viewer->Logic().pageCount;
    job.osd.channel = m_menus.mnu_osd_ch->isChecked();
    job.osd.time = m_menus.mnu_osd_time->isChecked();
    job.osd.channelLine = m_menus.mnu_Snapshot_CH->text().toStdString();
    job.osd.requestTime = m_viewer->Logic().sRequestTime;
    job.osd.font = m_viewer->Picture1->font();
    snapshot::SaveBurst(job, m_convert, [](const std::string& message) {
        Module_Log::LogError("Form_Service - mnu_Snapshot_savetojpg_Click", message);
    });
}

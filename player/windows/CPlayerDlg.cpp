#include "player/windows/CPlayerDlg.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "player/app/CPlayerApp.h"
#include "player/engine/EventImageFile.h"
#include "player/windows/CAboutDlg.h"
#include "player/windows/CConsistencyCheckDlg.h"
#include "player/windows/COsdSettingDlg.h"
#include "player/windows/CPlaybackSettingDlg.h"
#include "player/windows/DatabasePlayback.h"
#include "player/windows/PlayerVideoArea.h"
#include "player/windows/RecordBar.h"

namespace {

constexpr int kRefreshMs = 50;
// Room around the picture when the window fits itself to it.
constexpr int kFitExtraWidth = 32;
constexpr int kFitExtraHeight = 75;

}  // namespace

CPlayerDlg::CPlayerDlg(CPlayerApp& app, QWidget* parent) : QMainWindow(parent), m_app(app) {
    setWindowTitle(QStringLiteral("Ombrel"));
    auto* central = new QWidget(this);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    m_video = new PlayerVideoArea(central);
    centralLayout->addWidget(m_video, 1);
    // Database playback: the recorded-time bar under the picture.
    m_recordBar = new RecordBar(central);
    m_recordBar->hide();
    m_recordBar->SetSeek([this](uint32_t t) { m_app.Engine().RequestDatabaseSeek(t); });
    centralLayout->addWidget(m_recordBar);
    setCentralWidget(central);
    m_database = new DatabasePlayback(app, m_recordBar, this);
    m_recordBar->SetPlayTime([this] { return m_database->PlayTime(); });
    resize(640, 480);

    // Menu 129.
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    connect(file->addAction(QStringLiteral("&AVI File")), &QAction::triggered, this,
            &CPlayerDlg::OnOpenAviFile);
    connect(file->addAction(QStringLiteral("&Media Data Base")), &QAction::triggered, this,
            &CPlayerDlg::OnOpenMediaDatabase);
    connect(file->addAction(QStringLiteral("&Image File")), &QAction::triggered, this,
            &CPlayerDlg::OnOpenImageFile);
    file->addSeparator();
    connect(file->addAction(QStringLiteral("E&xit")), &QAction::triggered, this, &CPlayerDlg::OnExit);
    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    QAction* osd = tools->addAction(QStringLiteral("O&SD"));
    connect(osd, &QAction::triggered, this, &CPlayerDlg::OnOsdSetting);
    m_validate = tools->addAction(QStringLiteral("&Validate"));
    m_validate->setEnabled(false);
    connect(m_validate, &QAction::triggered, this, &CPlayerDlg::OnValidate);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    connect(help->addAction(QStringLiteral("&About")), &QAction::triggered, this, &CPlayerDlg::OnAbout);

    connect(m_video, &PlayerVideoArea::PictureSizeReported, this, [this](int w, int h) {
        std::fprintf(stderr, "[Ombrel] picture %dx%d\n", w, h);
        if (!m_app.State().fitWindow.load()) return;
        m_app.State().fitWindow = false;
        resize(w + kFitExtraWidth, h + kFitExtraHeight + menuBar()->sizeHint().height());
    });
    m_app.Engine().SetFrameSink(m_video);

    m_refresh = new QTimer(this);
    m_refresh->setInterval(kRefreshMs);
    connect(m_refresh, &QTimer::timeout, this, &CPlayerDlg::OnRefresh);
    m_refresh->start();

    if (!m_app.StartupError().empty()) ShowMessage(QString::fromStdString(m_app.StartupError()));
}

CPlayerDlg::~CPlayerDlg() {
    m_refresh->stop();
    // The manager writes its answers into the window's buffers: it goes first.
    m_database->Release();
    m_app.Engine().SetFrameSink(nullptr);
}

void CPlayerDlg::ShowMessage(const QString& text) {
    auto* box =
        new QMessageBox(QMessageBox::Information, QStringLiteral("Ombrel"), text, QMessageBox::Ok, this);
    OpenWindowModal(box);
}

void CPlayerDlg::OpenWindowModal(QDialog* dialog) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_openDialog = dialog;
    connect(dialog, &QObject::destroyed, this, [this, dialog] {
        if (m_openDialog == dialog) m_openDialog = nullptr;
    });
    dialog->open();
}

void CPlayerDlg::OnRefresh() {
    PlayerState& s = m_app.State();
    if (s.endReached.exchange(false)) m_app.Engine().SetTransport(TransportState::Stopped, 1);
    ApplyOsd();
}

void CPlayerDlg::ApplyOsd() {
    const PlayerState& s = m_app.State();
    m_video->SetOsd(s.osdOn.load(), m_app.osd, {s.timeZone.load(), s.summerTime.load()});
}

void CPlayerDlg::OnOsdSetting() {
    auto* dialog = new COsdSettingDlg(m_app, this);
    connect(dialog, &COsdSettingDlg::SettingsStored, this, [this] {
        ApplyOsd();
        m_recordBar->update();
    });
    OpenWindowModal(dialog);
}

void CPlayerDlg::StopPlayback() {
    m_app.Engine().StopFilePlayback();
    m_app.Engine().StopDatabasePlayback();
    m_validate->setEnabled(false);
    m_recordBar->SetPlaying(false);
    m_recordBar->hide();
    m_video->Clear();
}

void CPlayerDlg::OpenFromCommandLine() {
    const CPlayerCommandLineInfo& c = m_app.commandLine;
    const QString path = QString::fromStdString(c.path);
    switch (c.openMode) {
        case PLAYER_OPEN_AVI:
            OpenAviPath(path);
            break;
        case PLAYER_OPEN_DATABASE:
            OpenDatabaseFolder(path);
            break;
        case PLAYER_OPEN_IMAGE:
            OpenImagePath(path, c.imageCodec);
            break;
        default:
            break;
    }
}

bool CPlayerDlg::OpenAviPath(const QString& path) {
    if (!m_app.CanPlay()) return false;
    StopPlayback();
    std::string reason;
    m_app.State().fitWindow = true;
    if (!m_app.Engine().OpenAviFile(QFile::encodeName(path).toStdString(), &reason)) {
        ShowMessage(
            QStringLiteral("The file cannot be played: %1\n%2").arg(path, QString::fromStdString(reason)));
        return false;
    }
    m_app.lastOpenedFile = path.toStdString();
    std::fprintf(stderr, "[Ombrel] playing %s\n", QFile::encodeName(path).constData());
    m_validate->setEnabled(m_app.State().digestFlag.load() != 0);
    setWindowTitle(QStringLiteral("Ombrel"));
    m_app.Engine().SetTransport(TransportState::Playing, 1);
    return true;
}

bool CPlayerDlg::OpenImagePath(const QString& path, uint16_t codec) {
    if (!m_app.CanPlay()) return false;
    StopPlayback();
    std::string error;
    m_app.State().fitWindow = true;
    const bool opened = m_app.Engine().OpenImageFile(QFile::encodeName(path).toStdString(), codec, &error);
    if (opened) m_app.lastOpenedFile = path.toStdString();
    if (!error.empty()) ShowMessage(QString::fromStdString(error));
    setWindowTitle(QStringLiteral("Ombrel"));
    return opened;
}

void CPlayerDlg::OpenDatabaseFolder(const QString& folder) {
    StopPlayback();
    auto* dialog = new CPlaybackSettingDlg(*m_database, folder, this);
    connect(dialog, &CPlaybackSettingDlg::PlaybackStarted, this, [this](const QString& title) {
        if (!title.isEmpty()) setWindowTitle(title);
    });
    OpenWindowModal(dialog);
}

void CPlayerDlg::OnOpenAviFile() {
    const QString folder = QFileInfo(QString::fromStdString(m_app.lastOpenedFile)).absolutePath();
    auto* d = new QFileDialog(this, QString(), folder, QStringLiteral("AVI Files (*.avi)"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setFileMode(QFileDialog::ExistingFile);
    connect(d, &QFileDialog::fileSelected, this, [this](const QString& path) { OpenAviPath(path); });
    d->open();
}

void CPlayerDlg::OnOpenMediaDatabase() {
    OpenDatabaseFolder(QString::fromStdString(m_app.lastDatabasePath));
}

void CPlayerDlg::OnOpenImageFile() {
    const QString folder = QFileInfo(QString::fromStdString(m_app.lastOpenedFile)).absolutePath();
    auto* d =
        new QFileDialog(this, QString(), folder, QStringLiteral("Image Files (*.p4i *.h4i *.jpg *.jpeg)"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setFileMode(QFileDialog::ExistingFile);
    connect(d, &QFileDialog::fileSelected, this, [this](const QString& path) {
        const PlayerFileKind kind = PlayerFileKindOf(QFile::encodeName(path).toStdString());
        if (kind.openMode == PLAYER_OPEN_IMAGE) OpenImagePath(path, kind.imageCodec);
    });
    d->open();
}

void CPlayerDlg::OnValidate() {
    if (m_app.lastOpenedFile.empty() || m_app.State().digestFlag.load() == 0) return;
    // The check reads the file beside the paused readers; playback resumes
    // in the state it was in once the dialog closes.
    const TransportState was = m_app.State().transport.load();
    const int speed = m_app.State().speed.load();
    m_app.Engine().SetTransport(TransportState::Paused, speed);
    auto* dlg = new CConsistencyCheckDlg(QString::fromStdString(m_app.lastOpenedFile), this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    connect(dlg, &QDialog::finished, this, [this, was, speed] { m_app.Engine().SetTransport(was, speed); });
    dlg->open();
}

void CPlayerDlg::OnAbout() {
    OpenWindowModal(new CAboutDlg(this));
}

void CPlayerDlg::OnExit() {
    m_refresh->stop();
    m_app.Engine().OnExit();
    close();
}

/*
 * Connects the playback setup widgets to m_logic, which holds the state and takes the decisions.
 * User actions and the replies that arrive later follow one path: pass the input to m_logic, then
 * call Sync(), which brings widgets, messages and child dialogs in line with its view. The dialog
 * registers itself with the playback object for its lifetime. It closes itself once the view says
 * that playback is done.
 */
#include "player/windows/CPlaybackSettingDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimeEdit>

#include "player/engine/TZ.h"
#include "player/windows/CPasswordDlg.h"
#include "player/windows/DatabasePlayback.h"
#include "player/windows/PlayerProgramIcon.h"
#include "player/windows/RecordBar.h"

CPlaybackSettingDlg::CPlaybackSettingDlg(DatabasePlayback& playback, const QString& folder, QWidget* parent)
    : QDialog(parent), m_playback(playback), m_logic(playback, playback.Database()) {
    setWindowTitle(QStringLiteral("Playback Setting"));
    setWindowIcon(PlayerProgramIcon());
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("MDB PATH"), this), 0, 0);
    m_path = new QLineEdit(this);
    grid->addWidget(m_path, 0, 1, 1, 2);
    auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
    grid->addWidget(browse, 0, 3);
    auto* check = new QPushButton(QStringLiteral("Check"), this);
    grid->addWidget(check, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Server"), this), 1, 0);
    m_server = new QLabel(this);
    grid->addWidget(m_server, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Time Zone"), this), 2, 0);
    m_zone = new QComboBox(this);
    // Zone 0 is left out, so the list index is the zone number minus one.
    for (int z = 1; z < TZ_NamedZoneCount; ++z) m_zone->addItem(QString::fromUtf8(TZ_ZoneNames[z]));
    grid->addWidget(m_zone, 2, 1, 1, 2);
    m_summer = new QCheckBox(QStringLiteral("Summer Time"), this);
    grid->addWidget(m_summer, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("Channel"), this), 3, 0);
    m_channel = new QComboBox(this);
    grid->addWidget(m_channel, 3, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("First data time"), this), 4, 0);
    m_first = new QLabel(this);
    grid->addWidget(m_first, 4, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Last data time"), this), 5, 0);
    m_last = new QLabel(this);
    grid->addWidget(m_last, 5, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Start play time"), this), 6, 0);
    m_date = new QDateEdit(this);
    m_date->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    grid->addWidget(m_date, 6, 1);
    m_time = new QTimeEdit(this);
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    grid->addWidget(m_time, 6, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    grid->addWidget(buttons, 7, 0, 1, 4);

    // Both child dialogs are created once and reused; Sync() opens them when the view asks for it.
    m_password = new CPasswordDlg(this);
    m_loading = new CLoadingDlg(this);

    connect(browse, &QPushButton::clicked, this, &CPlaybackSettingDlg::Browse);
    connect(check, &QPushButton::clicked, this, &CPlaybackSettingDlg::Check);
    // activated and clicked report user actions only, so the values Sync() sets do not come back
    // as selections.
    connect(m_channel, &QComboBox::activated, this, &CPlaybackSettingDlg::SelectionChanged);
    connect(m_zone, &QComboBox::activated, this, &CPlaybackSettingDlg::SelectionChanged);
    connect(m_summer, &QCheckBox::clicked, this, &CPlaybackSettingDlg::SelectionChanged);
    connect(m_ok, &QPushButton::clicked, this, &CPlaybackSettingDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // accepted() arrives after the prompt has hidden itself, so Sync() can open it again at once
    // if the logic still asks for a password.
    connect(m_password, &QDialog::accepted, this, [this] {
        m_logic.PasswordEntered(m_password->Password().toStdString());
        Sync();
    });
    connect(m_password, &QDialog::rejected, this, [this] {
        m_logic.PasswordCancelled();
        Sync();
    });
    connect(m_loading, &QDialog::rejected, this, [this] {
        m_logic.LoadingEscaped();
        Sync();
    });

    m_playback.SetDialog(this);
    // Must precede OnInitDialog(): m_logic receives the folder only through the database object.
    // An empty folder keeps the path already there.
    if (!folder.isEmpty()) m_playback.Database().lastPath = folder.toStdString();
    m_logic.OnInitDialog();
    m_logic.SetPath(PlaybackSettingDlgLogic::WithSeparator(m_logic.View().path));
    Sync();
}

CPlaybackSettingDlg::~CPlaybackSettingDlg() {
    // Withdraws the pointer registered in the constructor, so that the playback object does not
    // keep the address of a destroyed dialog.
    m_playback.SetDialog(nullptr);
}

QMessageBox* CPlaybackSettingDlg::Message() const {
    return m_message;
}

QString CPlaybackSettingDlg::Folder() const {
    return m_path->text();
}

// Returns while the chooser is still open; the result comes later through `chosen`. The chooser
// deletes itself when closed.
void BrowseForFolder(QWidget* owner, const QString& start, std::function<void(const QString&)> chosen) {
    auto* chooser = new QFileDialog(owner, QString(), start);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    // Choosing a folder needs no context help; the dialog lays itself out.
    chooser->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // OK only while the name names a folder that exists (a platform's own
    // chooser, without these widgets, keeps its own rule).
    auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = chooser->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* ok = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
    // Either widget may be absent, and then the check is simply not installed.
    if (name && ok)
        QObject::connect(name, &QLineEdit::textChanged, ok, [chooser, ok](const QString& text) {
            // The typed name is resolved against the directory shown at that moment: "export"
            // while /data is shown tests /data/export, whereas an absolute path is tested as
            // typed.
            ok->setEnabled(QFileInfo(chooser->directory().absoluteFilePath(text)).isDir());
        });
    chooser->setFileMode(QFileDialog::Directory);
    chooser->setOption(QFileDialog::ShowDirsOnly);
    // The callback is moved into the connection because it must outlive this function. With
    // `owner` as context, it is dropped if the owner is destroyed first.
    QObject::connect(chooser, &QFileDialog::fileSelected, owner,
                     [chosen = std::move(chosen)](const QString& path) { chosen(path); });
    chooser->open();
}

void CPlaybackSettingDlg::Browse() {
    BrowseForFolder(this, m_path->text(), [this](const QString& path) {
        m_logic.Browse(path.toStdString());
        Sync();
    });
}

// Typing in the path edit does not reach the logic by itself. Without SetPath() here, the check
// would use the old path and Sync() would put that one back into the edit.
void CPlaybackSettingDlg::Check() {
    m_logic.SetPath(m_path->text().toStdString());
    m_logic.Check();
    Sync();
}

// Passes list indexes, not zone or channel numbers; the channel index is -1 while that list has no
// selection. The typed path goes along so that Sync() does not discard it.
void CPlaybackSettingDlg::SelectionChanged() {
    if (m_syncing) return;
    m_logic.SetPath(m_path->text().toStdString());
    m_logic.SelectionChanged(m_channel->currentIndex(), m_zone->currentIndex(), m_summer->isChecked());
    Sync();
}

void CPlaybackSettingDlg::OnOK() {
    // The pickers hold a plain clock reading. Marking it as UTC keeps this computer's own zone out
    // of the conversion: 1970/01/02 00:00:10 gives 86410. Sync() uses the same convention in the
    // other direction.
    const QDateTime local(m_date->date(), m_time->time(), Qt::UTC);
    m_logic.Ok(local.toSecsSinceEpoch());
    Sync();
}

void CPlaybackSettingDlg::OnInfoReply(uint8_t result, const uint16_t* channels, int count) {
    m_logic.OnInfoReply(result, channels, count);
    Sync();
}

void CPlaybackSettingDlg::OnChannelTimeReply(uint32_t firstSec, uint32_t lastSec) {
    m_logic.OnChannelTimeReply(firstSec, lastSec);
    Sync();
}

void CPlaybackSettingDlg::OnRangeReply() {
    m_logic.OnRangeReply();
    Sync();
}

// Runs after every call that changes m_logic, often with little new to show, so each step must
// tolerate repetition. m_syncing makes SelectionChanged() ignore anything triggered while the
// widgets are being filled.
void CPlaybackSettingDlg::Sync() {
    m_syncing = true;
    const PlaybackSettingView& v = m_logic.View();
    SetTextIfChanged(m_path, QString::fromStdString(v.path));
    SetTextIfChanged(m_server, QString::fromStdString(v.server));
    QStringList channels;
    for (const std::string& c : v.channels) channels << QString::fromStdString(c);
    QStringList shown;
    for (int i = 0; i < m_channel->count(); ++i) shown << m_channel->itemText(i);
    // Refilling only on a difference leaves an unchanged list undisturbed. The current index is
    // set afterwards because clearing and adding items changes it.
    if (shown != channels) {
        m_channel->clear();
        m_channel->addItems(channels);
    }
    m_channel->setCurrentIndex(v.channel);
    m_zone->setCurrentIndex(v.zoneEntry);
    m_summer->setChecked(v.summer);
    SetTextIfChanged(m_first, QString::fromStdString(v.firstText));
    SetTextIfChanged(m_last, QString::fromStdString(v.lastText));
    // A negative time means that there is none to show, and the pickers then stay as they are.
    if (v.pickerLocal >= 0 && v.pickerLocal != m_shownPicker) {
        // Both pickers move to a new first time only: the user's start stays.
        m_shownPicker = v.pickerLocal;
        // Shows seconds as a clock reading without zone conversion: 86410 appears as 1970/01/02
        // and 00:00:10.
        const QDateTime at = QDateTime::fromSecsSinceEpoch(v.pickerLocal, Qt::UTC);
        m_date->setDate(at.date());
        m_time->setTime(at.time());
    }
    m_ok->setEnabled(v.okEnabled && !v.loading);
    if (v.busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
    m_syncing = false;

    // At most one message box stays open: with two messages in a row the second closes the first.
    // m_message is null once a closed box has been deleted.
    for (const PlaybackSettingMessage& m : m_logic.TakeMessages()) {
        if (m_message != nullptr) m_message->close();
        m_message =
            new QMessageBox(m.warning ? QMessageBox::Warning : QMessageBox::Information,
                            QStringLiteral("Ombrel"), QString::fromStdString(m.text), QMessageBox::Ok, this);
        m_message->setAttribute(Qt::WA_DeleteOnClose);
        m_message->open();
    }
    // The visibility tests keep repeated calls from reopening a dialog that is already up. The
    // loading notice is hidden rather than rejected, since rejected() would be taken as the user
    // pressing Escape.
    if (v.askingPassword && !m_password->isVisible()) m_password->open();
    if (v.loading && !m_loading->isVisible()) m_loading->open();
    if (!v.loading && m_loading->isVisible()) m_loading->hide();
    // The title is announced before the dialog closes. The result is 2, for which QDialog emits
    // finished() but neither accepted() nor rejected(), so a caller must listen to PlaybackStarted
    // or finished().
    if (v.done) {
        emit PlaybackStarted(QString::fromStdString(v.title));
        done(QDialog::Accepted + 1);  // neither OK nor Cancel
    }
}

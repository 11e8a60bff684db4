// The Playback Setting dialog of database playback: the copied database
// folder (Browse, Check), the recorder's name, zone and summer time, the
// channel with its first and last recorded time, and the start. The rules
// are PlaybackSettingDlgLogic's; this class wires the widgets to it and
// shows what it asks (messages, the password prompt, "Loading MDB...").
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>

#include "player/windows/PlaybackSettingDlgLogic.h"

class CLoadingDlg;
class CPasswordDlg;
class DatabasePlayback;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QTimeEdit;

// The folder chooser: folders only, opening on `start`, with an edit box to
// type a path; `chosen` gets the folder picked (nothing on Cancel). It does
// not wait: the owner goes on meanwhile.
void BrowseForFolder(QWidget* owner, const QString& start, std::function<void(const QString&)> chosen);

class CPlaybackSettingDlg : public QDialog {
    Q_OBJECT
public:
    // Opens on `folder` (the last database path when empty).
    CPlaybackSettingDlg(DatabasePlayback& playback, const QString& folder, QWidget* parent = nullptr);
    ~CPlaybackSettingDlg() override;

    QString Folder() const;
    PlaybackSettingDlgLogic& Logic() { return m_logic; }

    // The user's actions (the buttons' handlers).
    void Browse();
    void Check();
    void SelectionChanged();
    void OnOK();
    // The manager's replies (from the window's poll).
    void OnInfoReply(uint8_t result, const uint16_t* channels, int count);
    void OnChannelTimeReply(uint32_t firstSec, uint32_t lastSec);
    void OnRangeReply();

    // For tests: the widgets and the child dialogs open now.
    QLineEdit* PathEdit() const { return m_path; }
    QComboBox* ChannelList() const { return m_channel; }
    QComboBox* ZoneList() const { return m_zone; }
    QCheckBox* SummerBox() const { return m_summer; }
    QLabel* FirstText() const { return m_first; }
    QLabel* LastText() const { return m_last; }
    QLabel* ServerText() const { return m_server; }
    QDateEdit* StartDate() const { return m_date; }
    QTimeEdit* StartTime() const { return m_time; }
    QPushButton* OkButton() const { return m_ok; }
    CPasswordDlg* PasswordDialog() const { return m_password; }
    CLoadingDlg* LoadingDialog() const { return m_loading; }
    QMessageBox* Message() const;

signals:
    // Playback started; the main window's title.
    void PlaybackStarted(const QString& title);

private:
    void Sync();

    DatabasePlayback& m_playback;
    PlaybackSettingDlgLogic m_logic;
    QLineEdit* m_path = nullptr;
    QLabel* m_server = nullptr;
    QComboBox* m_zone = nullptr;
    QCheckBox* m_summer = nullptr;
    QComboBox* m_channel = nullptr;
    QLabel* m_first = nullptr;
    QLabel* m_last = nullptr;
    QDateEdit* m_date = nullptr;
    QTimeEdit* m_time = nullptr;
    QPushButton* m_ok = nullptr;
    CPasswordDlg* m_password = nullptr;
    CLoadingDlg* m_loading = nullptr;
    // Clears itself when the message goes, also while the dialog's children
    // are deleted after its own destructor ran.
    QPointer<QMessageBox> m_message;
    bool m_syncing = false;
    int64_t m_shownPicker = -1;
};

// The player's main window: menu 129 and the video area that shows the
// engine's pictures. It acts on the command line once shown, stops playback
// at the end of a file, and opens files, databases and images from its menu.
// Transport buttons, the position slider and full screen come later.
#pragma once

#include <QMainWindow>
#include <QString>

class CPlayerApp;
class DatabasePlayback;
class RecordBar;
class PlayerVideoArea;
class QAction;
class QDialog;
class QTimer;

class CPlayerDlg : public QMainWindow {
    Q_OBJECT
public:
    explicit CPlayerDlg(CPlayerApp& app, QWidget* parent = nullptr);
    ~CPlayerDlg() override;

    // Opens what the command line names (called once the window shows).
    void OpenFromCommandLine();

    // The menu's commands.
    void OnOpenAviFile();
    void OnOpenMediaDatabase();
    void OnOpenImageFile();
    void OnValidate();
    void OnAbout();
    void OnExit();

    // Opens a file of a known kind and plays it; false with a message shown.
    bool OpenAviPath(const QString& path);
    bool OpenImagePath(const QString& path, uint16_t codec);
    // Opens the Playback Setting dialog on `folder`.
    void OpenDatabaseFolder(const QString& folder);

    // Database playback: the recorded-time bar, the OSD settings.
    void OnOsdSetting();
    // Hands the OSD state (switch, settings, zone) to the video area.
    void ApplyOsd();
    RecordBar* RecordTimeBar() const { return m_recordBar; }
    DatabasePlayback* Database() const { return m_database; }

    PlayerVideoArea* VideoArea() const { return m_video; }
    QAction* ValidateAction() const { return m_validate; }
    // The dialog or message box last opened (for tests), or null.
    QDialog* OpenDialog() const { return m_openDialog; }

private:
    void OnRefresh();
    void ShowMessage(const QString& text);
    // Opens a dialog without waiting for it; it deletes itself when closed.
    void OpenWindowModal(QDialog* dialog);
    void StopPlayback();

    CPlayerApp& m_app;
    PlayerVideoArea* m_video = nullptr;
    QAction* m_validate = nullptr;
    QTimer* m_refresh = nullptr;
    QDialog* m_openDialog = nullptr;
    RecordBar* m_recordBar = nullptr;
    DatabasePlayback* m_database = nullptr;
};

// The player's main window: menu 129, the video area, the transport buttons,
// the position and volume sliders and the time texts. PlayerDlgLogic decides
// what the commands, the 50 ms refresh and the database poll do; this class
// wires widgets to it, paints through the video area and shows full screen
// in CVideoPaneDlg.
//
// Room for the database controls: RecordBarSlot() is where the
// recorded-time bar goes under the picture (database layout), and
// OsdAction() is the OSD settings menu item.
#pragma once

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <memory>

#include "player/app/PlayerDlgLogic.h"
#include "player/windows/ZoomViewport.h"

class CPlayerApp;
class DatabasePlayback;
class RecordBar;
class CVideoPaneDlg;
class PlayerVideoArea;
class QAction;
class QDialog;
class QLabel;
class QTimer;
class SkinButton;
class SkinSlider;

class CPlayerDlg : public QMainWindow, private PlayerDlgSeams {
    Q_OBJECT
public:
    enum class ZoomEvent { LeftDown, Move, LeftUp, RightDown, Wheel, DoubleClick };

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

    // Transport and tool buttons.
    void OnPlay();
    void OnPause();
    void OnStop();
    void OnStep();
    void OnFastForward();
    void OnRewind();
    void OnAudio();
    void OnOsd();
    void OnSnapshot();

    // Opens a file of a known kind and plays it; false with a message shown.
    bool OpenAviPath(const QString& path);
    bool OpenImagePath(const QString& path, uint16_t codec);
    // Opens what a dropped path names, by its ending; false for other names.
    bool OpenDroppedPath(const QString& path);
    // Opens the Playback Setting dialog on `folder`.
    void OpenDatabaseFolder(const QString& folder);

    // Database playback: the recorded-time bar, the OSD settings.
    void OnOsdSetting();
    // Hands the OSD state (switch, settings, zone) to the video area.
    void ApplyOsd();
    RecordBar* RecordTimeBar() const { return m_recordBar; }
    DatabasePlayback* Database() const { return m_database; }
    // Places every control at a client size.
    void Layout(int width, int height);
    // Each label's font as large as its design size allows with its whole
    // text inside its rectangle.
    void FitLabels();
    // Sizes the window to a picture of the current source kind.
    void FitToPicture(int width, int height);
    // Writes the picture shown as a JPEG; false (and no file) when it cannot.
    bool SaveSnapshot(const QString& path, QString* error = nullptr);

    // Full screen on the screen nearest the window, and back.
    void EnterFullScreen();
    void LeaveFullScreen(bool resetBox);
    bool FullScreen() const { return m_fullScreen; }
    // Mouse rules of the video area (area = false) or the pane (true).
    void ZoomMouse(ZoomEvent event, QPoint at, int wheelDelta, bool pane);
    // Repaints the picture where it shows; `rebuild` composes it again.
    void RequestRedraw(bool rebuild);
    void RecomputeZoomGeometry();

    // The database poll (started once a database is mounted).
    void StartDatabasePoll();
    void StopDatabasePoll();

    PlayerVideoArea* VideoArea() const { return m_video; }
    CVideoPaneDlg* Pane() const { return m_pane.get(); }
    QAction* ValidateAction() const { return m_validate; }
    QAction* OsdAction() const { return m_osdSettings; }
    QWidget* RecordBarSlot() const { return m_recordBarSlot; }
    QLabel* BeginLabel() const { return m_beginLabel; }
    QLabel* EndLabel() const { return m_endLabel; }
    SkinButton* Button(PlayerButton which) const { return m_buttons[which]; }
    SkinSlider* PositionSlider() const { return m_position; }
    SkinSlider* VolumeSlider() const { return m_volume; }
    QLabel* TimeText() const { return m_timeText; }
    QLabel* SpeedLabel() const { return m_speedText; }
    PlayerDlgLogic& Logic() { return *m_logic; }
    PlayerZoom& Zoom() { return m_zoom; }
    // The dialog or message box last opened (for tests), or null.
    QDialog* OpenDialog() const;
    // The message that part of a recording cannot be read, while it shows.
    QMessageBox* ReadFailureMessage() const { return m_readFailure; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // PlayerDlgSeams.
    bool HasGroup() const override;
    void PlayTimePlay(int speed, int direction) override;
    void PlayTimePause() override;
    void PlayTimeStop() override;
    void PlayTimeGoto(uint32_t msec, uint32_t sec) override;
    bool FileOpen() const override;
    void SetTransport(TransportState state, int speed) override;
    void RequestStep() override;
    void RequestSeek(int slider) override;
    void ResetFilePosition() override;
    void ClearPicture() override;
    void SetAudioOutput(bool on, int volume) override;
    uint32_t FrameRate() const override;
    uint32_t TotalFrames() const override;
    int64_t VideoPosition() const override;
    void ShowPause(bool pause) override;
    void EnablePositionSlider(bool on) override;
    void SetPositionSlider(int value) override;
    void SetVolumeSlider(int value) override;
    void SetAudioFace(bool on) override;
    void SetTimeText(const std::string& text) override;
    void SetSpeedText(const std::string& text) override;
    void SetRangeLabels(const std::string& begin, const std::string& end) override;
    void ShowMessage(const std::string& text, bool warning) override;
    void ShowReadFailure() override;
    void ArrowCursor() override;
    void DatabaseJump(uint32_t sec) override;

    void BuildControls();
    void OnRefresh();
    void OnPoll();
    void ShowMessage(const QString& text);
    // Opens a dialog without waiting for it; it deletes itself when closed.
    void OpenWindowModal(QDialog* dialog);
    void StopPlayback();
    void ApplyCursor(const ZoomAction& action, QWidget* target);

    CPlayerApp& m_app;
    std::unique_ptr<PlayerDlgLogic> m_logic;
    PlayerZoom m_zoom;
    QWidget* m_client = nullptr;
    PlayerVideoArea* m_video = nullptr;
    std::unique_ptr<CVideoPaneDlg> m_pane;
    SkinButton* m_buttons[9] = {};
    SkinSlider* m_position = nullptr;
    SkinSlider* m_volume = nullptr;
    QLabel* m_timeText = nullptr;
    QLabel* m_speedText = nullptr;
    QLabel* m_beginLabel = nullptr;
    QLabel* m_endLabel = nullptr;
    QWidget* m_recordBarSlot = nullptr;
    QAction* m_validate = nullptr;
    QAction* m_osdSettings = nullptr;
    QTimer* m_refresh = nullptr;
    QTimer* m_poll = nullptr;
    // Clears itself when the dialog goes, also while the window's children
    // are deleted after its own destructor ran.
    QPointer<QDialog> m_openDialog;
    QPointer<QMessageBox> m_readFailure;
    int m_speedPixels = 12;  // the speed text's design size
    RecordBar* m_recordBar = nullptr;
    DatabasePlayback* m_database = nullptr;
    bool m_fullScreen = false;
    SourceKind m_layoutKind{};  // the kind the controls were laid out for (none yet)
    bool m_inPoll = false;
    bool m_snapshotOpen = false;
};

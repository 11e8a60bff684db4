// Database playback for the player's window: the mounted media database and
// the choices that outlive the Playback Setting dialog, the real calls
// behind the dialog's logic, and the 50 ms poll of the reply module that
// hands the manager's answers to the open dialog (information, channel
// range) and to the recorded-time bar (presence map). UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>

#include "player/windows/PlaybackSettingDlgLogic.h"

class CPlayerApp;
class CPlaybackSettingDlg;
class QTimer;
class RecordBar;

class DatabasePlayback : public QObject, public PlaybackSettingSeams {
    Q_OBJECT
public:
    DatabasePlayback(CPlayerApp& app, RecordBar* bar, QObject* parent = nullptr);
    ~DatabasePlayback() override;

    PlaybackDatabase& Database() { return m_db; }
    CPlayerApp& App() { return m_app; }
    // The open dialog (replies go to it); null when none.
    void SetDialog(CPlaybackSettingDlg* dialog) { m_dialog = dialog; }
    // Called once playback started: the window switches to database playback.
    void SetStarted(std::function<void()> started) { m_started = std::move(started); }
    // Called with each recorded-time map's span (the window's range labels).
    void SetRangeShown(std::function<void(uint32_t, uint32_t)> shown) { m_rangeShown = std::move(shown); }

    // PlaybackSettingSeams.
    uint16_t Mount(const std::string& path) override;
    void Release() override;
    bool IsProtected(uint16_t id) override;
    bool CheckPassword(uint16_t id, const std::string& utf8) override;
    bool ReadInfo(const std::string& path, std::string* server, std::map<int, std::string>* names) override;
    bool SendGetInfo(uint16_t id) override;
    bool SendGetChannelTime(uint16_t id, uint16_t channel) override;
    bool RequestRange(uint16_t id, uint16_t channel, uint32_t first, uint32_t last) override;
    bool StartPlayback(uint16_t id, uint16_t channel, uint32_t start) override;

    // The play time (UTC seconds); a seek on its way counts as done, so the
    // bar neither jumps back nor follows the old time meanwhile.
    uint32_t PlayTime() const;

    // One turn of the poll (the timer's; tests may call it).
    void Poll();

private:
    CPlayerApp& m_app;
    RecordBar* m_bar;
    PlaybackDatabase m_db;
    CPlaybackSettingDlg* m_dialog = nullptr;
    QTimer* m_poll = nullptr;
    bool m_mounted = false;
    std::function<void()> m_started;
    std::function<void(uint32_t, uint32_t)> m_rangeShown;
    // The information reply's channel numbers, filled by the manager's thread.
    std::array<uint16_t, 64> m_channels{};
};

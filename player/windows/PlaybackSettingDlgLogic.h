// The Playback Setting dialog without widgets: mounting a copied media
// database folder (with its password), asking the manager for the channels
// and a channel's recorded range, and OK starting playback once the
// recorded-time bar's first map has come. The dialog feeds it the user's
// actions and the manager's replies and shows View() afterwards.
//
// Nothing waits: a protected database leaves the logic asking for the
// password until PasswordEntered or PasswordCancelled; OK leaves it loading
// until OnRangeReply (start) or LoadingEscaped (nothing started). UI thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The media database calls, real or a test's.
class PlaybackSettingSeams {
public:
    virtual ~PlaybackSettingSeams() = default;
    // Mounts the folder read-only → database id, 0 when it cannot be.
    virtual uint16_t Mount(const std::string& path) = 0;
    // Releases the mounted database.
    virtual void Release() = 0;
    virtual bool IsProtected(uint16_t id) = 0;
    virtual bool CheckPassword(uint16_t id, const std::string& utf8) = 0;
    // The recorder's name and the channels' names (by number) of the folder.
    virtual bool ReadInfo(const std::string& path, std::string* server,
                          std::map<int, std::string>* names) = 0;
    // Requests; false when they could not be sent.
    virtual bool SendGetInfo(uint16_t id) = 0;
    virtual bool SendGetChannelTime(uint16_t id, uint16_t channel) = 0;
    // Asks the recorded-time bar for its first map of [first, last].
    virtual bool RequestRange(uint16_t id, uint16_t channel, uint32_t first, uint32_t last) = 0;
    // Plays `channel` from `start` (UTC seconds).
    virtual bool StartPlayback(uint16_t id, uint16_t channel, uint32_t start) = 0;
};

// What survives the dialog: the mounted database and the last choices.
struct PlaybackDatabase {
    std::string lastPath;
    uint16_t id = 0;
    bool infoRead = false;
    std::string server;
    std::map<int, std::string> names;
    std::vector<int> channels;  // present, ascending (the last information reply)
    int lastChannel = 0;
    uint16_t timeZone = 0;  // 1-based; 0 none
    uint16_t summerTime = 0;
    uint32_t first = 0, last = 0;  // the chosen channel's recorded range (UTC)
    // The password accepted for a path is reused for it (memory only).
    std::string acceptedPath;
    std::string acceptedPassword;
};

struct PlaybackSettingMessage {
    bool warning = true;  // else information
    std::string text;
};

// What the dialog shows.
struct PlaybackSettingView {
    std::string path;
    std::string server;
    std::vector<std::string> channels;
    int channel = -1;  // selected entry
    int zoneEntry = -1;
    bool summer = false;
    std::string firstText, lastText;
    int64_t pickerLocal = -1;  // both pickers (local seconds); -1 unchanged
    bool okEnabled = false;
    bool busy = false;
    bool askingPassword = false;
    bool loading = false;
    bool done = false;  // playback started: close
    std::string title;  // the main window's new title, empty to keep it
};

class PlaybackSettingDlgLogic {
public:
    static constexpr int kMaxChannel = 64;

    PlaybackSettingDlgLogic(PlaybackSettingSeams& seams, PlaybackDatabase& database);

    void OnInitDialog();
    const PlaybackSettingView& View() const { return m_view; }
    // Messages to show since the last call.
    std::vector<PlaybackSettingMessage> TakeMessages();

    // User actions.
    void SetPath(const std::string& path) { m_view.path = path; }
    void Browse(const std::string& chosen);  // a folder was chosen
    void Check();
    // The channel entry, zone entry or summer box changed.
    void SelectionChanged(int channel, int zoneEntry, bool summer);
    void PasswordEntered(const std::string& utf8);
    void PasswordCancelled();
    // OK with the pickers' local date and time (seconds since 1970 as if UTC).
    void Ok(int64_t localStart);
    void LoadingEscaped();

    // Replies of the manager (only while the dialog is open).
    void OnInfoReply(uint8_t result, const uint16_t* channels, int count);
    void OnChannelTimeReply(uint32_t firstSec, uint32_t lastSec);
    void OnRangeReply();

    // The channel number at the start of an entry's text, 0 when none.
    static int ChannelNumberOf(const std::string& text);
    static std::string WithSeparator(std::string path);

private:
    enum class Then { GetInfo, ChannelTime };
    enum class Opened { Open, Failed, AskingPassword };
    Opened OpenDatabase(Then then);
    void FinishOpen();
    void Continue(Then then);
    void ClearDatabaseFields();
    void FillChannels(const std::vector<int>& numbers);
    void Warn(const std::string& text) { m_messages.push_back({true, text}); }
    void ReleaseDatabase();

    PlaybackSettingSeams& m_seams;
    PlaybackDatabase& m_db;
    PlaybackSettingView m_view;
    std::vector<PlaybackSettingMessage> m_messages;
    Then m_pending = Then::GetInfo;
    uint16_t m_startChannel = 0;
    uint32_t m_start = 0;
};

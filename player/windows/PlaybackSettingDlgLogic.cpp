/*
 * Runs the Playback Setting dialog as a chain of requests and replies. Check and SelectionChanged
 * both remount the database through OpenDatabase, which may pause for a password, and Continue
 * then sends the request that was wanted. OnInfoReply fills the channels and goes on to ask for
 * the first one's recorded time; Ok asks for the bar's map, and its reply starts playback. m_view
 * is what the dialog shows, while m_db belongs to the caller and keeps its values for the next
 * dialog.
 */
#include "player/windows/PlaybackSettingDlgLogic.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "player/engine/TZ.h"
#include "player/windows/PlayerTimeText.h"

PlaybackSettingDlgLogic::PlaybackSettingDlgLogic(PlaybackSettingSeams& seams, PlaybackDatabase& database)
    : m_seams(seams), m_db(database) {}

std::vector<PlaybackSettingMessage> PlaybackSettingDlgLogic::TakeMessages() {
    // The list is emptied as it is handed over, so each message is shown once.
    return std::exchange(m_messages, {});
}

int PlaybackSettingDlgLogic::ChannelNumberOf(const std::string& text) {
    // atoi stops at the first character that is not a digit: "07 Door" gives 7. Text without a
    // number gives 0, which Continue refuses.
    return std::atoi(text.c_str());
}

std::string PlaybackSettingDlgLogic::WithSeparator(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// Restores the last choices. With a database still open it also selects the last channel, which
// mounts the database again and asks for the recorded time; otherwise only path, zone and summer
// flag are shown.
void PlaybackSettingDlgLogic::OnInitDialog() {
    m_view = {};
    m_view.path = m_db.lastPath;
    if (m_db.id != 0 && m_db.infoRead) m_view.server = m_db.server.substr(0, 256);
    m_view.zoneEntry = m_db.timeZone >= 1 && m_db.timeZone < TZ_NamedZoneCount ? m_db.timeZone - 1 : -1;
    m_view.summer = m_db.summerTime == 1;
    if (m_db.id == 0) return;
    FillChannels(m_db.channels);
    if (m_view.channels.empty()) return;
    const auto last = std::find(m_db.channels.begin(), m_db.channels.end(), m_db.lastChannel);
    // The index in m_db.channels is also the index in the view, because FillChannels adds one
    // entry per number in the same order. A channel that is gone falls back to the first.
    m_view.channel = last == m_db.channels.end() ? 0 : static_cast<int>(last - m_db.channels.begin());
    SelectionChanged(m_view.channel, m_view.zoneEntry, m_view.summer);
}

void PlaybackSettingDlgLogic::FillChannels(const std::vector<int>& numbers) {
    m_view.channels.clear();
    for (int n : numbers) {
        char number[8];
        // Entries read "03 Gate", or "03" without a name. ChannelNumberOf and the title in Ok
        // depend on this form.
        std::snprintf(number, sizeof number, "%02d", n);
        std::string text = number;
        const auto name = m_db.names.find(n);
        if (m_db.infoRead && name != m_db.names.end() && !name->second.empty()) text += " " + name->second;
        m_view.channels.push_back(text);
    }
}

// An id of 0 means nothing is mounted, so repeated calls are harmless.
void PlaybackSettingDlgLogic::ReleaseDatabase() {
    if (m_db.id == 0) return;
    m_seams.Release();
    m_db.id = 0;
}

// Path, zone and summer flag stay, so the user can try again with them.
void PlaybackSettingDlgLogic::ClearDatabaseFields() {
    m_view.server.clear();
    m_view.firstText.clear();
    m_view.lastText.clear();
    m_view.channels.clear();
    m_view.channel = -1;
    m_view.okEnabled = false;
}

// Any earlier mount is released first, even for the same path. Only the result Open lets the
// caller go on to Continue.
PlaybackSettingDlgLogic::Opened PlaybackSettingDlgLogic::OpenDatabase(Then then) {
    ReleaseDatabase();
    m_view.path = WithSeparator(m_view.path);
    m_db.lastPath = m_view.path;
    m_db.id = m_seams.Mount(m_view.path);
    if (m_db.id == 0) return Opened::Failed;
    if (m_seams.IsProtected(m_db.id)) {
        // A password already accepted for this same path is tried silently, so changing the
        // channel does not ask again.
        const bool known =
            m_db.acceptedPath == m_view.path && m_seams.CheckPassword(m_db.id, m_db.acceptedPassword);
        if (!known) {
            // The database stays mounted during the question; PasswordEntered later resumes with
            // this step.
            m_pending = then;
            m_view.askingPassword = true;
            return Opened::AskingPassword;
        }
    }
    FinishOpen();
    return Opened::Open;
}

void PlaybackSettingDlgLogic::FinishOpen() {
    // Cleared first because ReadInfo adds names to the map and would leave those of the previous
    // database.
    m_db.server.clear();
    m_db.names.clear();
    m_db.infoRead = m_seams.ReadInfo(m_view.path, &m_db.server, &m_db.names);
}

// Ignored unless a password was asked for. A wrong one releases the database, so another try has
// to mount it again.
void PlaybackSettingDlgLogic::PasswordEntered(const std::string& utf8) {
    if (!m_view.askingPassword) return;
    m_view.askingPassword = false;
    if (m_db.id == 0 || !m_seams.CheckPassword(m_db.id, utf8)) {
        ReleaseDatabase();
        Warn("Incorrect password !!");
        ClearDatabaseFields();
        return;
    }
    // Remembered only after the check succeeded, together with the path it belongs to.
    m_db.acceptedPath = m_view.path;
    m_db.acceptedPassword = utf8;
    FinishOpen();
    Continue(m_pending);
}

void PlaybackSettingDlgLogic::PasswordCancelled() {
    if (!m_view.askingPassword) return;
    m_view.askingPassword = false;
    ReleaseDatabase();
    ClearDatabaseFields();
}

// Sends the request that follows a successful open. A failed information request leaves busy unset
// and shows no message, while a bad channel or a failed time request warns.
void PlaybackSettingDlgLogic::Continue(Then then) {
    if (then == Then::GetInfo) {
        if (m_seams.SendGetInfo(m_db.id)) m_view.busy = true;
        return;
    }
    const int channel = m_view.channel >= 0 && m_view.channel < static_cast<int>(m_view.channels.size())
                            ? ChannelNumberOf(m_view.channels[static_cast<std::size_t>(m_view.channel)])
                            : 0;
    if (channel < 1 || channel > kMaxChannel ||
        !m_seams.SendGetChannelTime(m_db.id, static_cast<uint16_t>(channel))) {
        Warn("Invalid Channel !!");
        return;
    }
    m_view.busy = true;
    // The zone is taken over only once the request is sent, and the reply's texts are formatted
    // with it. Entry -1 becomes 0, no zone.
    m_db.timeZone = static_cast<uint16_t>(m_view.zoneEntry + 1);
    m_db.summerTime = m_view.summer ? 1 : 0;
    // OK is enabled before the reply arrives; a reply without recordings disables it again.
    m_view.okEnabled = true;
}

void PlaybackSettingDlgLogic::Browse(const std::string& chosen) {
    // An empty choice keeps the path as it is.
    if (!chosen.empty()) m_view.path = WithSeparator(chosen);
}

void PlaybackSettingDlgLogic::Check() {
    if (OpenDatabase(Then::GetInfo) == Opened::Open) Continue(Then::GetInfo);
}

void PlaybackSettingDlgLogic::SelectionChanged(int channel, int zoneEntry, bool summer) {
    m_view.channel = channel;
    m_view.zoneEntry = zoneEntry;
    m_view.summer = summer;
    // Without a valid channel the choices are kept but nothing is mounted or asked.
    if (channel < 0 || channel >= static_cast<int>(m_view.channels.size())) return;
    // A folder that no longer mounts stops here: OK stays as it was.
    if (OpenDatabase(Then::ChannelTime) == Opened::Open) Continue(Then::ChannelTime);
}

// A non-zero result means the database could not be read, and it is released. Otherwise the
// channels are rebuilt from the reply.
void PlaybackSettingDlgLogic::OnInfoReply(uint8_t result, const uint16_t* channels, int count) {
    m_view.busy = false;
    if (result != 0) {
        m_view.channels.clear();
        ReleaseDatabase();
        Warn("Invalid Media Database !!");
        ClearDatabaseFields();
        return;
    }
    m_view.server = m_db.infoRead ? m_db.server.substr(0, 256) : std::string();
    m_db.channels.clear();
    for (int i = 0; i < count && channels != nullptr; ++i)
        if (channels[i] >= 1 && channels[i] <= kMaxChannel) m_db.channels.push_back(channels[i]);
    std::sort(m_db.channels.begin(), m_db.channels.end());
    // unique removes only neighbours, so the sort must come first: 3, 1, 3, 0 ends as 1, 3, with 0
    // dropped by the range test.
    m_db.channels.erase(std::unique(m_db.channels.begin(), m_db.channels.end()), m_db.channels.end());
    FillChannels(m_db.channels);
    m_view.channel = m_view.channels.empty() ? -1 : 0;
    m_messages.push_back({false, "Get Media Database Success!!"});
    // Goes straight on to ask for the first channel's recorded time; with no channels the index is
    // -1 and this stops early.
    SelectionChanged(m_view.channel, m_view.zoneEntry, m_view.summer);
}

void PlaybackSettingDlgLogic::OnChannelTimeReply(uint32_t firstSec, uint32_t lastSec) {
    m_view.busy = false;
    // A first time of 0 means the channel holds no recordings.
    if (firstSec == 0) {
        m_view.firstText.clear();
        m_view.lastText.clear();
        m_view.okEnabled = false;
        Warn("No Record Data!!");
        return;
    }
    m_view.firstText = PlayerTimeText(firstSec, m_db.timeZone, m_db.summerTime);
    m_view.lastText = PlayerTimeText(lastSec, m_db.timeZone, m_db.summerTime);
    // The start picker works in local seconds; Ok converts its value back with the same zone and
    // summer flag.
    m_view.pickerLocal = PlayerLocalSeconds(firstSec, m_db.timeZone, m_db.summerTime);
    m_db.first = firstSec;
    m_db.last = lastSec;
}

void PlaybackSettingDlgLogic::Ok(int64_t localStart) {
    if (!m_view.okEnabled || m_view.loading || m_db.id == 0 || m_view.channel < 0 ||
        m_view.channel >= static_cast<int>(m_view.channels.size()))
        return;
    int64_t utc = TZ_LocalToUtc(localStart, m_db.timeZone, m_db.summerTime);
    // When the conversion gives a negative result, the local seconds are taken as UTC.
    if (utc < 0) utc = localStart;
    // Only a start after the last recording is refused; one before the first passes.
    if (utc > static_cast<int64_t>(m_db.last)) {
        Warn("Invalid Start Time !!");
        return;
    }
    const std::string& text = m_view.channels[static_cast<std::size_t>(m_view.channel)];
    m_startChannel = static_cast<uint16_t>(ChannelNumberOf(text));
    m_start = static_cast<uint32_t>(std::max<int64_t>(utc, 0));
    m_db.lastChannel = m_startChannel;
    if (m_db.infoRead) {
        char title[600];
        // Skipping three characters drops the two digits and the space: "03 Gate" leaves "Gate". A
        // bare "03" takes the other branch.
        if (text.size() > 3)
            std::snprintf(title, sizeof title, "Playing from Server: %s, CH%02d: %s", m_db.server.c_str(),
                          m_startChannel, text.c_str() + 3);
        else
            std::snprintf(title, sizeof title, "Playing from Server: %s, CH%02d:", m_db.server.c_str(),
                          m_startChannel);
        m_view.title = title;
    }
    // Set before the request because OnRangeReply does nothing unless loading, including when it
    // is called directly on the next line.
    m_view.loading = true;
    // Without the bar's map the playback starts at once.
    if (!m_seams.RequestRange(m_db.id, m_startChannel, m_db.first, m_db.last)) OnRangeReply();
}

void PlaybackSettingDlgLogic::OnRangeReply() {
    // Map replies also come when the bar is zoomed; only one awaited by Ok may start playback.
    if (!m_view.loading) return;
    m_view.loading = false;
    m_seams.StartPlayback(m_db.id, m_startChannel, m_start);
    m_view.done = true;
}

// With loading cleared, a map reply that arrives later starts nothing. The database stays mounted,
// so OK can be pressed again.
void PlaybackSettingDlgLogic::LoadingEscaped() {
    m_view.loading = false;
    m_view.title.clear();
}

/*
 * Carries the Playback Setting logic's requests to the database manager and brings the answers
 * back. The Send calls only post a message to the manager; a 50 ms timer drains the reply module
 * and passes each answer to the open dialog or the bar. Mount comes before any request, and
 * Release stops playback before it lets the database go. The database choices kept here survive
 * the dialog, and the last path is also kept in the application.
 */
#include "player/windows/DatabasePlayback.h"

#include <QTimer>
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/MCT.h"
#include "player/app/CPlayerApp.h"
#include "player/engine/MDBINFO.h"
#include "player/engine/MDBM.h"
#include "player/windows/CPlaybackSettingDlg.h"
#include "player/windows/RecordBar.h"

namespace {

constexpr int kDatabasePollMs = 50;

}  // namespace

DatabasePlayback::DatabasePlayback(CPlayerApp& app, RecordBar* bar, QObject* parent)
    : QObject(parent), m_app(app), m_bar(bar) {
    m_db.lastPath = app.lastDatabasePath;
    m_poll = new QTimer(this);
    m_poll->setInterval(kDatabasePollMs);
    connect(m_poll, &QTimer::timeout, this, &DatabasePlayback::Poll);
    m_poll->start();
}

DatabasePlayback::~DatabasePlayback() {
    m_poll->stop();
}

// Returns the database id, or 0 when the folder does not open. The last path and the mounted flag
// change only on success.
uint16_t DatabasePlayback::Mount(const std::string& path) {
    MDB_PlayerInit();
    const uint16_t readSessions = 1;
    // Read-only: a folder that is not a database is refused, never created.
    const uint16_t id = MDB_Open(path.c_str(), 0, false, nullptr, &readSessions, nullptr);
    if (id == 0) {
        MDB_PlayerRelease();  // every init is matched, also a failed one
        return 0;
    }
    m_mounted = true;
    m_app.SetDatabaseMounted(true);
    m_app.lastDatabasePath = path;
    return id;
}

// Does nothing when no database is mounted, so MDB_PlayerRelease is not called twice for one
// Mount. Playback stops first because it reads from the database being released.
void DatabasePlayback::Release() {
    if (!m_mounted) return;
    m_app.Engine().StopDatabasePlayback();
    MDB_PlayerRelease();
    m_mounted = false;
    m_app.SetDatabaseMounted(false);
}

bool DatabasePlayback::IsProtected(uint16_t id) {
    return MDB_IsProtected(id) != 0;
}

// MDB_CheckPassword reports a match as 0, hence the comparison.
bool DatabasePlayback::CheckPassword(uint16_t id, const std::string& utf8) {
    return MDB_CheckPassword(id, utf8.c_str()) == 0;
}

bool DatabasePlayback::ReadInfo(const std::string& path, std::string* server,
                                std::map<int, std::string>* names) {
    // Room for 64 channels; the loop below stops at this size even if the returned count is
    // larger.
    std::vector<MdbInfoChannel> channels(64);
    MdbInfoRecord info;
    info.count = static_cast<int32_t>(channels.size());
    info.channels = channels.data();
    if (MDB_ReadInfo(path.c_str(), &info) != 0) return false;
    *server = info.server;
    // Names are added to the caller's map, so entries from another database stay unless the caller
    // clears it first.
    for (int i = 0; i < info.count && i < static_cast<int>(channels.size()); ++i)
        (*names)[channels[static_cast<std::size_t>(i)].id] = channels[static_cast<std::size_t>(i)].name;
    return true;
}

bool DatabasePlayback::SendGetInfo(uint16_t id) {
    MdbGetInfoRecord r;
    // The channel numbers go into a member array because the answer is handled by a later Poll,
    // when locals of this call are gone.
    r.channels = m_channels.data();
    r.capacity = static_cast<uint16_t>(m_channels.size());
    return MCT_SendMessage(m_app.ReplyModule(), MDB_Req_GetInfo, 0, id, 0, 0, &r, sizeof r) == MCT_OK;
}

bool DatabasePlayback::SendGetChannelTime(uint16_t id, uint16_t channel) {
    MdbChannelTimeRecord r;
    r.channelId = channel;
    r.mediaType = MDB_MEDIA_VIDEO;
    return MCT_SendMessage(m_app.ReplyModule(), MDB_Req_GetChannelTime, 0, id, 0, 0, &r, sizeof r) == MCT_OK;
}

// False means that no map reply will come, and the dialog's logic then starts playback without
// waiting for one.
bool DatabasePlayback::RequestRange(uint16_t id, uint16_t channel, uint32_t first, uint32_t last) {
    if (m_bar == nullptr) return false;
    m_bar->SetDatabase(id, m_app.ReplyModule(), channel, first, last);
    return m_bar->RequestDataMap(0, first, 0, last);
}

// Zone, summer flag and fit mode are stored before the engine starts. If the engine refuses, the
// bar and the started callback are left alone, but those settings stay changed.
bool DatabasePlayback::StartPlayback(uint16_t id, uint16_t channel, uint32_t start) {
    PlayerState& s = m_app.State();
    s.timeZone = m_db.timeZone;
    s.summerTime = m_db.summerTime;
    s.fitWindow = true;
    if (!m_app.Engine().StartDatabasePlayback(id, channel, start, 0)) return false;
    if (m_bar != nullptr) {
        m_bar->SetPlaying(true);
        m_bar->show();
    }
    if (m_started) m_started();
    return true;
}

// While a seek is pending this is its target: with 1000 shown and a seek to 5000 under way, the
// result is 5000.
uint32_t DatabasePlayback::PlayTime() const {
    const PlayerState& s = m_app.State();
    return s.databaseSeek.load() ? s.databaseSeekTime.load() : s.shownTime.load();
}

void DatabasePlayback::Poll() {
    // Takes every waiting reply in one turn and stops at id 0.
    for (;;) {
        alignas(8) uint8_t buffer[256];
        // The length goes in as the buffer's capacity and comes back as the message size, so it is
        // set again for each message.
        uint16_t length = sizeof buffer, sender = 0;
        const uint16_t id = MCT_ReceiveMessage(m_app.ReplyModule(), &length, &sender, buffer);
        if (id == 0) break;
        // Map replies are handled with or without a dialog, since zooming the bar asks for them
        // too. A record is copied out only when the message is long enough to hold it.
        if (id == MDB_Ack_CheckData && length >= sizeof(MdbCheckDataRequest)) {
            MdbCheckDataRequest r;
            std::memcpy(&r, buffer, sizeof r);
            if (m_bar != nullptr) m_bar->OnDataMap(r);
            // A view that no longer holds the play time (a zoom elsewhere)
            // takes the playback to its start.
            const uint32_t now = PlayTime();
            // With a map from 1000 to 2000, a play time of 2500 seeks to 1000, while 1500 is left
            // alone. This is tested before the dialog hears of the reply, so a playback started by
            // that reply is not judged here.
            if (m_app.Engine().Group() >= 0 && (now < r.start.sec || now > r.end.sec))
                m_app.Engine().RequestDatabaseSeek(r.start.sec);
            if (m_dialog != nullptr) m_dialog->OnRangeReply();
            // After the dialog's start: the labels read in the zone it chose.
            if (m_rangeShown) m_rangeShown(r.start.sec, r.end.sec);
        } else if (m_dialog == nullptr) {
            continue;  // the dialog closed: its replies are dropped
        } else if (id == MDB_Ack_GetInfo && length >= sizeof(MdbGetInfoRecord)) {
            MdbGetInfoRecord r;
            std::memcpy(&r, buffer, sizeof r);
            // The manager may find more channels than the array holds: 80 found gives 64 passed
            // on.
            const int count = std::min<int>(r.found, static_cast<int>(m_channels.size()));
            m_dialog->OnInfoReply(r.result, m_channels.data(), count);
        } else if (id == MDB_Ack_GetChannelTime && length >= sizeof(MdbChannelTimeRecord)) {
            MdbChannelTimeRecord r;
            std::memcpy(&r, buffer, sizeof r);
            m_dialog->OnChannelTimeReply(r.first.sec, r.last.sec);
        }
    }
    if (m_bar != nullptr) m_bar->FollowPlayTime();
}

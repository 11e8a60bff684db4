/*
 * Turns configuration text into a list of recorder setups, or into one message about the first
 * line it cannot take. Each line is cut into words and run through one long chain of conditions,
 * and it changes the recorder opened last, so the order of lines matters. The conditions parse as
 * well as match: helpers fill scratch variables, and a value out of range fails its branch and
 * sends the line further down. Live event, PTZ, identity and camera lines go to their own parsers.
 * Reading from a path adds file access and puts the path in front of the message.
 */
#include "tools/simrec/SimConfig.h"

#include <ctime>
#include <fstream>
#include <sstream>

namespace simrec {

namespace {

// Takes decimal digits only, so a sign, a space or an empty word is refused. `out` is also written
// when the number is out of range, so it counts only after true.
bool ToNumber(const std::string& text, long long lo, long long hi, long long& out) {
    // The limit of twelve digits keeps std::stoll from overflowing and throwing. The largest,
    // 999999999999, is below the 1 << 40 that callers pass as the upper limit for times.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 12)
        return false;
    out = std::stoll(text);
    return out >= lo && out <= hi;
}

// The picture_blocks branch in ParseConfig is empty because the value is stored here, while its
// condition is tested. An unknown word leaves `out` as it was.
bool PictureBlocksOf(const std::string& word, PictureBlocks& out) {
    static const std::pair<const char*, PictureBlocks> kWords[] = {
        {"good", PictureBlocks::Good},           {"garbage", PictureBlocks::Garbage},
        {"truncated", PictureBlocks::Truncated}, {"bad_frame", PictureBlocks::BadFrame},
        {"oversized", PictureBlocks::Oversized},
    };
    for (const auto& [text, value] : kWords)
        if (word == text) {
            out = value;
            return true;
        }
    return false;
}

// An event's time: seconds since 1970, or "-<seconds>" before `now`.
bool EventTime(const std::string& text, int64_t now, long long& time) {
    if (!text.empty() && text[0] == '-') {
        long long ago = 0;
        // The upper limit `now` keeps the result from falling below 0. With now 1765000000,
        // "-3600" gives 1764996400; a lone "-" fails because no digits are left.
        if (!ToNumber(text.substr(1), 0, now, ago)) return false;
        time = now - ago;
        return true;
    }
    return ToNumber(text, 0, 1LL << 40, time);
}

// A recording's [begin, end): two times, "last" and a length that ends at
// `now`, or "since" and a time up to `now` from which it goes on recording.
bool Stretch(const std::string& first, const std::string& second, int64_t now, Recording& out) {
    long long begin = 0, end = 0;
    if (first == "since") {
        // A start equal to `now` is taken and gives a stretch that is empty at first.
        if (!EventTime(second, now, begin) || begin > now) return false;
        out = {begin, now, true};
        return true;
    }
    if (first == "last") {
        long long length = 0;
        // With a length from 1 to `now` the begin cannot fall below 0: "last 86400" at 1765000000
        // gives 1764913600 to 1765000000.
        if (!ToNumber(second, 1, now, length)) return false;
        out = {now - length, now, false};
        return true;
    }
    // Fixed times are plain seconds, without the "-3600" form, and unlike the other two forms they
    // may lie after `now`.
    if (!ToNumber(first, 0, 1LL << 40, begin) || !ToNumber(second, 0, 1LL << 40, end) || begin >= end)
        return false;
    out = {begin, end, false};
    return true;
}

}  // namespace

std::optional<SimConfig> ParseConfig(const std::string& text, std::string* error, int64_t now) {
    // Settled once before the loop, so that all relative times in one text count from the same
    // moment.
    if (now < 0) now = static_cast<int64_t>(std::time(nullptr));
    SimConfig config;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // Called as `return fail(...)`: it fills the message if one is wanted and yields nullopt, so
    // the recorders read up to then are dropped.
    auto fail = [&](const std::string& why) -> std::optional<SimConfig> {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // The cut comes before the split, so a value cannot contain "#", and messages that quote
        // the line show it without its comment.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        if (w.empty()) continue;
        if (w[0] == "[recorder]") {
            RecorderSetup r;
            r.name = "recorder-" + std::to_string(config.recorders.size() + 1);
            r.address = "127.0.0." + std::to_string(2 + config.recorders.size() % 250);
            config.recorders.push_back(r);
            continue;
        }
        if (config.recorders.empty()) return fail("\"" + w[0] + "\" before the first [recorder]");
        // Good for this line only, since pushing another recorder may move the vector's elements.
        RecorderSetup& r = config.recorders.back();
        // Scratch for the conditions below, fresh for each line. A condition that fails may
        // already have written here, so a branch must read only what its own condition parsed.
        long long n = 0, a = 0, b = 0, ix = 0;
        // The on/off fault keys share one branch that picks the field by key, with refuseLogins as
        // the last alternative. A key added to that condition without its own alternative would
        // switch refuseLogins.
        const std::string& key = w[0];
        if (key == "name" && w.size() == 2) {
            r.name = w[1];
        } else if (key == "address" && w.size() == 2) {
            r.address = w[1];
        } else if (key == "vtc_port" && w.size() == 2 && ToNumber(w[1], 0, 65535, n)) {
            r.vtcPort = static_cast<uint16_t>(n);
        } else if (key == "http_port" && w.size() == 2 && w[1] == "off") {
            r.http = false;
        } else if (key == "http_port" && w.size() == 2 && ToNumber(w[1], 0, 65535, n)) {
            r.httpPort = static_cast<uint16_t>(n);
        } else if (key == "sessions" && w.size() == 2 && ToNumber(w[1], 1, 1024, n)) {
            r.sessions = static_cast<uint16_t>(n);
        } else if (key == "frame_phases" && w.size() == 2 && (w[1] == "spread" || w[1] == "together")) {
            r.spreadPhases = w[1] == "spread";
        } else if ((key == "refuse_logins" || key == "silent" || key == "fail_recording_maps" ||
                    key == "fail_ptz" || key == "refuse_triggers" || key == "refuse_playback_control" ||
                    key == "refuse_talkback" || key == "refuse_backups") &&
                   w.size() == 2 && (w[1] == "on" || w[1] == "off")) {
            (key == "silent"                    ? r.faults.silent
             : key == "fail_recording_maps"     ? r.faults.failRecordingMaps
             : key == "fail_ptz"                ? r.faults.failPtz
             : key == "refuse_triggers"         ? r.faults.refuseTriggers
             : key == "refuse_playback_control" ? r.faults.refusePlaybackControl
             : key == "refuse_talkback"         ? r.faults.refuseTalkback
             : key == "refuse_backups"          ? r.faults.refuseBackups
                                                : r.faults.refuseLogins) = w[1] == "on";
        } else if (key == "backup_stop" && w.size() == 3 && ToNumber(w[1], 1, 64, n) &&
                   ToNumber(w[2], 0, 1LL << 40, a)) {
            // A second line for the same channel replaces the first.
            r.faults.backupStops[static_cast<uint16_t>(n)] = a;
        } else if (key == "user_id" && w.size() == 2) {
            r.userId = w[1];
        } else if (key == "reply_delay" && w.size() == 2 && ToNumber(w[1], 0, 600000, n)) {
            r.faults.replyDelay = std::chrono::milliseconds(n);
        } else if (key == "ptz_move_delay" && w.size() == 2 && ToNumber(w[1], 0, 600000, n)) {
            r.faults.ptzMoveDelay = std::chrono::milliseconds(n);
        } else if (key == "drop_every" && w.size() == 2 && ToNumber(w[1], 0, 86400, n)) {
            r.faults.dropEvery = std::chrono::seconds(n);
        } else if (key == "picture_blocks" && w.size() == 2 &&
                   PictureBlocksOf(w[1], r.faults.pictureBlocks)) {
        } else if (key == "account" && (w.size() == 3 || (w.size() == 4 && ToNumber(w[3], 0, 9, n)))) {
            // `n` holds a level only if a fourth word was parsed, hence the second test of the
            // size.
            r.accounts.push_back({w[1], w[2], w.size() == 4 ? static_cast<int>(n) : 7});
        } else if (key == "channel" && w.size() >= 3 && w.size() <= 5 && ToNumber(w[1], 1, 64, n)) {
            // Numbers are unique within one recorder, because recording lines find their channel
            // by number; another recorder may use the same ones.
            for (const auto& c : r.channels)
                if (c.number == n) return fail("channel " + w[1] + " given twice");
            ChannelSetup c;
            c.number = static_cast<uint16_t>(n);
            c.clip = w[2];
            // The extra words come in either order, once each: "lost" is taken only while the
            // channel still counts as connected, so a second "lost" is refused.
            for (std::size_t i = 3; i < w.size(); ++i) {
                if (w[i] == "lost" && c.connected)
                    c.connected = false;
                else if (w[i] == "stopped" && !c.videoStopped)
                    c.videoStopped = true;
                else
                    return fail("cannot take \"" + line + "\"");
            }
            r.channels.push_back(c);
        } else if (key == "audio" && (w.size() == 3 || w.size() == 4) && ToNumber(w[1], 1, 64, n) &&
                   (w.size() == 3 || ToNumber(w[3], 20, 4000, a))) {
            AudioTrack track = ToneTrack(w[2], w.size() == 4 ? static_cast<int>(a) : 440);
            // ToneTrack judges the codec word; a track without units means it made no tone for it.
            if (track.units.empty()) return fail("cannot take \"" + line + "\"");
            r.audio[static_cast<uint16_t>(n)] = std::move(track);
        } else if (std::string why; ParseLiveEventLine(w, r.liveEvents, why) || ParsePtzLine(w, r.ptz, why)) {
            // True from a parser means it claimed the line, and a filled `why` that the line is
            // faulty. A line neither one claims goes on down the chain.
            if (!why.empty()) return fail(why);
        } else if (std::string why; ParseIdentityLine(w, r.identity, why)) {
            if (!why.empty()) return fail(why);
        } else if (key == "camera") {
            CameraSetup c;
            std::string why;
            if (!ParseCameraLine(w, c, why)) return fail(why);
            for (const auto& other : r.cameras)
                if (other.channel == c.channel) return fail("camera " + w[1] + " given twice");
            r.cameras.push_back(std::move(c));
        } else if (key == "seen_camera") {
            SeenCamera c;
            std::string why;
            if (!ParseSeenCameraLine(w, c, why)) return fail(why);
            r.cameraSearch.cameras.push_back(std::move(c));
        } else if (key == "camera_search" && w.size() == 2 && w[1] == "garbled") {
            r.cameraSearch.garbled = true;
        } else if (key == "playback_group" && w.size() == 3 && ToNumber(w[1], 1, 1 << 30, n) &&
                   (ToNumber(w[2], 0, 32, a) ||
                    (w[2].size() > 1 && w[2][0] == '-' && ToNumber(w[2].substr(1), 1, 32, a) && (a = -a)))) {
            // For "-8" the first ToNumber refuses the sign, the second reads 8, and (a = -a)
            // stores -8 and counts as true because it is not zero. The lower limit of 1 there
            // refuses "-0".
            r.playbackGroups[static_cast<uint32_t>(n)] = static_cast<int>(a);
        } else if (Recording stretch; key == "recording" && w.size() == 4 && ToNumber(w[1], 1, 64, n) &&
                                      Stretch(w[2], w[3], now, stretch)) {
            ChannelSetup* ch = nullptr;
            for (auto& c : r.channels)
                if (c.number == n) ch = &c;
            if (!ch) return fail("recording for channel " + w[1] + ", which is not given before it");
            ch->recordings.push_back(stretch);
        } else if (key == "event" && (w.size() == 4 || w.size() == 5) && ToNumber(w[1], 1, 64, n) &&
                   ToNumber(w[2], 0, 1LL << 30, a) && EventTime(w[3], now, b) &&
                   (w.size() == 4 || ToNumber(w[4], 0, 1LL << 30, ix))) {
            // The casts lose nothing: the channel is at most 64, the type and index at most 1 <<
            // 30. Without a fifth word the index stays 0.
            r.events.push_back(
                {static_cast<uint16_t>(n), static_cast<int32_t>(a), static_cast<int32_t>(ix), b});
        } else {
            // A known key with a bad value can end here just as an unknown key does: "sessions 0"
            // fails its own condition.
            return fail("cannot take \"" + line + "\"");
        }
    }
    if (config.recorders.empty()) return fail("no [recorder]");
    return config;
}

std::optional<SimConfig> ReadConfig(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string why;
    // No `now` is passed, so the clock is read on each call, and reading the same file later
    // shifts its relative recordings and events.
    auto config = ParseConfig(text.str(), &why);
    if (!config && error) *error = path + ": " + why;
    return config;
}

}  // namespace simrec

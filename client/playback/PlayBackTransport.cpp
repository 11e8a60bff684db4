/*
 * Decides what a transport press means, without sending or drawing anything, and formats the
 * speeds and times the window shows. PressTransport checks whether the press is allowed, updates
 * the playback fields and returns the control to send along with what to display. The speed comes
 * from vSpeedList through iSpeedIndex, which the two ladder functions move. The remaining
 * functions are plain conversions that keep no state.
 */
#include "client/playback/PlayBackTransport.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace playback {

namespace {

constexpr int32_t kTrTextFirstState = 213;  // "RF", "STOP", "PLAY", "PAUSE", "FF", "NEXT"
constexpr int16_t kTrFirstStatePicture = 16;

// at() throws for an index outside the list instead of reading past it.
int16_t TrLadderSpeed(const PlaybackState& s) {
    return s.vSpeedList.at(size_t(s.iSpeedIndex));
}

}  // namespace

// From normal speed (7) repeated presses give 4, 3, 2, 1, 0 and then 4 again. Any index outside 1
// to 5 enters the ladder at 4.
int16_t ReverseLadderStep(int16_t index) {
    return index >= 1 && index <= 5 ? int16_t(index - 1) : int16_t(4);
}

// From normal speed (7) the steps are 8, 9, 10, 11, 12 and then back to 8. A press during reverse,
// say at 3, also starts at 8.
int16_t ForwardLadderStep(int16_t index) {
    return index >= 7 && index <= 11 ? int16_t(index + 1) : int16_t(8);
}

std::string SpeedDisp(int32_t lSpeed) {
    if (lSpeed == 1) return "1";
    if (lSpeed == 0) return "";
    if (lSpeed > 0) return "FF x " + std::to_string(lSpeed);
    // Widened before negating, because the lowest int32_t has no positive counterpart. -4 becomes
    // "RF x 4".
    return "RF x " + std::to_string(-int64_t{lSpeed});
}

// "OK\r\n+4\r\n" gives 4: the second line is cut out, its carriage return dropped and the plus
// skipped, since from_chars does not accept one.
int32_t PlainControlSpeed(const std::string& reply, std::string* error) {
    if (reply.find("OK") == std::string::npos) return -1;
    const size_t first = reply.find('\n');
    std::string line;
    if (first != std::string::npos) {
        const size_t end = reply.find('\n', first + 1);
        line = reply.substr(first + 1, end == std::string::npos ? std::string::npos : end - first - 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    int32_t v = 0;
    const char* b = line.data();
    const char* e = b + line.size();
    if (b != e && *b == '+') ++b;
    const auto [ptr, ec] = std::from_chars(b, e, v);
    // The whole line must be a number in int32_t range, so "4x" is rejected as well as an empty
    // line.
    if (line.empty() || ec != std::errc() || ptr != e) {
        if (error) *error = "Type mismatch: \"" + line + "\"";
        return 0;
    }
    return v;
}

TransportPress PressTransport(PlaybackState& s, int16_t button, bool vorn) {
    TransportPress p;
    if (!s.bHourLoaded || button < kFastReverse || button > kNext) return p;
    // While stopped, pause plays.
    if (button == kPause && s.bStopped) button = kPlay;
    if ((button == kFastReverse || button == kFastForward || button == kNext) && !s.bPlaybackOn) return p;
    p.acted = true;
    p.stateText = kTrTextFirstState + button;
    p.statePicture = int16_t(kTrFirstStatePicture + 2 * button);
    TransportControl& c = p.control;
    c.vorn = vorn;
    c.code = button;
    c.timeText = s.sPlayBegin;
    const auto ladder = [&](int16_t index) {
        // The index is stored first, because TrLadderSpeed reads it from the fields.
        s.iSpeedIndex = index;
        c.speed = TrLadderSpeed(s);
    };
    switch (button) {
        case kFastReverse:
            s.iPlayDirection = -1;
            ladder(ReverseLadderStep(s.iSpeedIndex));
            c.action = 3;
            p.clockOn = true;
            break;
        case kFastForward:
            s.iPlayDirection = 1;
            ladder(ForwardLadderStep(s.iSpeedIndex));
            c.action = 2;
            p.clockOn = true;
            break;
        case kNext:
            s.iPlayDirection = 1;
            c.action = 4;
            c.speed = TrLadderSpeed(s);
            if (vorn) {
                // The recorder finds the next stretch itself: no speed, no time,
                // and the clock takes the time from the panes again.
                p.shownSpeed = c.speed;
                c.speed = 0;
                s.lPlayTime = 0;
            }
            p.clockOn = true;
            break;
        case kStop:
            s.iPlayDirection = 0;
            ladder(kLadderStopped);
            c.action = 0;
            // The jump mark takes the play time before that is cleared below. With lPlayTime at 0,
            // the next play starts from lHourBegin.
            s.lJumpTime = s.lPlayTime > s.lHourBegin ? s.lPlayTime : 0;
            s.lSeekTime = s.lHourBegin;
            s.lPlayTime = 0;
            s.bStopped = true;
            s.bPlaybackOn = s.bPaused = false;
            p.stopped = true;
            break;
        case kPlay: {
            s.iPlayDirection = 1;
            ladder(kLadderNormal);
            c.action = 1;
            // Play goes on from lPlayTime after a pause or a seek, otherwise from the start of the
            // hour. Only such a fresh start asks for the repeat, and only while bFirstPlayRepeated
            // is unset.
            const bool resume = s.bPaused || s.lPlayTime != 0;
            c.time = resume ? s.lPlayTime : s.lHourBegin;
            c.timeText = std::to_string(c.time);
            if (!resume && !s.bFirstPlayRepeated) {
                p.repeatLater = true;
                s.bFirstPlayRepeated = true;
            }
            s.bPlaybackOn = true;
            s.bPaused = s.bStopped = false;
            p.clockOn = true;
            break;
        }
        case kPause:
            s.bPaused = true;
            s.iPlayDirection = 0;
            ladder(kLadderNormal);
            c.action = 0;
            s.bPlaybackOn = false;
            break;
        default:
            break;
    }
    // The signed speed is saved for display before the sign is removed: an entry of -4 shows as
    // "RF x 4" but is sent as 4, with the button code telling the direction.
    if (vorn && !p.shownSpeed) p.shownSpeed = c.speed;
    if (vorn) c.speed = int16_t(std::abs(c.speed));
    return p;
}

// Applies no time zone, so callers add any offset to the seconds first. 946684801 with '-' and 'T'
// gives "2000-01-01T00:00:01".
std::string DateTimeText(int64_t seconds, char dateSep, char between) {
    const std::time_t t = std::time_t(seconds);
    std::tm f{};
    gmtime_r(&t, &f);
    char text[64];
    std::snprintf(text, sizeof text, "%04d%c%02d%c%02d%c%02d:%02d:%02d", f.tm_year + 1900, dateSep,
                  f.tm_mon + 1, dateSep, f.tm_mday, between, f.tm_hour, f.tm_min, f.tm_sec);
    return text;
}

std::string SlashDateTime(int64_t seconds) {
    return DateTimeText(seconds, '/', ' ');
}

// The threshold itself is still shown: by default 946684800 gives "--" and 946684801 a time. For
// "CaddowVorn" the offset is added in 64 bits to avoid overflow; 3600 turns that time into
// "2000/01/01 01:00:01". Without toLocal the text stays in UTC.
std::string RecorderTimeText(const RecorderClock& clock, int32_t t, int32_t threshold) {
    if (t < threshold) return "--";
    if (clock.caddowVorn) return SlashDateTime(int64_t{t} + clock.tzOffset);
    std::string text = SlashDateTime(clock.toLocal ? clock.toLocal(t) : t);
    if (clock.summer && clock.summer(t)) text += "(DST)";
    return text;
}

}  // namespace playback

/*
 * Decides how the player window behaves: plain functions work out layout, speeds and time texts,
 * and PlayerDlgLogic runs the transport. Its button methods read the shared m_state and act
 * through m_seams, using the play-time control for a database and the engine for a file. Refresh()
 * is meant to be called repeatedly; it lets the slider or time bar follow playback and reacts to
 * the flags left in m_state. HandleReply() takes in the database's answers, which set the time
 * ranges the bar works with.
 */
#include "player/app/PlayerDlgLogic.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "player/engine/MDBM.h"
#include "player/engine/TZ.h"

namespace {

constexpr int kMaxSpeed = 32;
constexpr int kSliderRange = 10000;

bool IsDatabaseKind(SourceKind kind) {
    return kind == SourceKind::MediaDatabase;
}

// Uses gmtime_r so that the machine's own time zone does not enter: callers pass seconds already
// shifted to the wanted zone, or a plain duration.
std::string FormatSeconds(int64_t seconds, const char* format) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[64];
    const std::size_t n = std::strftime(text, sizeof text, format, &tm);
    return std::string(text, n);
}

// Copies the bytes instead of casting the pointer, so `data` needs no alignment. A null or short
// reply leaves `record` untouched; bytes beyond the record's size are ignored.
template <typename Record>
bool ReadRecord(const void* data, std::size_t length, Record* record) {
    if (!data || length < sizeof(Record)) return false;
    std::memcpy(static_cast<void*>(record), data, sizeof(Record));
    return true;
}

}  // namespace

PlayerLayout ComputePlayerLayout(SourceKind kind, int w, int h) {
    PlayerLayout l;
    l.speedText = {w - 30, h - 60, 20, 14};
    const bool picture = kind == SourceKind::AviFile || IsDatabaseKind(kind);
    if (kind == SourceKind::AviFile) {
        l.positionSlider = PlayerRect{60, h - 80, w - 70, 16};
        l.timeText = PlayerRect{15, h - 77, 45, 16};
    } else if (IsDatabaseKind(kind)) {
        l.timeBar = PlayerRect{80, h - 85, w - 96, 24};
        l.beginLabel = PlayerRect{80, h - 105, 180, 16};
        l.endLabel = PlayerRect{w - 196, h - 105, 180, 16};
        // Narrow windows would lay the two labels over each other: they
        // share the room above the bar instead.
        constexpr int kLabelGap = 8;
        // With w = 443 the begin label would end at 260 while the end label starts at 247. Both
        // then get (443 - 16 - 80 - 8) / 2 = 169, and run from 80 to 249 and from 258 to 427.
        if (l.beginLabel->x + l.beginLabel->w + kLabelGap > l.endLabel->x) {
            const int width = std::max(0, (w - 16 - 80 - kLabelGap) / 2);
            l.beginLabel->w = l.endLabel->w = width;
            l.endLabel->x = w - 16 - width;
        }
        l.timeText = PlayerRect{15, h - 89, 60, 26};
    }
    if (picture) {
        // Two entries are 46, so those two buttons take the same place. The audio button ignores
        // the table and is placed from the right edge, beside the volume slider.
        constexpr int kX[9] = {10, 46, 46, 82, 118, 154, 212, 248, 0};
        for (int i = 0; i < 9; ++i)
            l.buttons[i] = PlayerRect{i == kBtnAudio ? w - 131 : kX[i], h - 51, 36, 36};
        l.volumeSlider = PlayerRect{w - 90, h - 40, 80, 16};
    }
    // The height kept free of the picture. FitToPicture() adds the same 105, 130 and 25, so the
    // two must change together.
    const int below = kind == SourceKind::AviFile ? 105 : IsDatabaseKind(kind) ? 130 : 25;
    l.video = {10, 10, std::max(0, w - 20), std::max(0, h - below)};
    // At the minimum client height of 97 an AVI file has 97 - 105, clamped to 0, left for the
    // picture. The width is cleared too, so an empty area is always 0 by 0.
    if (l.video.w == 0 || l.video.h == 0) l.video.w = l.video.h = 0;
    return l;
}

PlayerSize ClampClientSize(SourceKind kind, int w, int h) {
    return {std::max(w, 443), std::max(h, kind == SourceKind::AviFile ? 97 : 122)};
}

// The limits of ClampClientSize() plus 12 across and 50 down, the same difference FitToPicture()
// keeps between window and client.
PlayerSize MinimumTrackSize(SourceKind kind) {
    return {455, kind == SourceKind::AviFile ? 147 : 172};
}

// An AVI picture of 352 x 288 needs a client area of 372 x 393, for which ComputePlayerLayout()
// gives a video area of exactly 352 x 288.
std::optional<PlayerFit> FitToPicture(SourceKind kind, int pw, int ph) {
    int window = 0, client = 0;
    switch (kind) {
        case SourceKind::AviFile:
            window = 155, client = 105;
            break;
        case SourceKind::MediaDatabase:
            window = 180, client = 130;
            break;
        case SourceKind::EventImage:
            window = 75, client = 25;
            break;
        default:
            return std::nullopt;
    }
    return PlayerFit{{pw + 32, ph + window}, {pw + 20, ph + client}};
}

// Pressing the same direction again doubles the speed: 2, 4, 8, 16, 32, where it stays. Coming
// from another state, the opposite direction included, starts at 2.
int NextSpeed(TransportState state, int speed, TransportState mode) {
    if (state == mode && speed > 1) return std::min(speed * 2, kMaxSpeed);
    return 2;
}

std::string SpeedText(TransportState state, int speed) {
    if (state != TransportState::FastForward && state != TransportState::FastBackward) return {};
    return std::to_string(speed) + "x";
}

std::string FormatZoneTime(uint32_t utc, int zone, int summer) {
    int64_t local = TZ_UtcToLocal(utc, zone, summer);
    if (local < 0) local = utc;  // a zone the rules do not know shows UTC
    return FormatSeconds(local, "%Y/%m/%d %H:%M:%S");
}

// Frame 450 at a rate of 15 shows 00:00:30. A rate of 0 or a negative frame shows 00:00:00.
std::string AviElapsedText(int64_t frame, uint32_t rate) {
    const int64_t seconds = rate == 0 ? 0 : std::max<int64_t>(0, frame) / rate;
    return FormatSeconds(seconds, "%H:%M:%S");
}

// From Stopped, a missing group or file ends the call before the transport is touched; otherwise
// playback begins at the start. From Paused or a fast mode it goes on at speed 1 without
// repositioning.
void PlayerDlgLogic::Play() {
    const TransportState s = m_state.transport.load();
    if (s == TransportState::Playing) return;
    if (s == TransportState::Stopped) {
        if (Database()) {
            if (!m_seams.HasGroup()) return;
            m_seams.PlayTimeGoto(0, 0);
            m_seams.PlayTimePlay(1, 1);
        } else {
            if (!m_seams.FileOpen()) return;
            m_seams.ResetFilePosition();
        }
    } else if (Database()) {
        m_seams.PlayTimePlay(1, 1);
    }
    // The engine restarts its clock from the frame on screen.
    m_seams.SetTransport(TransportState::Playing, 1);
    m_seams.ShowPause(true);
    m_seams.EnablePositionSlider(true);
}

void PlayerDlgLogic::Pause() {
    const TransportState s = m_state.transport.load();
    if (s == TransportState::Stopped || s == TransportState::Paused) return;
    if (Database()) m_seams.PlayTimePause();
    m_seams.SetTransport(TransportState::Paused, 1);
    m_seams.ShowPause(false);
}

// Leaves the transport at Paused with speed 1 whatever ran before, so a fast button pressed next
// starts at 2.
void PlayerDlgLogic::Step() {
    if (m_state.transport.load() == TransportState::Stopped) return;
    m_seams.SetTransport(TransportState::Paused, 1);
    if (Database())
        m_seams.PlayTimePlay(0, 1);
    else
        m_seams.RequestStep();
    m_seams.ShowPause(false);
}

void PlayerDlgLogic::Fast(TransportState mode) {
    const TransportState s = m_state.transport.load();
    if (s == TransportState::Stopped) return;
    // Has to read the old state and speed before SetTransport() replaces them, since a repeated
    // press is recognised by comparing them with `mode`.
    const int speed = NextSpeed(s, m_state.speed.load(), mode);
    if (Database()) m_seams.PlayTimePlay(speed, mode == TransportState::FastForward ? 1 : -1);
    m_seams.SetTransport(mode, speed);
    m_seams.ShowPause(false);
}

void PlayerDlgLogic::FastForward() {
    Fast(TransportState::FastForward);
}

void PlayerDlgLogic::Rewind() {
    Fast(TransportState::FastBackward);
}

void PlayerDlgLogic::Stop() {
    if (m_state.transport.load() != TransportState::Stopped) {
        m_seams.SetTransport(TransportState::Stopped, 1);
        if (Database() && m_seams.HasGroup()) m_seams.PlayTimeStop();
    }
    m_seams.ClearPicture();
    if (Database()) {
        m_state.playTime = m_dataFirst;
    } else {
        m_seams.ResetFilePosition();
        SetPositionRange(0);
    }
    UpdateTimeText();
    m_seams.EnablePositionSlider(false);
    m_sliderDragged = false;
    m_seekPosted = false;
    if (m_state.sourceKind.load() != SourceKind::EventImage) m_seams.ShowPause(false);
    // Refresh() calls Stop() whenever this flag is set; left standing, it would stop the next
    // playback at once.
    m_state.endReached = false;
}

// Muting moves the slider to 0 but leaves m_volume alone, so the next toggle brings the old level
// back.
void PlayerDlgLogic::ToggleAudio() {
    if (!m_audioOn) {
        m_seams.SetVolumeSlider(m_volume);
        m_seams.SetAudioOutput(true, m_volume);
        m_audioOn = true;
    } else {
        m_seams.SetVolumeSlider(0);
        m_seams.SetAudioOutput(false, 0);
        m_audioOn = false;
    }
    m_seams.SetAudioFace(m_audioOn);
}

// Stores the volume first because ToggleAudio() reads it. With audio off, a move to 20000 switches
// it on at that level; with audio on, a move to 0 switches it off and the last line does nothing.
void PlayerDlgLogic::OnVolume(int volume) {
    m_volume = std::clamp(volume, 0, 65535);
    if ((m_volume > 0 && !m_audioOn) || (m_volume == 0 && m_audioOn)) ToggleAudio();
    if (m_audioOn) m_seams.SetAudioOutput(true, m_volume);
}

bool PlayerDlgLogic::ToggleOsd(bool enabled) {
    if (!enabled) return false;
    m_state.osdOn = !m_state.osdOn.load();
    return m_state.transport.load() != TransportState::Stopped;
}

// A false result changes nothing and saves no state, so EndSnapshot() belongs only after a true
// one; it would otherwise restore an older m_snapshotState.
bool PlayerDlgLogic::BeginSnapshot(bool haveFrame) {
    const TransportState s = m_state.transport.load();
    if (s == TransportState::Stopped || !haveFrame) return false;
    if (Database()) m_seams.PlayTimePause();
    m_snapshotState = s;
    // The speed goes along with Paused so that EndSnapshot() can read it back: a rewind at 8x
    // resumes with PlayTimePlay(8, -1).
    m_seams.SetTransport(TransportState::Paused, m_state.speed.load());
    return true;
}

void PlayerDlgLogic::EndSnapshot() {
    const int speed = m_state.speed.load();
    // Resume what was found: a paused picture stays paused, a rewind rewinds.
    if (Database()) {
        switch (m_snapshotState) {
            case TransportState::Playing:
                m_seams.PlayTimePlay(1, 1);
                break;
            case TransportState::FastForward:
                m_seams.PlayTimePlay(speed, 1);
                break;
            case TransportState::FastBackward:
                m_seams.PlayTimePlay(speed, -1);
                break;
            default:
                break;
        }
    }
    m_seams.SetTransport(m_snapshotState, speed);
}

// A drag is expected as ThumbTrack, ThumbPosition with the place, then EndTrack, which posts the
// seek. Page clicks are counted until EndTrack, whose own position then becomes the target.
// m_sliderDragged stays set after the post, until Refresh() sees the request taken, so that the
// slider does not jump back in between.
void PlayerDlgLogic::OnPositionScroll(SliderScroll code, int position) {
    switch (code) {
        case SliderScroll::PageUp:
            ++m_pageUp;
            m_state.sliderPageMove = true;
            break;
        case SliderScroll::PageDown:
            ++m_pageDown;
            m_state.sliderPageMove = true;
            break;
        case SliderScroll::ThumbPosition:
            m_sliderTarget = position;
            break;
        case SliderScroll::ThumbTrack:
            m_sliderDragged = true;
            break;
        case SliderScroll::EndTrack:
            if (m_pageDown != 0 || m_pageUp != 0) {
                m_sliderTarget = position;
                m_pageDown = m_pageUp = 0;
                m_sliderDragged = true;
                m_state.sliderPageMove = false;
            }
            if (m_sliderDragged) {
                m_seekPosted = true;
                m_seams.RequestSeek(m_sliderTarget);
            }
            break;
    }
}

void PlayerDlgLogic::Refresh() {
    // Drops a call that arrives while another is still running, as would happen if a seam below
    // handled events and led back here.
    if (m_inRefresh) return;
    m_inRefresh = true;
    // The engine has sought where the slider was let go.
    if (m_seekPosted && !m_state.seekRequest.load()) m_sliderDragged = m_seekPosted = false;
    if (m_jumpPending && !m_state.databaseSeek.load()) m_jumpPending = false;
    UpdateTimeText();
    UpdateSpeedText();
    if (!m_sliderDragged && m_pageDown == 0 && m_pageUp == 0 &&
        m_state.transport.load() != TransportState::Stopped) {
        if (Database()) {
            // While a jump is pending, playTime may still hold the old place, and following it
            // would move the window away from the range just set.
            if (!m_jumpPending) ShiftBarWindow(m_state.playTime.load());
        } else if (m_state.sourceKind.load() == SourceKind::AviFile) {
            SetPositionFromTime(m_state.shownFrame.load());
        }
    }
    // The exchange clears the flag before the message appears, so one failure is reported once.
    // For a file it is cleared without a message.
    if (m_state.readFailed.exchange(false) && Database()) m_seams.ShowReadFailure();
    if (m_state.endReached.load()) Stop();
    m_inRefresh = false;
}

// Moves the bar window by whole widths to follow `play`. Forward takes one call: window 1000 to
// 1600 and play 2900 give 1900 / 600 = 3 steps, hence 2800 to 3400. Backward moves one width per
// call, and later refreshes do the rest.
void PlayerDlgLogic::ShiftBarWindow(uint32_t play) {
    const uint32_t width = m_barEnd - m_barStart;
    bool check = false;
    if (width > 0 && m_barEnd >= m_barStart) {
        if (play > m_barEnd && m_barEnd < m_dataLast) {
            const uint32_t steps = (play - m_barStart) / width;
            m_barStart += steps * width;
            m_barEnd = m_barStart + width;
            // If the data ended at 3000, the window 2800 to 3400 would become 2400 to 3000,
            // keeping its width. The min() stops the unsigned subtraction from wrapping below 0.
            if (m_barEnd > m_dataLast) {
                m_barEnd = m_dataLast;
                m_barStart = m_dataLast - std::min(width, m_dataLast);
            }
            check = true;
        } else if (play < m_barStart && m_barStart > m_dataFirst) {
            m_barStart = m_barStart >= width ? m_barStart - width : 0;
            m_barEnd = m_barStart + width;
            if (m_barStart < m_dataFirst) {
                m_barStart = m_dataFirst;
                m_barEnd = m_dataFirst + width;
            }
            check = true;
        }
    }
    m_seams.BarWindowChanged(m_barStart, m_barEnd, check);
}

void PlayerDlgLogic::UpdateTimeText() {
    std::string text;
    if (Database()) {
        uint32_t a = 0, b = 0, hover = 0;
        // The two ends may come in either order; sorting them keeps the earlier time in the begin
        // label.
        if (m_seams.BarSelection(&a, &b)) SetRangeLabels(std::min(a, b), std::max(a, b));
        const int zone = m_state.timeZone.load(), summer = m_state.summerTime.load();
        const uint32_t play = m_state.playTime.load();
        if (m_seams.BarHoverTime(&hover))
            text = FormatZoneTime(hover, zone, summer);
        else if (play != 0 && m_state.transport.load() != TransportState::Stopped)
            text = FormatZoneTime(play, zone, summer);
        else
            text = kNoTimeText;
    } else {
        text = AviElapsedText(m_seams.VideoPosition(), m_seams.FrameRate());
    }
    if (text == m_timeText) return;
    m_timeText = text;
    m_seams.SetTimeText(text);
}

void PlayerDlgLogic::UpdateSpeedText() {
    const std::string text = SpeedText(m_state.transport.load(), m_state.speed.load());
    if (text == m_speedText) return;
    m_speedText = text;
    m_seams.SetSpeedText(text);
}

// `t` is a time in seconds for a database and a frame number for a file: frame 150 of 600 gives
// 0.25, so position 2500. An empty range or length leaves the slider where it is and avoids
// dividing by zero.
void PlayerDlgLogic::SetPositionFromTime(int64_t t) {
    double fraction = 0;
    if (Database()) {
        if (m_dataLast <= m_dataFirst) return;
        fraction = static_cast<double>(t - m_dataFirst) / (m_dataLast - m_dataFirst);
    } else {
        const uint32_t length = m_seams.TotalFrames();
        if (length == 0) return;
        fraction = static_cast<double>(t) / length;
    }
    m_seams.SetPositionSlider(std::clamp(static_cast<int>(fraction * kSliderRange), 0, kSliderRange));
}

void PlayerDlgLogic::SetPositionRange(int value) {
    if (!Database()) m_seams.SetPositionSlider(value);
}

void PlayerDlgLogic::SetRangeLabels(uint32_t begin, uint32_t end) {
    const int zone = m_state.timeZone.load(), summer = m_state.summerTime.load();
    m_seams.SetRangeLabels("Begin Time: " + FormatZoneTime(begin, zone, summer),
                           "End Time: " + FormatZoneTime(end, zone, summer));
}

// The first two replies serve the setting dialog; if it is no longer open, or the record is short,
// they just restore the cursor. The third does not depend on that dialog. Other ids are ignored.
void PlayerDlgLogic::HandleReply(uint16_t id, const void* data, std::size_t length) {
    if (id == MDB_Ack_GetInfo) {
        MdbGetInfoRecord info;
        if (!m_seams.SettingDialogOpen() || !ReadRecord(data, length, &info)) {
            m_seams.ArrowCursor();
            return;
        }
        m_busy = false;
        m_seams.ArrowCursor();
        if (info.result != MDBM_RESULT_OK) {
            m_seams.ReleaseDatabase();
            m_seams.ShowMessage("Invalid Media Database !!", true);
            m_seams.SettingInfoFailed();
            return;
        }
        m_seams.ShowMessage("Get Media Database Success!!", false);
        m_seams.SettingInfoReceived(info);
    } else if (id == MDB_Ack_GetChannelTime) {
        MdbChannelTimeRecord range;
        if (!m_seams.SettingDialogOpen() || !ReadRecord(data, length, &range)) {
            m_seams.ArrowCursor();
            return;
        }
        m_busy = false;
        m_seams.ArrowCursor();
        // A first time of 0 means the channel has no recordings; the data range is then not
        // updated.
        if (range.first.sec == 0) {
            m_seams.SettingRangeEmpty();
            m_seams.ShowMessage("No Record Data!!", true);
            return;
        }
        SetDataRange(range.first.sec, range.last.sec);
        m_seams.SettingRangeReceived(range.first.sec, range.last.sec);
    } else if (id == MDB_Ack_CheckData) {
        MdbCheckDataRequest check;
        if (!ReadRecord(data, length, &check)) return;
        const uint32_t start = check.start.sec, end = check.end.sec;
        SetBarWindow(start, end);
        m_busy = false;
        m_seams.EndLoadingDialog();
        const uint32_t play = m_state.playTime.load();
        // With a checked span of 1000 to 1600 and a play time of 0, playback is sent to 1000.
        // m_jumpPending holds the new window in place until Refresh() finds databaseSeek clear.
        if (play < start || play > end) {
            m_jumpPending = true;
            m_jumpTime = start;
            m_seams.DatabaseJump(start);
        }
        SetRangeLabels(start, end);
        m_seams.BarWindowChanged(start, end, false);
        m_seams.ArrowCursor();
    }
}

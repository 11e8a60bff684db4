// What the player's main window decides, without a screen: the transport
// commands and their speed rule, the position and volume sliders, the
// layout arithmetic and the window's fit to a picture, the time and speed
// texts, the 50 ms refresh and the handling of the media database
// manager's replies. CPlayerDlg only wires widgets to it; tests drive it on
// fakes of the engine, the playback time control and the window.
//
// Everything runs on the UI thread. The transport state and speed live in
// the engine's PlayerState; they change only through SetTransport of the
// seams, so the engine restarts its pacing on every change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "player/engine/PlayerState.h"

struct MdbGetInfoRecord;

// What the logic asks of the engine, the playback time control and the window.
class PlayerDlgSeams {
public:
    virtual ~PlayerDlgSeams() = default;

    // The playback time control's group of database playback.
    virtual bool HasGroup() const = 0;
    virtual void PlayTimePlay(int speed, int direction) = 0;
    virtual void PlayTimePause() = 0;
    virtual void PlayTimeStop() = 0;
    virtual void PlayTimeGoto(uint32_t msec, uint32_t sec) = 0;

    // The playback engine.
    virtual bool FileOpen() const = 0;
    virtual void SetTransport(TransportState state, int speed) = 0;
    virtual void RequestStep() = 0;
    virtual void RequestSeek(int slider) = 0;
    // An AVI file back to its first frame (positions and play time 0).
    virtual void ResetFilePosition() = 0;
    // Black picture, flushed cache and decoders, zoom left.
    virtual void ClearPicture() = 0;
    virtual void SetAudioOutput(bool on, int volume) = 0;
    // The open file's frame rate (0 without), the video length in frames.
    virtual uint32_t FrameRate() const = 0;
    virtual uint32_t TotalFrames() const = 0;
    virtual int64_t VideoPosition() const = 0;

    // The window.
    virtual void ShowPause(bool pause) = 0;
    virtual void EnablePositionSlider(bool on) = 0;
    virtual void SetPositionSlider(int value) = 0;
    virtual void SetVolumeSlider(int value) = 0;
    virtual void SetAudioFace(bool on) = 0;
    virtual void SetTimeText(const std::string& text) = 0;
    virtual void SetSpeedText(const std::string& text) = 0;
    virtual void SetRangeLabels(const std::string& begin, const std::string& end) = 0;
    virtual void ShowMessage(const std::string& text, bool warning) = 0;
    // Database playback met a part of the recording it cannot read.
    virtual void ShowReadFailure() {}
    virtual void ArrowCursor() = 0;

    // The recorded-time bar of database playback: its hover and selection
    // (times in UTC seconds), and a new visible window whose data it checks.
    virtual bool BarHoverTime(uint32_t* /*time*/) const { return false; }
    virtual bool BarSelection(uint32_t* /*begin*/, uint32_t* /*end*/) const { return false; }
    virtual void BarWindowChanged(uint32_t /*start*/, uint32_t /*end*/, bool /*check*/) {}
    // The play time left the bar's window: the engine goes to `sec` and plays on.
    virtual void DatabaseJump(uint32_t /*sec*/) {}
    virtual void EndLoadingDialog() {}

    // The Playback Setting dialog, which asked for the database's summary
    // and a channel's range.
    virtual bool SettingDialogOpen() const { return false; }
    virtual void ReleaseDatabase() {}
    virtual void SettingInfoReceived(const MdbGetInfoRecord& /*info*/) {}
    virtual void SettingInfoFailed() {}
    virtual void SettingRangeReceived(uint32_t /*first*/, uint32_t /*last*/) {}
    virtual void SettingRangeEmpty() {}
};

struct PlayerRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PlayerRect&) const = default;
};

// Where `Layout` puts the controls at a client size; a control without a
// value is not moved for that source kind.
struct PlayerLayout {
    PlayerRect speedText;
    std::optional<PlayerRect> positionSlider, timeBar, beginLabel, endLabel, timeText, volumeSlider;
    // Rewind, Pause, Play, Stop, Step, Fast forward, Snapshot, OSD, Audio.
    std::optional<PlayerRect> buttons[9];
    PlayerRect video;
};

enum PlayerButton {
    kBtnRewind,
    kBtnPause,
    kBtnPlay,
    kBtnStop,
    kBtnStep,
    kBtnFastForward,
    kBtnSnapshot,
    kBtnOsd,
    kBtnAudio
};

// Scroll codes of the position slider.
enum class SliderScroll { PageUp, PageDown, ThumbPosition, ThumbTrack, EndTrack };

struct PlayerSize {
    int w = 0, h = 0;
    bool operator==(const PlayerSize&) const = default;
};

// The controls' places at client size `w` × `h`.
PlayerLayout ComputePlayerLayout(SourceKind kind, int w, int h);
// The client size the size handler lays out: at least 443 × 97 (AVI) or 122.
PlayerSize ClampClientSize(SourceKind kind, int w, int h);
// The smallest window: 455 × 147 (AVI) or 455 × 172.
PlayerSize MinimumTrackSize(SourceKind kind);
// The window and client sizes that fit a picture; none for an unknown kind.
struct PlayerFit {
    PlayerSize window, client;
};
std::optional<PlayerFit> FitToPicture(SourceKind kind, int pw, int ph);

// Speed of a fast forward (or rewind) press: doubles in the same mode above 1,
// else 2; never above 32.
int NextSpeed(TransportState state, int speed, TransportState mode);
// "%dx" in fast forward and rewind, else empty.
std::string SpeedText(TransportState state, int speed);
// UTC seconds as "%Y/%m/%d %H:%M:%S" in the zone and summer rule.
std::string FormatZoneTime(uint32_t utc, int zone, int summer);
// Frames at a rate as a duration "%H:%M:%S".
std::string AviElapsedText(int64_t frame, uint32_t rate);
inline constexpr const char* kNoTimeText = "---- / -- / -- -- : -- : --";

class PlayerDlgLogic {
public:
    PlayerDlgLogic(PlayerState& state, PlayerDlgSeams& seams) : m_state(state), m_seams(seams) {}

    // Transport commands.
    void Play();
    void Pause();
    void Stop();
    void Step();
    void FastForward();
    void Rewind();
    void ToggleAudio();
    // The OSD button: false when it does not apply (disabled, or stopped:
    // nothing to rebuild).
    bool ToggleOsd(bool enabled);

    // Snapshot: BeginSnapshot pauses (false: it does not apply), and
    // EndSnapshot resumes the state it found.
    bool BeginSnapshot(bool haveFrame);
    void EndSnapshot();

    void OnPositionScroll(SliderScroll code, int position);
    void OnVolume(int volume);

    // The 50 ms refresh; a database reply taken by the poll.
    void Refresh();
    void HandleReply(uint16_t id, const void* data, std::size_t length);

    void UpdateTimeText();
    void UpdateSpeedText();
    void SetPositionFromTime(int64_t t);
    // The position slider (range 0 to 10000) to `value`, outside database playback.
    void SetPositionRange(int value);
    void SetRangeLabels(uint32_t begin, uint32_t end);

    // Database playback: the data range and the bar's visible window.
    void SetDataRange(uint32_t first, uint32_t last) {
        m_dataFirst = first;
        m_dataLast = last;
    }
    void SetBarWindow(uint32_t start, uint32_t end) {
        m_barStart = start;
        m_barEnd = end;
    }
    uint32_t BarStart() const { return m_barStart; }
    uint32_t BarEnd() const { return m_barEnd; }
    uint32_t DataFirst() const { return m_dataFirst; }

    bool AudioOn() const { return m_audioOn; }
    void SetAudioOn(bool on) { m_audioOn = on; }
    int Volume() const { return m_volume; }
    bool SliderDragged() const { return m_sliderDragged; }
    int SliderTarget() const { return m_sliderTarget; }
    bool JumpPending() const { return m_jumpPending; }
    uint32_t JumpTime() const { return m_jumpTime; }
    void ClearJump() { m_jumpPending = false; }
    bool Busy() const { return m_busy; }
    void SetBusy(bool busy) { m_busy = busy; }

private:
    bool Database() const { return m_state.sourceKind.load() == SourceKind::MediaDatabase; }
    void Fast(TransportState mode);
    void ShiftBarWindow(uint32_t playTime);

    PlayerState& m_state;
    PlayerDlgSeams& m_seams;
    bool m_sliderDragged = false;
    uint16_t m_pageDown = 0, m_pageUp = 0;
    int m_sliderTarget = 0;
    bool m_jumpPending = false;
    uint32_t m_jumpTime = 0;
    bool m_audioOn = true;
    int m_volume = 65535;
    bool m_busy = false;
    std::string m_timeText;
    std::string m_speedText;
    uint32_t m_dataFirst = 0, m_dataLast = 0;
    uint32_t m_barStart = 0, m_barEnd = 0;
    TransportState m_snapshotState = TransportState::Stopped;
    bool m_inRefresh = false;
    bool m_seekPosted = false;
};

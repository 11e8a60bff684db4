// The playback window's fields. The window (Form_PlayBack) is built at each
// opening and dropped at each closing; this state is made once for the whole
// run and handed to every opening, so a field that the opening does not set
// keeps what the last opening left (0, false or empty the first time).
//
// The playback search works on the same window and the same fields under
// its own names; the second block of members gives those names to the same
// storage.
//
// Times are seconds since 1970-01-01 UTC unless a comment says otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace playback {

inline constexpr int kPanes = 4;
// The days of the event count (entries 0 to 30 are days 1 to 31).
inline constexpr int kCountedDays = 31;

struct PlaybackState {
    PlaybackState() = default;
    PlaybackState(const PlaybackState&) = delete;
    PlaybackState& operator=(const PlaybackState&) = delete;

    // The chosen recorder's index in g_ZelmInfo (recorder number - 1).
    int16_t iSelZelm = 0;
    // The channels chosen for playback, item k for pane k (numbers from 1);
    // at most four.
    std::vector<int16_t> colPlayCH;
    // 4: four panes shown; 1: one pane fills the video area.
    int16_t iPaneMode = 0;
    int16_t iYear = 0;  // the calendar page shown
    int16_t iMonth = 0;
    int16_t iDay = 0;  // the day chosen in the calendar
    int16_t iDaysInMonth = 0;
    int16_t iMarkedYear = 0;  // the page the last search ran for
    int16_t iMarkedMonth = 0;
    std::string sMonthRecMap;  // one character per day of the searched month
    bool bSearched = false;
    bool bCHChanged = false;
    // The chosen channels' ids on the recorder in pane order, joined by ",".
    std::string sSelCHList;
    // The playback window in UTC, "yyyy:mm:dd:hh:mm:ss", and in seconds.
    std::string sPlayBegin;
    std::string sPlayEnd;
    int32_t lBeginUTC = 0;
    int32_t lEndUTC = 0;
    // The chosen hour (or day) as local date-time texts.
    std::string sHourBegin;
    std::string sHourEnd;
    // The hour on the time bar; lHourEnd = lHourBegin + 3600.
    int32_t lHourBegin = 0;
    int32_t lHourEnd = 0;
    int32_t lRecFirstTime = 0;
    int32_t lRecLastTime = 0;
    int32_t lZelmTimeZone = 0;
    int32_t lZelmTZOffset = 0;
    int32_t lZelmDST = 0;
    bool bHourLoaded = false;
    bool bTimeBarReady = false;
    bool bPlaybackOn = false;
    bool bPaused = false;
    bool bStopped = false;
    bool bFirstPlayRepeated = false;
    int16_t iPlayDirection = 0;  // 1 forward, -1 backward, 0 paused or stopped
    // The speed ladder, set by the opening: the sign is the direction, 0 no
    // play, 1 normal forward play.
    std::vector<int16_t> vSpeedList;
    int16_t iSpeedIndex = 0;  // into vSpeedList
    int32_t lPlayTime = 0;    // 0: none
    int32_t lSeekTime = 0;
    int32_t lJumpTime = 0;  // 0: none
    bool bIndicatorDrag = false;
    // Window pixels of the time bar's left (0) and right (1) ends.
    std::array<int32_t, 2> lIndicatorX{};
    int16_t iAudioPane = 0;  // -1: none
    std::array<bool, kPanes> bPaneConnected{};
    std::array<bool, kPanes> bPaneAVIRec{};
    int16_t iZelmPBHandle = 0;  // -1: none
    int16_t iVornGroupID = 0;   // 0 or less: none
    // The recorder (index) on which the group iVornGroupID is open, -1 none:
    // the next search closes it there.
    int16_t iVornGroupZelm = -1;
    int32_t lPlaybackGroupID = 0;
    int16_t iPicPerPage = 0;  // slots of the event-picture strip
    int16_t iPicPage = 0;
    int16_t iPicPageCount = 0;
    int16_t iPicFirst = 0;
    // Events per day of the shown month (index day - 1), -1 not counted.
    std::array<int32_t, 32> lDayEventCount{};
    bool bDayCellSelected = false;

    // ---- the playback search's names for the same fields
    int16_t& iZelmIndex = iSelZelm;
    std::vector<int16_t>& colSelCH = colPlayCH;
    bool& bSearchReady = bCHChanged;
    int16_t& iCalYear = iYear;
    int16_t& iCalMonth = iMonth;
    int16_t& iSelDay = iDay;
    int16_t& iSearchYear = iMarkedYear;
    int16_t& iSearchMonth = iMarkedMonth;
    std::string& sRecDays = sMonthRecMap;
    std::array<int32_t, 32>& lEventCount = lDayEventCount;
    bool& bDaySelected = bDayCellSelected;
    std::string& sSearchCHList = sSelCHList;
    int32_t& lRecBegin = lRecFirstTime;
    int32_t& lRecEnd = lRecLastTime;
    std::string& sSpanStart = sHourBegin;
    std::string& sSpanEnd = sHourEnd;
    int32_t& lSpanStart = lBeginUTC;
    int32_t& lSpanEnd = lEndUTC;
    std::string& sPlayTime = sPlayBegin;
    std::string& sPlayEndTime = sPlayEnd;
    bool& bPlaying = bPlaybackOn;
    bool& bTimeBarActive = bTimeBarReady;
    std::array<bool, kPanes>& bAVIRecording = bPaneAVIRec;
    std::vector<int16_t>& vSpeedTable = vSpeedList;
    int16_t& iEventPageSize = iPicPerPage;
    int16_t& iEventPage = iPicPage;
    int16_t& iEventLastPage = iPicPageCount;
    int16_t& iEventPageStart = iPicFirst;
};

}  // namespace playback

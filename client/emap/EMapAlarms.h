// The e-map window's alarms: the reaction to one live event (the automatic
// switch to the channel's map, the alarm marks on the channel and the maps
// above it, the boxes that open with live video or "No Authorization"), the
// two timers that animate the alarmed icons and close the boxes ten seconds
// after they opened, and the clicks on icons and box pictures that open
// boxes and acknowledge alarms.
//
// Widget-free: it works on EMapMonitorLogic's icon groups, map state and
// map tree, and on the run-time alarm state of g_EMapGroup and g_EMapIcon.
// The window's event queue calls EventReceive, its QTimers the two ticks,
// its icons and box pictures the click handlers.
//
// Times are whole seconds of the monotonic clock, offset so that 0 keeps
// meaning "never": setting the wall clock back neither holds a box open nor
// makes clicks dead.
#pragma once

#include <cstdint>
#include <string>

namespace emap {

class EMapMonitorLogic;

class EMapAlarms {
public:
    // A box stays open this many seconds; item clicks within them do nothing.
    static constexpr int32_t kAlarmSeconds = 10;
    static constexpr int16_t kFlashPictures = 8;  // ImageList_Flash
    static constexpr const char* kNoAuthorization = "No Authorization";

    explicit EMapAlarms(EMapMonitorLogic& logic) : m_logic(logic) {}
    EMapAlarms(const EMapAlarms&) = delete;
    EMapAlarms& operator=(const EMapAlarms&) = delete;

    // "GlobalChannel,event,time,trigger id": the time and id are not used.
    void EventReceive(const std::string& triggerstr);
    // Recorder and channel numbers from 1; the event without its underscore.
    void CallEventFunc(int16_t recorder, int16_t channel, const std::string& event);
    // "No Authorization" on tile k of set 0 or 1, or the text cleared.
    void ShowOSD(int16_t set, bool noAuthorization, int16_t index);

    void Timer_Flash_Timer();   // every 100 ms
    void DurationTime_Timer();  // every second

    void ImgPoint_Click(int16_t Index);   // first-set icon
    void ImgPoint__Click(int16_t Index);  // second-set icon
    void ImgInfo_Click(int16_t Index);    // first-set box picture
    void ImgInfo__Click(int16_t Index);   // second-set box picture

    // The alarm clock: whole seconds, never 0.
    int32_t Now() const;

private:
    // SetInformation with show mode 2, then the channel's live video on the
    // tile or the refusal.
    void LiveVideoBox(int set, int k, int r, int c, bool alarm, const char* procedure);
    void ItemClick(int set, int k, const char* procedure);
    void ChannelClick(int r, int k, const char* procedure);
    void ClearMapsAbove(int r, int c);

    EMapMonitorLogic& m_logic;
};

}  // namespace emap

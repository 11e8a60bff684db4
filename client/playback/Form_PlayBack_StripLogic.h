// The event-picture strip under the playback window's panes, without
// widgets: the loaded hour's events a page at a time (picture, number,
// recorder, channel, the recorder's local time, event kind), the page
// arrows, the page that follows a seek, and the jump that plays from the
// moment of a clicked event.
//
//   Form_PlayBack_StripLogic strip(state, view, slots, seams);
//   strip.StartImageTimer();        // the hour loader loaded g_EventPlaybackList
//   ... 500 ms later Timer_GetImage_Timer fills the page at iEventPageStart
//   strip.ImgPageControl_Click(1);  // the next page, filled 500 ms later
//   strip.ImgEventShow_Click(2);    // plays slot 2's event, its pane alone
//
// A fill is deferred: every change only starts the one-shot timer, so a
// burst of changes within 500 ms gives one fill. Each slot keeps the event
// it shows, so a click plays what the operator sees even while a page turn
// waits for its fill. Everything runs on the UI thread; each procedure
// guards its steps: a failing step is one system-log line under
// "Form_PlayBack - <procedure>" and the next step runs.
#pragma once

#include "client/playback/PlayBackView.h"
#include "client/playback/PlaybackState.h"
#include "common/config/Module_DB_Access_EventQuery.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dravik {
class DravikControl;
}

namespace playback {

namespace pic1 {
inline constexpr int kPageBackLit = 28;
inline constexpr int kPageForwardLit = 30;
inline constexpr int kMissingPicture = 35;
inline constexpr int kPlaying = 19;
}  // namespace pic1

// One slot as the window shows it.
struct StripSlot {
    bool filled = false;      // labels and icon shown, picture clickable
    std::string channelText;  // LbEventShowCH: "No.3 NVR:1 CH:2"
    std::string timeText;     // LbEventShowTime
    int16_t timeFontSize = 7;
    int16_t icon = 0;  // ImageList_Event picture 1 to 14
    // ImageList1 picture (34 empty, 35 missing); 0 while the event's own
    // picture (loaded by LoadSlotPicture) shows.
    int16_t picture = pic1::kEmptySlot;
    bool operator==(const StripSlot&) const = default;
};

// What the strip asks of the window beyond the controls of PlayBackView.
class StripSlots {
public:
    virtual ~StripSlots() = default;
    virtual void PaintSlot(int slot, const StripSlot& shown) = 0;
    // Decodes a picture file at the slot's size and shows it there; false
    // (the slot unchanged) when the file does not decode.
    virtual bool LoadSlotPicture(int slot, const std::string& file) = 0;
};

class Form_PlayBack_StripLogic {
public:
    static constexpr int32_t kFillDelayMs = 500;  // Timer_GetImage
    // Picture files outside 1 to kMaxPictureBytes bytes are not read.
    static constexpr int64_t kMaxPictureBytes = 10'000'000;

    using LogFn = std::function<void(const std::string& procedure, const std::string& description)>;

    struct Seams {
        LogFn log;
        // Runs `then` once, `ms` milliseconds later on the injected clock.
        std::function<void(int32_t ms, std::function<void()> then)> after;
        dravik::DravikControl* dravik = nullptr;  // UTCToLocalTime, IsSummerTime
        // Text n of the string table; Module_PublicFunction::GetLangText
        // when empty.
        std::function<std::string(int32_t)> langText;
        // The playback's procedures the jump calls.
        std::function<void(int16_t button, int16_t speed, int32_t time)> playBackControl4Vorn;
        std::function<void(int16_t action, const std::string& time)> playBackControl4Zelm;
        std::function<void(int16_t unused, int16_t h, int32_t b, int32_t e)> paintPlayBackBarEx;
        std::function<void(int16_t mode, int16_t pane)> changeSplitMode;
    };

    Form_PlayBack_StripLogic(PlaybackState& state, PlayBackView& view, StripSlots& cells, Seams seams);
    Form_PlayBack_StripLogic(const Form_PlayBack_StripLogic&) = delete;
    Form_PlayBack_StripLogic& operator=(const Form_PlayBack_StripLogic&) = delete;

    // Starts Timer_GetImage; a start while a tick is pending adds none.
    void StartImageTimer();
    bool ImageTimerPending() const { return m_timerPending; }
    // The tick: the timer stops, g_EventPicList becomes a copy of
    // g_EventPlaybackList and the page at iEventPageStart is filled.
    void Timer_GetImage_Timer();
    void GetEventImg();
    // Turns to the page holding UTC time lTime (a seek's target).
    void ChangePage(int32_t lTime);
    // 0 the page before, 1 the page after.
    void ImgPageControl_Click(int16_t Index);
    // The pointer over arrow Index lights it; over the window's background
    // both arrows go back to their normal pictures.
    void ImgPageControl_MouseMove(int16_t Index);
    void ImageSkin_MouseMove();
    // A click on slot Index's picture: plays from its event.
    void ImgEventShow_Click(int16_t Index);
    // After the window's reset emptied the slots: no slot keeps an event and
    // a pending fill is dropped (the list may hold a whole day's events by
    // now, which the strip never shows). The page state stays.
    void EmptySlots();

    // ---- what the window paints from (and tests read)
    const std::vector<StripSlot>& Slots() const { return m_slots; }
    // The event slot i shows; none for an empty slot.
    const EventLogItem* ShownEvent(int slot) const;
    const std::vector<EventLogItem>& g_EventPicList() const { return m_EventPicList; }

    // "No.<k> NVR:<recorder> CH:<channel>" with the string table's texts.
    static std::string SlotChannelText(int32_t number, const EventLogItem& e, const std::string& recorderText,
                                       const std::string& channelText);

private:
    void Log(const std::string& procedure, const std::string& description) const;
    std::string LangText(int32_t n) const;
    // The time label's text and font size of event e.
    void FillTime(StripSlot& slot, const EventLogItem& e) const;
    // The event's picture into the slot, or picture 35 (with one log line).
    void FillPicture(int i, StripSlot& slot, const EventLogItem& e);
    void Paint(int i);

    PlaybackState& m_state;
    PlayBackView& m_view;
    StripSlots& m_cells;
    Seams m_seams;
    std::vector<EventLogItem> m_EventPicList;
    std::vector<StripSlot> m_slots;
    std::vector<EventLogItem> m_shown;  // slot i's event; TimeStamp 0 for none
    bool m_timerPending = false;
    uint32_t m_timerGeneration = 0;
    // Held by the logic alone: a tick after it went finds it expired.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};

}  // namespace playback

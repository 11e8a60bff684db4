// What the playback window's logic asks of its window (Form_PlayBack) and of
// the playback search that shares the window. The window implements the
// view; tests record it. Controls are named by their control array and
// element (index 0 for a single control).
#pragma once

#include "client/playback/PlaybackLayout.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pellion {
class CPellionCtrl;
}

namespace playback {

// The controls the logic captions, pictures, shows or enables.
enum class Ctl : uint8_t {
    FrameVideo,
    lbVideoTitle,
    imgICON_AVI,
    imgICON_KeepRatio,
    imgICON_ImgEnhance,
    imgICON_Audio,
    imgICON_Sanp,
    ImgICON_PTZ,
    Label1,
    lnPlayInfo,
    lbPlayback_Info_res,
    imgPlayState,
    img_Select,
    Label_YearBar,
    Img_Hour,
    lb_PlayTime_Zelm,
    LbEventShowCH,
    LbEventShowTime,
    Img_EventType,
    ImgEventShow,
    ImgPageControl,
    Img_PlayControl,
    imgRetBtn,
};

// The window's own picture list, and the main viewer's list of tool icons.
enum class Pictures : uint8_t { ImageList1, ImageList2 };

// ImageList1 pictures the window names.
namespace pic1 {
inline constexpr int kPlayStateIdle = 17;
inline constexpr int kPageBack = 27;
inline constexpr int kPageForward = 29;
inline constexpr int kSearched = 31;
inline constexpr int kNotSearched = 32;
inline constexpr int kEmptySlot = 34;
inline constexpr int kAviRest = 36;  // 36 to 39: the recording animation
// Transport button i: normal face 15 + 2i, highlighted face 16 + 2i.
inline constexpr int kButtonFace = 15;
}  // namespace pic1

enum class Grid : uint8_t { Grid_Zelm_SubCH, Grid_DayTitle, Grid_DateShow };

// G_Grid_Draw's arguments.
struct GridPlan {
    int16_t rows = 0;
    int16_t cols = 0;
    int32_t heightTwips = 0;
    int32_t widthTwips = 0;
    float cellShare = 0;
    std::string colourText;
    bool numbered = false;
    int16_t fontSize = 8;
    int16_t scrollMargin = 0;
};

// The time bar's 360 ten-second slots.
inline constexpr int kBarSlots = 360;
enum class BarSlot : uint8_t { Empty, Recorded, Event };

enum class Timer : uint8_t { Timer_Avi, Timer_VideoStatus, Timer_GetImage };

// The fills of a pane's state square.
enum class StateColour : uint8_t { Black, Blue, Grey };

class PlayBackView {
public:
    virtual ~PlayBackView() = default;

    // ---- the frame
    // The window's rectangle, pixels.
    virtual void PlaceWindow(int left, int top, int width, int height) = 0;
    virtual void TakeProgramIcon() = 0;
    // Loads the eleven skin pictures; a picture that does not load keeps its
    // built-in one. One line per failure.
    virtual std::vector<std::string> Skin_Load() = 0;
    virtual LayoutInput SkinInput() = 0;
    virtual void ApplyLayout(const Layout& layout) = 0;
    virtual void DrawGrid(Grid grid, const GridPlan& plan) = 0;

    // ---- texts
    virtual void SetTag(Ctl control, int index, const std::string& tag) = 0;
    // Walks the window's controls: fonts' character set, tagged captions
    // and tool tips.
    virtual void ApplyTagCaptions() = 0;
    // The character set on the pane titles, the day-title grid, the slots'
    // channel labels and the window.
    virtual void SetCharsets() = 0;
    virtual void SetCaption(const std::string& text) = 0;

    // ---- controls
    virtual void SetText(Ctl control, int index, const std::string& text) = 0;
    virtual std::string Text(Ctl control, int index) = 0;
    virtual void SetPicture(Ctl control, int index, Pictures list, int n) = 0;
    virtual void SetVisible(Ctl control, int index, bool visible) = 0;
    virtual void SetEnabled(Ctl control, int index, bool enabled) = 0;
    // cmd_PBSearch's text colour back to black, or red after a search.
    virtual void SetSearchCaptionBlack() = 0;
    virtual void SetSearchCaptionRed() = 0;
    // The window takes no input while a search waits for its recorder
    // (busy pointer); false gives the default pointer back.
    virtual void SetBusy(bool busy) = 0;
    // The time indicator's middle on the left end of the time bar.
    virtual void PlaceIndicatorAtStart() = 0;
    // The time indicator's left edge at window pixel x.
    virtual void PlaceIndicator(int left) = 0;
    // shapeICON_State's fill.
    virtual void SetStateSquare(int pane, StateColour colour) = 0;
    // An information box owned by the window; it does not wait for the
    // operator.
    virtual void ShowInformation(const std::string& text, const std::string& caption) = 0;
    virtual void SetTimer(Timer timer, bool on) = 0;
    virtual void SetDefaultPointer() = 0;

    // ---- the recorder list (Combo_Zelm)
    virtual void FillRecorderList(const std::vector<std::string>& items) = 0;
    // Selects an item without running the click handler.
    virtual void SelectRecorder(int item) = 0;
    virtual std::string RecorderText() = 0;

    // ---- hour bars and the time bar
    // Hour bar h shows the empty bar (a grey box, no bar, no border).
    virtual void ClearHourBar(int h) = 0;
    // The time bar's buffer cleared and copied into the bar.
    virtual void ClearTimeBar() = 0;
    // The time bar drawn off screen and copied in: recorded slots, then
    // event slots over them.
    virtual void PaintTimeBar(const std::array<BarSlot, kBarSlots>& bar) = 0;
    // Hour bar h outlined, the others without border.
    virtual void OutlineHourBar(int h) = 0;

    // ---- panes
    virtual void PlaceFrame(int pane, const Rect& frame) = 0;
    virtual void PlacePaneContents(int pane, const PaneContents& contents) = 0;
    virtual pellion::CPellionCtrl* Tile(int pane) = 0;

    // Unloads the window (its closing runs) and lets it go.
    virtual void UnloadWindow() = 0;
};

// The playback search's procedures that the window's opening runs; the
// search owns the recorder and channel pick and the calendar.
class PlaybackSearch {
public:
    virtual ~PlaybackSearch() = default;
    // The recorder list's selection changed (also when the opening selects
    // the first recorder).
    virtual void Combo_Zelm_Click() = 0;
    // The channel cells' pictures for the chosen recorder (true: reachable).
    virtual void Grid_Zelm_SubCH_Fillpic(bool reachable) = 0;
    // The month grid of year/month; flag 0 marks the recorded days of a
    // searched month.
    virtual void PutDay(int16_t flag, int16_t year, int16_t month) = 0;
    // Counts the events of the shown month per day for the chosen channels
    // (sSelCHList).
    virtual void GetEventCountinDay() = 0;
    // Redraws the 24 hour bars of the chosen day with `hour` outlined; false
    // when that failed. The search panel draws the bars; without it the
    // outline is all there is to draw.
    virtual bool GetRecordDate(int16_t hour) {
        (void)hour;
        return true;
    }
};

}  // namespace playback

// What the event monitor's logic asks of its window (Form_EventMonitor) and
// of the client around it. The window implements the view; the client's
// window set implements the shell. Tests record both.
#pragma once

#include "client/monitor/EventMonitorLayout.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pellion {
class CPellionCtrl;
}

namespace eventmonitor {

// The search panel's controls as the search reads them.
struct SearchInput {
    bool allRecorders = true;              // optEventLogSearch(0) "Search All"
    std::string recorderItem;              // cmbZelmNo's chosen item, "" for none
    bool startTicked = false;              // chkEventLogSearch(0)
    int year = 1970, month = 1, day = 1;   // DTPicker1(0)
    int hour = 0, minute = 0, second = 0;  // DTPicker1(1)
    bool kindTicked = false;               // chkEventLogSearch(1)
    int kindPosition = -1;                 // cmb_EventType, -1 for none
};

class EventMonitorView {
public:
    virtual ~EventMonitorView() = default;

    // ---- loading
    virtual void SetRecorderOptionCaption(const std::string& text) = 0;        // optEventLogSearch(1)
    virtual void FillRecorderList(const std::vector<std::string>& items) = 0;  // cmbZelmNo, none chosen
    // The window's rectangle, pixels.
    virtual void PlaceWindow(int left, int top, int width, int height) = 0;
    virtual void TakeLogoIcon() = 0;
    // Loads the nine skin pictures; a missing one keeps its built-in picture.
    virtual void Skin_Load() = 0;
    // The window's size and its corner pictures' sizes, as the layout reads them.
    virtual LayoutInput SkinInput() = 0;
    virtual void ApplyLayout(const Layout& layout) = 0;
    virtual void FillEventTypes(const std::vector<std::string>& items) = 0;  // cmb_EventType
    // Image_Search's left edge in frameEvent, twips.
    virtual void PlaceSearchPicture(float leftTwips) = 0;
    // Both lists' columns; the live list's current row goes to its top.
    virtual void SetUpEventLists(int32_t headerTwips,
                                 const std::array<int32_t, kEventColumns>& widthsTwips) = 0;
    // The width of event list 0 in pixels, as placed.
    virtual int32_t EventListWidthPx() = 0;
    // The detail grid's size in twips, as placed.
    virtual Size DetailGridTwips() = 0;
    virtual void SetUpDetailGrid(const DetailGridPlan& plan) = 0;
    virtual void SetDetailLabel(int row, const std::string& text) = 0;
    // Both date and time pickers to the present moment.
    virtual void SetSearchPickersToNow() = 0;

    // ---- texts
    // Walks the tagged controls: fonts' character set and tagged captions.
    virtual void ApplyTagCaptions() = 0;
    // The character set on both lists, the detail grid and the window.
    virtual void SetGridCharsets() = 0;
    virtual void SetCaption(const std::string& text) = 0;
    // The three option and check captions of the search panel, fitted.
    virtual void FitOptionCaptions(const std::array<std::string, 3>& texts, int16_t keepEnd) = 0;

    // ---- the lower area
    virtual void SetTitle(const std::string& text) = 0;  // lbTitle
    virtual void SetChkSearch(bool ticked) = 0;          // the hidden switch
    virtual void PlaceLists(const Rect& place) = 0;      // both, pixels
    virtual void SetSearchPicture(int n) = 0;            // 1 open, 2 closed
    virtual void ShowResultList(bool shown) = 0;         // gridEventList(1) over (0)
    virtual void SelectFirstSearchItems() = 0;           // cmbZelmNo, cmb_EventType

    // ---- the search panel
    virtual SearchInput SearchCriteria() = 0;
    // Enables the pickers (index 0) or the event-kind list (index 1).
    virtual void EnableSearchCriterion(int index, bool enabled) = 0;
    // Both pickers to one local date-time (no change of the search).
    virtual void SetSearchPickers(int year, int month, int day, int hour, int minute, int second) = 0;
    // The window takes no input while a recorder request runs.
    virtual void SetBusy(bool busy) = 0;
    // An information box owned by the window (caption text 570); it does
    // not wait for the operator.
    virtual void ShowInformation(const std::string& text) = 0;

    // ---- the video band
    virtual pellion::CPellionCtrl* Tile() = 0;
    virtual void CleanVideo() = 0;
    virtual void SetDetailValue(int row, const std::string& text) = 0;
    // Loads a picture file into the map's holder (imgMapTmp), within the map
    // pictures' bounds (common/ui/MapPicture.h); false, with why, when it
    // does not load, and the holder keeps what it had.
    virtual bool LoadMapPicture(const std::string& path, std::string& why) = 0;
    // Paints the holder's picture over the whole map picture box.
    virtual void PaintMap() = 0;
    virtual void ClearMap() = 0;
    // The map picture box's size, pixels.
    virtual Size MapSize() = 0;
    virtual void ShowDeviceIcon(bool shown) = 0;
    // The device icon's top-left corner on the map, pixels.
    virtual void PlaceDeviceIcon(float left, float top) = 0;
    // Picture 1 to 4 of the blinking icon.
    virtual void SetDeviceIconPicture(int n) = 0;
};

// The client around the window: the service window's register of event
// windows and the main viewer's system log list.
class EventMonitorShell {
public:
    virtual ~EventMonitorShell() = default;
    virtual void Reg_Form(const std::string& formName) = 0;
    virtual void UnReg_Form(const std::string& formName) = 0;
    // Records a system-log line through the main viewer (stored and listed
    // there); false when no main viewer can take it.
    virtual bool MainViewerSystemLogRec(const std::string& text) = 0;
};

}  // namespace eventmonitor

// The detection editor of page 5: for the channel of a motion enable list
// row, one of four detection modes with its enable flag, sensitivity and
// regions, taken over by Submit into the working tables (g_ZelmInfoEdit,
// g_DetectSettingEdit and the three region lists), after which the
// recorder's custom event of the channel follows.
//
//   mode            shown         stored flag / sensitivity        regions
//   0 motion        picture box   bSub_CH_MD_Enable / iMD_Sen      motion cells into the MDROI entry
//   1 threat        tile, type 4  bMaliciousAttack*                none
//   2 object loss   tile, type 8  bObjectLoss*                     rectangles, ObjectLossROI
//   3 trip-wire     tile, type 16 bTripwire*                       lines, TripwireLine
//
//   sensitivity item   0 "Low"  1 "Normal"  2 "High"
//   motion (iMD_Sen)   4000     2000        1000
//   analytics          30       50          80
// A stored value off its scale leaves the item shown as it was.
//
// Motion mode connects the channel's stream and waits for its picture
// without holding the UI thread: Tick() (the page's timer) looks at the
// picture size until kPictureWaitSec of the process clock have passed
// (then text 516). The motion grid of the picture size comes from the
// streaming control (-1: text 510). The grid is drawn over a picture of
// kPictureWidthTwips x kPictureHeightTwips, in cells of that size divided
// by the columns and rows (integer division; the strips left at the right
// and the bottom belong to no cell); a drag from a press to a release
// selects the cells from the press cell to the release cell.
//
// Regions are pixels of the picture the tile received; each stored region
// keeps the picture size it was drawn on (Width, Height). A Submit with no
// picture size stores no region, keeps the old ones and shows 516. A region
// stored outside its picture size is clipped for display only. A tile
// region text that does not read stores nothing of the regions (logged).
// A stored motion string of another length than the grid is padded with
// "0" or cut (logged).
//
// Submit goes to the channel selected (found by channel, not by row); one
// that has left the list since does nothing. The custom-event switch goes
// only to a recorder with bZelm_CEventSupport, through `requests`; the
// editor waits for its answer (View::waiting). Everything on the UI thread.
#pragma once

#include "common/command/DeviceRequestRunner.h"
#include "common/config/Module_DB_Access_Detect.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/config/Module_DB_Access_Zelm.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class DetectionEditorLogic {
public:
    static constexpr int kNoMode = -1;
    static constexpr int kMotion = 0;
    static constexpr int kThreat = 1;
    static constexpr int kObjectLoss = 2;
    static constexpr int kTripwire = 3;
    static constexpr int kModes = 4;
    static constexpr int kSensitivities = 3;
    static constexpr int kClearAll = 0;
    static constexpr int kSelectAll = 1;
    static constexpr int kKindThreat = 4;
    static constexpr int kKindObjectLoss = 8;
    static constexpr int kKindTripwire = 16;
    static constexpr int32_t kPictureWidthTwips = 5300;
    static constexpr int32_t kPictureHeightTwips = 3800;
    static constexpr int64_t kPictureWaitSec = 11;
    static constexpr int32_t kMinRectanglePixels = 16;
    static constexpr int kLeftButton = 1;
    static constexpr int32_t kTextNoVideo = 516;
    static constexpr int32_t kTextNoGrid = 510;
    static constexpr int32_t kEditorCustomEvent = 3002;
    static constexpr std::array<int16_t, kSensitivities> kMotionLevels{4000, 2000, 1000};
    static constexpr std::array<int16_t, kSensitivities> kAnalyticsLevels{30, 50, 80};

    // One rectangle (left, top, right, bottom) or line (x1, y1, x2, y2,
    // direction) in picture pixels.
    struct Region {
        int32_t left = 0, top = 0, right = 0, bottom = 0, direction = 0;
        bool operator==(const Region&) const = default;
    };

    struct View {
        bool modeEnabled = false;
        int mode = kNoMode;
        bool enableEnabled = false;
        bool enableChecked = false;
        bool sensitivityEnabled = false;
        int sensitivity = -1;  // item, -1 none
        bool submitEnabled = false;
        bool clearEnabled = false;   // cmdROI(0)
        bool selectEnabled = false;  // cmdROI(1)
        bool pictureShown = false;   // the motion picture, else the tile
        int settingType = 0;         // the tile's region kind
        bool waiting = false;        // for the picture or the recorder
        // The motion grid over the picture (twips).
        int16_t cols = 0, rows = 0;
        int32_t cellWidth = 0, cellHeight = 0;
        std::string cells;  // row-major "0"/"1"
        bool band = false;  // the rubber band of a drag
        int32_t bandLeft = 0, bandTop = 0, bandWidth = 0, bandHeight = 0;
    };

    struct Seams {
        // Over the working tables g_ZelmInfoEdit, g_DetectSettingEdit,
        // g_MDROIEdit, g_ObjectLossROIEdit and g_TripwireLineEdit.
        DeviceRequests* requests = nullptr;
        // The tile: its stream stopped; its picture cleared; a channel's
        // live stream into it; the size of its pictures (0 none yet).
        std::function<void()> disconnectVideo;
        std::function<void()> cleanVideo;
        std::function<void(const ZelmInfo& z, int16_t ch)> connectVideo;
        std::function<std::pair<int, int>()> pictureSize;
        // The streaming control's motion grid of a picture size: columns,
        // rows, -1 unsupported.
        std::function<std::pair<int, int>(int width, int height)> motionGrid;
        // The tile's regions of a kind: shown (an empty list clears them),
        // and read back (nullopt: a text that does not read).
        std::function<void(int kind, const std::vector<Region>& regions)> showRegions;
        std::function<std::optional<std::vector<Region>>(int kind)> tileRegions;
        // Whether channel (rec, ch) still has a row of the motion enable
        // list (default: its listed flag).
        std::function<bool(int16_t rec, int16_t ch)> listed;
        // The motion enable list redrawn from the working tables.
        std::function<void()> redrawList;
        std::function<void(const std::string& text)> inform;
        std::function<void()> changed;
        std::function<void(const std::string& procedure, const std::string& description)> log;
    };

    explicit DetectionEditorLogic(Seams seams);
    ~DetectionEditorLogic();
    DetectionEditorLogic(const DetectionEditorLogic&) = delete;
    DetectionEditorLogic& operator=(const DetectionEditorLogic&) = delete;

    // The page opened, or a row was double-clicked: every control disabled,
    // the tile detached and its regions cleared.
    void Reset();
    // A double click on a row of the motion enable list: the channel it
    // holds (recorder and channel slots), or nullopt for an empty row.
    void Grid_MDList_DblClick(std::optional<std::pair<int16_t, int16_t>> channel);
    void Cmb_IntelligentMode_Click(int mode);
    void Chk_IntelligentEnable_Click(bool checked);
    void Cmb_Sen_Click(int item);
    void cmdROI_Click(int index);
    // The drag on the motion picture, in its twips.
    void PictureImgEvent_MouseDown(int button, double x, double y);
    void PictureImgEvent_MouseMove(int button, double x, double y);
    void PictureImgEvent_MouseUp(int button, double x, double y);
    // A mouse release on the tile.
    void Video_Intelligent_MouseUp();
    void Cmd_SetEvent_Click();
    // The motion enable list was redrawn: a selected channel no longer
    // listed leaves the editor (reset, nothing selected).
    void ListChanged();
    // The page's timer: the wait for the motion picture.
    void Tick();

    const View& Show() const { return view_; }
    // The channel shown (lSelMDChannel), -1 none.
    int32_t SelectedChannel() const { return selected_; }
    // The g_MDROIEdit entry the grid edits, -1 none.
    int EditedEntry() const { return entry_; }
    // The motion picture is refreshed (the grid is set up).
    bool Refreshing() const { return view_.mode == kMotion && entry_ >= 0; }

    // Sensitivity item of a stored value on a scale, -1 off the scale.
    static int LevelItem(const std::array<int16_t, kSensitivities>& scale, int value);

private:
    struct Wait {
        uint64_t choice = 0;
        int64_t startSec = 0;
    };
    int16_t Rec() const;
    int16_t Ch() const;
    void Changed();
    void Log(const std::string& procedure, const std::string& description);
    void ShowMotion();
    void ShowAnalytics(int mode);
    void MotionReady(int width, int height);
    void MotionFailed(int32_t text);
    void Set_ROI(int col, int row, bool set);
    void MarkEntry(const char* procedure);
    bool SubmitRegions(int mode);
    void SwitchCustomEvent(int16_t rec, int16_t ch);
    std::string Label(int16_t rec) const;
    static int64_t NowSec();

    Seams seams_;
    View view_;
    int32_t selected_ = -1;
    bool modeClickOn_ = false;
    int entry_ = -1;
    int32_t dragX_ = 0, dragY_ = 0;
    uint64_t choice_ = 0;
    std::optional<Wait> wait_;
    int sending_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

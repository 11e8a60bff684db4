#include "setup/detect/DetectionEditorLogic.h"

#include "common/command/ModuleCGI.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "platform/rt/Clock.h"
#include "setup/detect/DetectRegionLists.h"
#include "setup/detect/DetectionPageLogic.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

using Module_PublicFunction::GetLangText;
using Region = DetectionEditorLogic::Region;

constexpr int kEditorChannels = Module_DB_Access::kMaxChannel;

template <typename Info>
bool EditorOwn(const Info& e, int16_t rec, int16_t ch) {
    return e.iZelm == rec + 1 && e.iCH == ch + 1;
}

template <typename Info>
bool EditorFree(const Info& e) {
    return e.iZelm == -1 && e.iCH == -1;
}

// A list that is one entry with either number -1 is the empty form.
template <typename Info>
bool EditorHalfFreeSingle(const std::vector<Info>& list) {
    return list.size() == 1 && (list[0].iZelm == -1 || list[0].iCH == -1);
}

// The first motion entry of the channel or free, whichever comes first.
int EditorOwnOrFree(const std::vector<MDROIInfo>& list, int16_t rec, int16_t ch) {
    for (size_t i = 0; i < list.size(); ++i)
        if (EditorOwn(list[i], rec, ch) || EditorFree(list[i])) return static_cast<int>(i);
    return EditorHalfFreeSingle(list) ? 0 : -1;
}

int16_t EditorFlag(bool on) {
    return on ? kFlagTrue : int16_t{0};
}

// The channel's regions of a list, in list order, clipped to the picture
// they were drawn on (for display).
template <typename Info>
std::vector<Region> EditorRegionsOf(const std::vector<Info>& list, int16_t rec, int16_t ch) {
    std::vector<Region> out;
    for (const Info& e : list) {
        if (!EditorOwn(e, rec, ch)) continue;
        Region r{e.LeftTopX, e.LeftTopY, e.RightBottomX, e.RightBottomY, 0};
        if constexpr (std::is_same_v<Info, TripwireLineInfo>) r.direction = e.Direction;
        if (e.Width > 0 && e.Height > 0) {
            r.left = std::clamp(r.left, 0, e.Width);
            r.right = std::clamp(r.right, 0, e.Width);
            r.top = std::clamp(r.top, 0, e.Height);
            r.bottom = std::clamp(r.bottom, 0, e.Height);
        }
        out.push_back(r);
    }
    return out;
}

// The channel keeps one entry per region, numbered from 1 in the tile's
// order: its surplus entries are freed (the caller packs the lists), the
// others rewritten, missing ones taken from a free entry of that number or
// appended.
template <typename Info>
void EditorStoreRegions(std::vector<Info>& list, int16_t rec, int16_t ch, const std::vector<Region>& regions,
                        int width, int height) {
    const size_t wanted = regions.size();
    size_t own = 0;
    for (Info& e : list)
        if (EditorOwn(e, rec, ch) && ++own > wanted) e.iZelm = e.iCH = -1;
    for (size_t j = 0; j < wanted; ++j) {
        const auto id = static_cast<int16_t>(j + 1);
        size_t k = list.size();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].ID == id && (EditorOwn(list[i], rec, ch) || EditorFree(list[i]))) {
                k = i;
                break;
            }
        if (k == list.size()) {
            if (EditorHalfFreeSingle(list)) {
                k = 0;
            } else {
                list.emplace_back();
                k = list.size() - 1;
            }
        }
        Info& e = list[k];
        const Region& r = regions[j];
        e.LeftTopX = r.left;
        e.LeftTopY = r.top;
        e.RightBottomX = r.right;
        e.RightBottomY = r.bottom;
        if constexpr (std::is_same_v<Info, TripwireLineInfo>) e.Direction = r.direction;
        e.Height = height;
        e.Width = width;
        e.iZelm = static_cast<int16_t>(rec + 1);
        e.iCH = static_cast<int16_t>(ch + 1);
        e.ID = id;
        e.bChanged = kFlagTrue;
    }
}

}  // namespace

DetectionEditorLogic::DetectionEditorLogic(Seams seams) : seams_(std::move(seams)) {
    if (!seams_.listed)
        seams_.listed = [](int16_t rec, int16_t ch) {
            return g_ZelmInfoEdit[static_cast<size_t>(rec)].bEventSet[static_cast<size_t>(ch)] != 0;
        };
    if (!seams_.log)
        seams_.log = [](const std::string& procedure, const std::string& description) {
            Module_Log::LogError("Form_Initial - " + procedure, description);
        };
}

DetectionEditorLogic::~DetectionEditorLogic() = default;

int64_t DetectionEditorLogic::NowSec() {
    return std::chrono::duration_cast<std::chrono::seconds>(rt::GetClock().Monotonic()).count();
}

int DetectionEditorLogic::LevelItem(const std::array<int16_t, kSensitivities>& scale, int value) {
    for (int i = 0; i < kSensitivities; ++i)
        if (scale[static_cast<size_t>(i)] == value) return i;
    return -1;
}

int16_t DetectionEditorLogic::Rec() const {
    return static_cast<int16_t>(selected_ / kEditorChannels);
}

int16_t DetectionEditorLogic::Ch() const {
    return static_cast<int16_t>(selected_ % kEditorChannels);
}

void DetectionEditorLogic::Changed() {
    if (seams_.changed) seams_.changed();
}

void DetectionEditorLogic::Log(const std::string& procedure, const std::string& description) {
    seams_.log(procedure, description);
}

// ---------------------------------------------------------------- choosing a channel and a mode

void DetectionEditorLogic::Reset() {
    ++choice_;
    wait_.reset();
    entry_ = -1;
    if (seams_.disconnectVideo) seams_.disconnectVideo();
    if (seams_.cleanVideo) seams_.cleanVideo();
    if (seams_.showRegions) {
        seams_.showRegions(kKindObjectLoss, {});
        seams_.showRegions(kKindTripwire, {});
    }
    const bool sending = view_.waiting && sending_ > 0;
    view_ = View{};
    view_.waiting = sending;
    Changed();
}

void DetectionEditorLogic::Grid_MDList_DblClick(std::optional<std::pair<int16_t, int16_t>> channel) {
    Reset();
    if (!channel || channel->first < 0 || channel->first >= Module_DB_Access::kMaxZelm ||
        channel->second < 0 || channel->second >= kEditorChannels) {
        selected_ = -1;
        return;
    }
    selected_ = channel->first * kEditorChannels + channel->second;
    view_.modeEnabled = true;
    modeClickOn_ = false;
    view_.mode = kMotion;
    view_.sensitivity = 1;
    modeClickOn_ = true;
    Cmb_IntelligentMode_Click(kMotion);
}

void DetectionEditorLogic::Cmb_IntelligentMode_Click(int mode) {
    if (!modeClickOn_ || selected_ < 0) return;
    view_.mode = mode;
    ++choice_;
    wait_.reset();
    entry_ = -1;
    view_.waiting = sending_ > 0;
    view_.band = false;
    view_.clearEnabled = view_.selectEnabled = false;
    if (mode == kMotion)
        ShowMotion();
    else if (mode > kMotion && mode < kModes)
        ShowAnalytics(mode);
    view_.enableEnabled = view_.sensitivityEnabled = true;
    Changed();
}

void DetectionEditorLogic::ShowMotion() {
    const int16_t rec = Rec(), ch = Ch();
    view_.pictureShown = true;
    view_.settingType = 0;
    std::vector<MDROIInfo>& list = g_MDROIEdit;
    if (EditorOwnOrFree(list, rec, ch) < 0) {
        MDROIInfo free;
        free.iZelm = free.iCH = -1;
        list.push_back(free);
    }
    view_.enableChecked =
        g_ZelmInfoEdit[static_cast<size_t>(rec)].bSub_CH_MD_Enable[static_cast<size_t>(ch)] != 0;
    view_.cells.clear();
    const auto own =
        std::find_if(list.begin(), list.end(), [&](const MDROIInfo& e) { return EditorOwn(e, rec, ch); });
    if (own != list.end()) {
        view_.cells = own->sROI;
        if (const int item = LevelItem(kMotionLevels, own->iMD_Sen); item >= 0) view_.sensitivity = item;
    }
    // The grid follows the picture: nothing to edit or submit until it came.
    view_.cols = view_.rows = 0;
    view_.cellWidth = view_.cellHeight = 0;
    view_.submitEnabled = false;
    if (seams_.disconnectVideo) seams_.disconnectVideo();
    if (seams_.cleanVideo) seams_.cleanVideo();
    if (seams_.connectVideo) seams_.connectVideo(g_ZelmInfoEdit[static_cast<size_t>(rec)], ch);
    wait_ = Wait{choice_, NowSec()};
    view_.waiting = true;
    Tick();
}

void DetectionEditorLogic::Tick() {
    if (!wait_ || wait_->choice != choice_) return;
    const auto [width, height] = seams_.pictureSize ? seams_.pictureSize() : std::pair<int, int>{0, 0};
    if (width > 0 && height > 0) {
        wait_.reset();
        MotionReady(width, height);
    } else if (NowSec() - wait_->startSec >= kPictureWaitSec) {
        wait_.reset();
        MotionFailed(kTextNoVideo);
    } else {
        return;
    }
    Changed();
}

void DetectionEditorLogic::MotionReady(int width, int height) {
    const auto [cols, rows] =
        seams_.motionGrid ? seams_.motionGrid(width, height) : std::pair<int, int>{-1, -1};
    if (cols < 0 || rows < 0) return MotionFailed(kTextNoGrid);
    view_.cols = static_cast<int16_t>(cols);
    view_.rows = static_cast<int16_t>(rows);
    const size_t cells = static_cast<size_t>(cols) * static_cast<size_t>(rows);
    if (view_.cells.empty()) {
        view_.cells.assign(cells, '0');
    } else if (view_.cells.size() != cells) {
        Log("MDSetting", "stored motion cells " + std::to_string(view_.cells.size()) + " for a grid of " +
                             std::to_string(cols) + " x " + std::to_string(rows) + ": fitted");
        view_.cells.resize(cells, '0');
    }
    entry_ = EditorOwnOrFree(g_MDROIEdit, Rec(), Ch());
    if (entry_ < 0) Log("MDSetting", "no motion entry for the channel");
    view_.cellWidth = cols > 0 ? kPictureWidthTwips / cols : 0;
    view_.cellHeight = rows > 0 ? kPictureHeightTwips / rows : 0;
    view_.band = false;
    view_.clearEnabled = view_.selectEnabled = view_.submitEnabled = true;
    view_.waiting = sending_ > 0;
}

void DetectionEditorLogic::MotionFailed(int32_t text) {
    view_.enableChecked = false;
    entry_ = -1;
    view_.cols = view_.rows = 0;
    view_.cellWidth = view_.cellHeight = 0;
    view_.band = false;
    view_.clearEnabled = view_.selectEnabled = view_.submitEnabled = false;
    view_.waiting = sending_ > 0;
    if (seams_.inform) seams_.inform(GetLangText(text));
}

void DetectionEditorLogic::ShowAnalytics(int mode) {
    const int16_t rec = Rec(), ch = Ch();
    const auto c = static_cast<size_t>(ch);
    const DetectSettingInfo& d = g_DetectSettingEdit[static_cast<size_t>(rec)];
    const bool regions = mode != kThreat;
    if (regions) view_.clearEnabled = true;
    view_.pictureShown = false;
    view_.settingType = mode == kThreat ? kKindThreat : mode == kObjectLoss ? kKindObjectLoss : kKindTripwire;
    if (regions && seams_.showRegions)
        seams_.showRegions(view_.settingType, mode == kObjectLoss
                                                  ? EditorRegionsOf(g_ObjectLossROIEdit, rec, ch)
                                                  : EditorRegionsOf(g_TripwireLineEdit, rec, ch));
    const int16_t enable = mode == kThreat       ? d.bMaliciousAttackEnable[c]
                           : mode == kObjectLoss ? d.bObjectLossEnable[c]
                                                 : d.bTripwireEnable[c];
    view_.enableChecked = enable != 0;
    if (regions && seams_.disconnectVideo) seams_.disconnectVideo();
    if (seams_.cleanVideo) seams_.cleanVideo();
    if (seams_.connectVideo) seams_.connectVideo(g_ZelmInfoEdit[static_cast<size_t>(rec)], ch);
    view_.submitEnabled = true;
    const int16_t level = mode == kThreat       ? d.iMaliciousAttackSensitivity[c]
                          : mode == kObjectLoss ? d.iObjectLossSensitivity[c]
                                                : d.iTripwireSensitivity[c];
    if (const int item = LevelItem(kAnalyticsLevels, level); item >= 0) view_.sensitivity = item;
}

// ---------------------------------------------------------------- editing

void DetectionEditorLogic::Chk_IntelligentEnable_Click(bool checked) {
    view_.enableChecked = checked;
    view_.submitEnabled = !(view_.mode == kMotion && view_.cols == 0 && view_.rows == 0);
    Changed();
}

void DetectionEditorLogic::Cmb_Sen_Click(int item) {
    view_.sensitivity = item;
    view_.submitEnabled = !(view_.mode == kMotion && view_.cols == 0 && view_.rows == 0);
    Changed();
}

void DetectionEditorLogic::Set_ROI(int col, int row, bool set) {
    const long p = static_cast<long>(view_.cols) * row + col;
    if (p < 0 || static_cast<size_t>(p) >= view_.cells.size()) {
        Log("Set_ROI", "cell " + std::to_string(col) + "," + std::to_string(row) + " is off the grid");
        return;
    }
    view_.cells[static_cast<size_t>(p)] = set ? '1' : '0';
}

void DetectionEditorLogic::MarkEntry(const char* procedure) {
    if (entry_ < 0 || static_cast<size_t>(entry_) >= g_MDROIEdit.size()) {
        Log(procedure, "no motion entry is being edited");
        return;
    }
    g_MDROIEdit[static_cast<size_t>(entry_)].bChanged = kFlagTrue;
}

void DetectionEditorLogic::cmdROI_Click(int index) {
    if (view_.mode == kMotion) {
        if (index == kClearAll || index == kSelectAll)
            for (int y = 0; y < view_.rows; ++y)
                for (int x = 0; x < view_.cols; ++x) Set_ROI(x, y, index == kSelectAll);
        MarkEntry("cmdROI_Click");
    } else if (view_.mode == kObjectLoss || view_.mode == kTripwire) {
        // The stored regions stay until Submit.
        if (seams_.showRegions) seams_.showRegions(view_.settingType, {});
    }
    view_.submitEnabled = true;
    Changed();
}

void DetectionEditorLogic::PictureImgEvent_MouseDown(int button, double x, double y) {
    if (!(view_.band || entry_ >= 0) || button != kLeftButton) return;
    view_.band = true;
    dragX_ = static_cast<int32_t>(std::lround(x));
    dragY_ = static_cast<int32_t>(std::lround(y));
    view_.bandLeft = dragX_;
    view_.bandTop = dragY_;
    view_.bandWidth = view_.bandHeight = 0;
    Changed();
}

void DetectionEditorLogic::PictureImgEvent_MouseMove(int button, double x, double y) {
    if (!view_.band || button != kLeftButton) return;
    x = std::min<double>(x, kPictureWidthTwips);
    y = std::min<double>(y, kPictureHeightTwips);
    view_.bandHeight = y - dragY_ > 0 ? static_cast<int32_t>(y - dragY_) : 0;
    view_.bandWidth = x - dragX_ > 0 ? static_cast<int32_t>(x - dragX_) : 0;
    Changed();
}

void DetectionEditorLogic::PictureImgEvent_MouseUp(int button, double x, double y) {
    if (!(view_.band || entry_ >= 0) || button != kLeftButton) return;
    x = std::min<double>(x, kPictureWidthTwips);
    y = std::min<double>(y, kPictureHeightTwips);
    const int32_t w = view_.cellWidth, h = view_.cellHeight;
    if (w > 0 && h > 0) {
        // From the press cell to the release cell, whole cells only.
        const int32_t startCol = dragX_ / w, startRow = dragY_ / h;
        const auto endX = static_cast<int32_t>(std::lround(x)), endY = static_cast<int32_t>(std::lround(y));
        for (int32_t row = startRow; row * h <= endY && row < view_.rows; ++row)
            for (int32_t col = startCol; col <= endX / w; ++col) {
                const int32_t left = col * w;
                if (kPictureWidthTwips - left < w || left == kPictureWidthTwips) break;
                Set_ROI(col, row, true);
            }
    }
    MarkEntry("ROI_Cal");
    view_.band = false;
    view_.submitEnabled = true;
    Changed();
}

void DetectionEditorLogic::Video_Intelligent_MouseUp() {
    if (view_.mode != kThreat && view_.mode != kNoMode && view_.modeEnabled) view_.submitEnabled = true;
    if (view_.mode == kObjectLoss && seams_.tileRegions) {
        const std::optional<std::vector<Region>> regions = seams_.tileRegions(kKindObjectLoss);
        if (!regions) {
            Log("Video_Intelligent_MouseUp", "the tile's rectangles do not read");
        } else {
            std::vector<Region> kept;
            for (const Region& r : *regions)
                if (r.right - r.left >= kMinRectanglePixels && r.bottom - r.top >= kMinRectanglePixels)
                    kept.push_back(r);
            if (kept.size() != regions->size() && seams_.showRegions)
                seams_.showRegions(kKindObjectLoss, kept);
        }
    }
    Changed();
}

void DetectionEditorLogic::ListChanged() {
    if (selected_ < 0 || seams_.listed(Rec(), Ch())) return;
    Reset();
    selected_ = -1;
    modeClickOn_ = false;
}

// ---------------------------------------------------------------- Submit

void DetectionEditorLogic::Cmd_SetEvent_Click() {
    if (selected_ < 0) return;
    const int16_t rec = Rec(), ch = Ch();
    if (!seams_.listed(rec, ch)) {
        Log("Cmd_SetEvent_Click", "recorder slot " + std::to_string(rec) + " channel slot " +
                                      std::to_string(ch) + " has left the list; nothing stored");
        return;
    }
    const auto c = static_cast<size_t>(ch);
    ZelmInfo& z = g_ZelmInfoEdit[static_cast<size_t>(rec)];
    DetectSettingInfo& d = g_DetectSettingEdit[static_cast<size_t>(rec)];
    const int item = view_.sensitivity;
    const bool level = item >= 0 && item < kSensitivities;
    const int16_t on = EditorFlag(view_.enableChecked);
    switch (view_.mode) {
        case kMotion: {
            z.bSub_CH_MD_Enable[c] = on;
            // The recorder row holds the flag: without its mark the save would skip it.
            z.bMDChanged = kFlagTrue;
            int index = EditorOwnOrFree(g_MDROIEdit, rec, ch);
            if (index < 0) {
                g_MDROIEdit.emplace_back();
                index = static_cast<int>(g_MDROIEdit.size()) - 1;
            }
            MDROIInfo& e = g_MDROIEdit[static_cast<size_t>(index)];
            e.sROI = view_.cells;
            e.iCol = view_.cols;
            e.iRow = view_.rows;
            e.iZelm = static_cast<int16_t>(rec + 1);
            e.iCH = static_cast<int16_t>(ch + 1);
            if (level) e.iMD_Sen = kMotionLevels[static_cast<size_t>(item)];
            e.bChanged = kFlagTrue;
            break;
        }
        case kThreat:
            d.bMaliciousAttackEnable[c] = on;
            d.bChanged[c] = kFlagTrue;
            if (level) d.iMaliciousAttackSensitivity[c] = kAnalyticsLevels[static_cast<size_t>(item)];
            break;
        case kObjectLoss:
        case kTripwire: {
            const bool lines = view_.mode == kTripwire;
            (lines ? d.bTripwireEnable : d.bObjectLossEnable)[c] = on;
            d.bChanged[c] = kFlagTrue;
            if (level)
                (lines ? d.iTripwireSensitivity : d.iObjectLossSensitivity)[c] =
                    kAnalyticsLevels[static_cast<size_t>(item)];
            SubmitRegions(view_.mode);
            break;
        }
        default:
            break;
    }
    if (seams_.redrawList) seams_.redrawList();
    view_.submitEnabled = false;
    Changed();
    SwitchCustomEvent(rec, ch);
}

bool DetectionEditorLogic::SubmitRegions(int mode) {
    const int16_t rec = Rec(), ch = Ch();
    const auto [width, height] = seams_.pictureSize ? seams_.pictureSize() : std::pair<int, int>{0, 0};
    if (width <= 0 || height <= 0) {
        // A region without the size of its picture could never be scaled.
        if (seams_.inform) seams_.inform(GetLangText(kTextNoVideo));
        return false;
    }
    const int kind = mode == kTripwire ? kKindTripwire : kKindObjectLoss;
    const std::optional<std::vector<Region>> regions =
        seams_.tileRegions ? seams_.tileRegions(kind) : std::optional<std::vector<Region>>{};
    if (!regions) {
        Log("Cmd_SetEvent_Click",
            "the tile's regions of kind " + std::to_string(kind) + " do not read; none stored");
        return false;
    }
    if (mode == kTripwire)
        EditorStoreRegions(g_TripwireLineEdit, rec, ch, *regions, width, height);
    else
        EditorStoreRegions(g_ObjectLossROIEdit, rec, ch, *regions, width, height);
    DetectRegionLists::RedimROI();
    return true;
}

std::string DetectionEditorLogic::Label(int16_t rec) const {
    const ZelmInfo& z = g_ZelmInfoEdit[static_cast<size_t>(rec)];
    return "Zelm:" + std::to_string(z.iZelm_Num) + "." + z.sZelm_Name;
}

void DetectionEditorLogic::SwitchCustomEvent(int16_t rec, int16_t ch) {
    const auto c = static_cast<size_t>(ch);
    const ZelmInfo& z = g_ZelmInfoEdit[static_cast<size_t>(rec)];
    const DetectSettingInfo& d = g_DetectSettingEdit[static_cast<size_t>(rec)];
    const bool on = z.bSub_CH_MD_Enable[c] == kFlagTrue || d.bMaliciousAttackEnable[c] == kFlagTrue ||
                    d.bObjectLossEnable[c] == kFlagTrue || d.bTripwireEnable[c] == kFlagTrue;
    if (z.bZelm_CEventSupport == 0 || seams_.requests == nullptr) return;
    const std::string items = "&customevent_c" + std::to_string(ch + 1) + (on ? "=1" : "=0");
    const ModuleCGI::Target to{z.sZelm_IP, z.iZelm_HttpPort, z.sZelm_UserName, z.sZelm_Password,
                               ModuleCGI::kBrandOwnRecorder};
    ++sending_;
    view_.waiting = true;
    Changed();
    std::weak_ptr<int> alive = alive_;
    seams_.requests->Send(to, ModuleCGI::SetCamEventRequest(items), [this, alive, rec](const DeviceReply& r) {
        if (alive.expired()) return;
        --sending_;
        view_.waiting = sending_ > 0 || wait_.has_value();
        const DetectionReplies::Switch verdict = DetectionReplies::JudgeSwitch(r.Ok() ? r.text : "");
        if (!verdict.accepted && seams_.inform) {
            if (verdict.text == 722)
                seams_.inform(GetLangText(722) + " " + Label(rec) + " CH: " + verdict.value);
            else
                seams_.inform(Label(rec) + " " + GetLangText(verdict.text));
        }
        Changed();
    });
}

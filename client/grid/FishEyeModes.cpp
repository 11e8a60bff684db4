/*
 * Shows the view modes of a fisheye channel as icons on tile 0 and keeps them in step with the
 * recorder. CheckFishEye resolves tile 0's channel into iFishEyeRec and iFishEyeCH, places the
 * icons and asks the recorder for the mode if none is stored yet. A click goes through
 * SwitchFishEyeMode, which sends the mode first and highlights its icon only after a successful
 * send. The current mode lives in g_ZelmInfo, so it outlasts a change of tile 0's channel, and an
 * empty string there means not known. The lens list follows the channel in lPTZCh_Enable, which
 * need not be tile 0's.
 */
#include "client/grid/FishEyeModes.h"

#include "client/grid/LiveGrid.h"
#include "client/grid/LiveTiles.h"

#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

#include <algorithm>

namespace livegrid {

namespace {

// Channels per recorder; a grid-wide channel number is recorder * kChannels + channel, and the
// divisions below undo that.
constexpr int kChannels = Module_DB_Access::kMaxChannel;
constexpr int32_t kTextNotConnected = 77;
constexpr int32_t kTextInformation = 570;
// Icons sit this many icon widths, less the item's position, before the
// title's end.
constexpr int kIconSlotsBeforeEnd = 10;

// Guards the array accesses made through Recorder(), which checks nothing itself.
bool ValidChannel(int rec, int ch) {
    return rec >= 0 && rec < Module_DB_Access::kMaxZelm && ch >= 0 && ch < kChannels;
}

ZelmInfo& Recorder(int rec) {
    return g_ZelmInfo[size_t(rec)];
}

}  // namespace

int FishEyeModeIndex(const std::string& mode) {
    for (int k = 0; k < kFishEyeIcons; ++k)
        if (mode == kFishEyeModeNames[k]) return k;
    return -1;
}

std::array<FishEyeIconPlace, kFishEyeIcons> FishEyeIconPlaces(const std::string& modeList, double W,
                                                              double w) {
    std::vector<std::string> items;
    size_t begin = 0;
    for (;;) {
        const size_t semi = modeList.find(';', begin);
        // Without a further semicolon the count wraps to a huge value, which substr cuts at the
        // end of the text. An empty list therefore yields one empty item, not zero items.
        items.push_back(modeList.substr(begin, semi - begin));
        if (semi == std::string::npos) break;
        begin = semi + 1;
    }
    std::array<FishEyeIconPlace, kFishEyeIcons> places{};
    const auto n = int(items.size());
    for (int i = 0; i < n; ++i) {
        // Only the text before the first colon is the mode name; an item without a colon is taken
        // whole.
        const int k = FishEyeModeIndex(items[size_t(i)].substr(0, items[size_t(i)].find(':')));
        if (k < 0) continue;  // keeps its place, shows nothing
        // With n = 3 the items start at W - 13w, W - 12w and W - 11w, so the last one stands at W
        // - 11w whatever the count. A name listed twice ends at its later position.
        places[size_t(k)] = {true, W - w * (n + kIconSlotsBeforeEnd - i)};
    }
    return places;
}

std::vector<std::string> LensModeItems(const std::vector<FishEyeModeItem>& list, const std::string& mode) {
    std::vector<std::string> items;
    for (const FishEyeModeItem& item : list) {
        if (item.sModeName != mode) continue;
        // With iModeNum2 at 0, iModeNum1 is a count: 4 gives "1" to "4". Otherwise the two are
        // zero-based bounds, iModeNum2 the lower: 4 and 7 give "5" to "8".
        const int first = item.iModeNum2 == 0 ? 0 : item.iModeNum2;
        const int last = item.iModeNum2 == 0 ? item.iModeNum1 - 1 : item.iModeNum1;
        // A range from the database is held to 32 sub-views.
        for (int v = first; v <= last && v < first + kMaxLensItems; ++v)
            items.push_back(std::to_string(v + 1));
    }
    return items;
}

FishEyeModes::FishEyeModes(LiveGrid& grid, IFishEyeRecorder& recorder)
    : m_grid(grid), m_recorder(&recorder) {}

FishEyeModes::~FishEyeModes() = default;

void FishEyeModes::Log(const char* step, const std::string& description) {
    m_grid.LogError(step, description);
}

void FishEyeModes::Unreachable() {
    m_grid.GetHooks().showInfo(Module_PublicFunction::GetLangText(kTextNotConnected),
                               Module_PublicFunction::GetLangText(kTextInformation));
}

int16_t FishEyeModes::IconPicture(int k) const {
    return m_grid.Frame(0).fishEyePicture[size_t(k)];
}

// Puts all six icons back to their unhighlighted picture, so that at most one highlight is left
// once FishEyeModeIconChange sets its own.
void FishEyeModes::NormalPictures() {
    m_grid.EditFrame(0, [](TileFrame& f) {
        for (int k = 0; k < kFishEyeIcons; ++k)
            f.fishEyePicture[size_t(k)] = int16_t(kFishEyeFirstPicture + 2 * k);
    });
}

void FishEyeModes::CheckFishEye() {
    const auto c = int16_t(m_grid.Pane(0).lCurrentChannel());
    if (c < 0) return;
    iFishEyeRec = int16_t(c / kChannels);
    iFishEyeCH = int16_t(c % kChannels);
    if (!ValidChannel(iFishEyeRec, iFishEyeCH) ||
        Recorder(iFishEyeRec).sSub_CH_MD_FishEyeModeList[size_t(iFishEyeCH)].empty()) {
        // Both become -1, which ValidChannel refuses, so later clicks and mode changes touch no
        // recorder.
        iFishEyeRec = iFishEyeCH = -1;
        return;
    }
    const TileFrame& first = m_grid.Frame(0);
    const auto places =
        FishEyeIconPlaces(Recorder(iFishEyeRec).sSub_CH_MD_FishEyeModeList[size_t(iFishEyeCH)],
                          first.title.width, first.stateMark.width);
    {
        // Lives only for this block, so it is gone before the mode lookup below edits the frame
        // again.
        const LiveGrid::Update update(m_grid);
        for (int k = 0; k < kFishEyeIcons; ++k)
            if (places[size_t(k)].visible) m_grid.SetFishEyeIcon(k, places[size_t(k)].left, true);
        NormalPictures();
    }
    const std::string& mode = Recorder(iFishEyeRec).sFishEyeMode[size_t(iFishEyeCH)];
    // A known mode is shown at once from g_ZelmInfo; only an unknown one costs a request.
    if (mode.empty())
        GetFishMode(iFishEyeRec, iFishEyeCH);
    else
        FishEyeModeIconChange(mode);
}

void FishEyeModes::GetFishMode(int16_t rec, int16_t ch) {
    if (!ValidChannel(rec, ch)) {
        Log("GetFishMode", "no channel " + std::to_string(rec) + "-" + std::to_string(ch));
        return;
    }
    // The reply can arrive after this object is gone. The weak pointer expires together with
    // m_alive, and the callback checks it before touching any member.
    const std::weak_ptr<int> alive = m_alive;
    auto done = [this, alive, rec, ch](const std::string& m) {
        if (alive.expired()) return;
        ZelmInfo& z = Recorder(rec);
        const auto& list = z.FishEyeModeList[size_t(ch)];
        if (!m.empty() && std::none_of(list.begin(), list.end(),
                                       [&](const FishEyeModeItem& item) { return item.sModeName == m; })) {
            Log("GetFishMode", "the recorder names the mode \"" + m + "\", which the channel does not list");
            return;
        }
        z.sFishEyeMode[size_t(ch)] = m;
        // The icons are those of tile 0's channel; a reply for another
        // channel (tile 0 changed meanwhile) only stores its mode.
        if (m_grid.iSplitMode == 1 && rec == iFishEyeRec && ch == iFishEyeCH) FishEyeModeIconChange(m);
        // The lens list belongs to the channel under PTZ control, so it is refreshed even when the
        // icons were left alone.
        if (m_grid.Tiles().lPTZCh_Enable == -1) return;
        if (z.sSub_CH_MD_FishEyeModeList[size_t(ch)].empty()) return;
        SetFishEyeSupport();
    };
    switch (m_recorder->GetFishMode(rec, ch, done)) {
        case IFishEyeRecorder::Sent::Sent:
            break;
        case IFishEyeRecorder::Sent::Unreachable:
            Unreachable();
            break;
        case IFishEyeRecorder::Sent::NotSent:
            // The callback will not be run by the recorder here, so it is run directly with the
            // empty mode, as for a failed read.
            done("");
            break;
    }
}

bool FishEyeModes::SetFishMode(int16_t rec, int16_t ch, const std::string& mode) {
    if (!ValidChannel(rec, ch)) return false;
    switch (m_recorder->SetFishMode(rec, ch, mode)) {
        case IFishEyeRecorder::Sent::Sent:
            return true;
        case IFishEyeRecorder::Sent::Unreachable:
            Unreachable();
            return false;
        case IFishEyeRecorder::Sent::NotSent:
            Log("SetFishMode", "the mode \"" + mode + "\" was not sent");
            return false;
    }
    // Reached only by a value outside the three enumerators.
    return false;
}

void FishEyeModes::FishEyeModeIconChange(const std::string& sMode) {
    const bool known = ValidChannel(iFishEyeRec, iFishEyeCH);
    // CheckFishEye passes a reference to this very string; assigning it to itself leaves it
    // unchanged.
    if (known) Recorder(iFishEyeRec).sFishEyeMode[size_t(iFishEyeCH)] = sMode;
    NormalPictures();
    const int k = known ? FishEyeModeIndex(Recorder(iFishEyeRec).sFishEyeMode[size_t(iFishEyeCH)]) : -1;
    if (k >= 0)
        m_grid.EditFrame(0, [k](TileFrame& f) {
            // Mode k uses pictures 25 + 2k and 26 + 2k, so "quad" (k = 2) goes from 29 to 30.
            f.fishEyePicture[size_t(k)] = int16_t(kFishEyeFirstPicture + 2 * k + 1);
        });
    if (m_hooks.focusTile0) m_hooks.focusTile0();
}

void FishEyeModes::SwitchFishEyeMode(const std::string& mode) {
    if (!ValidChannel(iFishEyeRec, iFishEyeCH)) return;
    // An empty mode means the read has not completed or has failed, so the click is dropped.
    if (Recorder(iFishEyeRec).sFishEyeMode[size_t(iFishEyeCH)].empty()) return;
    if (FishEyeModeIndex(mode) >= 0 && SetFishMode(iFishEyeRec, iFishEyeCH, mode))
        FishEyeModeIconChange(mode);
    // Runs after a failed send too; the list is then rebuilt from the mode still stored.
    if (m_grid.Tiles().lPTZCh_Enable != -1) SetFishEyeSupport();
}

void FishEyeModes::FishEyeIconClick(int k) {
    // The order must match kFishEyeModeNames, since k indexes both.
    static constexpr void (FishEyeModes::*kClick[kFishEyeIcons])() = {
        &FishEyeModes::Img_Fish_original_Click, &FishEyeModes::Img_Fish_panorama_Click,
        &FishEyeModes::Img_Fish_quad_Click,     &FishEyeModes::Img_Fish_quad_source_Click,
        &FishEyeModes::Img_Fish_double_Click,   &FishEyeModes::Img_Fish_triple_Click,
    };
    if (k >= 0 && k < kFishEyeIcons) (this->*kClick[k])();
}

void FishEyeModes::SetFishEyeSupport() {
    const int32_t g = m_grid.Tiles().lPTZCh_Enable;
    const int rec = g / kChannels;
    const int ch = g % kChannels;
    if (g < 0 || !ValidChannel(rec, ch)) return;
    const ZelmInfo& z = Recorder(rec);
    // A channel without fisheye modes leaves the lens list as it is; the hook is not called with
    // an empty list.
    if (z.sSub_CH_MD_FishEyeModeList[size_t(ch)].empty()) return;
    if (m_hooks.setLensModes)
        m_hooks.setLensModes(LensModeItems(z.FishEyeModeList[size_t(ch)], z.sFishEyeMode[size_t(ch)]));
}

}  // namespace livegrid

// The view modes of a fisheye channel in the live grid: in split 1 tile 0
// shows one icon per mode the channel supports, the active one highlighted,
// and a click sends that mode to the recorder; the PTZ panel's lens-mode
// list follows the mode of the channel under PTZ control.
//
// The recorder is reached through IFishEyeRecorder, which never waits: a
// read completes later (within its 3 s bound, empty when it failed), a set
// is sent and not awaited. Rules of this model that go beyond the bare steps:
// - Until the read completes the mode is not known, so a click does nothing.
// - A read that completes for a channel tile 0 no longer shows stores its
//   mode but leaves the icons alone.
// - A reply naming no mode of the channel's list changes nothing (one log
//   line); a failed read stores the empty mode, so the next entry asks again.
// - A mode is highlighted only when its set was sent.
// - A list item that is unknown or empty keeps its place without an icon;
//   a lens range holds 1 to 32 items whatever the database says.
//
// Everything runs on the UI thread.
#pragma once

#include "client/grid/LiveGridSeams.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct FishEyeModeItem;

namespace livegrid {

class LiveGrid;

inline constexpr const char* kFishEyeModeNames[kFishEyeIcons] = {
    "original", "panorama", "quad", "quad_source", "double", "triple",
};
// The icons' pictures in ImageList2: mode k normal, active is one more.
inline constexpr int16_t kFishEyeFirstPicture = 25;
inline constexpr int kMaxLensItems = 32;

// The icon of a mode text (exact, case-sensitive), -1 for none.
int FishEyeModeIndex(const std::string& mode);

// Where the icons of a mode list go: icon k's left in twips, or hidden.
// W is the width of tile 0's title, w that of its state mark.
struct FishEyeIconPlace {
    bool visible = false;
    double left = 0;
    bool operator==(const FishEyeIconPlace&) const = default;
};
std::array<FishEyeIconPlace, kFishEyeIcons> FishEyeIconPlaces(const std::string& modeList, double W,
                                                              double w);

// The lens-mode list's items for the current mode: the sub-view numbers of
// every item of the list whose name is the mode.
std::vector<std::string> LensModeItems(const std::vector<FishEyeModeItem>& list, const std::string& mode);

// The recorder of a fisheye channel, without waiting.
class IFishEyeRecorder {
public:
    enum class Sent : uint8_t { Sent, Unreachable, NotSent };
    virtual ~IFishEyeRecorder() = default;
    // Asks the mode of (rec, ch); `done` runs later on the UI thread with
    // the mode text, empty when the read failed or its bound passed.
    // Unreachable: nothing was asked and `done` never runs.
    virtual Sent GetFishMode(int16_t rec, int16_t ch, std::function<void(const std::string&)> done) = 0;
    // Sends the mode of (rec, ch); no reply is awaited.
    virtual Sent SetFishMode(int16_t rec, int16_t ch, const std::string& mode) = 0;
};

class FishEyeModes {
public:
    struct Hooks {
        // The lens-mode list: filled with these items and shown with the
        // first selected; hidden when there are none.
        std::function<void(const std::vector<std::string>& items)> setLensModes;
        // The keyboard focus to tile 0's video pane.
        std::function<void()> focusTile0;
    };

    FishEyeModes(LiveGrid& grid, IFishEyeRecorder& recorder);
    ~FishEyeModes();
    Hooks& GetHooks() { return m_hooks; }
    void SetRecorder(IFishEyeRecorder& recorder) { m_recorder = &recorder; }

    // The fisheye channel of tile 0 in split 1, -1 none.
    int16_t iFishEyeRec = -1;
    int16_t iFishEyeCH = -1;

    void CheckFishEye();
    void GetFishMode(int16_t rec, int16_t ch);
    // True when the mode was sent.
    bool SetFishMode(int16_t rec, int16_t ch, const std::string& mode);
    void FishEyeModeIconChange(const std::string& sMode);
    void SwitchFishEyeMode(const std::string& mode);
    void SetFishEyeSupport();
    // A click on fisheye icon k: the handler of its mode.
    void FishEyeIconClick(int k);
    // The icons' click handlers, each switching to its own mode.
    void Img_Fish_original_Click() { SwitchFishEyeMode(kFishEyeModeNames[0]); }
    void Img_Fish_panorama_Click() { SwitchFishEyeMode(kFishEyeModeNames[1]); }
    void Img_Fish_quad_Click() { SwitchFishEyeMode(kFishEyeModeNames[2]); }
    void Img_Fish_quad_source_Click() { SwitchFishEyeMode(kFishEyeModeNames[3]); }
    void Img_Fish_double_Click() { SwitchFishEyeMode(kFishEyeModeNames[4]); }
    void Img_Fish_triple_Click() { SwitchFishEyeMode(kFishEyeModeNames[5]); }

    // The picture icon k shows (ImageList2).
    int16_t IconPicture(int k) const;

private:
    void NormalPictures();
    void Unreachable();
    void Log(const char* step, const std::string& description);

    LiveGrid& m_grid;
    IFishEyeRecorder* m_recorder;
    Hooks m_hooks;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace livegrid

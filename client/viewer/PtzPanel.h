// The preset page of the main viewer's PTZ panel without widgets: the
// recorder and channel boxes (CmbPtz_Zelm, CmbPtz_CH), the presets
// (cmbPreset), the patrol button (Cmd_Patrol) and their enabled states; the
// form's widgets mirror State() after each change (the `changed` seam).
//
// The boxes act on the "combo channel", apart from the channel under PTZ
// control of the tiles (lPTZCh_Enable). Choosing a channel loads its
// presets and the state of its patrol or preset sequence; choosing a preset
// turns the camera there; the patrol button reads the state and starts or
// stops; ClosePTZ (a tile drag) stops what runs and releases the panel.
// Three device types differ:
//
//   "CaddowVorn"  XML: preset list, patrol over the named presets
//   "Zelm740"     XML: preset list, the channel's stored sequence 1
//   other         group 8 of the own recorders' template for the presets,
//                 the camera parameter "presetseq" (only "Zelm" switches it)
//
// Nothing waits for a recorder: queries go out through PtzRequests and the
// handler's next steps run in the continuation; while a query of the panel
// runs the page takes no input (State().busy). A newer choice or a release
// makes the answers of the older one count for nothing. Commands that
// change something are sent without waiting and not followed up.
//
// Everything runs on the UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/viewer/MainViewerView.h"
#include "common/command/PtzCommands.h"

namespace mainviewer {

// The device command control as the panel uses it (common/command/PtzCommands.h).
using ::PtzRequests;

struct PtzPanelState {
    std::vector<std::string> recorders;  // "<number>:<name>"
    std::vector<std::string> channels;   // "<channel number>:<name>"
    std::vector<std::string> presets;    // "<preset number>:<name>"
    int recorder = -1;                   // current item, -1 none
    int channel = -1;
    int preset = -1;
    bool presetEnabled = true;
    bool patrolEnabled = false;
    int32_t patrolText = 117;  // 117 "Start", 118 "Stop": caption and tool tip
    bool busy = false;         // a query of the panel runs: no input
};

class PtzPanel {
public:
    static constexpr int32_t kTextStart = 117;
    static constexpr int32_t kTextStop = 118;
    static constexpr int32_t kTextNotConnected = 77;
    static constexpr int32_t kPresetGroup = 8;
    static constexpr int32_t kPresetListItem = 2;
    static constexpr int32_t kGotoPresetItem = 3;
    static constexpr int32_t kPresetSeqTimeoutSec = 60;

    struct Seams {
        PtzRequests* requests = nullptr;
        // An information box of the main viewer with string-table text n.
        std::function<void(int32_t text)> message;
        // The widgets mirror State().
        std::function<void()> changed;
        // The PTZ channel released: lPTZCh_Enable and the streaming
        // control's PTZ channel -1, lens modes hidden, lPTZVideo -1, the
        // tiles' PTZ icons redrawn.
        std::function<void()> releasePtz;
        // lPTZCh_Enable, bLensModeLoading, SetJoystick of the lens choice.
        std::function<int32_t()> ptzChannel;
        std::function<bool()> lensModeLoading;
        std::function<void(int32_t channel)> setJoystick;
        // The speed bar's value.
        std::function<double()> speed;
        // g_ZelmAlive by default.
        std::function<bool(int16_t rec)> reachable;
        // bPTZEn of the login user's group by default.
        std::function<bool()> ptzRight;
        // An error trapped in a handler: its source and description.
        std::function<void(const std::string& source, const std::string& description)> log;
    };

    explicit PtzPanel(Seams seams);
    PtzPanel(const PtzPanel&) = delete;
    PtzPanel& operator=(const PtzPanel&) = delete;

    const PtzPanelState& State() const { return m_state; }
    bool bPresetLoading = false;

    // The boxes filled by the offering rule, neither with a current item
    // (the window's start and the release's refill).
    void Fill(const PtzLists& lists);

    // ---- events (index: the box's new current item)
    void CmbPtz_Zelm_Click(int index);
    void CmbPtz_CH_Click(int index);
    void cmbPreset_Click(int index);
    void Cmd_Patrol_Click();
    void Cmb_LensMode_Click();
    void ClosePTZ();

    // ---- the texts
    // The eight "number:name" items of a preset-list reply, joined by ",".
    static std::string GetPresetListString(const std::string& reply);
    // The presets of a plain-family group-8 preset list (item 2).
    static std::vector<std::string> PlainPresetItems(const std::string& list);
    // The index an item names: its number before the first ":" minus 1; -1
    // for an empty or unreadable text.
    static int IndexOf(const std::string& item);
    // Whether an item has a name after its first ":".
    static bool Named(const std::string& item);

private:
    enum class Family : uint8_t { Vorn, Vorn740, Plain };
    static Family FamilyOf(const std::string& deviceType);

    // The recorder and channel indexes of the current items; false when
    // either box has no current text or names no slot.
    bool ComboChannel(int16_t& rec, int16_t& ch) const;
    bool Reachable(int16_t rec) const;
    void Changed();
    void Log(const char* procedure, const std::string& description);
    // A continuation that runs only while no newer choice or release came.
    PtzRequests::Done Current(std::function<void(bool, const std::string&)> next);

    void LoadVorn(int16_t rec, int16_t ch, Family family);
    void LoadPlain(int16_t rec, int16_t ch);
    void FinishChannelChoice();
    void SetPatrolText(int32_t text);

    Seams m_seams;
    PtzPanelState m_state;
    uint64_t m_generation = 0;
};

}  // namespace mainviewer

// Page 4 of the setup window, its first tab: the recorder and PTZ camera
// choice, the live tile, the preset list's pictures, the lens, view and
// speed choices, and the PTZ pad, over the working recorder table
// g_ZelmInfoEdit (and g_VornInfoEdit for the Vorn flags). The form draws
// Show() after every `changed`; the tile, the message box and the device
// requests are seams.
//
//   PresetPageLogic logic(seams);
//   logic.OpenPresetConfigViewFrame();   // the page opened: everything afresh
//   logic.CmbZelmSel_fm4_Click(0);       // the first listed recorder
//   logic.cmbCamSel_Click(1);            // its second PTZ camera: checked, then live
//   logic.imgPTZ_Click(0);               // Up pressed ...
//   logic.ImgPTZ_MouseUp();              // ... and released: its stop
//
// The choice is kept as typed indexes (recorder slot, channel slot); the
// combo texts "n:name" are display only. Choosing a camera asks the
// recorder whether it answers (kCheckSec) and, for a fisheye camera, its
// display mode (kFishModeSec) without waiting: the next steps run in the
// continuations, and a newer choice makes an older one's continuations do
// nothing. A named preset chosen in the list is gone to; Submit stores the
// camera's position under it on the recorder (the working copy changes only
// once the recorder took it) and asks the tile for its picture, which
// arrives later as a bitmap and becomes the preset's 135 x 97 JPEG; the
// list can be read back from the recorder, a name it changed marked "(*)".
// Everything runs on the UI thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/command/PtzCommands.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"

class DeviceRequests;
struct DeviceReply;
struct DeviceRequest;

class PresetPageLogic {
public:
    static constexpr int kPresets = 8;
    static constexpr int kButtons = 11;
    static constexpr int kViewIds = 4;
    static constexpr int32_t kCheckSec = 2;
    static constexpr int32_t kFishModeSec = 3;
    static constexpr int32_t kTextDisconnection = 222;
    static constexpr int kSequenceTab = 1;
    static constexpr int kDefaultDwell = 3;  // the list's fourth choice, 5 seconds
    static constexpr const char* kNoImage = "NoImage.gif";
    static constexpr const char* kSource = "Form_Initial";
    // The preset list, the edit fields and the store.
    static constexpr int kSubmit = 1;  // cmdPreset(1)
    static constexpr std::size_t kNameLength = 15;
    static constexpr int32_t kKeyBackspace = 8;
    static constexpr int32_t kPresetGroup = 8;
    static constexpr int32_t kPresetReadSec = 5;
    static constexpr int32_t kTextChooseFirst = 499;
    static constexpr int32_t kTextNameUsed = 500;
    static constexpr int32_t kTextSettingFail = 722;
    static constexpr const char* kSyncMark = "(*)";
    static constexpr const char* kTmpPicture = "PresetTmpPic.bmp";

    // One choice of a combo: the slot it names and the text shown.
    struct Item {
        int16_t index = 0;
        std::string text;
        bool operator==(const Item&) const = default;
    };

    // What the page shows.
    struct View {
        std::vector<Item> recorders;  // CmbZelmSel_fm4 and the tour tab's Cmb_SeqZelm
        int recorderItem = -1;        // the chosen item of `recorders`
        std::vector<Item> channels;   // cmbCamSel
        int channelItem = -1;
        bool channelsEnabled = false;
        bool lensShown = false;   // lb_LensMode, Cmb_LensMode
        int lensItem = 0;         // 0 "L", 1 "R"
        bool speedShown = false;  // lbSpeed, prgSpeed
        double speedMin = 1, speedMax = 10, speedValue = 5;
        bool viewIdShown = false;  // frmFishEyeVideoID
        int viewIdItem = -1;       // cmbVideoID: 0..3 for "1".."4", -1 none
        // The preset pictures' files (empty until a camera is chosen) and the
        // list's items (listed once the recorder answered).
        std::vector<std::string> presetPictures;
        int picturesRead = 0;  // counts the times the pictures were read (a file may change under its name)
        std::vector<std::string> presetItems;
        bool presetButtonsEnabled = false;  // "Go To Preset", "Submit"
        std::string presetNo;               // lbPresetNo: the preset being edited
        std::string presetName;             // txtPresetName
        bool presetEditEnabled = true;      // fra_PresetEdit and its controls
        int tab = 0;
        std::vector<int> dwell;  // Cmb_Dwell's seconds
        int dwellItem = -1;
    };

    struct Seams {
        ZelmInfoArray* zelm = nullptr;        // g_ZelmInfoEdit by default
        const VornInfoArray* vorn = nullptr;  // g_VornInfoEdit by default
        DeviceRequests* requests = nullptr;   // the page's scope
        PtzCommands* ptz = nullptr;           // the one PTZ command path
        // The tile: detached and cleaned; connected to a channel.
        std::function<void()> detachVideo;
        std::function<void(int32_t globalChannel, const ZelmInfo& z, int channel)> connectVideo;
        // The tile's picture size in pixels (the two-lens items).
        std::function<std::pair<int, int>()> pictureSize;
        // An information box with string-table text n.
        std::function<void(int32_t text)> inform;
        // A box with the warning icon and string-table text n.
        std::function<void(int32_t text)> warn;
        // The focus to the preset list (false) or to the name field (true).
        std::function<void(bool nameField)> focus;
        // Asks the tile's picture as folder/base_1.bmp (reported later to
        // Dravik_OnGetSnapshot); returns the key the report will carry.
        std::function<int32_t(const std::string& folder, const std::string& base)> takeSnapshot;
        // The reported bitmap made into the preset's JPEG thumbnail through
        // the temporary bitmap; false when it could not be.
        std::function<bool(const std::string& bitmap, const std::string& temporary, const std::string& jpeg)>
            thumbnail;
        // The preset pictures' folder; g_AppPath + "/Images/PresetImage" by default.
        std::string presetFolder;
        // The picture of a preset without its own: NoImage.gif of the preset
        // folder, by default the one beside the programs while the
        // installation's folder holds none.
        std::string placeholder;
        std::function<bool(const std::string& path)> fileExists;  // the file system's by default
        std::function<void()> changed;
        // A trapped error: its procedure and description (the error log by default).
        std::function<void(const std::string& procedure, const std::string& description)> log;
    };

    explicit PresetPageLogic(Seams seams);
    ~PresetPageLogic();
    PresetPageLogic(const PresetPageLogic&) = delete;
    PresetPageLogic& operator=(const PresetPageLogic&) = delete;

    void OpenPresetConfigViewFrame();
    void CmbZelmSel_fm4_Click(int item);
    void cmbCamSel_Click(int item);
    void Tab_PTZ_Click(int tab);
    void Cmb_LensMode_Click(int item);
    void cmbVideoID_Click(int item);

    // The pad: button Index 0..10 pressed, and released.
    void imgPTZ_Click(int16_t Index);
    void ImgPTZ_MouseUp();
    // A click on the speed bar at x of its width.
    void prgSpeed_MouseDown(double x, double width);

    // The preset list and its edit fields: a preset chosen (a named one is
    // also gone to), the name typed, Submit (index 1) stores it on the
    // recorder, the list read back from the recorder.
    void lstPreset_ItemClick(int item);
    // Whether a key typed into the name field (holding `length` characters) passes.
    static bool txtPresetName_KeyPress(int32_t key, std::size_t length);
    void txtPresetName_Change(const std::string& text);
    void cmdPreset_Click(int index);
    void cmdSyncZelm_Click();
    // A picture the streaming control reports; only one this page asked for counts.
    void Dravik_OnGetSnapshot(int32_t id, int32_t index, const std::string& path);

    const View& Show() const { return m_view; }
    // The chosen recorder and channel slots; -1 while none.
    int16_t iSelZelm() const { return m_rec; }
    int16_t iSelCH() const { return m_ch; }
    // A camera choice waits for the recorder.
    bool Waiting() const { return m_waiting > 0; }

    // A stored speed range "min,max" read: nullopt-like {false} when it is
    // not two numbers (taken as no range).
    struct SpeedRange {
        bool valid = false;
        double min = 0, max = 0;
        bool single = false;  // both parts the same text
    };
    static SpeedRange ParseSpeedRange(const std::string& range);

private:
    ZelmInfo& Recorder() const;
    void Changed();
    void Log(const std::string& procedure, const std::string& description);
    void ResetPresets();
    void Reached(uint64_t choice);
    void ApplySpeedRange(const std::string& range);
    void GetFishMode(uint64_t choice);
    void FishModeRead(const std::string& mode);
    PtzSteering Steering() const;
    void LoadPresetPictures();
    void FillPresetItems();
    // The recorder rec asked whether it answers; then(true) when it does.
    void Check(int16_t rec, std::function<void(bool reached)> then);
    void Ask(int16_t rec, const DeviceRequest& request, std::function<void(const DeviceReply&)> then);
    struct StoreJob;
    void GoTo(int16_t rec, int16_t ch);
    void StoreXml(const std::shared_ptr<StoreJob>& job);
    void StoreGroup(const std::shared_ptr<StoreJob>& job);
    void SendPresetList(const std::shared_ptr<StoreJob>& job);
    void StoreFailed(bool warning);
    void Stored(const std::shared_ptr<StoreJob>& job);
    void SyncXml(int16_t rec, int16_t ch, uint64_t run);
    void SyncGroup(int16_t rec, int16_t ch, uint64_t run);

    Seams m_seams;
    View m_view;
    int16_t m_rec = -1;
    int16_t m_ch = -1;
    uint64_t m_choice = 0;
    uint64_t m_syncRun = 0;
    bool m_storing = false;
    // Pictures asked for and not yet reported: the key and the base name.
    std::vector<std::pair<int32_t, std::string>> m_snapshots;
    int m_waiting = 0;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

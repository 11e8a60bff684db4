// The camera settings window's rules, apart from its widgets: one recorder
// slot opened into the window's working copies, its recorder frame, the
// channel grid, and for the channel clicked its camera settings with only
// the controls its family and state allow. The window (Form_CameraSetting)
// copies View() into its widgets after each call and writes back what the
// operator typed or chose.
//
//   CameraSettingLogic logic(seams);
//   logic.Form_Load(true);           // opened to modify a slot
//   logic.ModifyZelm(3);             // slot 3: copies, grid, alive check
//   logic.Grid_Zelm_SubCh_MouseDown(2);  // channel 2 into the camera frame
//
// The window edits the working copies of CameraSettingRecords.h, copied
// from the setup program's working lists when a slot opens; nothing goes
// back before Save.
//
// Nothing here waits. The alive check started for the slot answers later
// by event (it sets g_ZelmAlive); a channel click reads the flag as it is at
// that moment. The window's device flows (detecting the recorder and its
// cameras, applying, removing, searching, saving) go through the seams:
// the device requests, the questions and the dialogs.
//
// The stream lists: a display (DisplayCameraSetting, a Vorn channel's
// ShowDetectCamInfoToField) fills them with bComboFilling set; an
// operator's choice in one of them (the window first sets its selection in
// the view) recomputes in one call what depends on it, so the lists'
// handlers never run from the program's own fills.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/command/DeviceRequestRunner.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "platform/rt/Clock.h"
#include "setup/cameras/CameraApplier.h"
#include "setup/cameras/CameraSettingRecords.h"
#include "setup/cameras/CameraSettingView.h"
#include "setup/cameras/CameraStreamEngine.h"
#include "setup/cameras/RecorderDetector.h"
#include "setup/cameras/StreamChoices.h"
#include "setup/grid/Module_PublicFunction_Grid.h"

namespace CameraSetting {

// What a channel click unlocks: the power level; camera detection and
// search; Apply; Remove; the stream lists (format, resolution, details);
// the camera's text boxes.
struct CameraEnables {
    bool power = false;
    bool detect = false;
    bool apply = false;
    bool remove = false;
    bool streams = false;
    bool texts = false;
    bool operator==(const CameraEnables&) const = default;
};

// By the slot's device type (exact text), whether the channel has a camera
// address, and for "Zelm740" whether the recorder answered its alive check:
//   "Zelm"                      everything; Apply and Remove only with a camera
//   "Zelm740" reachable         the same
//   "Zelm740" not reachable     the power level and Apply with a camera, else nothing
//   "CaddowVorn"                the same as "Zelm740" not reachable
// Any other type ("Zelm300" too) changes nothing: nullopt.
std::optional<CameraEnables> EnableRules(const std::string& deviceType, bool configured, bool alive);

// Longest texts the boxes take.
inline constexpr int kRecorderBoxMaxLength = 25;  // TextZelm(0), (2), (3), (4)
inline constexpr int kCameraNameMaxLength = 63;   // txtCam(0)
inline constexpr int kCameraPortMaxLength = 5;    // txtCam(2)

// Captions the window composes rather than takes from a tag.
std::string RecorderFrameCaption();  // Frame1(0)
std::string RecorderNameCaption();   // Label1(2)
std::string RecorderSlotCaption();   // Label1(8)
std::string WindowCaption();

}  // namespace CameraSetting

class CameraSettingLogic {
public:
    using Answer = std::function<void(Module_PublicFunction::MsgBoxResult)>;
    // A question or notice over the window, answered by continuation.
    using AskFn = std::function<void(const std::string& text, const MsgBoxStyle& style, Answer then,
                                     const std::string& caption)>;
    // The dialogs the window opens over itself.
    enum class Dialog : uint8_t { SelectChannels, SearchCameras };
    using OpenDialogFn = std::function<void(Dialog dialog, std::function<void(int result)> then)>;
    // Starts the alive check of a recorder slot (index 0..15); returns at
    // once, the answer sets g_ZelmAlive later.
    using AliveCheckFn = std::function<void(int16_t index, const std::string& address, int32_t port,
                                            const std::string& user, const std::string& password)>;

    struct Seams {
        // The window's device requests (its busy indicator shows them).
        DeviceRequests* requests = nullptr;
        AskFn ask;
        OpenDialogFn openDialog;
        // What fills the stream lists; nullptr: StreamChoices.
        CameraSetting::StreamEngine* streams = nullptr;
        AliveCheckFn aliveCheck;
        // The flows' time; nullptr: rt::GetClock().
        const rt::Clock* clock = nullptr;
        // How the channel grid measures its texts when its columns are fitted.
        GridWindow gridWindow;
        // The view changed after a request's answer.
        std::function<void()> changed;
        // Detect: whether a host name resolves; the channel dialog.
        AddZelmLogic::Resolver resolve;
        SelectCHLogic::Opener selectChannels;
        // The default device account; empty: the installation's.
        std::function<DeviceCredentialsSetting::Credentials()> defaultAccount;
        // The focus to recorder box TextZelm(box), camera box txtCam(box).
        std::function<void(int16_t box)> focusRecorderBox;
        std::function<void(int16_t box)> focusCameraBox;
        // Save's removal of an emptied slot (0..15) with what hangs on it,
        // and the follow-ups of a stored slot (the login user's patterns and
        // full-screen sequences); either may be empty.
        std::function<void(int16_t slot)> removeZelm;
        std::function<void()> afterSave;
        // The window closes: saved (or removed) or cancelled.
        std::function<void(bool saved)> close;
    };

    explicit CameraSettingLogic(Seams seams);
    ~CameraSettingLogic();
    CameraSettingLogic(const CameraSettingLogic&) = delete;
    CameraSettingLogic& operator=(const CameraSettingLogic&) = delete;

    // The load step. bModify: opened to modify a slot (ModifyZelm follows);
    // otherwise the slot list offers every free slot. The recorder's account
    // boxes start with the installation's default device account.
    void Form_Load(bool bModify);
    // Opens slot iIndex (1..16) → false for any other number (logged),
    // nothing changed.
    bool ModifyZelm(int16_t iIndex);
    // The slot open, 1..16; 0 before one is.
    int16_t GetZelmID() const { return iZelmID_; }

    // The channel grid: the empty grid, and its rows from the working copy.
    void Grid_Zelm_SubCh_Draw();
    void FillChannelDetail();
    // A click on grid row `row` (0 the header, r channel row r): the header
    // and rows past the channel count do nothing.
    void Grid_Zelm_SubCh_MouseDown(int row);
    // The channel of the selected row into the camera frame.
    void DisplayNetworkSetting();
    // The stream lists of the channel shown: iLevel 0 all of them, 1 all but
    // the format, 2 all but the format and the resolution.
    void DisplayCameraSetting(int16_t iLevel);
    // Empties and locks the camera frame.
    void ClearCameraFields();

    // Detect (RecorderDetector.h): the grid is emptied, the recorder of the
    // boxes read; once it ends the grid is filled again (unless the boxes
    // were refused), and after a complete detection the camera frame is
    // emptied and locked, Save and Cancel are open, the account boxes show
    // the account the recorder took and its alive check starts. Detect is
    // locked meanwhile.
    void Cmd_Detect_Click();
    bool Detecting() const { return detector_.Running(); }
    // The camera frame's Detect (CameraDetector.h): the camera boxes are
    // checked in order (name 603, address 604, an address that is neither
    // dotted IPv4 nor a resolving name 554, the recorder answering
    // "/getgid.cgi" within 2 s or 609, port 605 (also when no number
    // 1..65535), user 606, password 607; the box focused). Then "Zelm" asks
    // "/system/detectcam.cgi" (the stored camera of the channel: by its
    // channel, 60 s; else 180 s) and shows the streams of its reply (608 and
    // the reply when it holds no "OK"; 73 when a stream is unusable, the
    // streams shown before kept); "Zelm740" asks CAMERA_DETECT
    // (GetRemoteConfig; a failure's text with caption 570); any other type
    // asks nothing. Apply opens after a detection and for the types without
    // one. Detect is locked meanwhile; a read given up ends it silently.
    void cmdDetectCam_Click();
    bool CameraDetecting() const { return camDetecting_; }

    // 0 Apply, 1 Remove (CameraApplier.h), on the recorder of the last
    // detection. Afterwards: the power level alone, or a completed Apply or
    // Remove, or a declined question → the grid drawn again and the camera
    // frame emptied (after a completed one Cancel stays locked: the
    // recorder has changed); a refused command → the frame emptied; a value
    // that did not read back → the frame kept. ApplyTick() ends the pause
    // before the read-back.
    void cmbeditCam_Click(int16_t Index);
    bool Applying() const { return applier_.Running(); }
    void ApplyTick() { applier_.Tick(); }

    // 0 Save (SlotSaver.h): a refusal's notice and focus; a slot without a
    // camera asks whether to remove it (Yes: removed, closed; No: text
    // 720); else stored, the follow-ups run and the window closes.
    // 1 Cancel: closes, nothing copied back.
    void Cmd_Save_Click(int16_t Index);

    // The operator's choice in a stream list, its selection already in the
    // view. A "Zelm740" slot works on what its recorder reported of the
    // camera: another video id asks the recorder (GetRemoteConfig; Apply
    // waits meanwhile and comes back enabled after an answer, as it was
    // after a failure), another format offers that format's resolutions,
    // another resolution its frame rates and bit rates. Any other slot shows
    // the stream again from its capability lists (DisplayCameraSetting 0, 1,
    // 2). The rate control (Index 1, every family) puts the quality (VBR) or
    // the bit rate (CBR) on row 2 and, for "Zelm740", refills it. Each
    // returns at once while the lists are being filled.
    void Cmb_VideoID_Click();
    void cmbFormat_Click();
    void cmbResolution_Click();
    void cmbCameraDetail_Click(int16_t Index);

    // Asks the slot's recorder to detect the camera of the channel shown
    // (CameraRemoteConfig.h); `then` gets the result once the answer is in,
    // the recorder's fields in the working copies. A port box or video id
    // that is no number, or no device requests, give -1 at once.
    void GetRemoteConfig(std::function<void(int32_t result)> then);
    // A video-id query waits for the recorder.
    bool QueryPending() const { return videoIdQuery_; }

    CameraSetting::CameraSettingView& View() { return view_; }
    const CameraSetting::CameraSettingView& View() const { return view_; }
    const std::vector<CameraSetting::CamSettingItem>& CamSetting() const { return camSetting_; }
    bool CamDetected() const { return bCamDetected_; }
    bool ComboFilling() const { return bComboFilling_; }
    int16_t DetailRow() const { return vDetailRow_; }

private:
    CameraSetting::StreamContext Streams();
    CameraSetting::StreamEngine& Engine();
    // A Vorn channel's lists from its reported capabilities.
    void ShowVornStreams(int16_t channel);
    void Log(const char* procedure, const std::string& message) const;
    void Notice(const std::string& text, const std::string& caption);
    void Detected(const RecorderDetector::Result& result);
    void CameraDetectReach();
    void CameraDetectFields();
    void CameraDetectPlain(const DeviceReply& reply);
    void Applied(CameraApplier::Outcome outcome);
    void CameraDetectEnd(int32_t text, int16_t focus = -1, const std::string& caption = "Notice",
                         const std::string& more = {});

    Seams seams_;
    RecorderDetector detector_;
    CameraApplier applier_;
    CameraSetting::StreamChoices choices_;
    CameraSetting::CameraSettingView view_;
    std::vector<CameraSetting::CamSettingItem> camSetting_;
    int16_t iZelmID_ = 0;
    bool bCamDetected_ = false;
    bool bComboFilling_ = false;
    int16_t vDetailRow_ = 0;
    bool videoIdQuery_ = false;
    bool camDetecting_ = false;
    std::array<bool, 2> editEnabled_{};
    // Continuations of requests still out check it: false once the logic
    // is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The camera settings window's Detect: the recorder of the recorder boxes is
// checked, logged in to and read, its channels chosen in the channel dialog,
// and what it reported lands in the window's working record at the very end.
// CameraSettingLogic runs it from Cmd_Detect_Click and shows the result.
//
//   RecorderDetector detector(seams, RecorderDetector::Records::Window());
//   detector.Start(slotNumber, boxes, [](const RecorderDetector::Result& r) { ... });
//
// The steps, each answer continuing the next:
//   1  the boxes (CheckInputData): name, address, port empty after trimming
//      → 553, 593, 594; an address neither dotted IPv4 nor a host name that
//      resolves → 554; exactly "127.0.0.1" → 554 (caption 570); a port that
//      is no number 1..65535 → 556. The box is focused; Outcome::InputRefused
//   2  the channels configured in every slot of the edited list
//   3  the account: both boxes empty after trimming → the installation's
//      default device account, which every request carries and the record
//      keeps (the window's boxes then show it)
//   4  "/login.cgi": 401 → 44, no reply → 221, a level other than 7 → 139,
//      any other failure → 7 (caption 570); Outcome::LoginRefused
//   5  group 28 as the add reads it (AddZelmProbe::ReadCapability): a
//      failure → the device's error text (570), logged; what cannot be taken
//      → 619, logged; no supported type, or a Vorn type without management
//      support → 619
//   6  another slot with the same address and HTTP port → 78 (570)
//   7  a plain recorder's "/getfwver.cgi" (newer events)
//   8  pointed at another device than the record holds, with 256 channels
//      configured → 716 "(256)" ("Notice")
//   9  group 26, the streaming port: a failure → its error text ("Notice"),
//      logged; none in 1..65535 → 619, logged
//   10 the channel dialog in camera-settings mode over a scratch copy of
//      the record; Submit fills its channels, Cancel keeps them, and the
//      detection goes on after either; closed by its frame → stop. The
//      dialog counts the channels of the other slots only, so the slot's own
//      channels can be ticked again when the system is full.
//   11 Vorn family: SYSTEM_GETSERVICEINFO (zone; summer time 1 when
//      DSTEnable is not 0), SYSTEM_GETDEVICEINFO (newer events from
//      CMDVersion 1.4), for a "Zelm740" CONFIG_GETTIMESETTING (zone and summer
//      time when it succeeds); no reply, or a service reply without success
//      → 7 ("Notice"), logged, stop without a refresh. Plain family: group 25
//      (zone, summer time); a failure → its error text ("Notice"), logged
//   12 the scratch record with the address, port and account into the
//      window's working records; Outcome::Detected
// Every stop before step 12 leaves the working records as they were; the
// result says whether the grid is to be filled again. A read the operator
// cancels stops silently.
//
// Everything on the UI thread; the continuations come from the resolver, the
// requests' host tick or the dialog's close, never from inside a call here.
// None runs once the detector is abandoned or gone.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/command/DeviceRequestRunner.h"
#include "common/config/DeviceCredentialsSetting.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "setup/recorders/AddZelmLogic.h"
#include "setup/recorders/SelectCHLogic.h"

class RecorderDetector {
public:
    static constexpr const char* kLogSource = "Form_CameraSetting - Cmd_Detect_Click";
    // The recorder boxes TextZelm(0..4).
    enum Box : int16_t { kNameBox = 0, kAddressBox = 1, kPortBox = 2, kUserBox = 3, kPasswordBox = 4 };
    using Boxes = std::array<std::string, 5>;

    enum class Outcome : uint8_t { Detected, InputRefused, LoginRefused, Stopped };
    struct Result {
        Outcome outcome = Outcome::Stopped;
        bool refresh = false;   // the grid is filled again from the working record
        int16_t focusBox = -1;  // the box the operator is sent to; -1 none
    };

    // A notice over the window, not waited for: its text and caption.
    using Notify = std::function<void(const std::string& text, const std::string& caption)>;

    struct Seams {
        DeviceRequests* requests = nullptr;
        Notify notify;
        AddZelmLogic::Resolver resolve;
        SelectCHLogic::Opener selectChannels;
        // The default device account; empty: the installation's.
        std::function<DeviceCredentialsSetting::Credentials()> defaultAccount;
    };

    // The records the detection reads and writes; all outlive the detector.
    struct Records {
        ZelmInfo* zelm = nullptr;  // the window's working record
        VornInfo* vorn = nullptr;
        const ZelmInfoArray* edited = nullptr;  // every slot, for counts and duplicates
        // g_ZelmInfoTmp, g_VornInfoTmp, g_ZelmInfoEdit.
        static Records Window();
    };

    RecorderDetector(Seams seams, Records records);
    ~RecorderDetector();
    RecorderDetector(const RecorderDetector&) = delete;
    RecorderDetector& operator=(const RecorderDetector&) = delete;

    // slotNumber: the window's slot 1..16. `done` runs once, after the
    // notice (if any). Ignored while a detection runs.
    void Start(int16_t slotNumber, const Boxes& boxes, std::function<void(const Result&)> done);
    bool Running() const { return static_cast<bool>(m_run); }
    // Ends a detection without writing anything or calling its `done`.
    void Abandon();

    static std::string Trimmed(const std::string& text);

private:
    struct Run;
    using Step = void (RecorderDetector::*)(const DeviceReply&);

    void CheckBoxes();
    void AfterAddress();
    void Login();
    void Send(const DeviceRequest& request, Step next);
    void OnLogin(const DeviceReply& r);
    void OnCapability(const DeviceReply& r);
    void OnFirmware(const DeviceReply& r);
    void CheckChannelLimit();
    void OnStreamingPort(const DeviceReply& r);
    void OnChannels(const SelectCHLogic::Result& result);
    void OnServiceInfo(const DeviceReply& r);
    void OnDeviceInfo(const DeviceReply& r);
    void OnTimeSetting(const DeviceReply& r);
    void OnTimeSync(const DeviceReply& r);
    void Commit();
    // The notice first, then `done`.
    void Tell(Outcome outcome, bool refresh, const std::string& text, const std::string& caption,
              int16_t focus = -1);
    void Stop(Outcome outcome, bool refresh, int16_t focus = -1);
    void StopOnGroupError(const DeviceReply& r, const std::string& caption);
    void Log(const std::string& message) const;

    Seams m_seams;
    Records m_records;
    std::unique_ptr<Run> m_run;
    uint32_t m_serial = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

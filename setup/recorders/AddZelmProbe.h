// Taking a recorder into a free slot of the setup program's working copies:
// the device is probed before anything of it is kept. The add dialog
// (AddZelmLogic) runs it from its Add; adding a recorder found on the
// network runs it the same way with the found address as the name.
//
//   AddZelmProbe probe(seams, copies);
//   probe.Start({slot, name, address, port, user, password}, [](AddZelmProbe::Outcome o) { ... });
//
// The steps, each request's answer continuing the next:
//   1  the channels configured in every recorder with an address
//   2  the account: both names empty → the installation's default device
//      account (DeviceCredentialsSetting); the account that logs in is the
//      one every later request carries and the slot keeps
//   3  "/login.cgi": 401 → text 44, no reply → 221, a level other than 7 →
//      139, no level → 7; Outcome::LoginRefused
//   4  group 28 (capability): channel count, model code, management
//      support, device type, custom events; a channel count outside 1..64 or
//      a model code that is no number → 619, logged
//   5  the device type (GetsDeviceType); none, or a Vorn type without
//      management support → 619
//   6  a slot with the same address and HTTP port → 78
//   7  a plain recorder's "/getfwver.cgi": newer events when the reply holds
//      "OK" and the fourth "."-part of its version is at least 30026804 (no
//      fourth part: none)
//   8  256 channels configured already → 716 "(256)"; Outcome::ChannelLimit
//   9  group 26: the streaming port (1..65535, else 619, logged)
//   10 the channel dialog (SelectCHLogic::Opener) over a scratch copy of the
//      slot: closed by its frame or cancelled → silent; nothing ticked → 719
//   11 Vorn family: SYSTEM_GETSERVICEINFO (zone; summer time 1 when DSTEnable
//      is not 0), SYSTEM_GETDEVICEINFO (newer events from CMDVersion 1.4, read
//      in the "C" locale), and for a "Zelm740" CONFIG_GETTIMESETTING (zone and
//      summer time when it succeeds); no reply, or a service reply without
//      success → 7, logged. Plain family: group 25 (zone item 4, summer time
//      item 3)
//   12-14 the scratch slot with the recorder's fields and its changed mark,
//      the detection defaults of its 64 channels (marked), its e-map group
//      (appended, one reordering pass) and channel icons (marked; the presets
//      of channels without a camera reset) go into the working copies at
//      once; Outcome::Added
// A group request that fails shows the device's error text and logs it;
// every log line goes under Seams::logSource. A request the operator
// cancels ends the add silently. Every stop before step 12 leaves the
// working copies as they were.
//
// Everything on the UI thread; the continuations come from the requests'
// host tick or the dialog's close, never from inside a call here. None runs
// once the probe is abandoned or gone. The records g_ServiceInfo and
// g_DeviceInfo are the replies' scratch.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/command/DeviceRequestRunner.h"
#include "common/config/DeviceCredentialsSetting.h"
#include "common/config/Module_DB_Access_Detect.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "setup/recorders/SelectCHLogic.h"

class AddZelmProbe {
public:
    static constexpr int kChannelLimit = SelectCHLogic::kChannelLimit;
    static constexpr int32_t kCapabilityGroup = 28;  // Device_Capability
    static constexpr int32_t kCapabilityItems = 12;
    static constexpr int32_t kStreamingPortGroup = 26;  // Zelm_StreamingPort
    static constexpr int32_t kTimeSyncGroup = 25;       // Zelm_TimeSync
    static constexpr int32_t kTimeSyncItems = 5;
    static constexpr int32_t kNewerEventBuild = 30026804;
    static constexpr double kNewerEventCommands = 1.4;
    static constexpr const char* kDeviceInfoCommand = "<CMD ID=\"40965\" />";

    // The working copies the add writes: the recorder slots and their Vorn
    // part, the detection settings, the e-map groups and the e-map icons.
    // All must outlive the probe.
    struct Copies {
        ZelmInfoArray* zelm = nullptr;
        VornInfoArray* vorn = nullptr;
        std::array<DetectSettingInfo, Module_DB_Access::kMaxZelm>* detect = nullptr;
        std::vector<EMapGroupInfo>* emapGroups = nullptr;
        std::array<EMapIconInfo, Module_DB_Access::kMaxZelm>* emapIcons = nullptr;

        // The setup program's (setup/shell/WorkingCopies.h): g_ZelmInfoEdit,
        // g_VornInfoEdit, g_DetectSettingEdit, g_EMapGroupEdit, g_EMapIconEdit.
        static Copies Setup();
    };

    struct Input {
        int16_t slot = 0;      // 0..15, a free one
        std::string name;      // sZelm_Name as typed
        std::string address;   // trimmed
        int32_t httpPort = 0;  // 1..65535
        std::string user;      // trimmed; both empty: the default account
        std::string password;
    };

    enum class Outcome : uint8_t {
        Added,
        LoginRefused,  // step 3 (or the default account could not be read)
        ChannelLimit,  // step 8
        Stopped,       // any other stop, told or silent
    };

    struct Seams {
        DeviceRequests* requests = nullptr;
        // An information box (caption text 570), not waited for.
        std::function<void(const std::string& text)> inform;
        SelectCHLogic::Opener selectChannels;
        // The default device account; empty: the installation's.
        std::function<DeviceCredentialsSetting::Credentials()> defaultAccount;
        std::string logSource = "Form_AddZelm - AddZelm_Click";
    };

    AddZelmProbe(Seams seams, Copies copies);
    ~AddZelmProbe();
    AddZelmProbe(const AddZelmProbe&) = delete;
    AddZelmProbe& operator=(const AddZelmProbe&) = delete;

    // Runs the steps; `done` runs once when they end (after the message, if
    // any, was shown). Ignored while a run is under way.
    void Start(const Input& input, std::function<void(Outcome)> done);
    bool Running() const { return static_cast<bool>(m_run); }
    // Ends a run without writing anything or calling its `done`.
    void Abandon();

    // The channels configured: every channel with an address of every slot
    // with an address.
    static int ChannelTotal(const ZelmInfoArray& zelm);
    // Step 7's reading of a "/getfwver.cgi" reply.
    static bool FirmwareHasNewerEvents(const std::string& reply);
    // Step 11's reading of CMDVersion (its leading number, "C" locale).
    static bool CommandsHaveNewerEvents(const std::string& cmdVersion);
    // Step 13's entry for slot `slot` named `name`, and the one reordering
    // pass after it is appended.
    static EMapGroupInfo RecorderMapGroup(int16_t slot, const std::string& name);
    static void ReorderMapGroups(std::vector<EMapGroupInfo>& groups);

    // The replies of a recorder being probed, as every probe of one reads
    // them (the add, and the camera settings window's detection).
    // Group 28: `fault` names what cannot be taken (a channel count outside
    // 1..64, a model code that is no number: text 619); the device type is
    // the program's (GetsDeviceType), empty when not supported.
    struct Capability {
        int16_t channels = 0;
        int16_t modelCode = 0;
        bool management = false;
        bool customEvent = false;
        std::string deviceType;
        std::string fault;
    };
    static Capability ReadCapability(const DeviceReply& reply, const std::string& address);
    // Group 26: the streaming port 1..65535, else 0 with `fault` set.
    static int32_t ReadStreamingPort(const DeviceReply& reply, const std::string& address,
                                     std::string& fault);
    // SYSTEM_GETSERVICEINFO: false for no reply or one without success; the
    // zone, and summer time 1 when DSTEnable is not 0.
    static bool ReadServiceInfo(const DeviceReply& reply, int16_t& zone, int16_t& summer);
    // SYSTEM_GETDEVICEINFO: false for no reply; newer events from a
    // successful reply's CMDVersion (none without success).
    static bool ReadDeviceInfo(const DeviceReply& reply, bool& newerEvents);
    // CONFIG_GETTIMESETTING: false for no reply; a successful one's zone and
    // summer time replace those given (what it does not name stays).
    static bool ReadTimeSetting(const DeviceReply& reply, int16_t& zone, int16_t& summer);
    // Group 25: the zone (item 4) and summer time (item 3), each by its
    // leading digits.
    static void ReadTimeSync(const DeviceReply& reply, int16_t& zone, int16_t& summer);

private:
    struct Run;

    void Send(const DeviceRequest& request, void (AddZelmProbe::*next)(const DeviceReply&));
    void OnLogin(const DeviceReply& reply);
    void OnCapability(const DeviceReply& reply);
    void OnFirmware(const DeviceReply& reply);
    void CheckChannelLimit();
    void OnStreamingPort(const DeviceReply& reply);
    void OnChannels(const SelectCHLogic::Result& result);
    void OnServiceInfo(const DeviceReply& reply);
    void OnDeviceInfo(const DeviceReply& reply);
    void OnTimeSetting(const DeviceReply& reply);
    void OnTimeSync(const DeviceReply& reply);
    void Register();
    // Ends the run: the message (if any) shown, a device-error line logged
    // when `errorText` is given, then `done`.
    void Stop(Outcome outcome, const std::string& message);
    void StopWithDeviceError(const std::string& errorText, const std::string& message);
    void StopOnGroupError(const DeviceReply& reply);
    void Log(const std::string& message) const;

    Seams m_seams;
    Copies m_copies;
    std::unique_ptr<Run> m_run;
    uint32_t m_serial = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The camera frame's Apply and Remove: the camera and streams shown are
// written into the recorder's channel and read back, or the channel is
// cleared on the recorder and in the window's working record. Every command
// goes to the recorder of the window's last detection (the working record's
// address, HTTP port and account). CameraSettingLogic runs it from
// cmbeditCam_Click and refreshes the window by the outcome.
//
// Apply:
//   - nothing but the power level changed: no command (Outcome::PowerOnly)
//   - question 611; No → text 617 (Outcome::Declined)
//   - a port box that is no port 1..65535 → 605; a plain recorder's format
//     that has no code → 615 (Outcome::Kept: the frame keeps its contents)
//   - "Zelm740": CONFIG_AP; for a stored "Zelm740" slot SYSTEM_RELOADCONFIG 7;
//     CONFIG_GETCHANNELDETAIL of the channel into the records
//   - any other type: the group 15 set (items 0-7, 20-23 when given, 11 "0",
//     17 when the video-id list is open), group 10 ("both", "simple",
//     "simple") for a camera of brand 20, then after a 5 s pause on the clock
//     the group 15 read-back and the stream's capability lists
// Remove: question 611 (No: Outcome::Declined, silent); CONFIG_AP's removal
// form (and the reload for a stored "Zelm740"), or the group 15 set of item
// 0 "" and 11 "1"; then the channel's camera and stream fields cleared.
//
// A refused set or CONFIG_AP shows the device's error, is logged and leaves
// the record unchanged (Outcome::Failed). A read-back that fails, a channel
// detail that is empty or refused, and a read-back whose port, format or
// brand is not its field's number or code leave the whole channel as it was,
// with text 7, logged (Outcome::Kept). Any other read-back item that does
// not read (a stream value or video id the set left out, audio, PTZ) keeps
// its field, logged, and the Apply stands. Sets cannot be given up; the
// reads can.
//
// Everything on the UI thread; continuations from the requests' host tick,
// and the pause ends on Tick() once the clock has passed it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/command/DeviceRequestRunner.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "platform/rt/Clock.h"
#include "setup/cameras/CameraSettingView.h"
#include "setup/devicecmd/Module_XML.h"

class CameraApplier {
public:
    static constexpr int32_t kGroupTimeoutSec = 360;
    static constexpr int32_t kChannelGroup = 15;
    static constexpr int32_t kDisplayModeGroup = 10;
    static constexpr int32_t kChannelItems = 24;
    static constexpr int16_t kDisplayModeBrand = 20;
    static constexpr std::chrono::seconds kReadBackPause{5};

    enum class Outcome : uint8_t { PowerOnly, Done, Declined, Kept, Failed };

    struct Seams {
        DeviceRequests* requests = nullptr;
        // A notice (caption "Notice"), not waited for.
        std::function<void(const std::string& text)> notify;
        // Question 611; `then` gets true for Yes.
        std::function<void(std::function<void(bool yes)> then)> confirm;
        // nullptr: rt::GetClock().
        const rt::Clock* clock = nullptr;
    };

    // What the window holds; all outlive the applier.
    struct Window {
        const CameraSetting::CameraSettingView* view = nullptr;
        const std::vector<CameraSetting::CamSettingItem>* camSetting = nullptr;
        ZelmInfo* zelm = nullptr;  // the working records
        VornInfo* vorn = nullptr;
        std::string storedType;  // the slot's device type in the working list
    };

    explicit CameraApplier(Seams seams);
    ~CameraApplier();
    CameraApplier(const CameraApplier&) = delete;
    CameraApplier& operator=(const CameraApplier&) = delete;

    // `done` runs once when the flow ends; ignored while one runs.
    void Apply(const Window& window, std::function<void(Outcome)> done);
    void Remove(const Window& window, std::function<void(Outcome)> done);
    bool Running() const { return static_cast<bool>(m_run); }
    // The window's tick: ends the pause once the clock has passed it.
    void Tick();

    // The record Apply sends, from the camera frame and the records (sFMT
    // empty: taken after the question). False when the port box is no port.
    static bool FillItem(const Window& window, Module_XML::ChannelConfigItem& item);
    // Nothing but the power level differs from the channel as stored.
    static bool Unchanged(const Window& window, const Module_XML::ChannelConfigItem& item);
    // The group 15 items of the set, in the order they are set.
    static std::vector<std::pair<int32_t, std::string>> ChannelSetItems(
        const Module_XML::ChannelConfigItem& item, bool videoIdOpen);
    // The read-back's items into channel ch; false (record unchanged, `why`
    // says what) when the port, format or brand is not its field's number or
    // code. Another item that does not read keeps its field (`why` names the
    // items kept, empty for none).
    static bool ReadBack(const std::vector<std::string>& items, ZelmInfo& zelm, std::size_t ch,
                         std::string& why);
    // The channel's camera and stream fields as Remove leaves them.
    static void ClearChannel(ZelmInfo& zelm, std::size_t ch);

private:
    struct Run;
    void Send(const DeviceRequest& request, void (CameraApplier::*next)(const DeviceReply&));
    void Confirmed();
    void OnAdd(const DeviceReply& r);
    void OnDetail(const DeviceReply& r);
    void OnSet(const DeviceReply& r);
    void OnDisplayMode(const DeviceReply& r);
    void OnReadBack(const DeviceReply& r);
    void OnRemove(const DeviceReply& r);
    void Stored();
    void End(Outcome outcome, const std::string& notice = {});
    void Log(const std::string& message) const;

    Seams m_seams;
    std::unique_ptr<Run> m_run;
    uint32_t m_serial = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The channel selection dialog's rules, without a screen: which channels a
// recorder holds (read through the dialog's device requests), which the
// operator ticks within the system's 256 channels, and the import of the
// ticked ones into the caller's target records with their image, PTZ and
// ONVIF parameters. Form_SelectCH only shows the rows and forwards the
// operator's clicks.
//
//   SelectCHLogic logic({&scope, inform, changed, closed});
//   logic.FillChanneltoList(request);  // asks the recorder; rows come as replies do
//   logic.ItemCheck(2, true);          // the operator's tick (false: refused)
//   logic.Cmd_Submit_Click(0);         // imports, then closed({-1, 1})
//
// Reading:
// - plain family ("Zelm"): group 15 of the recorder's template for each
//   channel 1..iMaxCH, kFillAtOnce requests at once, the replies taken in
//   channel order. The first request that fails ends the reading: the rows
//   read before it stay, an information box names the device's error and
//   one log line is written; the initial ticks are not set. A request the
//   operator cancels ends it the same way, without the box and the line.
//   A channel whose address is empty is not listed; one whose port is not
//   1..65535, whose brand or video id is no number, or whose name does not
//   unescape is listed greyed, cannot be ticked and writes one log line.
// - Vorn family ("CaddowVorn", "Zelm740"): one CONFIG_GETCHANNELDETAIL for
//   channels 1..iMaxCH; no reply is text 7 and a log line; a reply without
//   the success code lists nothing; channels past iMaxCH are not listed.
// - any other device type lists nothing. An iMaxCH of 0 asks nothing.
// Ticks: the channels the held slot has are ticked from the top while the
// total stays within 256, else channels from the top while it does; an
// operator's tick past it is refused with text 716. Nothing takes input
// while a request is out.
//
// Submit builds the target in a copy (every channel reset, the ticked ones
// copied from what was read, a plain recorder's parameter groups asked and
// parsed, kImportAtOnce at once, and its resolution lists rebuilt) and
// writes it into the target only when it is complete, then reports; so a
// dialog closed by its frame meanwhile leaves the target as it was. A
// parameter request that fails leaves that group's fields as copied; one
// the operator cancels ends the asking, the rest stays as copied.
//
// Everything on the UI thread; the continuations come from the requests'
// host tick (DeviceRequestRunner.h), never from inside a call here. None runs
// once the logic is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/command/DeviceRequestRunner.h"

struct ZelmInfo;
struct VornInfo;

class SelectCHLogic {
public:
    static constexpr int kChannelLimit = 256;  // the system's channels: g_MaxChannelIndex + 1
    static constexpr int kFillAtOnce = 4;
    static constexpr int kImportAtOnce = 4;
    static constexpr int kChannelGroup = 15;  // Zelm_Channel
    static constexpr int kChannelGroupItems = 20;
    static constexpr int16_t kOnvifBrand = 55;

    // What the dialog reports when it closes (g_bDialogDone, g_iSelectCHResult).
    static constexpr int16_t kNotWritten = -1;  // closed by its frame: the caller's value stands
    static constexpr int16_t kNothingTaken = 0;
    static constexpr int16_t kChannelsWritten = 1;
    static constexpr int16_t kCancelled = 2;
    // The caller's g_bDialogDone and g_iSelectCHResult.
    struct Result {
        int16_t bDialogDone = 0;  // -1: Submit or Cancel closed it
        int16_t iSelectCHResult = kNotWritten;
    };

    // FillChanneltoList's arguments, and the records Submit writes.
    struct Request {
        std::string address;
        int32_t httpPort = 80;
        int32_t streamingPort = 0;  // kept; not used here
        std::string user;
        std::string password;
        int16_t iZelm = 0;   // the recorder slot, 0..15
        int16_t iMaxCH = 0;  // the recorder's channels, 0..64
        int16_t iSumCh = 0;  // channels configured elsewhere, as the caller counts them
        bool bMode = false;  // false: slot mode; true: camera-settings mode
        std::string sDeviceType;
        // The target: the add flow's copy of slot iZelm, or the camera
        // settings window's scratch records. Both must outlive the dialog.
        ZelmInfo* zelm = nullptr;
        VornInfo* vorn = nullptr;
        // The slot whose channels are ticked first; nullptr: slot iZelm of
        // g_ZelmInfoEdit.
        const ZelmInfo* held = nullptr;
    };

    // How a Qt-free flow opens the dialog: the window's Form_SelectCH::OpenerOver.
    // `closed` runs once, after the dialog has closed.
    using Opener = std::function<void(const Request& request, std::function<void(const Result&)> closed)>;

    struct Row {
        int16_t channel = 0;  // 1..64
        std::string name;
        std::string ip;
        bool checked = false;
        bool greyed = false;  // what the recorder reported cannot be imported
    };

    struct Seams {
        DeviceRequests* requests = nullptr;
        // An information box (caption text 570), not waited for.
        std::function<void(const std::string& text)> inform;
        // The rows, their ticks or the busy state changed.
        std::function<void()> changed;
        // Submit or Cancel ended the dialog.
        std::function<void(const Result&)> closed;
    };

    explicit SelectCHLogic(Seams seams);
    ~SelectCHLogic();
    SelectCHLogic(const SelectCHLogic&) = delete;
    SelectCHLogic& operator=(const SelectCHLogic&) = delete;

    void FillChanneltoList(const Request& request);
    // The operator ticks (or unticks) a row → whether the row now shows what
    // was asked.
    bool ItemCheck(std::size_t row, bool checked);
    // A click on the header of column (1-based); only column 1 acts.
    void ColumnClick(int column);
    // 0 Submit, 1 Cancel; anything else does nothing.
    void Cmd_Submit_Click(int index);
    // The dialog closed by its frame: what it still waits for is dropped
    // and nothing is written.
    void Abandon();

    const std::vector<Row>& Rows() const { return m_rows; }
    // A request of the fill or the import is out.
    bool Busy() const;
    const Request& Args() const { return m_args; }
    // What was read, channel by channel.
    const ZelmInfo& Working() const { return *m_work; }
    const VornInfo& WorkingVorn() const { return *m_workVorn; }

    // The three-stream form of the resolution list ("MJPEG;MPEG4;H.264")
    // of every channel with an address.
    static void RebuildResolutionList(ZelmInfo& zelm);
    // A channel back to what an import leaves in a channel it does not take.
    static void ResetImportChannel(ZelmInfo& zelm, VornInfo& vorn, int n);

private:
    struct Fill;
    struct Import;

    bool IsPlain() const;
    bool IsVorn() const;
    void SendFill();
    void TakeFill(int n, const DeviceReply& reply);
    void TakeChannel(int n, const DeviceReply& reply);
    void FillFailed(const DeviceReply& reply);
    void TakeDetail(const DeviceReply& reply);
    void EndFill(bool tick);
    void InitialTicks();
    int Ticked() const;
    void SendImport();
    void TakeImport(int n, int group, const DeviceReply& reply);
    void EndImport();
    void Notify();
    void Close(const Result& result);

    Seams m_seams;
    Request m_args;
    std::unique_ptr<ZelmInfo> m_work;
    std::unique_ptr<VornInfo> m_workVorn;
    std::vector<Row> m_rows;
    std::unique_ptr<Fill> m_fill;
    std::unique_ptr<Import> m_import;
    bool m_closed = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Page 4 of the setup window, its second tab: the preset tour a PTZ camera
// keeps in its recorder (at most eight presets in tour order, one dwell
// time). The operator chooses a recorder and one of its PTZ cameras, the
// tab reads the camera's presets and stored tour, the operator rebuilds the
// tour and Apply writes it back. Nothing of it is kept in the database; the
// recorder is only marked changed (bChanged of g_ZelmInfoEdit) once a write
// went through.
//
//   PresetTourLogic tour(seams);
//   tour.Open(recorders);             // the page opened: its recorder items
//   tour.DwellChoices(seconds, 3);    // the tab shown: "1" .. "60", 5 chosen
//   tour.Cmb_SeqZelm_Click(0);        // a recorder: its PTZ cameras listed
//   tour.Cmb_SeqCamera_Click(0);      // a camera: read from the recorder
//   tour.List_Preset_Click(1);        // preset 2 ...
//   tour.Cmd_SEQVorn_Click(0);        // ... added as the next step
//   tour.Cmd_SeqSubmit_Click(0);      // Apply: written to the recorder
//
// How the recorder is spoken to follows its device type: "Zelm740" by XML
// commands (4101 presets, 32858 the stored tour, 32859 the write and the
// reload 40963 of type 7), every other type by the preset group (8, item 2
// the preset list) and the camera parameters "presetseqlist" and
// "presetseqdwell". The dwell goes out in seconds to "Zelm740" and as the
// position 0-8 of the dwell choice to the others. A "CaddowVorn" camera is
// shown read-only.
//
// Reads and writes go through the seams' DeviceRequests without waiting:
// each step runs in the continuation of the one before, and a newer choice
// (another recorder or camera, the page opened again) makes the
// continuations of an older read do nothing. Each camera read starts from
// empty lists with Apply and Cancel off, and fills the lists only once the
// whole read went through, so a failed read never leaves another camera's
// tour on screen to be written to this one. Everything runs on the UI
// thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/command/ModuleCGI.h"
#include "setup/ptz/PresetPageLogic.h"

class DeviceRequests;

class PresetTourLogic {
public:
    using Item = PresetPageLogic::Item;

    static constexpr int kSteps = 8;
    static constexpr int32_t kCheckSec = 2;
    static constexpr int32_t kPresetGroup = 8;
    static constexpr int32_t kPresetListItem = 2;
    static constexpr int16_t kReloadPresets = 7;
    static constexpr int32_t kTextDisconnection = 222;
    static constexpr int32_t kTextConnectionError = 7;
    static constexpr int32_t kTextDetectionError = 608;
    static constexpr const char* kReadOnlyType = "CaddowVorn";
    static constexpr const char* kXmlType = "Zelm740";

    // Where a click on a step moves the focus.
    enum class Focus : uint8_t { Unchanged, Up, Down };

    // What the tab shows.
    struct View {
        std::vector<Item> recorders;  // Cmb_SeqZelm
        int recorderItem = -1;
        std::vector<Item> cameras;  // Cmb_SeqCamera
        int cameraItem = -1;
        bool camerasEnabled = false;
        std::vector<std::string> presets;  // List_Preset: "n:name", not in the tour
        int presetItem = -1;
        std::vector<std::string> steps;  // List_Seq: the tour in its order
        int stepItem = -1;
        std::vector<int> dwell;  // Cmb_Dwell's seconds
        int dwellItem = -1;
        bool submitEnabled = false;  // Apply and Cancel
        bool editEnabled = true;     // add, remove, the dwell choice and List_Preset
        bool upEnabled = true;
        bool downEnabled = true;
        Focus focus = Focus::Unchanged;
    };

    struct Seams {
        ZelmInfoArray* zelm = nullptr;        // g_ZelmInfoEdit by default
        const VornInfoArray* vorn = nullptr;  // g_VornInfoEdit by default
        DeviceRequests* requests = nullptr;   // the tab's scope
        // An information box with this text.
        std::function<void(const std::string& text)> inform;
        std::function<void()> changed;
        // A system-log line: its procedure and message (the error log by default).
        std::function<void(const std::string& procedure, const std::string& message)> log;
    };

    explicit PresetTourLogic(Seams seams);
    ~PresetTourLogic();
    PresetTourLogic(const PresetTourLogic&) = delete;
    PresetTourLogic& operator=(const PresetTourLogic&) = delete;

    // The page opened: its recorder items, no choice, empty lists.
    void Open(std::vector<Item> recorders);
    // The tab shown: the dwell choices in seconds and the one chosen.
    void DwellChoices(std::vector<int> seconds, int item);

    void Cmb_SeqZelm_Click(int item);
    void Cmb_SeqCamera_Click(int item);
    // Add (0) the chosen preset as the last step; remove (1) the chosen step.
    void Cmd_SEQVorn_Click(int16_t Index);
    // Move the chosen step up (0) or down (1).
    void Cmd_SeqSort_Click(int16_t Index);
    // Apply (0) or Cancel (1).
    void Cmd_SeqSubmit_Click(int16_t Index);
    void List_Preset_Click(int item);
    void List_Seq_Click(int item);
    void Cmb_Dwell_Click(int item);

    const View& Show() const { return m_view; }
    int16_t iSelZelm() const { return m_rec; }
    int16_t iSelCH() const { return m_ch; }
    // A read or a write is out.
    bool Waiting() const { return m_waiting > 0; }

    // The tour as it is written: the preset number (the first character) of
    // each step, in order, joined by ","; empty for no step.
    static std::string SequenceText(const std::vector<std::string>& steps);

private:
    // What a camera read has gathered before it shows.
    struct Read {
        std::vector<std::string> presets;
        std::string steps;
        int dwellItem = -1;
    };
    using Then = std::function<void(const DeviceReply&)>;

    ZelmInfo& Recorder() const;
    int16_t ChannelId() const;
    void Changed();
    void Log(const std::string& procedure, const std::string& message);
    void Inform(const std::string& text);
    // Sends to a device: `then` runs while the tab lives.
    void SendTo(const ModuleCGI::Target& to, const DeviceRequest& request, Then then);
    // Sends to the chosen recorder for the choice `choice`: `then` runs only
    // while it is current.
    void Send(uint64_t choice, const DeviceRequest& request, Then then);
    void ClearLists();
    void ReadFailed(int32_t handle);
    void ReadXml(uint64_t choice);
    void ReadPlain(uint64_t choice);
    void Show(Read read);
    void MoveSteps(const std::string& stored);
    void Applied(int16_t rec, uint64_t choice);
    void WriteRefused(uint64_t choice, const DeviceReply& reply);

    Seams m_seams;
    View m_view;
    int16_t m_rec = -1;
    int16_t m_ch = -1;
    uint64_t m_choice = 0;
    int m_waiting = 0;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

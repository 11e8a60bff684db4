// The main viewer's three tab strips without widgets: the side panel's
// (MENU, TREE, PATTERN, STATUS, SEQ, SYSTEM), the PTZ panel's (PTZ, PRESET)
// and the event box's (Event Info, System Info); entering and leaving the
// live sequence with the SEQ page; and the information panel's one-second
// tick (clock, processor load, the reset list's blinking header) and the
// running row counter GetItem.
//
// Caption indexes: 0 MENU, 1 TREE, 2 PATTERN, 3 STATUS, 4 SEQ, 9 SYSTEM on
// strip 0; 5 PTZ, 6 PRESET on strip 1; 7 Event Info, 8 System Info on
// strip 2. The sequence panel's contents (its lists, options and timer) are
// the live sequences'; the tabs reach them through SidePanelView.
//
// Everything runs on the UI thread.
#pragma once

#include "client/viewer/EventLists.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mainviewer {

class MainViewerModel;
class ChannelStatusPanel;

class SidePanelView {
public:
    virtual ~SidePanelView() = default;
    // ---- strip 0 and the side panel
    // The sequence timer (timeSEQ) runs.
    virtual bool SeqRunning() = 0;
    // The question "stop SEQ mode?" in a box owned by the window; true for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
    virtual void ChangeMenuPosition(int16_t index) = 0;
    // TabControl's page; a change of page runs TabControl_Click.
    virtual void ShowSidePage(int page) = 0;
    // Label2 and Grid_CHStatus hidden.
    virtual void HideChannelStatus() = 0;
    // The channel tile `tile` shows (lCurrentChannel), -1 none.
    virtual int32_t TileChannel(int tile) = 0;
    // ---- the sequence panel
    virtual void EnableSeqDwell(bool on) = 0;  // txtSEQ
    virtual std::string SeqDwell() = 0;
    virtual void SetSeqDwell(const std::string& text) = 0;
    // ListZelmSEQ_Set and ListPatternSEQ_Set; then their row counts.
    virtual void FillSeqLists() = 0;
    virtual int SeqZelmRows() = 0;
    virtual int SeqPatternRows() = 0;
    virtual void EnableSeqMode(int option, bool on) = 0;  // optSEQMode(option)
    virtual void JudgeSEQopt() = 0;
    // optSEQMode(0) chosen and its click run with bSEQViewHold set, so the
    // page size JudgeSEQopt showed is not applied again.
    virtual void ChooseSeqAll() = 0;
    // timeSEQ stopped, frameSEQ(0) and (1) enabled, cmdSEQ reads "Start".
    virtual void StopSeq() = 0;
    // ---- PTZ release
    virtual void SetPTZChannel(int32_t globalChannel) = 0;
    virtual void HideLensMode() = 0;
    virtual void PTZIConChange() = 0;
    // ---- strip 1: the PRESET page's boxes ("number:name" entries)
    virtual std::vector<std::string> PresetRecorders() = 0;
    virtual int SelectedPresetRecorder() = 0;  // -1 none
    virtual void SelectPresetRecorder(int index) = 0;
    virtual std::vector<std::string> PresetChannels() = 0;
    virtual void SelectPresetChannel(int index) = 0;
    virtual void ShowPtzPage(int page) = 0;  // TabPTZ and the marker Image4
    // ---- strip 2
    virtual void ShowInfoPage(int page) = 0;  // TabInfo and the marker Image5
    // ---- the information panel
    virtual void SetClock(const std::string& text) = 0;                     // lbInfo_Res(0)
    virtual void SetProcessorLoad(const std::string& text, int value) = 0;  // lbInfo_Res(2), Progress_CPU
};

class SidePanelTabs {
public:
    using LogFn = std::function<void(const std::string& source, const std::string& description)>;
    // The processor load text (Module_PublicFunction::GetCPU_Usage by default).
    using CpuFn = std::function<std::string()>;
    // The events awaiting reset (for the header's blink).
    using ResetEntriesFn = std::function<std::vector<ResetEventItem>()>;

    SidePanelTabs(MainViewerModel& model, ChannelStatusPanel& status, EventLists& lists, LogFn log);

    void Attach(SidePanelView* view) { m_view = view; }
    void Detach() { m_view = nullptr; }
    void SetCpu(CpuFn fn) { m_cpu = std::move(fn); }
    void SetResetEntries(ResetEntriesFn fn) { m_resetEntries = std::move(fn); }

    void lbTabSelect_Click(int16_t Index);
    // A change of the side panel's page (its new page).
    void TabControl_Click(int page);
    void Timer_VideoStatus_Timer();
    // One more for the form counter; 0 (and one log line) at its limit.
    int16_t GetItem();

    // The bar's value of a processor load text: below 0 gives 1, above 100 100.
    static int ProcessorBarValue(const std::string& text);
    // The dwell box bounded to 5..300 seconds.
    static std::string BoundedDwell(const std::string& text);

    static constexpr int32_t kStopSeqQuestion = 723;
    static constexpr int32_t kInformationCaption = 570;
    static constexpr const char* kDefaultDwell = "10";

private:
    void Log(const char* procedure, const std::string& description) const;
    void EnterSeq();
    void LeaveSeq(int16_t Index);
    void PointPresetBoxes();

    MainViewerModel& m_model;
    ChannelStatusPanel& m_status;
    EventLists& m_lists;
    LogFn m_log;
    CpuFn m_cpu;
    ResetEntriesFn m_resetEntries;
    SidePanelView* m_view = nullptr;
    std::string m_cpuText;
};

}  // namespace mainviewer

// The system page (page 0) of the setup window, free of widgets: the
// station's name, language, start-up mode and snapshot count edited in the
// working copy of the system defaults (g_BasicDefaultEdit), and the
// read-only rows of the workstation: its system, name, disks, monitors,
// clock and processor load.
//
//   SystemControl_Frame_Set  fills the page from the working copy and starts
//                            the one-second timer; filling marks nothing
//                            (bSystemPageReady is false meanwhile)
//   PrintSystemInfo          the four fixed rows; a value the system does not
//                            give shows empty (or 0 GB) and is logged
//   Timer_system_Timer       while the system page is the current page: the
//                            local time with the UTC offset, and the load
//   the handlers             language (at once, also in g_BasicDefault, the
//                            window re-captioned), start-up option, snapshot
//                            count, name (stored as typed, empty too)
//
// Everything runs on the user-interface thread and nothing waits: the rows
// come from the system's own small files and the tick reads the process
// clock (rt::GetClock). Failures are one log line under "Form_Initial - "
// and the procedure's name.
#pragma once

#include "common/runtime/clsEventCtrl.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class clsOSInfo;

// The page's controls.
class SystemPageView {
public:
    enum class Row : uint8_t { OS, ComputerName, Disk, Time, Screens, CPU };

    virtual ~SystemPageView() = default;
    // Text1_fm0(0), at most SystemPageLogic::kNameLength characters.
    virtual void ShowName(const std::string& name) = 0;
    virtual void ShowVersion(const std::string& version) = 0;
    // The language list anew, one picture per language; `selected` from 0,
    // -1 for none.
    virtual void ShowLanguages(int selected) = 0;
    // optStartUp(0) to optStartUp(2); showing one is no click.
    virtual void ShowStartUp(int option) = 0;
    // Cmb_Snap anew with "1", "2", "3"; `selected` from 0, -1 for none.
    virtual void ShowSnapCounts(int selected) = 0;
    virtual void FocusName() = 0;
    virtual void ShowRow(Row row, const std::string& text) = 0;
    // The window's texts in the language in force, then the page tree.
    virtual void Recaption() = 0;
};

// Where the rows come from.
struct SystemInfoSource {
    std::function<std::string()> os, computerName, cpu;
    std::function<int32_t()> diskGB;
    std::function<int16_t()> screens;

    static SystemInfoSource Of(clsOSInfo& info);
};

class SystemPageLogic {
public:
    static constexpr const char* kVersion = "1.7.15.60607";
    static constexpr int kNameLength = 50;
    static constexpr int kTimerMs = 1000;
    static constexpr int kSnapCounts = 3;

    struct Seams {
        SystemInfoSource info;
        TimerFactory timers;
        // The code of the page in front (Form_Initial::iCurrentPage).
        std::function<int16_t()> currentPage;
        // True while the setup window is loading.
        std::function<bool()> initFormLoad;
    };

    SystemPageLogic(SystemPageView& view, Seams seams);

    // The start's probe: the timer starts.
    void WMIGet();
    void SystemControl_Frame_Set();
    void PrintSystemInfo();
    void Timer_system_Timer();
    // Every click on the page tree stops the timer.
    void StopTimer();
    bool TimerRunning() const;

    // The operator's choices: entry from 0 (-1: none), option 0 to 2, the
    // name box's index and text.
    void ImageCombo1_Click(int entry);
    void optStartUp_Click(int option);
    void Cmb_Snap_Click(int item);
    void Text1_fm0_Change(int box, const std::string& text);

    bool bSystemPageReady() const { return bSystemPageReady_; }

    // The offset row's tail: hours and minutes of `seconds` east of UTC,
    // each with at least two digits and its own sign ("05:30", "-05:-30").
    static std::string OffsetText(int32_t seconds);
    // "yyyy/mm/dd hh:mm:ss , GMT + " and the offset, for the local time of
    // UTC second `utc`.
    static std::string TimeRow(int64_t utc, int32_t offset);

private:
    void StartTimer();

    SystemPageView& view_;
    Seams seams_;
    std::unique_ptr<ITimerControl> timer_;
    bool bSystemPageReady_ = false;
    bool cpuFailed_ = false;
};

/*
 * Fills the system page of the setup window, refreshes its clock and processor load, and puts the
 * operator's choices into g_BasicDefaultEdit with its changed mark. SystemControl_Frame_Set must
 * have run once before the language, snapshot and name handlers accept anything. Steps run under a
 * LoadGuard, so a failing one is logged and the steps guarded separately still run. The language
 * is the one choice that also reaches g_BasicDefault at once.
 */
#include "setup/shell/SystemPageLogic.h"

#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/clsOSInfo.h"
#include "platform/rt/Clock.h"
#include "setup/shell/WorkingCopies.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// The guard keeps the pointer and not the text, so `procedure` must outlive it; the callers here
// pass string literals.
LoadGuard SystemPageGuard(const char* procedure) {
    return LoadGuard([procedure](const std::string& description) {
        Module_Log::LogError(std::string("Form_Initial - ") + procedure, description);
    });
}

void LogSystemPage(const char* procedure, const std::string& description) {
    SystemPageGuard(procedure).Log(description);
}

// A number with at least two digits after its sign.
std::string TwoDigits(int32_t n) {
    char text[16];
    // The sign is printed apart so that the width counts digits only: -5 gives "-05", where a
    // plain "%02d" would give "-5".
    std::snprintf(text, sizeof text, "%s%02d", n < 0 ? "-" : "", std::abs(n));
    return text;
}

}  // namespace

// Each function holds `info` by reference: it must outlive this source and every copy of it, such
// as the one in the page's seams.
SystemInfoSource SystemInfoSource::Of(clsOSInfo& info) {
    SystemInfoSource s;
    s.os = [&info] { return info.GetOSVersion(); };
    s.computerName = [&info] { return info.GetOSName(); };
    s.cpu = [&info] { return info.GetCPU_Usage(); };
    s.diskGB = [&info] { return info.GetTotalHDSpace(); };
    s.screens = [&info] { return info.GetScreenCount(); };
    return s;
}

SystemPageLogic::SystemPageLogic(SystemPageView& view, Seams seams) : view_(view), seams_(std::move(seams)) {
    // Without a timer factory timer_ stays null: starting and stopping then do nothing, and
    // TimerRunning is false.
    if (seams_.timers) timer_ = seams_.timers("Timer_system");
}

// 20700 seconds give 5 hours and 2700 / 60 = 45 minutes, "05:45". At -1800 the hours are 0 and
// lose the sign, which then shows on the minutes alone: "00:-30".
std::string SystemPageLogic::OffsetText(int32_t seconds) {
    // Truncated toward zero, as the hours and the remaining minutes each
    // keep the offset's sign.
    return TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds % 3600 / 60);
}

// `offset` is only printed, not applied: the clock part comes from rt::LocalTime, so the caller
// has to pass the offset that belongs to that local time.
std::string SystemPageLogic::TimeRow(int64_t utc, int32_t offset) {
    const std::tm local = rt::LocalTime(utc);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 0 print as "2026/01".
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return std::string(text) + " , GMT + " + OffsetText(offset);
}

void SystemPageLogic::StartTimer() {
    // The page is filled again after each language change; a timer already running is left alone
    // and not started over.
    if (timer_ && !timer_->Enabled()) timer_->Start(kTimerMs, [this] { Timer_system_Timer(); });
}

void SystemPageLogic::StopTimer() {
    if (timer_) timer_->Stop();
}

bool SystemPageLogic::TimerRunning() const {
    return timer_ && timer_->Enabled();
}

void SystemPageLogic::WMIGet() {
    SystemPageGuard("WMIGet")([this] { StartTimer(); });
}

void SystemPageLogic::SystemControl_Frame_Set() {
    const LoadGuard guard = SystemPageGuard("SystemControl_Frame_Set");
    // While this is false the language, snapshot and name handlers return at once, so a control
    // that reports its filling as a change does not mark an edit.
    bSystemPageReady_ = false;
    BasicDefaultInfo& edit = g_BasicDefaultEdit;
    guard([&] { view_.ShowName(edit.sSystemName); });
    guard([&] { view_.ShowVersion(kVersion); });
    guard([&] {
        // A number below 1 is corrected in the working copy without a mark, so it does not count
        // as an edit. Language 1 selects entry 0; one above kLanguageCount selects none and is
        // kept as it is.
        if (edit.iLanguage < 1) edit.iLanguage = 1;
        view_.ShowLanguages(edit.iLanguage <= Module_PublicFunction::kLanguageCount ? edit.iLanguage - 1
                                                                                    : -1);
    });
    guard([&] {
        // The hide flag is tested last and wins: option 2 shows even when bStartup is 0.
        int option = 0;
        if (edit.bStartup != 0) option = 1;
        if (edit.bStartupToHide != 0) option = 2;
        view_.ShowStartUp(option);
    });
    guard([&] {
        const int count = edit.iSnapCount;
        // Counts 1 to 3 select entries 0 to 2. Others, such as 0 or 4, select none and stay in the
        // working copy until the operator picks one.
        view_.ShowSnapCounts(count >= 1 && count <= kSnapCounts ? count - 1 : -1);
    });
    guard([this] { StartTimer(); });
    // Set outside the guards, so that a step that failed does not leave the handlers shut.
    bSystemPageReady_ = true;
}

void SystemPageLogic::PrintSystemInfo() {
    // The rows after a failing one keep what they showed.
    SystemPageGuard("PrintSystemInfo")([this] {
        using Row = SystemPageView::Row;
        // A source that is not set reads as empty text, the same as one that has nothing to give.
        const auto text = [](const std::function<std::string()>& read) {
            return read ? read() : std::string();
        };
        const std::string os = text(seams_.info.os);
        if (os.empty()) LogSystemPage("PrintSystemInfo", "the operating system gives no name");
        view_.ShowRow(Row::OS, os);
        const std::string name = text(seams_.info.computerName);
        if (name.empty()) LogSystemPage("PrintSystemInfo", "the computer has no name");
        view_.ShowRow(Row::ComputerName, name);
        const int32_t disk = seams_.info.diskGB ? seams_.info.diskGB() : 0;
        if (disk == 0) LogSystemPage("PrintSystemInfo", "no size of the fixed drives");
        view_.ShowRow(Row::Disk, std::to_string(disk) + " GB");
        const int16_t screens = seams_.info.screens ? seams_.info.screens() : int16_t{0};
        view_.ShowRow(Row::Screens, std::to_string(screens));
    });
}

void SystemPageLogic::Timer_system_Timer() {
    // On another page the tick does nothing, but the timer runs on. Without currentPage every tick
    // refreshes the rows.
    if (seams_.currentPage && seams_.currentPage() != 0) return;
    const LoadGuard guard = SystemPageGuard("Timer_system_Timer");
    guard([this] {
        view_.ShowRow(SystemPageView::Row::Time, TimeRow(rt::GetClock().Now().sec, g_TimeDifference));
    });
    guard([this] {
        const std::string load = seams_.info.cpu ? seams_.info.cpu() : std::string();
        // Said once while it lasts, not every second.
        if (load.empty() && !cpuFailed_) LogSystemPage("Timer_system_Timer", "no processor load");
        // Taken anew on each reading, so a load that comes back arms the log line again: empty,
        // empty, "12", empty gives two lines.
        cpuFailed_ = load.empty();
        view_.ShowRow(SystemPageView::Row::CPU, load);
    });
}

void SystemPageLogic::ImageCombo1_Click(int entry) {
    if (!bSystemPageReady_ || entry < 0 || entry >= Module_PublicFunction::kLanguageCount) return;
    const LoadGuard guard = SystemPageGuard("ImageCombo1_Click");
    // Entries count from 0 and languages from 1: entry 2 is language 3.
    const auto language = static_cast<int16_t>(entry + 1);
    g_BasicDefaultEdit.iLanguage = language;
    // Character set and the boxes' alignment with it.
    guard([language] { Module_PublicFunction::SetLanguage(language); });
    g_BasicDefaultEdit.bChanged = kFlagTrue;
    // Every text from now on, saved or not.
    g_BasicDefault.iLanguage = language;
    // Must follow the change of g_BasicDefault.iLanguage, since the window's texts are taken in
    // the language in force. The page's own controls are then filled anew from the working copy.
    guard([this] { view_.Recaption(); });
    SystemControl_Frame_Set();
}

void SystemPageLogic::optStartUp_Click(int option) {
    BasicDefaultInfo& edit = g_BasicDefaultEdit;
    // The reverse of the reading in SystemControl_Frame_Set: no flag, bStartup alone, or both. Any
    // other option leaves flags and mark untouched.
    switch (option) {
        case 0:
            edit.bStartup = 0;
            edit.bStartupToHide = 0;
            break;
        case 1:
            edit.bStartup = kFlagTrue;
            edit.bStartupToHide = 0;
            break;
        case 2:
            edit.bStartup = kFlagTrue;
            edit.bStartupToHide = kFlagTrue;
            break;
        default:
            return;
    }
    // During the window's load the flags are stored but not marked. bSystemPageReady_ is not asked
    // here, so ShowStartUp must not come back as a click.
    if (!(seams_.initFormLoad && seams_.initFormLoad())) edit.bChanged = kFlagTrue;
}

void SystemPageLogic::Cmb_Snap_Click(int item) {
    if (!bSystemPageReady_ || item < 0 || item >= kSnapCounts) return;
    g_BasicDefaultEdit.iSnapCount = static_cast<int16_t>(item + 1);
    g_BasicDefaultEdit.bChanged = kFlagTrue;
}

void SystemPageLogic::Text1_fm0_Change(int box, const std::string& text) {
    if (box != 0 || !bSystemPageReady_) return;
    // An emptied name only brings the focus back to the box; it is still stored and marked below,
    // even if setting the focus fails.
    if (text.empty()) SystemPageGuard("Text1_fm0_Change")([this] { view_.FocusName(); });
    g_BasicDefaultEdit.sSystemName = text;
    g_BasicDefaultEdit.bChanged = kFlagTrue;
}

// Page 9 of the setup window, the log export: tab 0 exports the event log
// (chosen recorders, a time range, one event kind), tab 1 the system log (a
// time range, one user) with a preview of the rows it would write. Each
// export writes a new database or CSV file (ExportWriter) into a folder the
// operator picks. Nothing on the page is saved with the setup: every opening starts
// it afresh.
//
// The event export runs as a job: Tick() writes one page of events read
// from the event log in pages (from a time and row position), so that tens
// of thousands of rows neither freeze the window nor stop at the size of one
// event list. Every row of the range is written. The form calls Tick() from
// a timer until it returns false.
//
// Times picked on the page are local; they become stored (UTC) seconds by
// the workstation's zone rules for that date, and every row's time text is
// its own moment's local time.
#pragma once

#include "common/config/Module_DB_Access_SystemLog.h"
#include "common/runtime/modTimeZone.h"
#include "setup/event/ExportWriter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace LogExport {

inline constexpr int16_t kPage = 9;
inline constexpr int kSlots = 16;
inline constexpr int kColumns = 8;
// Events read and written per tick of the export job.
inline constexpr int32_t kEventPage = 2000;

// The event kinds of the Event Type list, in list order: the kind's text
// number and the event mode the event log stores for it.
struct EventKind {
    int text;
    const char* mode;
};
inline constexpr std::array<EventKind, 12> kEventKinds = {{{191, "MD"},
                                                           {192, "DI"},
                                                           {677, "THREAT"},
                                                           {675, "OBJECT_LOSS"},
                                                           {676, "TRIPLE_WIRE"},
                                                           {682, "THREAT_RESET"},
                                                           {681, "OBJECT_LOSS_RESET"},
                                                           {699, "OBJECT_COUNT"},
                                                           {700, "UNATTENDED_OBJECT"},
                                                           {701, "UNATTENDED_OBJECT_RESET"},
                                                           {702, "MANUAL"},
                                                           {727, "FACE_COUNT"}}};

// The recorder grid of tab 0: one cell per recorder slot, eight a row.
class RecorderSelection {
public:
    // Slots in use start marked, Select All ticked, Export enabled.
    void Initial(const std::array<bool, kSlots>& inUse);
    // Rows the grid needs: (highest slot in use / 8) + 1; 1 with none.
    int Rows() const;
    bool InUse(int slot) const;
    bool Marked(int slot) const;
    bool SelectAll() const { return selectAll_; }
    bool ExportEnabled() const { return exportEnabled_; }

    // The Select All box set to ticked by the operator: every slot in use
    // marked (or unmarked); with no slot in use Export keeps its state.
    void SetSelectAll(bool ticked);
    // A click on a cell: a slot in use toggles, a free one changes nothing.
    void ClickCell(int slot);
    // "0" with Select All, else the marked recorder numbers ("1,3,9").
    std::string RecorderList() const;

private:
    std::array<bool, kSlots> inUse_{};
    std::array<bool, kSlots> marked_{};
    bool selectAll_ = true;
    bool exportEnabled_ = true;
};

// A time range as the pickers hold it, local date-times.
struct TimeCondition {
    bool ticked = false;
    modTimeZone::DateTime start;
    modTimeZone::DateTime end;
};

// The stored (UTC) seconds of a local date-time under the zone rules of
// that date; a time in the hour skipped by a change to daylight time counts
// as the moment the hour would have been reached.
int32_t QuerySeconds(modTimeZone::DateTime local);

// The query range: with the box ticked the pickers' (refused, nullopt, when
// start is not earlier than end), else 0 up to nowUtc.
std::optional<std::pair<int32_t, int32_t>> QueryRange(const TimeCondition& time, int32_t nowUtc);

// What the page shows and asks; the form implements it.
class LogExportView {
public:
    virtual ~LogExportView() = default;
    virtual void ShowRecorders(const RecorderSelection& selection) = 0;
    virtual void ShowUsers(const std::vector<std::string>& users) = 0;
    // The preview: null leaves the grid without even its title row.
    virtual void ShowPreview(const std::vector<SystemLogItem>* rows) = 0;
    // The system-log tab's pickers (local), after a preview.
    virtual void SetLogRange(modTimeZone::DateTime start, modTimeZone::DateTime end) = 0;
    // Resets both tabs' pickers to yesterday and now, conditions off.
    virtual void ResetConditions(modTimeZone::DateTime yesterday, modTimeZone::DateTime now) = 0;
    virtual void ChooseFolder(std::function<void(const std::string& folder)> chosen) = 0;
    virtual void Inform(const std::string& text) = 0;
    // The page disabled (busy) or enabled again; tab's progress 0..100.
    virtual void SetBusy(bool busy) = 0;
    virtual void SetProgress(int tab, int percent) = 0;
    // Starts calling tick on the UI thread until it returns false.
    virtual void RunJob(std::function<bool()> tick) = 0;
    virtual void ShowPage() = 0;
};

// The tabs' conditions at the moment of a click.
struct EventConditions {
    TimeCondition time;
    bool kindTicked = false;
    int kind = 0;  // index into kEventKinds
    ExportWriter::Format format = ExportWriter::Format::Csv;
};
struct LogConditions {
    TimeCondition time;
    bool userTicked = false;
    std::string user;
    ExportWriter::Format format = ExportWriter::Format::Csv;
};

class LogExportLogic {
public:
    struct Clock {
        std::function<int32_t()> nowUtc;  // unset: the system clock
    };
    LogExportLogic(LogExportView& view, Clock clock = {});
    ~LogExportLogic();

    // Opening page 9: both tabs afresh, then the page shown.
    void OpenExportFrame();
    RecorderSelection& selection() { return selection_; }
    void Chk_SelectAll_Click(bool ticked);
    void Grid_Zelmlist_Click(int slot);

    // Export on tab 0 / tab 1: asks for the folder, then reads and writes.
    void Cmd_Export_Click(const EventConditions& conditions);
    void Cmd_ExportLog_Click(const LogConditions& conditions);
    void Cmd_Preview_Click(const LogConditions& conditions);

    // The path of the last file finished; "" before any.
    const std::string& LastFile() const { return lastFile_; }
    bool Running() const { return job_ != nullptr; }

    // The export of tab 0 into folder, as after the folder was chosen.
    void ExportEvents(const EventConditions& conditions, const std::string& folder);
    void ExportSystemLog(const LogConditions& conditions, const std::string& folder);

private:
    struct Job;
    bool Tick();
    void Finish(bool written);
    // The query range of the pickers; message 742 when it is refused.
    std::optional<std::pair<int32_t, int32_t>> CheckedRange(const TimeCondition& time);
    int32_t NowUtc() const;
    modTimeZone::DateTime LocalNow() const;

    LogExportView& view_;
    Clock clock_;
    RecorderSelection selection_;
    std::unique_ptr<Job> job_;
    std::string lastFile_;
};

}  // namespace LogExport

#include "setup/event/LogExportLogic.h"

#include "common/config/Module_DB_Access_EventQuery.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

#include <algorithm>
#include <climits>
#include <ctime>

namespace LogExport {

namespace {

constexpr int kDay = 86400;
constexpr const char* kSource = "Form_Initial - ExportToFile";

int32_t Clamp32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

std::string CannotWrite(const std::string& folder) {
    return "The export file cannot be written in " + folder;
}

// One line per export, however many texts were mended: the rows stay.
void LogReplaced(int replaced, const std::string& path) {
    if (replaced > 0)
        Module_Log::LogError(kSource, std::to_string(replaced) +
                                          " text(s) with bytes that are not UTF-8 written with U+FFFD in " +
                                          path);
}

// Likewise for texts longer than their database column: the row is kept
// with the text cut to the column's size.
void LogCut(int cut, const std::string& path) {
    if (cut > 0)
        Module_Log::LogError(
            kSource, std::to_string(cut) + " text(s) longer than their column cut to its size in " + path);
}

std::string FinishedText(ExportWriter::Format format) {
    return Module_PublicFunction::GetLangText(format == ExportWriter::Format::Mdb ? 746 : 745);
}

}  // namespace

void RecorderSelection::Initial(const std::array<bool, kSlots>& inUse) {
    inUse_ = inUse;
    marked_ = inUse;
    selectAll_ = true;
    exportEnabled_ = true;
}

int RecorderSelection::Rows() const {
    for (int slot = kSlots - 1; slot >= 0; --slot)
        if (inUse_[static_cast<size_t>(slot)]) return slot / kColumns + 1;
    return 1;
}

bool RecorderSelection::InUse(int slot) const {
    return slot >= 0 && slot < kSlots && inUse_[static_cast<size_t>(slot)];
}

bool RecorderSelection::Marked(int slot) const {
    return InUse(slot) && marked_[static_cast<size_t>(slot)];
}

void RecorderSelection::SetSelectAll(bool ticked) {
    selectAll_ = ticked;
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!InUse(slot)) continue;
        marked_[static_cast<size_t>(slot)] = ticked;
        exportEnabled_ = ticked;
    }
}

void RecorderSelection::ClickCell(int slot) {
    if (!InUse(slot)) return;
    bool& mark = marked_[static_cast<size_t>(slot)];
    mark = !mark;
    if (!mark) selectAll_ = false;
    bool all = true;
    bool any = false;
    for (int k = 0; k < kSlots; ++k) {
        if (!InUse(k)) continue;
        all = all && Marked(k);
        any = any || Marked(k);
    }
    if (all) selectAll_ = true;
    exportEnabled_ = any;
}

std::string RecorderSelection::RecorderList() const {
    if (selectAll_) return "0";
    std::string list;
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!Marked(slot)) continue;
        if (!list.empty()) list += ',';
        list += std::to_string(slot + 1);
    }
    return list;
}

int32_t QuerySeconds(modTimeZone::DateTime local) {
    std::vector<modTimeZone::DateTime> readings = modTimeZone::LocalToUTC(local);
    if (!readings.empty()) return Clamp32(readings.front().Seconds);
    // The skipped hour: read on the clock in force before the change.
    readings = modTimeZone::LocalToUTC({local.Seconds - 3600});
    if (!readings.empty()) return Clamp32(readings.front().Seconds + 3600);
    return Clamp32(local.Seconds);
}

std::optional<std::pair<int32_t, int32_t>> QueryRange(const TimeCondition& time, int32_t nowUtc) {
    if (!time.ticked) return std::make_pair(int32_t{0}, nowUtc);
    const int32_t start = QuerySeconds(time.start);
    const int32_t end = QuerySeconds(time.end);
    if (start >= end) return std::nullopt;
    return std::make_pair(start, end);
}

struct LogExportLogic::Job {
    ExportWriter::File file;
    std::string folder;
    int16_t selector = -1;
    std::string mode;
    std::string list;
    int32_t first = 0;
    int32_t end = 0;
    int32_t nextTime = 0;
    int64_t nextRow = 0;
    int32_t loaded = 0;  // events of the current page already in g_EventSearchList
};

LogExportLogic::LogExportLogic(LogExportView& view, Clock clock) : view_(view), clock_(std::move(clock)) {}

LogExportLogic::~LogExportLogic() = default;

int32_t LogExportLogic::NowUtc() const {
    return clock_.nowUtc ? clock_.nowUtc() : Clamp32(std::time(nullptr));
}

modTimeZone::DateTime LogExportLogic::LocalNow() const {
    return modTimeZone::UTCtoLocal({NowUtc()});
}

void LogExportLogic::OpenExportFrame() {
    std::array<bool, kSlots> inUse{};
    for (int slot = 0; slot < kSlots; ++slot)
        inUse[static_cast<size_t>(slot)] = !g_ZelmInfo[static_cast<size_t>(slot)].sZelm_IP.empty();
    selection_.Initial(inUse);
    view_.ShowRecorders(selection_);

    const bool users = Module_DB_Access::GetSystemLogUser() != 0;
    view_.ShowUsers(users ? g_SystemLogUserList : std::vector<std::string>{});
    if (Module_DB_Access::GetSystemLog("", 0, NowUtc()) != 0) {
        view_.ShowPreview(&g_SystemLogList);
    } else {
        const std::vector<SystemLogItem> none;
        view_.ShowPreview(&none);
    }
    const modTimeZone::DateTime now = LocalNow();
    view_.ResetConditions(modTimeZone::UTCtoLocal({NowUtc() - int64_t{kDay}}), now);
    view_.ShowPage();
}

void LogExportLogic::Chk_SelectAll_Click(bool ticked) {
    selection_.SetSelectAll(ticked);
    view_.ShowRecorders(selection_);
}

void LogExportLogic::Grid_Zelmlist_Click(int slot) {
    if (!selection_.InUse(slot)) return;
    selection_.ClickCell(slot);
    view_.ShowRecorders(selection_);
}

void LogExportLogic::Cmd_Export_Click(const EventConditions& conditions) {
    if (Running()) return;
    view_.ChooseFolder([this, conditions](const std::string& folder) {
        if (!folder.empty()) ExportEvents(conditions, folder);
    });
}

void LogExportLogic::Cmd_ExportLog_Click(const LogConditions& conditions) {
    if (Running()) return;
    view_.ChooseFolder([this, conditions](const std::string& folder) {
        if (!folder.empty()) ExportSystemLog(conditions, folder);
    });
}

std::optional<std::pair<int32_t, int32_t>> LogExportLogic::CheckedRange(const TimeCondition& time) {
    auto range = QueryRange(time, NowUtc());
    if (!range) view_.Inform(Module_PublicFunction::GetLangText(742));
    return range;
}

void LogExportLogic::Cmd_Preview_Click(const LogConditions& conditions) {
    const auto range = CheckedRange(conditions.time);
    if (!range) return;
    const std::string user = conditions.userTicked ? conditions.user : std::string();
    const int32_t oldest = Module_DB_Access::GetSystemLog(user, range->first, range->second);
    if (oldest != 0) {
        view_.ShowPreview(&g_SystemLogList);
        view_.SetLogRange(modTimeZone::UTCtoLocal({oldest}), LocalNow());
    } else {
        view_.ShowPreview(nullptr);
        view_.Inform(Module_PublicFunction::GetLangText(744));
    }
}

void LogExportLogic::ExportEvents(const EventConditions& conditions, const std::string& folder) {
    if (Running()) return;
    const auto range = CheckedRange(conditions.time);
    if (!range) return;
    auto job = std::make_unique<Job>();
    const std::string list = selection_.RecorderList();
    job->selector = list == "0" || list.empty() ? int16_t{-1} : int16_t{0};
    job->list = job->selector == -1 ? std::string() : list;
    job->mode = conditions.kindTicked && conditions.kind >= 0 && conditions.kind < int(kEventKinds.size())
                    ? kEventKinds[static_cast<size_t>(conditions.kind)].mode
                    : "ALL";
    job->end = range->second;
    job->loaded = Module_DB_Access::GetEventData(job->selector, job->mode, range->first, int64_t{0}, job->end,
                                                 kEventPage, job->list);
    if (job->loaded == 0) {
        view_.Inform(Module_PublicFunction::GetLangText(743));
        return;
    }
    if (!job->file.Create(folder, ExportWriter::Kind::Event, conditions.format, LocalNow())) {
        view_.Inform(CannotWrite(folder));
        return;
    }
    job->folder = folder;
    job->first = g_EventSearchList.front().TimeStamp;
    job_ = std::move(job);
    view_.SetBusy(true);
    view_.SetProgress(0, 0);
    // The page just read is written at once, before anything else can read
    // the event list; the rest follows tick by tick.
    if (Tick()) view_.RunJob([this] { return Tick(); });
}

bool LogExportLogic::Tick() {
    if (!job_) return false;
    Job& job = *job_;
    int32_t count = job.loaded;
    job.loaded = 0;
    if (count == 0) {
        count = Module_DB_Access::GetEventData(job.selector, job.mode, job.nextTime, job.nextRow, job.end,
                                               kEventPage, job.list);
        if (count == 0) {
            Finish(true);
            return false;
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        const EventLogItem& e = g_EventSearchList[static_cast<size_t>(i)];
        if (!job.file.WriteRow({ExportWriter::RowTimeText(e.TimeStamp), int32_t{e.Zelm}, int32_t{e.CH},
                                e.Event_Mode, int32_t{e.Source_ID}})) {
            Finish(false);
            return false;
        }
    }
    const EventLogItem& last = g_EventSearchList[static_cast<size_t>(count - 1)];
    job.nextTime = last.TimeStamp;
    job.nextRow = last.RowID + 1;
    if (count < kEventPage) {
        Finish(true);
        return false;
    }
    const int64_t span = int64_t{job.end} - job.first;
    const int64_t done = int64_t{last.TimeStamp} - job.first;
    view_.SetProgress(0, span > 0 ? static_cast<int>(std::clamp<int64_t>(done * 100 / span, 0, 100)) : 100);
    return true;
}

void LogExportLogic::Finish(bool written) {
    std::unique_ptr<Job> job = std::move(job_);
    const std::string& folder = job->folder;
    const int replaced = job->file.replaced();
    const int cut = job->file.cut();
    const ExportWriter::Format format = job->file.format();
    const bool ok = written && job->file.Finish();
    if (!ok) job->file.Abort();
    view_.SetBusy(false);
    view_.SetProgress(0, 0);
    if (!ok) {
        view_.Inform(CannotWrite(folder));
        return;
    }
    lastFile_ = job->file.path();
    LogReplaced(replaced, lastFile_);
    LogCut(cut, lastFile_);
    view_.Inform(FinishedText(format));
}

void LogExportLogic::ExportSystemLog(const LogConditions& conditions, const std::string& folder) {
    if (Running()) return;
    const auto range = CheckedRange(conditions.time);
    if (!range) return;
    const std::string user = conditions.userTicked ? conditions.user : std::string();
    if (Module_DB_Access::GetSystemLog(user, range->first, range->second) == 0) {
        view_.Inform(Module_PublicFunction::GetLangText(744));
        return;
    }
    view_.ShowPreview(&g_SystemLogList);
    ExportWriter::File file;
    if (!file.Create(folder, ExportWriter::Kind::SystemLog, conditions.format, LocalNow())) {
        view_.Inform(CannotWrite(folder));
        return;
    }
    bool written = true;
    for (const SystemLogItem& row : g_SystemLogList)
        written =
            written && file.WriteRow({ExportWriter::RowTimeText(row.TimeStamp), row.User, row.Description});
    const int replaced = file.replaced();
    const int cut = file.cut();
    if (!written || !file.Finish()) {
        file.Abort();
        view_.Inform(CannotWrite(folder));
        return;
    }
    lastFile_ = file.path();
    LogReplaced(replaced, lastFile_);
    LogCut(cut, lastFile_);
    view_.SetProgress(1, 0);
    view_.Inform(FinishedText(conditions.format));
}

}  // namespace LogExport

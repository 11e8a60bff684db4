#include "setup/event/SnapshotStorageLogic.h"

#include "common/runtime/Module_PublicFunction_Lang.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

using Colour = GridSpec::Colour;

constexpr size_t kColumns = 5;
constexpr size_t kDriveColumn = 0;
constexpr size_t kPathColumn = 4;
constexpr int32_t kFixedTwips = 800 + 3 * 1300;

std::string TwoDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

void PaintRow(GridSpec::Row& row, bool highlighted) {
    for (GridSpec::Cell& cell : row.cells) {
        cell.back = highlighted ? Colour::Rgb(0, 0, 255) : Colour::Rgb(255, 255, 255);
        cell.fore = highlighted ? Colour::Rgb(255, 255, 255) : Colour::System(Colour::Kind::WindowText);
    }
}

}  // namespace

bool FolderTakesFiles(const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return false;
    // Made and removed at once; its name is the process's, so two programs
    // probing the same folder do not meet.
    const std::string probe =
        (std::filesystem::path(folder) / (".storage-probe-" + std::to_string(::getpid()))).string();
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

SnapshotStorageLogic::SnapshotStorageLogic(SnapshotStorageView& view, std::vector<SnapshotStorageItem>& list,
                                           bool& changed, std::unique_ptr<DriveSpaceAsker> spaces,
                                           FolderCheck canWrite)
    : view_(view),
      list_(list),
      changed_(changed),
      canWrite_(std::move(canWrite)),
      spaces_(std::move(spaces)) {}

std::array<bool, 5> SnapshotStorageLogic::ButtonRule(int16_t index, int16_t mode, size_t entries) {
    std::array<bool, 5> enabled{};
    enabled[kAdd] = mode == kIdle;
    enabled[kRemove] = mode == kChosen && entries >= 2;
    enabled[kModify] = mode == kChosen && index >= 0;
    enabled[kOK] = mode == kPending && index >= 0;
    enabled[kCancel] = mode == kChosen || mode == kPending;
    return enabled;
}

std::array<std::string, 3> SnapshotStorageLogic::SpaceCells(const DriveSpaceInfo& space) {
    constexpr double kGB = 1024.0 * 1024.0 * 1024.0;
    const double total = static_cast<double>(space.TotalBytes);
    const double free = static_cast<double>(space.FreeBytes);
    std::array<std::string, 3> cells{TwoDecimals(total / kGB), TwoDecimals(free / kGB), std::string()};
    // A drive that is gone, or not a fixed drive, reports no size: no usage.
    if (space.TotalBytes > 0) cells[2] = TwoDecimals(100.0 * (total - free) / total) + "%";
    return cells;
}

size_t SnapshotStorageLogic::Entries() const {
    size_t entries = 0;
    for (const SnapshotStorageItem& item : list_)
        if (!item.sDrive.empty()) ++entries;
    return entries;
}

void SnapshotStorageLogic::OpenEventSnapshotStorageConfigFrame() {
    PrintEventSnapshotStoragePathGrifTitle();
    PrintEventSnapshotStoragePathGrid();
    view_.ShowPage();
}

void SnapshotStorageLogic::PrintEventSnapshotStoragePathGrifTitle() {
    GridSpec grid = view_.NewGrid();
    grid.look.scrollBars = GridSpec::ScrollBars::Vertical;
    grid.look.rowSelection = true;
    // The chosen row is painted by the page, not by the widget's selection.
    grid.look.highlight = false;
    using Module_PublicFunction::GetLangText;
    const auto centre = GridSpec::Align::Centre;
    grid.columns = {
        {GetLangText(94), 800, centre, centre},
        {GetLangText(95), 1300, centre, centre},
        {GetLangText(96), 1300, centre, centre},
        {GetLangText(97), 1300, centre, centre},
        {GetLangText(98), std::max<int32_t>(grid.widthTwips - kFixedTwips, 1300), GridSpec::Align::Left,
         centre},
    };
    // The rows stay: a language switch retitles a grid that is shown.
    grid.rows = std::move(grid_.rows);
    grid_ = std::move(grid);
    Show();
}

void SnapshotStorageLogic::PrintEventSnapshotStoragePathGrid() {
    grid_.rows.clear();
    std::vector<std::string> drives;
    for (const SnapshotStorageItem& item : list_) {
        // An entry without a drive is no storage.
        if (item.sDrive.empty()) continue;
        GridSpec::Row& row = grid_.AddRow();
        row.cells.resize(kColumns);
        row.cells[kDriveColumn].text = item.sDrive;
        row.cells[kPathColumn].text = item.StoragePath;
        drives.push_back(item.sDrive);
    }
    for (size_t r = 0; r < grid_.rows.size(); ++r)
        PaintRow(grid_.rows[r], static_cast<int>(r) == highlighted_);
    const uint64_t print = ++printed_;
    Show();
    if (!spaces_) return;
    spaces_->Ask(drives, [this, print](DriveSpaceAsker::Spaces spaces) {
        if (print != printed_) return;
        for (size_t r = 0; r < grid_.rows.size() && r < spaces.size(); ++r) {
            const std::array<std::string, 3> cells = SpaceCells(spaces[r]);
            for (size_t c = 0; c < cells.size(); ++c) grid_.At(r, c + 1).text = cells[c];
        }
        Show();
    });
}

void SnapshotStorageLogic::Show() {
    view_.ShowGrid(grid_);
}

void SnapshotStorageLogic::InitSetEventSnapshotStorage() {
    iSnapshotSelIndex_ = -1;
    bSnapshotAddPending_ = false;
    bSnapshotRemovePending_ = false;
    SnapshotEditItem_ = SnapshotStorageItem{};
}

void SnapshotStorageLogic::UpdateSetToMyEventSnapshotStorage() {
    if (bSnapshotAddPending_) {
        list_.push_back(SnapshotEditItem_);
        return;
    }
    if (bSnapshotRemovePending_) {
        // Every storage of that drive goes; entries without a drive are
        // not kept between the others.
        std::vector<SnapshotStorageItem> kept;
        for (const SnapshotStorageItem& item : list_)
            if (!item.sDrive.empty() && item.sDrive != SnapshotEditItem_.sDrive) kept.push_back(item);
        if (kept.empty()) kept.emplace_back();
        list_ = std::move(kept);
        return;
    }
    if (iSnapshotSelIndex_ >= 0 && static_cast<size_t>(iSnapshotSelIndex_) < list_.size())
        list_[static_cast<size_t>(iSnapshotSelIndex_)] = SnapshotEditItem_;
}

void SnapshotStorageLogic::UpdateEventSnapshotButton(int16_t index, int16_t mode) {
    buttons_ = ButtonRule(index, mode, Entries());
    view_.SetButtons(buttons_);
}

void SnapshotStorageLogic::gridHightLight(int row) {
    highlighted_ = row >= 0 && static_cast<size_t>(row) < grid_.rows.size() ? row : -1;
    for (size_t r = 0; r < grid_.rows.size(); ++r)
        PaintRow(grid_.rows[r], static_cast<int>(r) == highlighted_);
    Show();
}

void SnapshotStorageLogic::gridEventSnapshotStoragePath_Click(int row) {
    if (choosing_) return;
    iSnapshotSelIndex_ = -1;
    // A change still pending was meant for the row chosen before.
    bSnapshotAddPending_ = false;
    bSnapshotRemovePending_ = false;
    gridHightLight(row);
    if (highlighted_ >= 0) {
        const GridSpec::Row& chosen = grid_.rows[static_cast<size_t>(highlighted_)];
        const std::string& drive = chosen.cells[kDriveColumn].text;
        const std::string& path = chosen.cells[kPathColumn].text;
        for (size_t i = 0; i < list_.size(); ++i) {
            if (list_[i].StoragePath == path && list_[i].sDrive == drive) {
                iSnapshotSelIndex_ = static_cast<int16_t>(i);
                SnapshotEditItem_ = list_[i];
                break;
            }
        }
    }
    UpdateEventSnapshotButton(iSnapshotSelIndex_, kChosen);
}

void SnapshotStorageLogic::cmdEventSnapshot_Click(int16_t index) {
    if (index < kCancel || index > kAdd || !buttons_[static_cast<size_t>(index)] || choosing_) return;
    switch (index) {
        case kAdd: {
            InitSetEventSnapshotStorage();
            choosing_ = true;
            const SnapshotStorageItem before = SnapshotEditItem_;
            view_.OpenChooser(before, [this, before](const SnapshotStorageItem& record) {
                ChooserClosed(true, before, record);
            });
            break;
        }
        case kModify: {
            choosing_ = true;
            const SnapshotStorageItem before = SnapshotEditItem_;
            view_.OpenChooser(before, [this, before](const SnapshotStorageItem& record) {
                ChooserClosed(false, before, record);
            });
            break;
        }
        case kRemove:
            bSnapshotRemovePending_ = true;
            UpdateEventSnapshotButton(iSnapshotSelIndex_, kPending);
            break;
        case kOK:
        case kCancel:
            if (index == kOK) UpdateSetToMyEventSnapshotStorage();
            UpdateEventSnapshotButton(iSnapshotSelIndex_, kIdle);
            OpenEventSnapshotStorageConfigFrame();
            InitSetEventSnapshotStorage();
            gridHightLight(-1);
            if (index == kOK) changed_ = true;
            break;
        default:
            break;
    }
}

void SnapshotStorageLogic::ChooserClosed(bool adding, const SnapshotStorageItem& before,
                                         const SnapshotStorageItem& record) {
    choosing_ = false;
    if (adding && record.sDrive.empty()) return;  // cancelled: nothing was there to keep
    const bool chosen = record.sDrive != before.sDrive || record.StoragePath != before.StoragePath;
    if (chosen && !canWrite_(record.StoragePath)) {
        // The main client would lose its pictures there.
        view_.Inform(kFolderNotWritable);
        return;
    }
    SnapshotEditItem_ = record;
    if (adding) {
        iSnapshotSelIndex_ = static_cast<int16_t>(list_.size());
        bSnapshotAddPending_ = true;
    }
    UpdateEventSnapshotButton(iSnapshotSelIndex_, kPending);
}

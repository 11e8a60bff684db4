// Page 17 of the setup window: the ordered list of folders that receive the
// pictures of events (g_SnapshotStorage in the program), one grid row per
// storage with the size, free space and usage of its drive, and five
// buttons: Add, Remove, Modify, OK and Cancel. Add and Modify ask for a
// folder through the storage chooser; the list changes only at OK, and the
// table only at the setup's save (the changed mark read by the save and
// the exit).
//
// Modes: idle (nothing chosen), chosen (a row clicked), pending (a change
// waits for OK or Cancel). A click on a row ends a pending change: the
// change belonged to the row chosen before.
//
// The drives' space is asked through a DriveSpaceAsker, never on this
// thread: rows show at once, their size cells when the drives answered (a
// drive that does not answer in time shows "0.00").
#pragma once

#include "common/runtime/SnapshotStorage.h"
#include "setup/event/DriveSpaceAsker.h"
#include "setup/grid/GridSpec.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class SnapshotStorageView {
public:
    virtual ~SnapshotStorageView() = default;
    // An empty grid of the page's grid widget's outer size.
    virtual GridSpec NewGrid() = 0;
    virtual void ShowGrid(const GridSpec& grid) = 0;
    // Enabled state of the buttons by index (0 Cancel ... 4 Add).
    virtual void SetButtons(const std::array<bool, 5>& enabled) = 0;
    // Page 17 shown alone.
    virtual void ShowPage() = 0;
    // The chooser over the window with record handed in; closed runs once
    // it is gone with the record as it came back (unchanged: cancelled).
    virtual void OpenChooser(const SnapshotStorageItem& record,
                             std::function<void(const SnapshotStorageItem& record)> closed) = 0;
    // A message box; returns at once.
    virtual void Inform(const std::string& text) = 0;
};

// True when a file can be made in folder (made and removed again).
bool FolderTakesFiles(const std::string& folder);

class SnapshotStorageLogic {
public:
    static constexpr int16_t kPage = 17;
    enum Button : int16_t { kCancel = 0, kOK = 1, kModify = 2, kRemove = 3, kAdd = 4 };
    enum Mode : int16_t { kIdle = 0, kChosen = 1, kPending = 2 };
    static constexpr const char* kFolderNotWritable =
        "Event pictures cannot be written into this folder. Please choose another one.";
    using FolderCheck = std::function<bool(const std::string& folder)>;

    // list: the storages edited; changed: the mark the save and the exit
    // read. Both outlive the logic.
    SnapshotStorageLogic(SnapshotStorageView& view, std::vector<SnapshotStorageItem>& list, bool& changed,
                         std::unique_ptr<DriveSpaceAsker> spaces, FolderCheck canWrite = FolderTakesFiles);

    // The page tree's opener, and the reprint after OK and Cancel: titles,
    // rows, the page shown. The page's state is left as it is.
    void OpenEventSnapshotStorageConfigFrame();
    // The columns in the language in force; the rows are kept.
    void PrintEventSnapshotStoragePathGrifTitle();
    void PrintEventSnapshotStoragePathGrid();
    // Nothing chosen, no change pending, the edited entry emptied.
    void InitSetEventSnapshotStorage();
    // The pending change applied to the list.
    void UpdateSetToMyEventSnapshotStorage();
    void UpdateEventSnapshotButton(int16_t index, int16_t mode);
    // Row `row` of the body (from 0) highlighted, every other plain; a row
    // that is not there leaves them all plain.
    void gridHightLight(int row);
    // A click on body row `row` (from 0); a row that is not there chooses
    // nothing.
    void gridEventSnapshotStoragePath_Click(int row);
    // A press of button index; a button its rule disables does nothing.
    void cmdEventSnapshot_Click(int16_t index);

    // The buttons' rule: which are enabled for a chosen index and a mode,
    // with `entries` storages in the list.
    static std::array<bool, 5> ButtonRule(int16_t index, int16_t mode, size_t entries);
    // The size, free and usage cells of a drive: GB of 2^30 bytes with two
    // decimals, the usage in percent; an empty usage for a size of 0.
    static std::array<std::string, 3> SpaceCells(const DriveSpaceInfo& space);

    int16_t iSnapshotSelIndex() const { return iSnapshotSelIndex_; }
    const SnapshotStorageItem& SnapshotEditItem() const { return SnapshotEditItem_; }
    bool bSnapshotAddPending() const { return bSnapshotAddPending_; }
    bool bSnapshotRemovePending() const { return bSnapshotRemovePending_; }
    const std::array<bool, 5>& Buttons() const { return buttons_; }
    const GridSpec& Grid() const { return grid_; }
    int HighlightedRow() const { return highlighted_; }

private:
    void Show();
    void ChooserClosed(bool adding, const SnapshotStorageItem& before, const SnapshotStorageItem& record);
    size_t Entries() const;

    SnapshotStorageView& view_;
    std::vector<SnapshotStorageItem>& list_;
    bool& changed_;
    FolderCheck canWrite_;
    int16_t iSnapshotSelIndex_ = -1;
    SnapshotStorageItem SnapshotEditItem_;
    bool bSnapshotAddPending_ = false;
    bool bSnapshotRemovePending_ = false;
    bool choosing_ = false;  // the chooser is open
    std::array<bool, 5> buttons_{true, false, false, false, true};
    GridSpec grid_;
    int highlighted_ = -1;
    uint64_t printed_ = 0;  // the rows' print, so a late answer of an older one is dropped
    // Last: destroyed first, so no answer reaches a logic being destroyed.
    std::unique_ptr<DriveSpaceAsker> spaces_;
};

// The storage page on the workstation's own mounts and folders: a folder
// made under the temporary folder, chosen through the chooser's rules,
// becomes a storage whose drive is the temporary folder's mount point.
#include "setup/event/SnapshotStorageLogic.h"
#include "setup/shell/EventSnapshotPathSelectLogic.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Opens the folders from the drive down to target and clicks it, as the
// operator does in the chooser's list.
bool WalkTo(EventSnapshotPathSelectLogic& chooser, const fs::path& target) {
    // Each pass confirms target, opens one more folder or gives up; the bound of 64 ends the walk
    // if opening a folder never marks its entry as open.
    for (int guard = 0; guard < 64; ++guard) {
        const auto& entries = chooser.Folders().Entries();
        int next = -1;
        for (size_t i = 0; i < entries.size(); ++i) {
            const fs::path entry(entries[i].path);
            if (entry == target) {
                chooser.ClickFolder(static_cast<int>(i));
                return chooser.Confirm();
            }
            const auto rel = target.lexically_relative(entry);
            // For target /tmp/a/pics the entry /tmp gives "a/pics" and counts as an ancestor,
            // while /var gives "../tmp/a/pics" and does not. The last closed ancestor in the list
            // wins, and with none left the walk fails.
            if (!entries[i].open && !rel.empty() && *rel.begin() != "..") next = static_cast<int>(i);
        }
        if (next < 0) return false;
        chooser.OpenFolder(next);
    }
    return false;
}

// Plays the page and runs the real chooser inside OpenChooser, so the record is handed back before
// the click on Add returns.
struct RealChooserView final : SnapshotStorageView {
    GridSpec NewGrid() override { return GridSpec{.widthTwips = 9700}; }
    void ShowGrid(const GridSpec& g) override { grid = g; }
    void SetButtons(const std::array<bool, 5>&) override {}
    void ShowPage() override {}
    void OpenChooser(const SnapshotStorageItem& record,
                     std::function<void(const SnapshotStorageItem&)> closed) override {
        EventSnapshotPathSelectLogic chooser(SystemVolumeSource(), SystemFolderSource());
        chooser.SetRecord(record);
        // storages is dereferenced unchecked, so it must be set before Add is clicked.
        chooser.Load(*storages);
        for (size_t d = 0; d < chooser.Drives().size(); ++d)
            if (chooser.Drives()[d] == drive) chooser.ChooseDrive(static_cast<int>(d));
        // The loop may have matched nothing, or the chooser may stand on another drive. Walking
        // from there could not reach target, so the drive counts as not offered.
        if (chooser.DriveIndex() < 0 ||
            chooser.Drives()[static_cast<size_t>(chooser.DriveIndex())] != drive) {
            offered = false;
        } else {
            walked = WalkTo(chooser, target);
        }
        closed(chooser.Record());
    }
    void Inform(const std::string& text) override { informed.push_back(text); }

    const std::vector<SnapshotStorageItem>* storages = nullptr;
    std::string drive;
    fs::path target;
    bool offered = true;
    bool walked = false;
    GridSpec grid;
    std::vector<std::string> informed;
};

TEST(SnapshotStorageRealDrives, AFolderUnderTheTemporaryFolderIsStoredWithItsMountPoint) {
    // The path is resolved first because WalkTo compares paths by their text, and a symbolic link
    // in it would never match. The process id keeps parallel runs apart.
    const fs::path base =
        fs::weakly_canonical(fs::path(testing::TempDir())) / ("storage-real-" + std::to_string(::getpid()));
    fs::create_directories(base / "pics");
    clsOSInfo os;
    const std::string mount = os.GetDriveRoot(base.string());
    if (os.GetDriveType(base.string()) != DriveType::Fixed) {
        // GTEST_SKIP returns from the test, so the folder has to go first.
        fs::remove_all(base);
        GTEST_SKIP() << "the temporary folder is not on a fixed drive here (" << mount << ")";
    }
    // The other storage sits on no drive of this workstation, so the
    // temporary folder's drive is offered.
    std::vector<SnapshotStorageItem> list{{"/nowhere-mounted", "/nowhere-mounted/pics", 0, 0}};
    bool changed = false;
    RealChooserView view;
    view.storages = &list;
    view.drive = mount;
    view.target = base / "pics";
    SnapshotStorageLogic logic(view, list, changed, nullptr);
    logic.OpenEventSnapshotStorageConfigFrame();
    logic.cmdEventSnapshot_Click(SnapshotStorageLogic::kAdd);
    // Checked before walked, which also stays false when the drive was missing.
    ASSERT_TRUE(view.offered);
    ASSERT_TRUE(view.walked);
    EXPECT_TRUE(view.informed.empty()) << "a folder under the temporary folder takes files";
    logic.cmdEventSnapshot_Click(SnapshotStorageLogic::kOK);
    // An assertion, because list[1] is read next.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].sDrive, mount);
    EXPECT_EQ(list[1].StoragePath, (base / "pics").string());
    EXPECT_TRUE(changed);
    fs::remove_all(base);
}

}  // namespace

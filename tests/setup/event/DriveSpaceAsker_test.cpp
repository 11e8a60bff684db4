// The drives' space asked on threads of their own: answers arrive through
// the posted step, a drive that hangs reports zeros once the bound's timer
// fires, and the storage page stays usable meanwhile. Also what counts as
// a folder the pictures can be written into, on the real file system.
#include "setup/event/DriveSpaceAsker.h"
#include "setup/event/SnapshotStorageLogic.h"

#include "tests/common/runtime/FakeVolumes.h"
#include "tests/support/ManualTimer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>

namespace {

using testsupport::kGiB;

// Fake volumes whose one mount hangs in its space query until released.
class HangingVolumes final : public IVolumeSource {
public:
    HangingVolumes() {
        fake_.Add("/dev/sda1", "/", "ext4", 1024 * kGiB, 250 * kGiB);
        fake_.Add("/dev/sdb1", "/srv", "ext4", 8 * kGiB, 2 * kGiB);
    }
    ~HangingVolumes() override { Release(); }
    std::vector<MountEntry> Mounts() override { return fake_.Mounts(); }
    bool Space(const std::string& mountPoint, VolumeSpace& out) override {
        if (mountPoint == "/srv") {
            std::unique_lock<std::mutex> hold(lock_);
            wake_.wait(hold, [this] { return released_; });
        }
        return fake_.Space(mountPoint, out);
    }
    void Release() {
        std::lock_guard<std::mutex> hold(lock_);
        released_ = true;
        wake_.notify_all();
    }

private:
    testsupport::FakeVolumes fake_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool released_ = false;
};

// Steps posted from the drive threads, run when the test says so.
class PostedSteps {
public:
    ThreadedSpaceAsker::Post Post() {
        return [this](std::function<void()> step) {
            std::lock_guard<std::mutex> hold(lock_);
            steps_.push_back(std::move(step));
            arrived_.notify_all();
        };
    }
    // Waits (bounded) for a step and runs it; false when none came.
    bool RunNext() {
        std::function<void()> step;
        {
            std::unique_lock<std::mutex> hold(lock_);
            if (!arrived_.wait_for(hold, std::chrono::seconds(10), [this] { return !steps_.empty(); }))
                return false;
            step = std::move(steps_.front());
            steps_.pop_front();
        }
        step();
        return true;
    }

private:
    std::mutex lock_;
    std::condition_variable arrived_;
    std::deque<std::function<void()>> steps_;
};

struct AskerTimers {
    ThreadedSpaceAsker::TimerMaker Maker() {
        return [this] {
            auto timer = std::make_unique<testsupport::ManualTimer>();
            made.push_back(timer.get());
            return std::unique_ptr<ITimerControl>(std::move(timer));
        };
    }
    std::vector<testsupport::ManualTimer*> made;
};

TEST(DriveSpaceAsker, AnswersOnceEveryDriveHasAnswered) {
    auto volumes = std::make_shared<testsupport::FakeVolumes>();
    volumes->Add("/dev/sda1", "/", "ext4", 1024 * kGiB, 250 * kGiB)
        .Add("/dev/sdb1", "/srv", "ext4", 8 * kGiB, kGiB);
    PostedSteps posted;
    AskerTimers timers;
    ThreadedSpaceAsker asker([volumes] { return volumes; }, posted.Post(), timers.Maker());
    std::optional<DriveSpaceAsker::Spaces> got;
    asker.Ask({"/srv", "/srv/pics/deeper", "/"}, [&](DriveSpaceAsker::Spaces spaces) { got = spaces; });
    EXPECT_FALSE(got) << "never answered inside Ask";
    for (int drive = 0; drive < 3; ++drive) ASSERT_TRUE(posted.RunNext());
    ASSERT_TRUE(got);
    ASSERT_EQ(got->size(), 3u);
    EXPECT_EQ((*got)[0].TotalBytes, static_cast<int64_t>(8 * kGiB));
    EXPECT_EQ((*got)[1].FreeBytes, static_cast<int64_t>(kGiB)) << "a folder is measured on its drive";
    EXPECT_EQ((*got)[2].TotalBytes, static_cast<int64_t>(1024 * kGiB));
    ASSERT_EQ(timers.made.size(), 1u);
    EXPECT_EQ(timers.made[0]->interval, ThreadedSpaceAsker::kBoundMs);
    EXPECT_FALSE(timers.made[0]->running) << "the bound stops once all answered";
}

struct HangingPageView final : SnapshotStorageView {
    GridSpec NewGrid() override { return GridSpec{.widthTwips = 9700}; }
    void ShowGrid(const GridSpec& g) override { grid = g; }
    void SetButtons(const std::array<bool, 5>& enabled) override { buttons = enabled; }
    void ShowPage() override {}
    void OpenChooser(const SnapshotStorageItem&, std::function<void(const SnapshotStorageItem&)>) override {}
    void Inform(const std::string&) override {}
    GridSpec grid;
    std::array<bool, 5> buttons{};
};

TEST(DriveSpaceAsker, AHangingDriveShowsZerosAtTheBoundAndThePageStaysUsable) {
    auto volumes = std::make_shared<HangingVolumes>();
    PostedSteps posted;
    AskerTimers timers;
    HangingPageView view;
    std::vector<SnapshotStorageItem> list{{"/srv", "/srv/pics", 0, 0}, {"/", "/var/pics", 0, 0}};
    bool changed = false;
    SnapshotStorageLogic logic(
        view, list, changed,
        std::make_unique<ThreadedSpaceAsker>([volumes] { return volumes; }, posted.Post(), timers.Maker()));
    logic.OpenEventSnapshotStorageConfigFrame();
    ASSERT_EQ(view.grid.rows.size(), 2u) << "the rows show before any drive answered";
    EXPECT_EQ(view.grid.rows[0].cells[1].text, "");
    logic.gridEventSnapshotStoragePath_Click(1);
    EXPECT_EQ(logic.iSnapshotSelIndex(), 1) << "clicks work while a drive hangs";
    ASSERT_TRUE(posted.RunNext()) << "the answer of /";
    ASSERT_EQ(timers.made.size(), 1u);
    timers.made[0]->Fire();
    EXPECT_EQ(view.grid.rows[0].cells[1].text, "0.00");
    EXPECT_EQ(view.grid.rows[0].cells[2].text, "0.00");
    EXPECT_EQ(view.grid.rows[0].cells[3].text, "");
    EXPECT_EQ(view.grid.rows[1].cells[1].text, "1024.00") << "the drive that answered in time keeps its size";
    EXPECT_EQ(view.grid.rows[1].cells[4].back, GridSpec::Colour::Rgb(0, 0, 255)) << "the highlight survives";
    volumes->Release();
    // The late answer of the hung drive changes nothing.
    ASSERT_TRUE(posted.RunNext());
    EXPECT_EQ(view.grid.rows[0].cells[1].text, "0.00");
}

TEST(FolderTakesFiles, OnlyAFolderAFileCanBeMadeIn) {
    namespace fs = std::filesystem;
    const fs::path base = fs::path(testing::TempDir()) / ("storage-probe-" + std::to_string(::getpid()));
    fs::create_directories(base / "ro");
    fs::permissions(base / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_TRUE(FolderTakesFiles(base.string()));
    EXPECT_TRUE(fs::is_empty(base / "ro")) << "the probe leaves nothing behind";
    EXPECT_FALSE(FolderTakesFiles((base / "missing").string()));
    EXPECT_FALSE(FolderTakesFiles(""));
    EXPECT_FALSE(FolderTakesFiles("/proc")) << "a file system that takes no files";
    if (::geteuid() != 0) {
        EXPECT_FALSE(FolderTakesFiles((base / "ro").string())) << "a read-only folder";
    }
    fs::permissions(base / "ro", fs::perms::owner_all);
    fs::remove_all(base);
}

}  // namespace

// A mount table for tests: drives with chosen types and sizes.
#pragma once

#include "common/runtime/Module_PublicFunction_Storage.h"
#include "common/runtime/clsOSInfo.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

inline constexpr uint64_t kGiB = 1ull << 30;

class FakeVolumes final : public IVolumeSource {
public:
    static constexpr uint64_t kGiB = testsupport::kGiB;

    // Adds a mount; its space is reported as given.
    FakeVolumes& Add(const std::string& device, const std::string& mountPoint, const std::string& fsType,
                     uint64_t total, uint64_t free, bool removable = false) {
        mounts_.push_back(MountEntry{device, mountPoint, fsType, removable});
        space_[mountPoint] = VolumeSpace{free, total, free};
        return *this;
    }
    void SetFree(const std::string& mountPoint, uint64_t free) {
        space_[mountPoint].free = free;
        space_[mountPoint].availableToCaller = free;
    }

    std::vector<MountEntry> Mounts() override { return mounts_; }
    bool Space(const std::string& mountPoint, VolumeSpace& out) override {
        auto it = space_.find(mountPoint);
        if (it == space_.end()) {
            return false;
        }
        out = it->second;
        return true;
    }

private:
    std::vector<MountEntry> mounts_;
    std::map<std::string, VolumeSpace> space_;
};

// A new empty fake table, put in place of the system's as g_OSInfo's
// source (the test resets g_OSInfo when it ends).
inline std::shared_ptr<FakeVolumes> InstallFakeVolumes() {
    auto volumes = std::make_shared<FakeVolumes>();
    OSInfoSources sources;
    sources.volumes = volumes;
    g_OSInfo = std::make_unique<clsOSInfo>(sources);
    return volumes;
}

}  // namespace testsupport

#include "setup/users/GroupSettingLogic.h"

#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/Module_Log.h"

namespace {

constexpr int16_t kMarked = -1;

// The field of g_UserGroupEdit a right box stands for.
int16_t UserGroupItem::*RightField(int right) {
    switch (right) {
        case GroupSettingLogic::kPlayback:
            return &UserGroupItem::bPlaybackEn;
        case GroupSettingLogic::kPTZ:
            return &UserGroupItem::bPTZEn;
        case GroupSettingLogic::kSetup:
            return &UserGroupItem::bSetupConfigEn;
        case GroupSettingLogic::kAudio:
            return &UserGroupItem::bAudiokEn;
        default:
            return nullptr;
    }
}

}  // namespace

GroupSettingLogic::GroupSettingLogic(std::function<void()> changed) : changed_(std::move(changed)) {}

void GroupSettingLogic::Form_Load() {
    bReady_ = false;
    groups_.clear();
    for (const UserGroupItem& group : g_UserGroup) groups_.push_back(group.sName);
    levels_.clear();
    for (int level = 1; level <= kLevels; ++level) levels_.push_back(std::to_string(level));
    CmbZelmSel_Click(0);
}

void GroupSettingLogic::CmbZelmSel_Click(int position) {
    bReady_ = false;
    if (position < 0 || static_cast<size_t>(position) >= groups_.size() ||
        static_cast<size_t>(position) >= g_UserGroupEdit.size()) {
        Module_Log::LogError("Form_GroupSetting - CmbZelmSel_Click",
                             "no group at position " + std::to_string(position));
        Changed();
        return;
    }
    group_ = position;
    editable_ = position != 0;
    const UserGroupItem& group = g_UserGroupEdit[static_cast<size_t>(position)];
    if (group.iPower >= 1 && group.iPower <= kLevels) {
        level_ = group.iPower - 1;
    } else {
        level_ = -1;
        Module_Log::LogError("Form_GroupSetting - CmbZelmSel_Click",
                             "the group " + group.sName + " has level " + std::to_string(group.iPower));
    }
    for (int right = kPlayback; right <= kAudio; ++right)
        ticks_[static_cast<size_t>(right)] = group.*RightField(right) != 0;
    bReady_ = true;
    Changed();
}

void GroupSettingLogic::ChkPermission_Click(int right, bool ticked) {
    if (right < kPlayback || right > kAudio) return;
    ticks_[static_cast<size_t>(right)] = ticked;
    if (!bReady_ || !editable_) return;
    UserGroupItem& group = g_UserGroupEdit[static_cast<size_t>(group_)];
    group.*RightField(right) = ticked ? kMarked : 0;
    group.bChanged = kMarked;
}

void GroupSettingLogic::CmbPower_Click(int position) {
    if (position < 0 || position >= kLevels) return;
    level_ = position;
    if (!bReady_ || !editable_) return;
    UserGroupItem& group = g_UserGroupEdit[static_cast<size_t>(group_)];
    group.iPower = static_cast<int16_t>(position + 1);
    group.bChanged = kMarked;
}

void GroupSettingLogic::Changed() {
    if (changed_) changed_();
}

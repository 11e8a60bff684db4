// The group dialog's rules, apart from its window: the operator picks one
// of the seven groups and sets its level (1 to 15; a smaller level sees
// more channels) and its playback, PTZ, set-up and audio rights. Each
// change goes at once into g_UserGroupEdit and marks the group; there is no
// Cancel, and nothing reaches the database before the operator saves. The
// administrator group (position 0) is shown but cannot be changed. Filling
// the controls from a group changes nothing (Ready() is false meanwhile).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class GroupSettingLogic {
public:
    static constexpr int kLevels = 15;
    static constexpr int32_t kCaption = 636;
    // The right boxes, 1 to 4.
    enum Right : int16_t { kPlayback = 1, kPTZ = 2, kSetup = 3, kAudio = 4 };

    // changed: the controls are to be shown again.
    explicit GroupSettingLogic(std::function<void()> changed = {});

    // Load: the group names, the levels "1" to "15", the first group chosen.
    void Form_Load();
    // The group list's choice: shows that group's level and rights.
    void CmbZelmSel_Click(int position);
    // A right box clicked into `ticked`.
    void ChkPermission_Click(int right, bool ticked);
    // A level chosen from the list (position 0 is level 1).
    void CmbPower_Click(int position);

    const std::vector<std::string>& Groups() const { return groups_; }
    const std::vector<std::string>& Levels() const { return levels_; }
    int GroupSelected() const { return group_; }
    // The level list's selection; -1 for none.
    int LevelSelected() const { return level_; }
    bool Ticked(int right) const { return ticks_[static_cast<size_t>(right)]; }
    // The level and the rights may be changed.
    bool Editable() const { return editable_; }
    bool Ready() const { return bReady_; }

private:
    void Changed();

    std::function<void()> changed_;
    std::vector<std::string> groups_;
    std::vector<std::string> levels_;
    int group_ = -1;
    int level_ = -1;
    std::array<bool, 5> ticks_{};
    bool editable_ = false;
    bool bReady_ = false;
};

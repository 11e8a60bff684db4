// The setup program's working copies of the configuration. Every shared
// table a page can change is held twice: the saved copy, which holds what
// the database holds (the loaders fill it, only the save changes it), and a
// working copy of the same shape that the pages and dialogs edit. Each
// working entry carries a changed mark that is never stored. The exit asks
// whether a mark is set (ExitCheck); the save copies the marked entries
// back and writes them (SaveService).
//
//   saved copy            working copy              changed mark
//   g_BasicDefault        g_BasicDefaultEdit        bChanged
//   g_ZelmInfo            g_ZelmInfoEdit            bChanged: the recorder's own settings (the
//   g_VornInfo            g_VornInfoEdit              recorder pages; counted at exit); bMDChanged:
//                                                     the detection page's lists (saved only)
//   g_MDROI               g_MDROIEdit               bChanged per entry
//   g_ObjectLossROI       g_ObjectLossROIEdit       bChanged per entry
//   g_TripwireLine        g_TripwireLineEdit        bChanged per entry
//   g_DetectSetting       g_DetectSettingEdit       bChanged per channel
//   g_UserGroup           g_UserGroupEdit           bChanged per group
//   g_UserData            g_UserDataEdit            bChanged per entry
//   g_EventTrigger        g_EventTriggerEdit        bChanged per row
//   g_EMapGroup           g_EMapGroupEdit           bChanged per entry
//   g_EMapIcon            g_EMapIconEdit            bChanged per channel
//   g_ListenServer        g_ListenServerEdit        bChanged per profile
//   g_Screen... globals   g_ScreenLayoutEdit        bChanged (the loader's g_ScreenLayoutChanged)
//   g_SnapshotStorage     (edited in place)         WorkingCopies::bSnapshotStorageChanged
//
// The login user's own layout records (start-up record, patterns, video
// walls, full-screen sequences) keep their copies and marks in their own
// part, which the save and the exit reach through LayoutCopies.
//
// Everything here runs on the user-interface thread.
#pragma once

#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_Users.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The row of table ScreenLayout as one record: the monitor (from 1) of each
// main window, of each full-screen window and of each video wall (1 or less:
// the wall is not shown), as the screen globals of
// Module_DB_Access_ScreenLayout.h hold them.
struct ScreenLayoutInfo {
    int16_t Form_MainViewer = 0;
    int16_t Form_EventMonitor = 0;
    int16_t Form_EMapView = 0;
    int16_t Form_PlayBack = 0;
    int16_t Form_Console = 0;
    std::vector<int16_t> Form_FullScreen;
    std::vector<int16_t> Form_VideoWall;
    int16_t bChanged = 0;  // edited (not stored)
};

extern BasicDefaultInfo g_BasicDefaultEdit;
extern ScreenLayoutInfo g_ScreenLayoutEdit;
extern std::array<EMapIconInfo, Module_DB_Access::kMaxZelm> g_EMapIconEdit;
// The e-map editor's name for the working list of the e-map items.
inline std::vector<EMapGroupInfo>& g_EMapGroupEdit = g_EMapGroupWork;
// The user pages' name for the number of loaded accounts of group 0.
inline int32_t& g_AdminUserCount = g_Group0UserCount;

// The marks of a list of entries, and of a block of per-channel marks.
namespace Marks {

template <typename List>
bool AnyMarked(const List& list) {
    for (const auto& entry : list)
        if (entry.bChanged != 0) return true;
    return false;
}

template <typename List>
void ClearMarks(List& list) {
    for (auto& entry : list) entry.bChanged = 0;
}

template <typename Channels>
bool AnySet(const Channels& marks) {
    for (const int16_t mark : marks)
        if (mark != 0) return true;
    return false;
}

}  // namespace Marks

// The login user's layout records, with their working copies and marks.
class LayoutCopies {
public:
    enum class Kind : uint8_t { DefaultStart, Patterns, VideoWalls, FullScreenSequences };

    virtual ~LayoutCopies() = default;
    // Some record of that kind is marked.
    virtual bool Marked(Kind kind) const = 0;
    // Inside the save's transaction: copies the marked records of that kind
    // back and writes them as `owner`'s; throws on a failure.
    virtual void Save(Kind kind, const std::string& owner) = 0;
    // After the commit: the marks of what was saved are cleared.
    virtual void Committed() = 0;
    // After a failed save: the saved copies are as they were, the marks kept.
    virtual void RolledBack() = 0;
};

class WorkingCopies {
public:
    // Every working copy of the shared tables takes its saved copy, whole
    // records (marks the loaders set carried over), in the order: system
    // defaults, screen layout, recorders, motion regions, users, groups,
    // event rows, e-map items, e-map icons, notification profiles, detection
    // settings, object-loss regions, trip-wire lines. The start-up calls it
    // once, after the shared tables are loaded. The layout records are not
    // touched.
    static void InitialSetValue();

    // True when an edit is not saved (nothing is changed): a mark of the
    // system defaults; the own-settings mark of a recorder (not the
    // detection page's); a mark of a motion region, object-loss region,
    // trip-wire line or detection channel; of the screen layout or the
    // start-up record; of a pattern (not while the window loads); of a user,
    // a group, an event row 0 to 7 (row 8 is not looked at), an e-map item,
    // an e-map icon, a notification profile; of a video wall (with more than
    // one monitor); of a full-screen sequence; a changed storage list.
    bool ExitCheck() const;

    // The screen globals as one record (their mark g_ScreenLayoutChanged),
    // and back (the mark too).
    static ScreenLayoutInfo SavedScreenLayout();
    static void StoreScreenLayout(const ScreenLayoutInfo& layout);

    // A step on a device that an edit implies (a removed recorder's events
    // switched off, its session closed): it runs only after the edit is
    // saved, after the save's commit, in the order given; leaving without
    // saving drops it.
    void DeferUntilSaved(std::function<void()> step) { deferred_.push_back(std::move(step)); }
    std::vector<std::function<void()>> TakeDeferred();

    // The storage page edited g_SnapshotStorage.
    bool bSnapshotStorageChanged = false;
    // The window's load is running: the patterns' marks do not count.
    bool bInitFormLoad = false;
    // The login user's layout records; none until their part is wired.
    LayoutCopies* layouts = nullptr;

private:
    std::vector<std::function<void()>> deferred_;
};

/*
 * Moves whole records between the saved tables and the working copies the pages edit, and tells
 * whether an edit is still pending. InitialSetValue overwrites the working copies, edits and marks
 * included, so it belongs after the loading and before the first edit. ExitCheck then reads
 * nothing but marks, so an edit made without its mark goes unnoticed. Device steps implied by
 * edits wait in deferred_ until TakeDeferred hands them over.
 */
#include "setup/shell/WorkingCopies.h"

#include "common/config/Module_DB_Access_Detect.h"
#include "common/config/Module_DB_Access_EventTrigger.h"
#include "common/config/Module_DB_Access_ListenServer.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/StateReset.h"

#include <algorithm>

BasicDefaultInfo g_BasicDefaultEdit;
ScreenLayoutInfo g_ScreenLayoutEdit;
std::array<EMapIconInfo, Module_DB_Access::kMaxZelm> g_EMapIconEdit;

namespace {

// Stands after the three globals it renews: within one source file objects are constructed in
// order, so they exist before the group does.
const StateReset::Group kWorkingCopiesReset([] {
    StateReset::Renew(g_BasicDefaultEdit);
    StateReset::Renew(g_ScreenLayoutEdit);
    StateReset::Renew(g_EMapIconEdit);
});

}  // namespace

void WorkingCopies::InitialSetValue() {
    g_BasicDefaultEdit = g_BasicDefault;
    g_ScreenLayoutEdit = SavedScreenLayout();
    g_ZelmInfoEdit = g_ZelmInfo;
    g_VornInfoEdit = g_VornInfo;
    // The loaders give each working list the bounds of its saved list; the
    // copy keeps them equal whatever they did, so no entry is left behind.
    g_MDROIEdit = g_MDROI;
    g_UserDataEdit = g_UserData;
    g_UserGroupEdit = g_UserGroup;
    g_EventTriggerEdit = g_EventTrigger;
    g_EMapGroupEdit = g_EMapGroup;
    g_EMapIconEdit = g_EMapIcon;
    g_ListenServerEdit = g_ListenServer;
    g_DetectSettingEdit = g_DetectSetting;
    g_ObjectLossROIEdit = g_ObjectLossROI;
    g_TripwireLineEdit = g_TripwireLine;
}

bool WorkingCopies::ExitCheck() const {
    using Marks::AnyMarked;
    using Marks::AnySet;
    using Kind = LayoutCopies::Kind;
    // Without layout records (layouts is null) each kind counts as unmarked.
    const auto layout = [this](Kind kind) { return layouts != nullptr && layouts->Marked(kind); };
    bool edited = g_BasicDefaultEdit.bChanged != 0;
    // g_VornInfoEdit is not looked at: an edit there counts only through the mark of its recorder
    // in this list.
    edited |= std::any_of(g_ZelmInfoEdit.begin(), g_ZelmInfoEdit.end(),
                          [](const ZelmInfo& z) { return z.bChanged != 0; });
    edited |= AnyMarked(g_MDROIEdit) || AnyMarked(g_ObjectLossROIEdit) || AnyMarked(g_TripwireLineEdit);
    edited |= std::any_of(g_DetectSettingEdit.begin(), g_DetectSettingEdit.end(),
                          [](const DetectSettingInfo& d) { return AnySet(d.bChanged); });
    edited |= g_ScreenLayoutEdit.bChanged != 0 || layout(Kind::DefaultStart);
    edited |= !bInitFormLoad && layout(Kind::Patterns);
    edited |= AnyMarked(g_UserDataEdit) || AnyMarked(g_UserGroupEdit);
    // Row 8 belongs to no event group.
    edited |= std::any_of(g_EventTriggerEdit.begin(), g_EventTriggerEdit.end() - 1,
                          [](const EventTriggerInfo& row) { return row.bChanged != 0; });
    edited |= AnyMarked(g_EMapGroupEdit);
    edited |= std::any_of(g_EMapIconEdit.begin(), g_EMapIconEdit.end(),
                          [](const EMapIconInfo& icons) { return AnySet(icons.bChanged); });
    edited |= AnyMarked(g_ListenServerEdit.profiles);
    // The save writes video walls only with more than one monitor. Counting their marks on a
    // single monitor would report an edit that the save does not store.
    edited |= g_MonitorCount > 1 && layout(Kind::VideoWalls);
    edited |= layout(Kind::FullScreenSequences);
    edited |= bSnapshotStorageChanged;
    return edited;
}

ScreenLayoutInfo WorkingCopies::SavedScreenLayout() {
    // Filled by position, so the order must follow the members of ScreenLayoutInfo. Neighbours
    // share a type, and two swapped ones would still compile.
    return {g_ScreenMainViewer, g_ScreenEventMonitor, g_ScreenEMapView,  g_ScreenPlayBack,
            g_ScreenConsole,    g_ScreenFullScreen,   g_ScreenVideoWall, g_ScreenLayoutChanged};
}

void WorkingCopies::StoreScreenLayout(const ScreenLayoutInfo& layout) {
    g_ScreenMainViewer = layout.Form_MainViewer;
    g_ScreenEventMonitor = layout.Form_EventMonitor;
    g_ScreenEMapView = layout.Form_EMapView;
    g_ScreenPlayBack = layout.Form_PlayBack;
    g_ScreenConsole = layout.Form_Console;
    g_ScreenFullScreen = layout.Form_FullScreen;
    g_ScreenVideoWall = layout.Form_VideoWall;
    // The mark travels with the record: storing an edited layout whose bChanged is set also sets
    // g_ScreenLayoutChanged, and the next SavedScreenLayout would hand that mark on.
    g_ScreenLayoutChanged = layout.bChanged;
}

std::vector<std::function<void()>> WorkingCopies::TakeDeferred() {
    std::vector<std::function<void()>> steps;
    // The swap empties deferred_ before the caller runs anything: no step is handed out twice, and
    // a step that defers another adds it to a fresh list, not to the one being run.
    steps.swap(deferred_);
    return steps;
}

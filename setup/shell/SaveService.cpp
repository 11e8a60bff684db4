#include "setup/shell/SaveService.h"

#include "common/config/Module_DB_Access_Detect.h"
#include "common/config/Module_DB_Access_EventTrigger.h"
#include "common/config/Module_DB_Access_ListenServer.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_Log.h"
#include "setup/shell/SaveWriters.h"
#include "setup/shell/WorkingCopies.h"

#include <algorithm>
#include <array>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Module_DB_Access::kMaxChannel;
using Module_DB_Access::kMaxZelm;
using Kind = LayoutCopies::Kind;

// The events a save may raise, in the order it raises them.
enum Event : std::size_t { S2, S3, S4, S5, S6, kEventCount };
constexpr std::array<const char*, kEventCount> kEventIds{"S2", "S3", "S4", "S5", "S6"};

// The saved copies as they were before the save touched them, put back
// when it fails (the latest change first, so a value kept twice ends as it
// was first kept).
class Undo {
public:
    template <typename T>
    void Keep(T& value) {
        restores_.push_back([&value, old = value]() mutable { value = std::move(old); });
    }
    // Keeps what `saved` holds and gives it `value`: one copy, not two.
    template <typename T>
    void Set(T& saved, const T& value) {
        restores_.push_back([&saved, old = std::move(saved)]() mutable { saved = std::move(old); });
        saved = value;
    }
    void Add(std::function<void()> restore) { restores_.push_back(std::move(restore)); }
    void Run() {
        for (auto it = restores_.rbegin(); it != restores_.rend(); ++it) (*it)();
        restores_.clear();
    }

private:
    std::vector<std::function<void()>> restores_;
};

using Marks::AnyMarked;
using Marks::AnySet;
using Marks::ClearMarks;

// The channel ids 1 to 64, joined by ",", that no configured channel of
// the recorder holds: the recording index and the event log key their rows
// by the id, so these rows belong to no channel any more.
std::string UnheldChannelIds(const ZelmInfo& z) {
    std::array<bool, kMaxChannel + 1> held{};
    const int channels = std::clamp<int>(z.iZelm_Maxchannel, 0, kMaxChannel);
    for (int slot = 0; slot < channels; ++slot) {
        if (z.sSub_CH_IP[static_cast<std::size_t>(slot)].empty()) continue;
        const int16_t id = Module_DB_Access::RecorderChannelId(z, slot);
        if (id >= 1 && id <= kMaxChannel) held[static_cast<std::size_t>(id)] = true;
    }
    std::string list;
    for (int id = 1; id <= kMaxChannel; ++id) {
        if (held[static_cast<std::size_t>(id)]) continue;
        if (!list.empty()) list += ',';
        list += std::to_string(id);
    }
    return list;
}

// Whether the channels of two recorder entries stand at the same places
// of the intelligent-detection list (ids from 1; any other value is off
// the list).
bool SameIntelligentIds(const ZelmInfo& a, const ZelmInfo& b) {
    for (std::size_t c = 0; c < a.lSub_CH_IntelligentID.size(); ++c) {
        const int32_t x = a.lSub_CH_IntelligentID[c];
        const int32_t y = b.lSub_CH_IntelligentID[c];
        if (x != y && (x > 0 || y > 0)) return false;
    }
    return true;
}

}  // namespace

struct SaveService::RecorderStore {
    std::array<ZelmInfo, kMaxZelm> zelm;
    std::array<VornInfo, kMaxZelm> vorn;
};

namespace {

// One save: the steps in order, what to undo when a write fails and what
// to finish once the transaction is committed.
class Save {
public:
    Save(WorkingCopies& copies, SaveWriters& writers, SaveService::RecorderStore& store)
        : copies_(copies), writers_(writers), store_(store) {}

    SaveService::Result Run() {
        try {
            LoginUser();
            SystemDefaults();
            Recorders();
            Regions();
            DetectSettings();
            General();
            EventRows();
            EMaps();
            Profiles();
            Layout(Kind::VideoWalls, g_MonitorCount > 1);
            Layout(Kind::FullScreenSequences, true);
            SnapshotStorage();
            // Files, not rows: written last, so that only a failed commit
            // can leave the entry out of step with the stored mode.
            if (autostart_) writers_.StartUp_Reg();
            if (writing_) writers_.Commit();
        } catch (const SaveLockBusy&) {
            // At the first write, before anything was written: the copies
            // go back as they were, and nothing is told.
            undo_.Run();
            return SaveService::Result::Locked;
        } catch (const std::exception& e) {
            Fail(e.what());
            return SaveService::Result::Failed;
        }
        Finish();
        return SaveService::Result::Saved;
    }

private:
    // Every write goes through here: the first one opens the transaction.
    template <typename Step>
    void Write(Step&& write) {
        if (!writing_) {
            writers_.Begin();
            writing_ = true;
        }
        write();
    }

    void Fail(const std::string& why) {
        if (writing_) writers_.Rollback();
        undo_.Run();
        const LoadGuard guard(Log());
        if (copies_.layouts) guard([&] { copies_.layouts->RolledBack(); });
        SaveService::LogNotSaved(why);
    }

    void Finish() {
        const LoadGuard guard(Log());
        for (auto& clear : committed_) clear();
        if (copies_.layouts) guard([&] { copies_.layouts->Committed(); });
        if (writing_) guard([&] { writers_.RemovePictures(); });
        for (auto& step : copies_.TakeDeferred()) guard(step);
        for (std::size_t e = 0; e < kEventCount; ++e) {
            if (events_[e]) guard([&] { writers_.RunEventAction(kEventIds[e]); });
        }
    }

    static LoadGuard::LogFn Log() {
        return
            [](const std::string& description) { Module_Log::LogError(SaveService::kSource, description); };
    }

    // After the commit the working marks of what was written clear, and
    // those the saved copies took with the entries.
    void OnCommit(std::function<void()> clear) { committed_.push_back(std::move(clear)); }

    void LoginUser() {
        if (g_LoginUser == Module_DB_Access::kAnonymousUser) return;
        const bool anyUser = std::any_of(g_UserDataEdit.begin(), g_UserDataEdit.end(),
                                         [](const UserDataItem& u) { return !u.sUser.empty(); });
        if (anyUser) return;
        undo_.Keep(g_LoginUser);
        g_LoginUser = Module_DB_Access::kAnonymousUser;
    }

    void SystemDefaults() {
        if (!g_BasicDefaultEdit.bChanged) return;
        events_[S2] = true;
        undo_.Set(g_BasicDefault, g_BasicDefaultEdit);
        OnCommit([] { g_BasicDefaultEdit.bChanged = g_BasicDefault.bChanged = 0; });
        Write([this] { writers_.SaveMyDefault(); });
        autostart_ = true;
    }

    void Recorders() {
        for (int slot = 0; slot < kMaxZelm; ++slot) {
            const auto i = static_cast<std::size_t>(slot);
            ZelmInfo& edit = g_ZelmInfoEdit[i];
            if (!edit.bChanged && !edit.bMDChanged) continue;
            if (edit.bChanged) events_[S3] = true;
            ZelmInfo& saved = g_ZelmInfo[i];
            // Decided before the copy; texts compared exactly.
            const bool readdressed =
                edit.sZelm_IP != saved.sZelm_IP || edit.iZelm_HttpPort != saved.iZelm_HttpPort;
            if (!SameIntelligentIds(edit, saved)) idsMoved_ = true;
            Replace(saved, edit, store_.zelm[i]);
            Replace(g_VornInfo[i], g_VornInfoEdit[i], store_.vorn[i]);
            OnCommit(
                [&edit, &saved] { edit.bChanged = edit.bMDChanged = saved.bChanged = saved.bMDChanged = 0; });

            const auto number = static_cast<int16_t>(slot + 1);
            Write([&] { writers_.SaveMyZelm(static_cast<int16_t>(slot)); });
            if (saved.sZelm_IP.empty()) {
                Write([&] { writers_.DelZelm_AllDate(std::to_string(number), true); });
                continue;
            }
            if (readdressed) {
                Write([&] {
                    if (writers_.ExistsTableQuery(number, true)) {
                        writers_.DelZelm_AllDate(std::to_string(number), false);
                    } else {
                        writers_.CopyTable(number, true);
                        writers_.CopyTable(number, false);
                    }
                });
            }
            const std::string unheld = UnheldChannelIds(saved);
            Write([&] { writers_.DelCH_AllDate(number, unheld); });
        }
    }

    // One region list: one mark makes the whole list copied and written;
    // moved intelligent ids rewrite the lists keyed by them.
    template <typename List, typename Clean, typename Set>
    void RegionList(List& saved, List& edit, bool keyedByIds, Clean clean, Set set) {
        const bool marked = AnyMarked(edit);
        if (!marked && !(keyedByIds && idsMoved_)) return;
        if (marked) {
            events_[S4] = true;
            undo_.Set(saved, edit);
            OnCommit([&saved, &edit] {
                ClearMarks(saved);
                ClearMarks(edit);
            });
        }
        Write(clean);
        Write(set);
    }

    void Regions() {
        RegionList(
            g_MDROI, g_MDROIEdit, false, [this] { writers_.CleanMDROI(); }, [this] { writers_.SetROISet(); });
        RegionList(
            g_ObjectLossROI, g_ObjectLossROIEdit, true, [this] { writers_.CleanEventDB(); },
            [this] { writers_.SetOBLossROI(); });
        RegionList(
            g_TripwireLine, g_TripwireLineEdit, true, [this] { writers_.CleanTripWireROI(); },
            [this] { writers_.SetTripWireROI(); });
    }

    void DetectSettings() {
        bool marked = false;
        for (std::size_t r = 0; r < g_DetectSettingEdit.size(); ++r) {
            if (!AnySet(g_DetectSettingEdit[r].bChanged)) continue;
            // The recorder's whole block goes back.
            marked = true;
            undo_.Set(g_DetectSetting[r], g_DetectSettingEdit[r]);
        }
        if (!marked && !idsMoved_) return;
        if (marked) {
            events_[S4] = true;
            OnCommit([] {
                for (auto& d : g_DetectSetting) d.bChanged.fill(0);
                for (auto& d : g_DetectSettingEdit) d.bChanged.fill(0);
            });
        }
        Write([this] { writers_.SetEventInfo(); });
    }

    void Layout(Kind kind, bool counted) {
        if (!counted || copies_.layouts == nullptr || !copies_.layouts->Marked(kind)) return;
        events_[S5] = true;
        Write([&] { copies_.layouts->Save(kind, g_LoginUser); });
    }

    void General() {
        if (g_ScreenLayoutEdit.bChanged) {
            events_[S5] = true;
            // Its saved copy is the screen globals, its mark the loader's.
            undo_.Add(
                [before = WorkingCopies::SavedScreenLayout()] { WorkingCopies::StoreScreenLayout(before); });
            WorkingCopies::StoreScreenLayout(g_ScreenLayoutEdit);
            OnCommit([] { g_ScreenLayoutEdit.bChanged = g_ScreenLayoutChanged = 0; });
            Write([this] { writers_.SaveScreenLayout(); });
        }
        Layout(Kind::DefaultStart, true);
        Layout(Kind::Patterns, true);
        Users();
        Groups();
    }

    void Users() {
        bool marked = false;
        for (std::size_t i = 0; i < g_UserDataEdit.size(); ++i) {
            if (!g_UserDataEdit[i].bChanged) continue;
            if (!marked) undo_.Keep(g_UserData);
            marked = true;
            // The saved list is as long as the working list; should it not
            // be, it grows rather than lose the entry.
            if (g_UserData.size() <= i) g_UserData.resize(i + 1);
            g_UserData[i] = g_UserDataEdit[i];
        }
        if (!marked) return;
        events_[S5] = true;
        OnCommit([] {
            ClearMarks(g_UserData);
            ClearMarks(g_UserDataEdit);
        });
        Write([this] { writers_.DELUser(); });
        Write([this] { writers_.SaveUser(); });
    }

    // A table written entry by entry: each marked entry goes back into the
    // saved list at its index (a saved list that is short grows rather than
    // lose it) and the writer, which writes every marked entry, runs once
    // for each.
    template <typename List, typename Step>
    void EachMarked(List& saved, List& edit, Event event, Step write) {
        bool kept = false;
        for (std::size_t i = 0; i < edit.size(); ++i) {
            if (!edit[i].bChanged) continue;
            if (!kept) undo_.Keep(saved);
            kept = true;
            events_[event] = true;
            if constexpr (requires { saved.resize(i + 1); }) {
                if (saved.size() <= i) saved.resize(i + 1);
            }
            saved[i] = edit[i];
            Write(write);
        }
        if (kept) {
            OnCommit([&saved, &edit] {
                ClearMarks(saved);
                ClearMarks(edit);
            });
        }
    }

    void Groups() {
        EachMarked(g_UserGroup, g_UserGroupEdit, S5, [this] { writers_.SaveGroup(); });
    }

    void EventRows() {
        EachMarked(g_EventTrigger, g_EventTriggerEdit, S6, [this] { writers_.SaveEventDB(); });
    }

    void EMaps() {
        if (AnyMarked(g_EMapGroupEdit)) {
            events_[S5] = true;
            undo_.Set(g_EMapGroup, g_EMapGroupEdit);
            OnCommit([] {
                ClearMarks(g_EMapGroup);
                ClearMarks(g_EMapGroupEdit);
            });
            Write([this] { writers_.SaveEMapGroup(); });
        }
        const bool iconMarked = std::any_of(g_EMapIconEdit.begin(), g_EMapIconEdit.end(),
                                            [](const EMapIconInfo& icons) { return AnySet(icons.bChanged); });
        if (iconMarked) {
            events_[S5] = true;
            undo_.Set(g_EMapIcon, g_EMapIconEdit);
            OnCommit([] {
                for (auto& icons : g_EMapIcon) icons.bChanged.fill(0);
                for (auto& icons : g_EMapIconEdit) icons.bChanged.fill(0);
            });
            Write([this] { writers_.SaveEMapIcon(); });
        }
    }

    void Profiles() {
        EachMarked(g_ListenServer.profiles, g_ListenServerEdit.profiles, S6,
                   [this] { writers_.SaveMyListenServer(); });
    }

    void SnapshotStorage() {
        if (!copies_.bSnapshotStorageChanged) return;
        Write([this] { writers_.SetEventSnapshotStorage(); });
        OnCommit([this] { copies_.bSnapshotStorageChanged = false; });
    }

    // `saved` takes `value`, its old entry kept in `kept` for a failure.
    // Both are copied into storage that holds such an entry already, which
    // costs far less than making or moving one.
    template <typename T>
    void Replace(T& saved, const T& value, T& kept) {
        kept = saved;
        saved = value;
        undo_.Add([&saved, &kept] { saved = kept; });
    }

    WorkingCopies& copies_;
    SaveWriters& writers_;
    SaveService::RecorderStore& store_;
    Undo undo_;
    std::vector<std::function<void()>> committed_;
    std::array<bool, kEventCount> events_{};
    bool writing_ = false;
    bool autostart_ = false;
    bool idsMoved_ = false;
};

}  // namespace

SaveService::SaveService(WorkingCopies& copies, SaveWriters& writers)
    : copies_(copies), writers_(writers), store_(std::make_unique<RecorderStore>()) {}

SaveService::~SaveService() = default;

SaveService::Result SaveService::TrySave() {
    return Save(copies_, writers_, *store_).Run();
}

bool SaveService::SaveCheck() {
    const Result result = TrySave();
    if (result == Result::Locked) LogNotSaved(SaveLockBusy().what());
    return result == Result::Saved;
}

void SaveService::LogNotSaved(const std::string& why) {
    Module_Log::LogError(
        kSource, "The settings were not saved (" + why + "); nothing was stored and the edits are kept");
}

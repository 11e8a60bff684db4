// What one save of the setup program asks of the database and the station,
// one call per writer in the order the save calls them (SaveService.h).
// Between Begin and Commit every write belongs to one transaction. A write
// that fails throws, after its own log line; the save then calls Rollback,
// which takes back every row written since Begin. What is not rows waits for
// the commit: the event pictures of removed recorders (RemovePictures) and
// the events that announce the change.
//
// DatabaseSaveWriters is the real one, over the writers of common/config in
// their forms inside the caller's transaction; tests record the calls.
#pragma once

#include "common/config/Module_DB_Access_RecIndex.h"
#include "common/config/Module_DB_Access_UserRows.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

// A writer's failure as the save sees it, for the save to end on: the
// writer has logged why.
std::runtime_error SaveWriteFailed(const std::string& writer);

// What Begin throws while another program holds the database's write lock
// (the main client writing its logs, for milliseconds): nothing has begun,
// and the save may be tried again a moment later.
class SaveLockBusy : public std::runtime_error {
public:
    SaveLockBusy() : std::runtime_error("another program holds the database's write lock") {}
};

class SaveWriters {
public:
    virtual ~SaveWriters() = default;

    // Takes the database's write lock for the transaction, without waiting
    // for it: the save runs on the user-interface thread. Throws
    // SaveLockBusy while another program holds it.
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    // Never throws.
    virtual void Rollback() = 0;

    // ---- inside the transaction; each throws on a failure
    virtual void SaveMyDefault() = 0;
    // Sets or removes the autostart entry for the saved start-up mode.
    virtual void StartUp_Reg() = 0;
    virtual void SaveMyZelm(int16_t slot) = 0;
    virtual void DelZelm_AllDate(const std::string& recorderNumber, bool drop) = 0;
    virtual bool ExistsTableQuery(int16_t recorderNumber, bool finished) = 0;
    virtual void CopyTable(int16_t recorderNumber, bool finished) = 0;
    virtual void DelCH_AllDate(int16_t recorderNumber, const std::string& channelList) = 0;
    virtual void CleanMDROI() = 0;
    virtual void SetROISet() = 0;
    virtual void CleanEventDB() = 0;
    virtual void SetOBLossROI() = 0;
    virtual void CleanTripWireROI() = 0;
    virtual void SetTripWireROI() = 0;
    virtual void SetEventInfo() = 0;
    virtual void SaveScreenLayout() = 0;
    virtual void DELUser() = 0;
    virtual void SaveUser() = 0;
    virtual void SaveGroup() = 0;
    virtual void SaveEventDB() = 0;
    virtual void SaveEMapGroup() = 0;
    virtual void SaveEMapIcon() = 0;
    virtual void SaveMyListenServer() = 0;
    virtual void SetEventSnapshotStorage() = 0;

    // ---- after the commit
    // Deletes the event pictures of the recorders removed in this save.
    virtual void RemovePictures() = 0;
    // The actions of a system event group ("S2" to "S6").
    virtual void RunEventAction(const std::string& eventId) = 0;
};

class DatabaseSaveWriters final : public SaveWriters {
public:
    // Writes or removes the autostart entry for g_BasicDefault's start-up
    // mode; false when it could not.
    using Autostart = std::function<bool()>;

    // Without `autostart` the autostart entry is left as it is.
    explicit DatabaseSaveWriters(Autostart autostart = {});

    void Begin() override;
    void Commit() override;
    void Rollback() override;

    void SaveMyDefault() override;
    void StartUp_Reg() override;
    void SaveMyZelm(int16_t slot) override;
    void DelZelm_AllDate(const std::string& recorderNumber, bool drop) override;
    bool ExistsTableQuery(int16_t recorderNumber, bool finished) override;
    void CopyTable(int16_t recorderNumber, bool finished) override;
    void DelCH_AllDate(int16_t recorderNumber, const std::string& channelList) override;
    void CleanMDROI() override;
    void SetROISet() override;
    void CleanEventDB() override;
    void SetOBLossROI() override;
    void CleanTripWireROI() override;
    void SetTripWireROI() override;
    void SetEventInfo() override;
    void SaveScreenLayout() override;
    void DELUser() override;
    void SaveUser() override;
    void SaveGroup() override;
    void SaveEventDB() override;
    void SaveEMapGroup() override;
    void SaveEMapIcon() override;
    void SaveMyListenServer() override;
    void SetEventSnapshotStorage() override;

    void RemovePictures() override;
    void RunEventAction(const std::string& eventId) override;

private:
    Autostart autostart_;
    std::optional<Module_DB_Access::Transaction> transaction_;
    Module_DB_Access::EventPictureRemoval pictures_;
};

/*
 * Carries out the save's calls on the database functions of Module_DB_Access and turns their two
 * ways of reporting failure, an exception or a false result, into one exception that ends the
 * save. Begin opens the transaction, the writers work inside it, and Commit or Rollback closes it.
 * Pictures of removed recorders are only gathered on the way, in pictures_, and wait there for
 * RemovePictures.
 */
#include "setup/shell/SaveWriters.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_Detect.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_EventTrigger.h"
#include "common/config/Module_DB_Access_ListenServer.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_SnapshotStorage.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/notify/EventActions.h"

#include <chrono>
#include <stdexcept>

namespace {

namespace DB = Module_DB_Access;

// A writer's form that throws: its failure is logged under its own source,
// as its own transaction's form would, and the save is told.
template <typename Write>
void Within(const char* writer, Write&& write) {
    // Only exceptions derived from std::exception are logged and converted; anything else passes
    // through as it was thrown.
    try {
        write();
    } catch (const std::exception& e) {
        DB::LogDbError(std::string("Module_DB_Access - ") + writer, e.what());
        // The new exception names just the writer, such as "SaveMyDefault failed"; the cause
        // stands in the log line written before it.
        throw SaveWriteFailed(writer);
    }
}

// A writer's form that reports by its result and has logged its failure.
void Checked(const char* writer, bool done) {
    if (!done) throw SaveWriteFailed(writer);
}

}  // namespace

// A function that builds the exception, not a type of its own: a handler has to catch
// std::runtime_error. SaveLockBusy derives from that too, so its handler must come first or a busy
// lock is taken for a failed write.
std::runtime_error SaveWriteFailed(const std::string& writer) {
    return std::runtime_error(writer + " failed");
}

DatabaseSaveWriters::DatabaseSaveWriters(Autostart autostart) : autostart_(std::move(autostart)) {}

void DatabaseSaveWriters::Begin() {
    // Starts the list anew, so that pictures gathered by an earlier save are not carried into this
    // one.
    pictures_ = {};
    DB::SharedRecordset().Close();
    // The wait is zero: a lock held elsewhere shows at once as Held() being false instead of
    // blocking the window.
    transaction_.emplace(std::chrono::milliseconds(0));
    if (transaction_->Held()) return;
    // A Begin that throws leaves transaction_ empty; a Rollback after it does no harm, as
    // resetting an empty optional does nothing.
    transaction_.reset();
    throw SaveLockBusy();
}

void DatabaseSaveWriters::Commit() {
    // Needs a Begin that succeeded, since transaction_ is used unchecked. If the commit throws,
    // the reset is skipped and the transaction stays open until Rollback.
    transaction_->Commit();
    transaction_.reset();
}

void DatabaseSaveWriters::Rollback() {
    // Destroying the transaction without a commit is what takes its rows back.
    transaction_.reset();
    // The recorders whose removal was undone keep their pictures, so the list has to go as well.
    pictures_ = {};
}

void DatabaseSaveWriters::SaveMyDefault() {
    Within("SaveMyDefault", [] { DB::SaveMyDefaultWithin(); });
}

void DatabaseSaveWriters::StartUp_Reg() {
    // A rollback has no hold over what this function did, so the call belongs just before the
    // commit. Without a function the step counts as done.
    if (autostart_ && !autostart_()) throw SaveWriteFailed("StartUp_Reg");
}

void DatabaseSaveWriters::SaveMyZelm(int16_t slot) {
    // A failure rolls the whole save back: the recorder needs no save point
    // of its own.
    Checked("SaveMyZelm", DB::SaveMyZelmWithin(slot, false));
}

void DatabaseSaveWriters::DelZelm_AllDate(const std::string& recorderNumber, bool drop) {
    Checked("DelZelm_AllDate", DB::DelZelm_AllDateWithin(recorderNumber, drop, pictures_));
}

bool DatabaseSaveWriters::ExistsTableQuery(int16_t recorderNumber, bool finished) {
    bool exists = false;
    // The answer leaves through the captured variable because Within returns nothing. A query that
    // throws ends the save here, so it is not mistaken for a missing table, which the save would
    // then create.
    Within("ExistsTableQuery", [&] { exists = DB::ExistsTableQuery(recorderNumber, finished); });
    return exists;
}

void DatabaseSaveWriters::CopyTable(int16_t recorderNumber, bool finished) {
    Checked("CopyTable", DB::CopyTable(recorderNumber, finished));
}

void DatabaseSaveWriters::DelCH_AllDate(int16_t recorderNumber, const std::string& channelList) {
    Checked("DelCH_AllDate", DB::DelCH_AllDate(recorderNumber, channelList));
}

void DatabaseSaveWriters::CleanMDROI() {
    Within("CleanMDROI", [] { DB::CleanMDROIWithin(); });
}

void DatabaseSaveWriters::SetROISet() {
    Within("SetROISet", [] { DB::SetROISetWithin(); });
}

void DatabaseSaveWriters::CleanEventDB() {
    Within("CleanEventDB", [] { DB::CleanEventDBWithin(); });
}

void DatabaseSaveWriters::SetOBLossROI() {
    Within("SetOBLossROI", [] { DB::SetOBLossROIWithin(); });
}

void DatabaseSaveWriters::CleanTripWireROI() {
    Within("CleanTripWireROI", [] { DB::CleanTripWireROIWithin(); });
}

void DatabaseSaveWriters::SetTripWireROI() {
    Within("SetTripWireROI", [] { DB::SetTripWireROIWithin(); });
}

void DatabaseSaveWriters::SetEventInfo() {
    Within("SetEventInfo", [] { DB::SetEventInfoWithin(); });
}

void DatabaseSaveWriters::SaveScreenLayout() {
    Within("SaveScreenLayout", [] { DB::SaveScreenLayoutWithin(); });
}

void DatabaseSaveWriters::DELUser() {
    Within("DELUser", [] { DB::DELUserWithin(); });
}

void DatabaseSaveWriters::SaveUser() {
    Within("SaveUser", [] { DB::SaveUserWithin(); });
}

void DatabaseSaveWriters::SaveGroup() {
    Within("SaveGroup", [] { DB::SaveGroupWithin(); });
}

void DatabaseSaveWriters::SaveEventDB() {
    Within("SaveEventDB", [] { DB::SaveEventDBWithin(); });
}

void DatabaseSaveWriters::SaveEMapGroup() {
    Within("SaveEMapGroup", [] { DB::SaveEMapGroupWithin(); });
}

void DatabaseSaveWriters::SaveEMapIcon() {
    Within("SaveEMapIcon", [] { DB::SaveEMapIconWithin(); });
}

void DatabaseSaveWriters::SaveMyListenServer() {
    Within("SaveMyListenServer", [] { DB::SaveMyListenServerWithin(); });
}

void DatabaseSaveWriters::SetEventSnapshotStorage() {
    Within("SetEventSnapshotStorage", [] { DB::SetEventSnapshotStorageWithin(); });
}

void DatabaseSaveWriters::RemovePictures() {
    // Has to follow Commit directly: a Begin or Rollback in between would have emptied the list.
    pictures_.Run();
}

void DatabaseSaveWriters::RunEventAction(const std::string& eventId) {
    Module_PublicFunction::RunEventAction(eventId, -1, "");
}

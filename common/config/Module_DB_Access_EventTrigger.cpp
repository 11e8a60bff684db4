#include "common/config/Module_DB_Access_EventTrigger.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Columns.h"
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/runtime/StateReset.h"

std::array<EventTriggerInfo, kEventTriggerCount> g_EventTrigger;
std::array<EventTriggerInfo, kEventTriggerCount> g_EventTriggerEdit;

namespace {
const StateReset::Group kEventTriggerReset([] {
    StateReset::Renew(g_EventTrigger);
    StateReset::Renew(g_EventTriggerEdit);
});
}  // namespace

namespace Module_DB_Access {

namespace {

using K = ColumnKind;
using E = EventTriggerInfo;

const FieldColumn<E> kColumns[] = {
    Column("ID", K::TextNotNull, &E::ID),          Column("sGroup", K::TextNotNull, &E::sGroup),
    Column("EventStart", K::Flag, &E::EventStart), Column("Mail_1", K::Flag, &E::Mail_1),
    Column("Mail_2", K::Flag, &E::Mail_2),         Column("Mail_3", K::Flag, &E::Mail_3),
    Column("Mail_File", K::Flag, &E::Mail_File),   Column("Mail_Pic", K::Flag, &E::Mail_Pic),
    Column("Mail_Video", K::Flag, &E::Mail_Video), Column("FTP_1", K::Flag, &E::FTP_1),
    Column("FTP_2", K::Flag, &E::FTP_2),           Column("FTP_3", K::Flag, &E::FTP_3),
    Column("FTP_File", K::Flag, &E::FTP_File),     Column("FTP_Pic", K::Flag, &E::FTP_Pic),
    Column("FTP_Video", K::Flag, &E::FTP_Video),   Column("Alert_1", K::Flag, &E::Alert_1),
    Column("Alert_2", K::Flag, &E::Alert_2),       Column("Alert_3", K::Flag, &E::Alert_3),
    Column("warning", K::Int16, &E::warning),
};

}  // namespace

void SaveEventSetWithin(int sn, const EventTriggerInfo& entry) {
    SaveFieldsWithin("EventTrigger", {{"SN", static_cast<int16_t>(sn)}}, entry, kColumns);
}

bool SaveEventSet(int sn, const EventTriggerInfo& entry) {
    return WriteInTransaction("Module_DB_Access - SaveEventSet", [&] { SaveEventSetWithin(sn, entry); });
}

void SaveEventDBWithin() {
    for (int sn = 0; sn < kEventTriggerCount; ++sn) {
        const EventTriggerInfo& entry = g_EventTrigger[static_cast<size_t>(sn)];
        if (entry.bChanged != 0) SaveEventSetWithin(sn, entry);
    }
}

bool SaveEventDB() {
    return WriteInTransaction("Module_DB_Access - SaveEventDB", [] { SaveEventDBWithin(); });
}

TableLayout EventTriggerLayout() {
    TableLayout layout{"EventTrigger", {"SN"}};
    AddColumnNames(layout.columns, kColumns);
    return layout;
}

int32_t GetEventSet() {
    if (OpenRecset("EventTrigger") == 0) return 0;
    auto& rs = SharedRecordset();
    ColumnReader read(rs, "Module_DB_Access - GetEventSet");
    int32_t count = 0;
    read.Try([&] { count = rs.RecordCount(); });
    read.Try([&] { rs.MoveFirst(); });
    EventTriggerInfo scratch;
    for (int32_t i = 0; i < count; ++i) {
        read.ClearFailure();
        int sn = -1;
        read.Try([&] { sn = rs.Field("SN").ToInt16(); });
        const bool valid = sn >= 0 && sn < kEventTriggerCount;
        // A row whose SN names no entry stores nothing; each attempt is logged.
        if (!valid) read.FailEveryRead("Subscript out of range");
        auto& entry = valid ? g_EventTrigger[static_cast<size_t>(sn)] : scratch;
        ReadFields(read, entry, kColumns);
        if (valid) entry.bChanged = 0;
        if (!rs.AtEnd()) {
            read.ClearFailure();
            read.Try([&] { rs.MoveNext(); });
        }
    }
    return 1;
}

}  // namespace Module_DB_Access

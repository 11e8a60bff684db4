// The table work of the database upgrade: it makes the recording-index
// tables of an old file in a new one, copies the rows of every table that
// both files have, and splits each recorder's recording index into its
// finished and unfinished table. It is driven by the files' own schemas:
// whatever tables and columns the template holds are filled.
//
// Every path is a full file path; every method returns -1 when a named file
// does not exist (nothing else is done), 1 when every step succeeded and 0
// when some step failed; LastError() then says what failed first. The files
// are opened with the database password setting and closed again before a
// method returns. Nothing is logged.
//
// A value or row the new file refuses (a constraint) stays behind and the
// method goes on; a failure of the storage (a full disk, an I/O error, a
// file turned read-only) ends the method at once: no row-by-row retry can
// succeed where the file cannot grow. A stop request is looked at between
// tables, between ranges and rows of a copy, and inside every long
// statement, which it interrupts; the method then returns 0 with Stopped().

// Recording-index names: a finished table is "RecData" and four digits
// (RecData0001); its unfinished partner has "NoFinished" after the first
// seven characters (RecDataNoFinished0001); "RecData" alone is the
// prototype of the template from which every such table is made, with the
// primary key (lEndTime, lBeginTime, CH). The words are matched
// case-sensitively.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace db {
class Connection;
}

class clsDBConvert {
public:
    // `processEvents` runs once per listed and per copied table and between
    // the ranges of a long copy, so that a progress window keeps moving.
    // `stopRequested` (any thread may set what it reads) ends the work.
    explicit clsDBConvert(std::function<void()> processEvents = {}, std::function<bool()> stopRequested = {});

    // Makes, empty, in DB_Des every table of DB_Source whose name contains
    // "RecData" and is longer than seven characters, as a copy of DB_Des's
    // prototype. A table that DB_Des already holds is left as it is.
    int32_t CopyTable_RecData(const std::filesystem::path& DB_Source, const std::filesystem::path& DB_Des);

    // Copies the rows of every table that both files have (names compared
    // as the database does, without regard to letter case): the old table's
    // i-th row overwrites the new table's i-th row (EventTrigger: the i-th
    // smallest SN), further old rows are appended. Copied are the columns
    // both tables have, except sDBVer and the new table's auto-increment
    // column. A value the new column does not take leaves that column as it
    // was and counts as a failed step.
    int32_t ConvertDB(const std::filesystem::path& DB_Source, const std::filesystem::path& DB_Des);

    // Makes the missing unfinished partner of every finished table, with the
    // index on REC; stops at the first failing step.
    int32_t CheckNoFinishedNVRTable(const std::filesystem::path& sDB);

    // Moves the rows whose bFinished is false from every finished table to
    // its partner. A row leaves the finished table only together with its
    // copy; when the partner is missing or the copy fails, the rows stay.
    int32_t CopyRecDataToNoFinished(const std::filesystem::path& sDB);

    // Makes recording-index table `name` in the open file of `connection`
    // as the upgrade makes it: the prototype's columns and indexes (each
    // named after the new table), the key (lEndTime, lBeginTime, CH) and,
    // for an unfinished table, the index on REC. Throws db::Error (also
    // when the table exists).
    static void MakeRecordingTable(db::Connection& connection, const std::string& name);

    // The unfinished partner's name of a finished table's name.
    static std::string PartnerName(const std::string& finished);

    // What made the last method return 0 ("stopped on request" for a stop);
    // empty after a success.
    const std::string& LastError() const { return lastError_; }
    // Whether the last method ended because a stop was asked.
    bool Stopped() const { return stopped_; }

private:
    class StopWatch;
    static bool IsNoFinishedTable(const std::vector<std::string>& unfinished, const std::string& finished);
    void ProcessEvents() const;
    void CheckStop() const;
    void Begin();
    int32_t Fail(const std::string& what);
    int32_t Abort(const std::exception& e);

    std::function<void()> processEvents_;
    std::function<bool()> stopRequested_;
    std::string lastError_;
    bool stopped_ = false;
};

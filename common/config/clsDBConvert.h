// The table work of the database upgrade: it makes the recording-index
// tables of an old file in a new one, copies the rows of every table that
// both files have, and splits each recorder's recording index into its
// finished and unfinished table. It is driven by the files' own schemas:
// whatever tables and columns the template holds are filled.
//
// Every path is a full file path; every method returns -1 when a named file
// does not exist (nothing else is done), 1 when every step succeeded and 0
// when some step failed. The files are opened with the database password
// setting and closed again before a method returns. Nothing is logged.
//
// Recording-index names: a finished table is "RecData" and four digits
// (RecData0001); its unfinished partner has "NoFinished" after the first
// seven characters (RecDataNoFinished0001); "RecData" alone is the
// prototype of the template from which every such table is made, with the
// primary key (lEndTime, lBeginTime, CH). The words are matched
// case-sensitively.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class clsDBConvert {
public:
    // `processEvents` runs once per listed and per copied table, so that a
    // progress window keeps moving during long copies.
    explicit clsDBConvert(std::function<void()> processEvents = {});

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

    // The unfinished partner's name of a finished table's name.
    static std::string PartnerName(const std::string& finished);

private:
    static bool IsNoFinishedTable(const std::vector<std::string>& unfinished, const std::string& finished);
    void ProcessEvents() const;

    std::function<void()> processEvents_;
};

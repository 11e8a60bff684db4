// The log export's file: a new database file (one table, EVENTLOG or
// SYSTEMLOG, written by JetFile) or comma-separated text file in the
// folder the operator chose, named from the kind of export and the local
// time of the export, never one that exists already (a second export of
// the same second gets "_2", then "_3" ...). Only the folder comes from
// outside; the name itself is made of fixed words and digits.
//
// CSV lines end with CR LF and are UTF-8. A field holding a comma, a double
// quote or a line break is enclosed in double quotes with inner quotes
// doubled, so every line reads back as the header's fields. In both forms
// a NUL or a byte that is not UTF-8 becomes U+FFFD; in the database form a
// text longer than its column is cut to the column's size.
#pragma once

#include "common/runtime/modTimeZone.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace JetFile {
class Writer;
}

namespace ExportWriter {

enum class Kind { Event, SystemLog };
enum class Format { Mdb, Csv };

// One value of a row: a text or a number.
using Field = std::variant<std::string, int32_t>;

// "Event_Export_" or "SystemLog_Export_", the fourteen digits of local
// (yyyyMMddHHmmss), then ".mdb" or ".csv"; suffix 1 adds nothing, 2 and up
// "_N" before the extension.
std::string FileName(Kind kind, Format format, modTimeZone::DateTime local, int suffix = 1);
// folder + "/" + name, without a doubled separator when folder ends in "/".
std::string JoinFolder(const std::string& folder, const std::string& name);

// The header line of the kind, without the line end.
std::string_view Header(Kind kind);
// A field as it stands in a line: quoted when it holds ',', '"', CR or LF.
std::string CsvField(std::string_view value);
// Replaces every NUL and every byte that is not part of a valid UTF-8
// sequence by U+FFFD. True when anything was replaced.
bool MakeValidUtf8(std::string& text);
// The time text of a row: its stored UTC seconds as the local date and
// time of that moment under the workstation's zone rules, in the general
// date form (the date alone at midnight).
std::string RowTimeText(int32_t utcSeconds);

// One export file being written. Create makes the file (never opening an
// existing one, nor following a link); Finish closes it and tells whether
// every line reached it; a file not finished is removed when the object
// goes or Abort is called.
class File {
public:
    File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // Makes the kind's file of the format for the local time in folder and
    // starts it (the CSV header, the database table). False (nothing left
    // behind) when it cannot be made.
    bool Create(const std::string& folder, Kind kind, Format format, modTimeZone::DateTime local);
    // Writes one row, its fields in the kind's column order (each text made
    // valid UTF-8). False once anything failed to be written.
    bool WriteRow(std::vector<Field> fields);
    // Completes and closes the file; false (and the file removed) when a
    // write failed.
    bool Finish();
    void Abort();

    const std::string& path() const { return path_; }
    Format format() const { return format_; }
    // Fields whose text had bytes replaced since Create.
    int replaced() const { return replaced_; }
    // Texts cut to their column's size since Create (database form only).
    int cut() const;

private:
    bool Write(std::string_view bytes);

    int fd_ = -1;
    Format format_ = Format::Csv;
    std::unique_ptr<JetFile::Writer> table_;
    bool failed_ = false;
    int replaced_ = 0;
    std::string path_;
    std::string buffer_;
};

}  // namespace ExportWriter

// Reads a database file back through the independent command-line reader
// (mdb-tables, mdb-schema, mdb-export), run without a shell. Tests skip
// when the reader is not installed; the build machines install it.
#pragma once

#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace mdbreadback {

inline constexpr const char* kMissing =
    "mdbtools (mdb-tables, mdb-schema, mdb-export) is not installed: the database file is not read back";

// The program's standard output, or nothing when it could not run or
// ended with an error.
inline std::optional<std::string> Run(const std::vector<std::string>& argv) {
    int out[2];
    if (::pipe(out) != 0) return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) continue;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

inline bool Available() {
    for (const char* tool : {"mdb-tables", "mdb-schema", "mdb-export"})
        if (!Run({tool, "--version"})) return false;
    return true;
}

// The tables the reader lists, the system ones too with `system`.
inline std::vector<std::string> Tables(const std::string& file, bool system = false) {
    std::vector<std::string> tables;
    std::vector<std::string> argv = {"mdb-tables", "-1"};
    if (system) argv.push_back("-S");
    argv.push_back(file);
    std::istringstream lines(Run(argv).value_or(""));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) tables.push_back(line);
    return tables;
}

// The column lines of the table's definition as the reader prints it,
// blanks squeezed and the trailing comma dropped: "[Zelm] Long Integer".
inline std::vector<std::string> Columns(const std::string& file, const std::string& table) {
    std::vector<std::string> columns;
    std::istringstream lines(Run({"mdb-schema", "-T", table, file}).value_or(""));
    for (std::string line; std::getline(lines, line);) {
        std::string squeezed;
        for (char c : line) {
            if (c == '\t' || c == ' ') {
                if (!squeezed.empty() && squeezed.back() != ' ') squeezed += ' ';
            } else {
                squeezed += c;
            }
        }
        while (!squeezed.empty() && (squeezed.back() == ' ' || squeezed.back() == ',')) squeezed.pop_back();
        if (!squeezed.empty() && squeezed.front() == '[') columns.push_back(squeezed);
    }
    return columns;
}

// Every row of the table, each its fields, unquoted: the fields and rows
// are parted by control characters the tests' texts never hold.
inline std::vector<std::vector<std::string>> Rows(const std::string& file, const std::string& table) {
    std::vector<std::vector<std::string>> rows;
    const std::string text =
        Run({"mdb-export", "-H", "-Q", "-d", "\x1f", "-R", "\x1e", file, table}).value_or("");
    std::vector<std::string> row(1);
    for (char c : text) {
        if (c == '\x1e') {
            rows.push_back(std::move(row));
            row.assign(1, std::string());
        } else if (c == '\x1f') {
            row.emplace_back();
        } else {
            row.back() += c;
        }
    }
    return rows;
}

}  // namespace mdbreadback

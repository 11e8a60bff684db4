// Fixture for the database upgrade: a fresh installation folder with the
// template built from the repository's schema files, and an older
// Database.mdb built from an older schema that the test writes.
#pragma once

#include "common/config/Module_DB_Access.h"
#include "tests/support/TempAppPath.h"

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class UpgradeTest : public AppPathTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The older file: the schema of version `version` (fewer tables and
    // columns, recording-index tables without their unfinished partners)
    // with a few rows in each table, then `extraSql`.
    void BuildOldDatabase(const std::string& version, const std::string& extraSql = {});

    // Rows of a query on `file`, each value as text ("NULL" for NULL),
    // values of a row joined by "|".
    std::vector<std::string> Rows(const std::filesystem::path& file, const std::string& sql) const;
    std::string One(const std::filesystem::path& file, const std::string& sql) const;
    bool HasTable(const std::filesystem::path& file, const std::string& table) const;
    // Whether `table` of `file` has an index on exactly `columns` (joined by ",").
    bool HasIndexOn(const std::filesystem::path& file, const std::string& table,
                    const std::string& columns) const;
    // The primary key columns of `table`, in key order, joined by ",".
    std::string PrimaryKey(const std::filesystem::path& file, const std::string& table) const;
    // Runs statements on `file`.
    void Exec(const std::filesystem::path& file, const std::string& sql) const;

    std::vector<std::pair<std::string, std::string>> log_;
};

}  // namespace testsupport

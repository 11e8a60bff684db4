// Fixture for the configuration loaders: a fresh installation folder whose
// Database/Database.mdb is built from the repository's schema and default
// rows with the shipped password and opened through Module_DB_Access; the
// database's log lines are collected in log_.
#pragma once

#include "common/config/Module_DB_Access.h"
#include "tests/support/TempAppPath.h"

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

std::vector<std::filesystem::path> SchemaScripts();

class ConfigDbTest : public AppPathTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a changing statement on the shared connection.
    void Exec(const std::string& sql, const std::vector<db::Value>& params = {});
    // Appends one row to `table` with the given columns.
    void Insert(const std::string& table, const std::vector<std::pair<std::string, db::Value>>& columns);
    // Number of log lines of `source` (all sources when empty).
    size_t LogCount(const std::string& source = {}) const;

    std::vector<std::pair<std::string, std::string>> log_;
};

// The other program writing: a connection of its own to the installation's
// database that holds its write lock from construction until Release (or
// its end), as the main client does while it writes its logs.
class OtherProgramWriting {
public:
    OtherProgramWriting();
    void Release();

private:
    db::Connection connection_;
};

}  // namespace testsupport

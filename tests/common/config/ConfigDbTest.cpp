#include "tests/common/config/ConfigDbTest.h"

#include <algorithm>
#include <stdexcept>

namespace testsupport {

// The same scripts, in the same order, as the build's template: every
// schema*.sql, then every defaults*.sql, each group in name order.
std::vector<std::filesystem::path> SchemaScripts() {
    const std::filesystem::path dir = std::filesystem::path(CADDOW_SOURCE_DIR) / "resources" / "database";
    std::vector<std::filesystem::path> schema, defaults;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".sql") continue;
        if (name.rfind("schema", 0) == 0) schema.push_back(entry.path());
        if (name.rfind("defaults", 0) == 0) defaults.push_back(entry.path());
    }
    std::sort(schema.begin(), schema.end());
    std::sort(defaults.begin(), defaults.end());
    schema.insert(schema.end(), defaults.begin(), defaults.end());
    return schema;
}

void ConfigDbTest::SetUp() {
    std::filesystem::create_directories(Module_DB_Access::DatabaseFolder());
    db::BuildDatabase(Module_DB_Access::DatabaseFile(), Module_DB_Access::kShippedDatabasePassword,
                      SchemaScripts());
    ASSERT_EQ(Module_DB_Access::InitialDB(), 1);
    Module_DB_Access::SetLogObserver([this](const std::string& source, const std::string& description) {
        log_.emplace_back(source, description);
    });
}

void ConfigDbTest::TearDown() {
    Module_DB_Access::SetLogObserver({});
    Module_DB_Access::ReleaseDBObject();
}

void ConfigDbTest::Exec(const std::string& sql, const std::vector<db::Value>& params) {
    Module_DB_Access::SharedConnection().Execute(sql, params);
}

void ConfigDbTest::Insert(const std::string& table,
                          const std::vector<std::pair<std::string, db::Value>>& columns) {
    std::string names;
    std::string marks;
    std::vector<db::Value> values;
    for (const auto& [name, value] : columns) {
        names += (names.empty() ? "" : ", ") + name;
        marks += marks.empty() ? "?" : ", ?";
        values.push_back(value);
    }
    Exec("INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")", values);
}

OtherProgramWriting::OtherProgramWriting() {
    std::string error;
    if (connection_.Open(Module_DB_Access::DatabaseFile(), Module_DB_Access::DatabasePassword(), &error) !=
        db::OpenStatus::kOpen)
        throw std::runtime_error(error);
    connection_.ExecuteScript("BEGIN IMMEDIATE");
}

void OtherProgramWriting::Release() {
    if (connection_.InTransaction()) connection_.ExecuteScript("COMMIT");
}

size_t ConfigDbTest::LogCount(const std::string& source) const {
    return static_cast<size_t>(std::count_if(
        log_.begin(), log_.end(), [&](const auto& line) { return source.empty() || line.first == source; }));
}

}  // namespace testsupport

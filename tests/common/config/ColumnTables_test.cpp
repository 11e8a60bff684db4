// The column tables and the schema files describe the same tables: a column
// that only one side knows fails here, before a loader reads NULL from it or
// a writer names a column the database does not have.
#include "common/config/Module_DB_Access_Columns.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using Schema = std::map<std::string, std::set<std::string>>;

// Table -> columns of every "CREATE TABLE name (" block of the given files.
Schema ReadSchema(const std::vector<fs::path>& files) {
    static const std::regex create(R"(^\s*CREATE TABLE\s+(\w+)\s*\()", std::regex::icase);
    static const std::regex column(R"(^\s*(\w+)\s+\w+)");
    static const std::regex constraint(R"(^\s*(PRIMARY|UNIQUE|CHECK|FOREIGN|CONSTRAINT)\b)",
                                       std::regex::icase);
    Schema schema;
    for (const auto& file : files) {
        std::ifstream in(file);
        std::string line;
        std::string table;
        std::smatch m;
        while (std::getline(in, line)) {
            if (std::regex_search(line, m, create)) {
                table = m[1];
                schema[table];
            } else if (!table.empty() && line.find(')') == 0) {
                table.clear();
            } else if (!table.empty() && !std::regex_search(line, constraint) &&
                       std::regex_search(line, m, column)) {
                schema[table].insert(m[1]);
                if (line.find(");") != std::string::npos) table.clear();
            }
        }
    }
    return schema;
}

std::vector<fs::path> SchemaFiles() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(CADDOW_SOURCE_DIR) / "resources" / "database")) {
        const auto name = e.path().filename().string();
        if (name.starts_with("schema") && e.path().extension() == ".sql") files.push_back(e.path());
    }
    return files;
}

std::string Difference(const std::set<std::string>& a, const std::set<std::string>& b) {
    std::string out;
    for (const auto& x : a) {
        if (!b.count(x)) out += x + " ";
    }
    return out;
}

TEST(ColumnTables, EveryTableMatchesTheSchemaFilesColumnForColumn) {
    const Schema schema = ReadSchema(SchemaFiles());
    ASSERT_FALSE(schema.empty());
    const auto layouts = Module_DB_Access::ColumnTableLayouts();
    ASSERT_FALSE(layouts.empty());
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.table);
        ASSERT_TRUE(schema.count(layout.table)) << "no such table in the schema files";
        const std::set<std::string> code(layout.columns.begin(), layout.columns.end());
        EXPECT_EQ(code.size(), layout.columns.size()) << "a column is bound twice";
        EXPECT_EQ(Difference(code, schema.at(layout.table)), "") << "bound but not in the schema";
        EXPECT_EQ(Difference(schema.at(layout.table), code), "") << "in the schema but not bound";
    }
}

TEST(ColumnTables, TheSchemaReaderSeesColumnsButNotConstraints) {
    const fs::path file = fs::temp_directory_path() / "caddow-schema-probe.sql";
    std::ofstream(file) << "-- a table\nCREATE TABLE T (\n    a SMALLINT DEFAULT 0,\n    b TEXT,\n"
                           "    UNIQUE (a, b)\n);\nCREATE TABLE U (c TEXT);\n";
    const Schema schema = ReadSchema({file});
    fs::remove(file);
    EXPECT_EQ(schema.at("T"), (std::set<std::string>{"a", "b"}));
    EXPECT_TRUE(schema.count("U"));
}

}  // namespace

// MakeDatabaseTemplate <output file> <script>...
// Builds an encrypted database from SQL scripts (the schema, then its default
// rows). The key is taken from the environment variable CADDOW_DB_PASSWORD
// so that it never shows in a process list.
#include "platform/db/Database.h"

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: MakeDatabaseTemplate <output file> <script>...\n";
        return 2;
    }
    const char* key = std::getenv("CADDOW_DB_PASSWORD");
    if (key == nullptr || *key == '\0') {
        std::cerr << "MakeDatabaseTemplate: CADDOW_DB_PASSWORD is not set\n";
        return 2;
    }
    std::vector<std::filesystem::path> scripts(argv + 2, argv + argc);
    try {
        std::filesystem::create_directories(std::filesystem::path(argv[1]).parent_path());
        db::BuildDatabase(argv[1], key, scripts);
    } catch (const std::exception& e) {
        std::cerr << "MakeDatabaseTemplate: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

/*
 * Converts database values to floating point and gathers the table layouts into one list. ReadReal
 * runs ValueToReal inside the reader's Try, so a value that does not convert costs one field and
 * not the whole load.
 */
#include "common/config/Module_DB_Access_Columns.h"

#include <cstdlib>
#include <utility>

namespace Module_DB_Access {

double ValueToReal(const db::Value& value) {
    if (value.IsInteger()) return static_cast<double>(value.Integer());
    if (value.IsReal()) return value.Real();
    if (value.IsNull()) throw db::Error("Invalid use of Null");
    const std::string& text = value.Text();
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use: "12.5" is consumed to its end, "12.5x" is
    // not and throws. An empty text needs its own test, because there the end equals the start.
    if (text.empty() || end != text.c_str() + text.size()) throw db::Error("Type mismatch");
    return parsed;
}

bool ReadReal(const ColumnReader& read, std::string_view column, double& field) {
    const db::Value* value = read.Raw(column);
    return value != nullptr && read.Try([&] { field = ValueToReal(*value); });
}

std::vector<TableLayout> ColumnTableLayouts() {
    std::vector<TableLayout> layouts{
        BasicDefaultLayout(), DefaultStartLayout(), EMapGroupLayout(), EMapIconLayout(), EventTriggerLayout(),
        FullScreenLayout(),   ListenServerLayout(), MDROILayout(),     PatternLayout(),  ScreenLayoutLayout(),
        UserDataLayout(),     UserGroupLayout(),    VideoWallLayout(), ZelmLayout()};
    for (auto& layout : FullscreenSEQLayouts()) layouts.push_back(std::move(layout));
    for (auto& layout : DetectLayouts()) layouts.push_back(std::move(layout));
    return layouts;
}

}  // namespace Module_DB_Access

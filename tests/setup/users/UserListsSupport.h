// What the users page's tests share: the station's seven groups in both
// group lists, named "<first>" at position 0 and "G1" ... "G6" after it.
#pragma once

#include "common/config/Module_DB_Access_Users.h"

#include <string>

namespace userlisttest {

inline void SevenGroups(const std::string& first = "G0") {
    g_UserGroup.assign(7, UserGroupItem{});
    for (size_t g = 0; g < 7; ++g) g_UserGroup[g].sName = g == 0 ? first : "G" + std::to_string(g);
    g_UserGroupEdit = g_UserGroup;
}

}  // namespace userlisttest

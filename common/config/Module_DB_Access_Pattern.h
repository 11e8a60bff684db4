// Saved patterns (table Pattern, one row per pattern): each user sees only
// the patterns he owns. The windows edit g_PatternInfo (PatternInfo.h) and
// write it back whole.
#pragma once

#include "common/runtime/PatternInfo.h"

#include <string>

namespace Module_DB_Access {

// Replaces g_PatternInfo by the patterns of `owner`, in table order; a user
// without patterns gets one element with iID -1 and empty texts. When the
// table does not open, g_PatternInfo keeps its contents. Stops at the first
// failure (logged under "Module_DB_Access - GetMyPattern"), keeping the
// elements read so far.
void GetMyPattern(const std::string& owner);

// Replaces the rows of `owner` by the elements of g_PatternInfo whose sName
// is not empty (each row's owner is the element's sOwner). Deleting and
// writing are one transaction: on a failure (logged under
// "Module_DB_Access - SaveMyPattern") the old rows stay as they were. After a
// load of `owner` that stopped at a bad row nothing is written (logged): the
// list lacks the rows after it. True when written.
bool SaveMyPattern(const std::string& owner);

// Deletes every row of `owner` named `patternName`; g_PatternInfo is not
// touched. Failures are logged under "Module_DB_Access - DelMyPattern".
void DelMyPattern(const std::string& owner, const std::string& patternName);

}  // namespace Module_DB_Access

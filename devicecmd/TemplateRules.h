// The condition language and the twelve actions of the brand group texts.
//
// A group command moves values between the caller's items (38) and the
// camera's parameter values (60). In the read direction ("get") "[n]" in a
// condition or command is parameter value n and an action writes item
// `paramIndex`; in the write direction ("set") "[n]" is item n and the
// destination is parameter value `paramIndex` (_STRCAT_ and LONG_TO_HEX
// always work on the item, PARSECOPY only reads).
//
// Conditions: parts joined by "&&", each "[n]!=EMPTY", "[n]==EMPTY",
// "[n]$$needle" or "left OP right" with OP the first of ==, <=, >=, >, <, !=
// the part holds. "==" and "!=" match the left text against the right as a
// wildcard pattern ("*", "?", no backtracking); the others compare the two
// numbers as unsigned 32-bit values. A part longer than 127 characters or an
// operand longer than 63 is false.
#pragma once

#include <string_view>

#include "devicecmd/BrandProfile.h"
#include "devicecmd/GroupContext.h"

namespace tamblet {

bool CGI_WildcardMatch(std::string_view text, std::string_view pattern);
bool CGI_EvalCondition(std::string_view part, const TextArray& values);
bool CGI_EvalConditions(std::string_view text, const TextArray& values);
const GroupCondition* CGI_FindCondition(const GroupScript& script, int32_t conditionId);

// Runs one action over the two arrays (get: parameter values → items; set:
// items → parameter values).
void CGI_RunAction(const GroupAction& action, bool get, const TextArray& items, const TextArray& params);

// The action with that id of the script in the context's read or write
// direction: → 0; 1 when the script holds no such action (nothing done).
int CGI_RunGetAction(GroupContext& context, const GroupScript& script, int32_t actionId);
int CGI_RunSetAction(GroupContext& context, const GroupScript& script, int32_t actionId);

}  // namespace tamblet

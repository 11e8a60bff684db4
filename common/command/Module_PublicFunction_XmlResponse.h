// The replies that the session component delivers with its reply event:
// their command id and the dispatch to the parser of that command.
#pragma once

#include <cstdint>
#include <string>

namespace Module_PublicFunction {

// The command id of a reply: the second attribute of its first RESPONSE
// element. 0 for a text that is no XML; -1 (with a system-log line) when it
// has no RESPONSE, fewer than two attributes or a value that is no number.
int32_t Load_XML_RESPONSE(const std::string& reply);

// Hands a reply of the session component to the parser of its command id
// (16385, 16387, 16388, 16394, 16395, 28675, 28680); every other id is
// ignored. The service id is not used.
void VornControlCOM_OnResponse(int32_t lServiceID, const std::string& reply);

}  // namespace Module_PublicFunction

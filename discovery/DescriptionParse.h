// Reading one UPnP device description (an XML document) into a found
// device's record and the service ports an own recorder announces.
#pragma once

#include <cstddef>

#include "discovery/SearchTypes.h"

namespace veskor {

// Fills `record` and `pairs` (which arrive zeroed) from the description
// text of `length` bytes. Always 0: a document that cannot be read leaves
// the record as its raw text gives it (the own-recorder marks) or empty.
// `sessionAdditions`: the session component's reading, which knows a few
// makers more (a camera, or a model taken from the model name).
int DescriptionParse(const char* text, std::size_t length, SearchDeviceRecord* record, PortPairs* pairs,
                     bool sessionAdditions = false);

}  // namespace veskor

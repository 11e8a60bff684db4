// What the painters' tests share: a channel of a working-copy recorder set
// in one line, and the number of times a text stands in the log.
#pragma once

#include "common/config/Module_DB_Access_Zelm.h"

#include <cstdint>
#include <string>

namespace paintertest {

inline void SetChannel(ZelmInfo& z, int slot, int16_t number, const std::string& name,
                       const std::string& ip) {
    const auto c = static_cast<size_t>(slot);
    z.iSub_Channel[c] = number;
    z.sSub_CH_Name[c] = name;
    z.sSub_CH_IP[c] = ip;
}

inline size_t CountOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

}  // namespace paintertest

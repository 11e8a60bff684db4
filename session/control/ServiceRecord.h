// One service slot of the session control: the recorder it reaches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// At most the first `n` characters of `s`: the record's texts have the
// widths of the recorder's fields.
inline std::string Cut(const std::string& s, std::size_t n) {
    return s.size() > n ? s.substr(0, n) : s;
}

struct ServiceRecord {
    std::string address;
    uint16_t port = 0;
    std::string user;
    std::string password;
};

// One service slot of the session control: the recorder it reaches.
#pragma once

#include <cstdint>
#include <string>

struct ServiceRecord {
    std::string address;
    uint16_t port = 0;
    std::string user;
    std::string password;
};

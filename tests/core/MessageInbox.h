// A module of the message framework that a test reads the frame caches'
// and media pools' messages from.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/MCT.h"

namespace mptest {

struct Message {
    uint16_t id;
    uint32_t userData;
    bool operator==(const Message&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Message& m) {
    return os << "{0x" << std::hex << m.id << std::dec << ", " << m.userData << "}";
}

class Inbox {
public:
    Inbox() {
        MCT_Create();
        module_ = MCT_RegisterModule(1, 0, 0);
        EXPECT_NE(module_, MCT_NO_MODULE);
    }
    ~Inbox() {
        MCT_UnregisterModule(module_);
        MCT_Destroy();
    }
    Inbox(const Inbox&) = delete;
    Inbox& operator=(const Inbox&) = delete;

    uint16_t module() const { return module_; }

    // Every message waiting, oldest first.
    std::vector<Message> Take() {
        std::vector<Message> out;
        for (;;) {
            uint32_t payload = 0;
            uint16_t length = sizeof payload;
            uint16_t sender = 0;
            const uint16_t id = MCT_ReceiveMessage(module_, &length, &sender, &payload);
            if (id == 0) return out;
            EXPECT_EQ(length, sizeof payload);
            EXPECT_EQ(sender, module_);
            out.push_back({id, payload});
        }
    }

private:
    uint16_t module_ = 0;
};

}  // namespace mptest

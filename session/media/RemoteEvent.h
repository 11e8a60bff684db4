// The event record a recorder pushes to a workstation's remote-host link:
// one of its own events (a digital input, motion seen by a camera, a
// custom trigger) as the data of a session notification (class 4).
//
//   32 bytes, little-endian: u32 0xA005, then u32 time (UTC seconds),
//   event (1-3 digital input, 8193 motion, 12290 custom, others as the
//   recorder has them), action, action channel, action trigger id, channel
//   (from 1; 0 none), reserved.
//
// Notifications of another kind (text ones included) are not records: the
// parser takes exactly one whole record and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t REMOTE_EVENT_RECORD = 0xA005;
inline constexpr std::size_t REMOTE_EVENT_RECORD_LENGTH = 32;

struct RemoteEventRecord {
    uint32_t time = 0;
    uint32_t event = 0;
    uint32_t action = 0;
    uint32_t actionChannel = 0;
    uint32_t actionTriggerId = 0;
    uint32_t channel = 0;
    uint32_t reserved = 0;
    bool operator==(const RemoteEventRecord&) const = default;
};

void RemoteEventCompose(const RemoteEventRecord& r, uint8_t out[REMOTE_EVENT_RECORD_LENGTH]);
// False unless `length` is exactly one record that starts with its marker.
bool RemoteEventParse(const uint8_t* data, std::size_t length, RemoteEventRecord* out);

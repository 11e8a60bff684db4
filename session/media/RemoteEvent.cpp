#include "session/media/RemoteEvent.h"

#include <iterator>

#include "session/media/LittleEndian.h"

namespace {

// The record's fields in their order on the wire, after the marker.
constexpr uint32_t RemoteEventRecord::*kFields[] = {
    &RemoteEventRecord::time,          &RemoteEventRecord::event,           &RemoteEventRecord::action,
    &RemoteEventRecord::actionChannel, &RemoteEventRecord::actionTriggerId, &RemoteEventRecord::channel,
    &RemoteEventRecord::reserved,
};
static_assert(4 + 4 * std::size(kFields) == REMOTE_EVENT_RECORD_LENGTH);

}  // namespace

void RemoteEventCompose(const RemoteEventRecord& r, uint8_t out[REMOTE_EVENT_RECORD_LENGTH]) {
    le::Put32(out, REMOTE_EVENT_RECORD);
    for (std::size_t i = 0; i < std::size(kFields); ++i) le::Put32(out + 4 + 4 * i, r.*kFields[i]);
}

bool RemoteEventParse(const uint8_t* data, std::size_t length, RemoteEventRecord* out) {
    if (!data || length != REMOTE_EVENT_RECORD_LENGTH || le::Get32(data) != REMOTE_EVENT_RECORD) return false;
    for (std::size_t i = 0; i < std::size(kFields); ++i) out->*kFields[i] = le::Get32(data + 4 + 4 * i);
    return true;
}

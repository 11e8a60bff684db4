// The event record a recorder pushes on a remote-host link, as the
// workstation reads a notification: a record composes back to its bytes,
// and nothing else is taken for one.
#include <vector>

#include "fuzz/FuzzInput.h"
#include "session/media/RemoteEvent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // An exact copy, so that a read past the end is a finding.
    const std::vector<uint8_t> bytes(data, data + size);
    RemoteEventRecord record;
    if (!RemoteEventParse(bytes.data(), bytes.size(), &record)) return 0;
    uint8_t again[REMOTE_EVENT_RECORD_LENGTH];
    RemoteEventCompose(record, again);
    FUZZ_CHECK(std::vector<uint8_t>(again, again + sizeof again) == bytes);
    return 0;
}

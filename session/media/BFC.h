// Reader sessions on the media player's buffer caches.
//
// Kept to what the session control core and the media frame tunnel use so
// far: reference-counted start and stop (the first start creates, later
// starts only count, the last stop destroys) and the bookkeeping of slots,
// servers and links.
#pragma once

#include <cstdint>

// A block as a reader takes it: its header and its bytes in one piece.
struct BfcBlockHeader {
    uint16_t channel;
    uint16_t frameType;
    uint32_t length;
    uint32_t time[2];  // seconds and milliseconds, as the writer marked them
};
struct BfcSession {
    int mediaSession = -1;
    void* held = nullptr;  // the frame taken
    BfcBlockHeader header{};
    uint8_t* data = nullptr;
    uint32_t capacity = 0;
};
inline constexpr int kBfcReader = 2;
// → 0 when opened on the buffer cache.
int BFC_OpenSession(BfcSession* session, int bufferCache, int kind, int newest);
void BFC_CloseSession(BfcSession* session);
// → 0 when a block was taken: *data and *length show it until the release.
int BFC_GetBuffer(uint32_t* length, BfcSession* session, int reserved, uint8_t** data, int snapshot);
void BFC_ReleaseBuffer(BfcSession* session, int reserved);

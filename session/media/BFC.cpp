#include "session/media/BFC.h"

#include <cstring>
#include <vector>

#include "core/MPM.h"

int BFC_OpenSession(BfcSession* session, int bufferCache, int kind, int newest) {
    if (!session || bufferCache <= 0 || kind != kBfcReader) return -1;
    *session = BfcSession{};
    // Writer priority: a reader that falls behind skips ahead instead of
    // holding the writer up.
    const int id = MPM_RegisterSessionEx(bufferCache, 0, 2, newest ? 1 : 2, 1, 0);
    if (id <= 0) return -1;
    session->mediaSession = id;
    return 0;
}

void BFC_CloseSession(BfcSession* session) {
    if (!session || session->mediaSession <= 0) return;
    BFC_ReleaseBuffer(session, 0);
    MPM_UnregisterSession(session->mediaSession);
    delete[] session->data;
    *session = BfcSession{};
}

int BFC_GetBuffer(uint32_t* length, BfcSession* session, int, uint8_t** data, int snapshot) {
    if (!session || session->mediaSession <= 0 || session->held) return -1;
    VideoFrameRecord* f = nullptr;
    if (MPM_GetVideoFrame(session->mediaSession, &f) != 0 || !f) return 1;
    if (snapshot) {
        // The newest frame: give back every older one.
        VideoFrameRecord* next = nullptr;
        while (MPM_GetVideoFrame(session->mediaSession, &next) == 0 && next) {
            MPM_RetVideoFrame(session->mediaSession, f);
            f = next;
        }
    }
    uint32_t total = 0;
    for (VideoBlock* b = f->firstBlock; b; b = b->next) total += b->used;
    if (total > session->capacity) {
        delete[] session->data;
        session->data = new uint8_t[total];
        session->capacity = total;
    }
    uint32_t at = 0;
    for (VideoBlock* b = f->firstBlock; b; b = b->next) {
        std::memcpy(session->data + at, b->dataStart, b->used);
        at += b->used;
    }
    session->held = f;
    session->header = {
        static_cast<uint16_t>(f->mediaWord[0]), f->frameType, total, {f->mediaWord[1], f->mediaWord[2]}};
    if (length) *length = total;
    if (data) *data = session->data;
    return 0;
}

void BFC_ReleaseBuffer(BfcSession* session, int) {
    if (!session || !session->held) return;
    MPM_RetVideoFrame(session->mediaSession, static_cast<VideoFrameRecord*>(session->held));
    session->held = nullptr;
}

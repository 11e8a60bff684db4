// Read sessions over the preview rings: the newest frames of a channel being
// recorded stand in a write session's preview ring before they go into the
// database. A read session reads them there through a ring reader, moves
// on to the ring at the database's end, back to the database at the ring's
// oldest entry going backward, and to the database when the frame under
// its reader has been written there.
#include <algorithm>

#include "core/LOG.h"
#include "player/engine/MDBM_Internal.h"
#include "player/engine/MDBM_WriteInternal.h"

namespace {

// Recording switched off: what the ring holds may never be recorded, and
// is not shown.
bool PreviewHidden(const MdbmInstance* m, uint16_t channelId) {
    if (!m->writeSide) return true;
    for (const auto& s : m->writeSide->sessions)
        if (s.inUse && s.channelId == channelId) return s.now.recordingOff;
    return false;
}

}  // namespace

int mdbm_OpenPreviewReader(MdbmInstance* m, uint16_t channelId, uint8_t media, MDB_Time at) {
    if (PreviewHidden(m, channelId)) return -1;
    const int r = prf_OpenReader(m->writeSide->prf, channelId, media, at.msec, at.sec);
    return r == PRF_NO_READER ? -1 : r;
}

MDB_Time mdbm_FindPreviewInRange(MdbmInstance* m, uint16_t channelId, uint8_t media, int* reader,
                                 MDB_Time start, MDB_Time end) {
    if (*reader < 0) *reader = mdbm_OpenPreviewReader(m, channelId, media, start);
    if (*reader < 0) return {};
    return prf_FindInRange(m->writeSide->prf, *reader, start, end);
}

void mdbm_EndPreviewSearch(MdbmInstance* m, int* reader) {
    if (*reader >= 0 && m->writeSide) prf_CloseReader(m->writeSide->prf, *reader);
    *reader = -1;
}

void mdbm_ClosePreviewReader(MdbmInstance* m, MdbmReadMedia& md) {
    if (md.preview >= 0 && m->writeSide) prf_CloseReader(m->writeSide->prf, md.preview);
    md.preview = -1;
}

bool mdbm_PreviewHasFrame(MdbmInstance* m, int reader, MDB_Time* time) {
    PrfReaderFrame f;
    if (reader < 0 || prf_GetReaderFrame(m->writeSide->prf, reader, &f) != MDB_RET_OK) return false;
    if (time) *time = f.time;
    return true;
}

uint8_t mdbm_PreviewRead(MdbmInstance* m, MdbmReadMedia& md, int step, MDB_BufferProvider provider,
                         void* user, MDB_FrameInfo* info) {
    PrfStore* prf = m->writeSide->prf;
    const int row = prf_ReaderRow(prf, md.preview);
    if (row < 0) return MDB_RET_END_FORWARD;
    const PrfReader& rd = prf->readers[static_cast<std::size_t>(md.preview)];
    // The last read ended the ring: on only when frames came since.
    if (step > 0 && (rd.forwardEnd || rd.position < 0) && prf_StepReader(prf, md.preview, +1) != MDB_RET_OK)
        return MDB_RET_END_FORWARD;
    if (step < 0 && rd.backwardEnd) return MDB_RET_END_BACKWARD;
    PrfReaderFrame f;
    if (prf_GetReaderFrame(prf, md.preview, &f) != MDB_RET_OK)
        return step > 0 ? MDB_RET_END_FORWARD : MDB_RET_END_BACKWARD;
    uint32_t length = 0;
    const uint8_t r = prf_ReadFrameData(prf, md.preview, provider, user, nullptr, &length);
    if (r != MDB_RET_OK) return r;
    info->time = f.time;
    info->frameType = f.frameType;
    info->length = length;
    md.format = f.format;
    // Stepping on; an end met here is answered by the next read.
    prf_MoveReader(prf, md.preview, step, step > 1 || step < -1);
    return MDB_RET_OK;
}

bool mdbm_PreviewAtDatabaseEnd(MdbmInstance* m, uint16_t channelId, uint8_t media, MdbmReadMedia& md) {
    if (md.source != MDBM_READ_DATABASE || !m->writeSide) return false;
    if (md.preview < 0) md.preview = mdbm_OpenPreviewReader(m, channelId, media, MDB_Time{});
    if (!mdbm_PreviewHasFrame(m, md.preview, nullptr)) return false;
    md.source = MDBM_READ_PREVIEW;
    return true;
}

bool mdbm_DatabaseAtPreviewStart(MdbmInstance* m, MdbmReadMedia& md) {
    if (md.source != MDBM_READ_PREVIEW || md.channel < 0) return false;
    MDB_Time oldest;
    if (mdbm_PreviewHasFrame(m, md.preview, &oldest))
        MDB_SeekReadChannel(m->engine, md.channel, oldest.msec, oldest.sec);
    md.source = MDBM_READ_DATABASE;
    return true;
}

void mdbm_ReadPreviewGivenUp(MdbmInstance* m, int reader, MDB_Time to) {
    for (auto& s : m->reads)
        for (bool video : {true, false}) {
            MdbmReadMedia& md = video ? s.video : s.audio;
            if (md.preview != reader || md.source != MDBM_READ_PREVIEW) continue;
            if (md.channel < 0)
                md.channel = MDB_OpenReadChannel(m->engine, s.channelId,
                                                 video ? MDB_MEDIA_VIDEO : MDB_MEDIA_AUDIO, true);
            if (md.channel < 0) continue;  // stays on the ring
            // The frame given up is the database's newest: a time past it
            // (or none, the ring being empty) finds that frame.
            const MDB_Time at = to.sec || to.msec ? to : MDB_Time{999, 0xFFFFFFFFu};
            MDB_SeekReadChannel(m->engine, md.channel, at.msec, at.sec);
            // A reader at the ring's end had read that frame already: the
            // database goes on after it. The ring's reader now stands on a
            // frame not read yet.
            PrfReader& rd = m->writeSide->prf->readers[static_cast<std::size_t>(reader)];
            if (rd.forwardEnd) {
                MDB_FrameInfo info;
                if (MDB_GetFrameInfo(m->engine, md.channel, &info) == MDB_RET_OK) {
                    std::vector<uint8_t>& skip = m->writeSide->scratch;
                    skip.resize(info.length);
                    uint32_t length = info.length;
                    MDB_ReadFrame(m->engine, md.channel, skip.data(), &length, 1);
                }
            }
            rd.forwardEnd = false;
            md.source = MDBM_READ_DATABASE;
            md.end = 0;
            LOG_Print("[mdbm_SetReadChannel] channel %d reads on in the database at %d.%d\n", s.channelId,
                      static_cast<int>(at.sec), static_cast<int>(at.msec));
        }
}

void mdbm_PreviewTimes(MdbmInstance* m, uint16_t channelId, uint32_t mediaType, MDB_Time* first,
                       MDB_Time* last) {
    if (!m->writeSide) return;
    const uint8_t media = mediaType == MDB_MEDIA_AUDIO ? MDB_MEDIA_AUDIO : MDB_MEDIA_VIDEO;
    MDB_Time oldest, newest;
    if (prf_GetChannelRange(m->writeSide->prf, channelId, media, &oldest, &newest) != MDB_RET_OK ||
        (newest.sec == 0 && newest.msec == 0))
        return;
    if (first->sec == 0 && first->msec == 0 && last->sec == 0 && last->msec == 0) *first = oldest;
    *last = newest;
}

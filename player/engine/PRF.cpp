// The frame preview store: rings of frame entries, their data files and the
// saved state ("prfmodule" and the prev files).
#include "player/engine/PRF.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "core/LOG.h"
#include "core/TextFormat.h"
#include "platform/rt/InputFile.h"
#include "platform/rt/PrivateFiles.h"
#include "player/engine/MDB_Internal.h"

static_assert(std::endian::native == std::endian::little, "the saved rings are the memory image");

namespace {

constexpr char kPrfModuleName[] = "prfmodule";
constexpr uint32_t kPrfSlotBytes = 260;
constexpr uint32_t kPrfModulePayload = kPrfSlotBytes * PRF_PATH_SLOTS;  // 2080

bool PrfRowOk(const PrfStore* s, int row) {
    return s && row >= 0 && static_cast<std::size_t>(row) < s->rows.size() &&
           s->rows[row].channelId != 0xFFFF;
}

bool PrfReaderOk(const PrfStore* s, int reader) {
    return s && reader >= 0 && static_cast<std::size_t>(reader) < s->readers.size() &&
           s->readers[reader].row != 0xFFFF;
}

int32_t PrfNext(const PrfRow& r, int32_t i) {
    return i + 1 >= static_cast<int32_t>(r.Capacity()) ? 0 : i + 1;
}

int32_t PrfPrev(const PrfRow& r, int32_t i) {
    return i == 0 ? static_cast<int32_t>(r.Capacity()) - 1 : i - 1;
}

// Position of an index counted from the oldest entry.
uint32_t PrfDistance(const PrfRow& r, int32_t i) {
    return static_cast<uint32_t>(i >= r.oldest ? i - r.oldest
                                               : static_cast<int32_t>(r.Capacity()) - r.oldest + i);
}

bool PrfTimeLess(const PrfEntry& e, MDB_Time t) {
    return MDB_TimeLess(e.Time(), t);
}

// A folder without its trailing "/" (paths compare and join that way).
std::string PrfFolder(const char* path) {
    std::string s = path ? path : "";
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

std::string PrfModuleName(const std::string& folder) {
    return FormatText("%s/%s", folder.c_str(), kPrfModuleName);
}

std::string PrfPrevName(const std::string& folder, uint16_t channelId, uint8_t mediaType) {
    return FormatText("%s/prev_%2d_%2d", folder.c_str(), channelId, mediaType);
}

int PrfSlotOf(const PrfStore* s, const char* path) {
    const std::string want = PrfFolder(path);
    for (int i = 0; i < PRF_PATH_SLOTS; ++i)
        if (s->paths[i].key >= 0 && PrfFolder(s->paths[i].path) == want) return i;
    return -1;
}

const char* PrfKeyPath(const PrfStore* s, int32_t key) {
    if (key < 0 || key >= PRF_PATH_SLOTS || s->paths[key].key != key) return nullptr;
    return s->paths[key].path;
}

// The current path slot, asking the manager for its write path when none.
int32_t PrfCurrentKey(PrfStore* s) {
    if (s->currentKey >= 0) return s->currentKey;
    char path[256] = {};
    if (s->getPath) s->getPath(s->manager, path, sizeof path);
    path[sizeof path - 1] = 0;
    if (!*path) return -1;
    int slot = PrfSlotOf(s, path);
    if (slot < 0)
        for (int i = 0; i < PRF_PATH_SLOTS && slot < 0; ++i)
            if (s->paths[i].key < 0) {
                slot = i;
                std::memset(s->paths[i].path, 0, sizeof s->paths[i].path);
                std::memcpy(s->paths[i].path, path, std::strlen(path));  // shorter than the slot
                s->paths[i].key = i;
            }
    LOG_Print("[mdbm_PRF_GetWritePath] Path:%s, StoreID:%d\n", path, slot);
    s->currentKey = slot;
    return slot;
}

bool PrfDataPath(const PrfStore* s, int32_t key, uint32_t number, std::string* out) {
    const char* folder = PrfKeyPath(s, key);
    if (!folder) return false;
    std::string dir = folder;
    if (dir.empty() || dir.back() != '/') dir += '/';
    return mdb::FilePath(dir, number, out);
}

int PrfRecordCount(const PrfStore* s) {
    if (s->recordOldest < 0) return 0;
    return (s->recordNewest - s->recordOldest + PRF_FILE_RECORDS) % PRF_FILE_RECORDS + 1;
}

void PrfCloseFile(PrfStore* s) {
    if (s->file) std::fclose(s->file);
    s->file = nullptr;
    s->currentFile = -1;
    s->fileBytes = 0;
    s->flushNeeded = false;
}

// Drops the oldest entry; readers on it move to the new oldest.
uint8_t PrfDrop(PrfStore* s, int row, PrfDropCallback callback, void* argument) {
    PrfRow& r = s->rows[row];
    if (r.Empty()) return MDB_RET_FAIL;
    const int32_t dropped = r.oldest;
    if (r.oldest == r.newest)
        r.oldest = r.newest = -1;
    else
        r.oldest = PrfNext(r, r.oldest);
    const MDB_Time to = r.Empty() ? MDB_Time{} : r.ring[r.oldest].Time();
    for (int i = row * PRF_READERS_PER_ROW; i < (row + 1) * PRF_READERS_PER_ROW; ++i) {
        PrfReader& rd = s->readers[i];
        if (rd.row != row || rd.position != dropped) continue;
        rd.position = r.oldest;
        rd.after = r.Empty() ? -2 : -1;  // ran empty: on from the next frame
        if (callback) callback(argument, i, to);
    }
    return MDB_RET_OK;
}

void PrfFreeRow(PrfStore* s, int row) {
    for (int i = row * PRF_READERS_PER_ROW; i < (row + 1) * PRF_READERS_PER_ROW; ++i)
        s->readers[i] = PrfReader{};
    s->rows[row] = PrfRow{};
    --s->rowsInUse;
}

// Reads an entry's bytes into a buffer or through a provider.
uint8_t PrfReadEntry(PrfStore* s, const PrfEntry& e, MDB_BufferProvider provider, void* argument,
                     uint8_t* buffer, uint32_t* length) {
    std::string path;
    if (!PrfDataPath(s, e.pathKey, e.file, &path)) return MDB_RET_OPEN_FAIL;
    if (s->file && s->flushNeeded && static_cast<int32_t>(e.file) == s->currentFile &&
        e.pathKey == s->currentKey) {
        std::fflush(s->file);
        s->flushNeeded = false;
    }
    const int fd = rt::OpenInputFile(path);
    if (fd < 0) {
        LOG_Print("[MDB_PRF] Read Data, Open File %s Fail\n", path.c_str());
        return MDB_RET_OPEN_FAIL;
    }
    auto readAt = [fd](uint8_t* to, uint32_t n, uint32_t at) {
        for (uint32_t done = 0; done < n;) {
            const ssize_t got = ::pread(fd, to + done, n - done, static_cast<off_t>(at) + done);
            if (got <= 0) return false;
            done += static_cast<uint32_t>(got);
        }
        return true;
    };
    uint8_t result = MDB_RET_OK;
    if (buffer) {
        if (!readAt(buffer, std::min(e.length, length ? *length : 0u), e.offset)) {
            LOG_Print("[MDB_PRF] Read Data, SetPos %d Fail\n", static_cast<int>(e.offset));
            result = MDB_RET_READ_FAIL;
        }
    } else {
        for (uint32_t left = e.length, at = e.offset; left > 0 && result == MDB_RET_OK;) {
            uint32_t piece = left;
            uint8_t* to = provider ? provider(argument, &piece, e.Time()) : nullptr;
            if (!to || piece == 0) {
                result = MDB_RET_NO_BUFFER;
                break;
            }
            piece = std::min(piece, left);
            if (!readAt(to, piece, at)) result = MDB_RET_READ_FAIL;
            left -= piece;
            at += piece;
        }
    }
    ::close(fd);
    if (length) *length = e.length;
    return result;
}

// Records the data files a loaded ring uses, so that they go back to the
// pool once passed (they come after the files already recorded).
void PrfRecordLoadedFiles(PrfStore* s, const PrfRow& r) {
    if (r.Empty()) return;
    for (int32_t i = r.oldest;; i = PrfNext(r, i)) {
        const PrfEntry& e = r.ring[i];
        bool known = false;
        for (int n = 0, k = s->recordOldest; n < PrfRecordCount(s) && !known;
             ++n, k = (k + 1) % PRF_FILE_RECORDS)
            if (s->records[k].file == e.file && s->records[k].pathKey == e.pathKey) {
                known = true;
                PrfFileRecord& fr = s->records[k];
                if (fr.newestSec < 0 || !MDB_TimeLess(e.Time(), {static_cast<uint32_t>(fr.newestMsec),
                                                                 static_cast<uint32_t>(fr.newestSec)})) {
                    fr.newestMsec = static_cast<int32_t>(e.msec);
                    fr.newestSec = static_cast<int32_t>(e.sec);
                }
            }
        if (!known && PrfRecordCount(s) < PRF_FILE_RECORDS) {
            s->recordNewest =
                static_cast<int16_t>(s->recordOldest < 0 ? 0 : (s->recordNewest + 1) % PRF_FILE_RECORDS);
            if (s->recordOldest < 0) s->recordOldest = 0;
            s->records[s->recordNewest] =
                PrfFileRecord{e.file, e.pathKey, static_cast<int32_t>(e.msec), static_cast<int32_t>(e.sec)};
        }
        if (i == r.newest) break;
    }
}

bool PrfWriteRecord(std::FILE* f, const char tag[4], const void* value, uint32_t length) {
    return std::fwrite(tag, 1, 4, f) == 4 && std::fwrite(&length, 1, 4, f) == 4 &&
           (length == 0 || std::fwrite(value, 1, length, f) == length);
}

bool PrfSaveRing(const std::string& folder, const PrfRow& r) {
    std::FILE* f = rt::CreateFile(PrfPrevName(folder, r.channelId, r.mediaType), "wb");
    if (!f) return false;
    const uint32_t capacity = r.Capacity();
    const bool ok = PrfWriteRecord(f, "SIZE", &capacity, 4) && PrfWriteRecord(f, "CROS", &r.newest, 4) &&
                    PrfWriteRecord(f, "HDOS", &r.oldest, 4) &&
                    PrfWriteRecord(f, "FRAM", r.ring.data(), capacity * sizeof(PrfEntry));
    return std::fclose(f) == 0 && ok;
}

}  // namespace

uint32_t PrfRow::Count() const {
    if (Empty()) return 0;
    return newest >= oldest ? static_cast<uint32_t>(newest - oldest + 1) : Capacity() - oldest + newest + 1;
}

PrfStore* prf_Create(int rowCount, void* manager, uint32_t minimumMs, PrfGetPath getPath, PrfGetFile getFile,
                     PrfReleaseFile releaseFile) {
    if (rowCount < 0) return nullptr;
    auto* s = new PrfStore;
    s->manager = manager;
    s->minimumMs = minimumMs;
    s->getPath = getPath;
    s->getFile = getFile;
    s->releaseFile = releaseFile;
    s->rows.resize(static_cast<std::size_t>(rowCount));
    s->readers.resize(static_cast<std::size_t>(rowCount) * PRF_READERS_PER_ROW);
    return s;
}

void prf_Destroy(PrfStore* store, bool save) {
    if (!store) return;
    for (auto& slot : store->paths)
        if (slot.key >= 0) {
            const std::string path = slot.path;
            MDBM_PRF_SwitchStorage(store, path.c_str(), save);
            prf_RemoveStorePath(store, path.c_str());
        }
    PrfCloseFile(store);
    delete store;
}

void prf_LoadStorage(PrfStore* store, const char* folder) {
    if (!store || !folder) return;
    const std::string name = PrfModuleName(PrfFolder(folder));
    std::FILE* f = rt::OpenInputStream(name);
    if (!f) return;
    char tag[4] = {};
    uint32_t length = 0;
    uint8_t payload[kPrfModulePayload] = {};
    if (std::fread(tag, 1, 4, f) == 4 && std::memcmp(tag, "STOR", 4) == 0 &&
        std::fread(&length, 1, 4, f) == 4) {
        length = std::min(length, kPrfModulePayload);
        if (std::fread(payload, 1, length, f) == length)
            for (uint32_t i = 0; i < PRF_PATH_SLOTS && (i + 1) * kPrfSlotBytes <= length; ++i) {
                PrfPathSlot slot;
                std::memcpy(slot.path, payload + i * kPrfSlotBytes, 256);
                std::memcpy(&slot.key, payload + i * kPrfSlotBytes + 256, 4);
                slot.path[255] = 0;
                // Only a slot that names itself is taken; the entries refer to it by key.
                if (slot.key == static_cast<int32_t>(i) && slot.path[0]) store->paths[i] = slot;
            }
    }
    std::fclose(f);
    std::remove(name.c_str());
}

uint8_t prf_SaveStorage(PrfStore* store, const char* folder) {
    if (!store || !folder) return MDB_RET_FAIL;
    prf_RecycleFiles(store);
    if (store->file) std::fflush(store->file);
    const std::string dir = PrfFolder(folder);
    int saved = 0;
    for (int row = 0; row < static_cast<int>(store->rows.size()); ++row) {
        PrfRow& r = store->rows[row];
        if (r.channelId == 0xFFFF || !r.keep) continue;
        if (PrfSaveRing(dir, r)) ++saved;
        r.keep = 0;
        PrfFreeRow(store, row);
    }
    if (saved == 0) return MDB_RET_OK;
    std::FILE* f = rt::CreateFile(PrfModuleName(dir), "wb");
    if (!f) return MDB_RET_OPEN_FAIL;
    uint8_t payload[kPrfModulePayload] = {};
    for (int i = 0; i < PRF_PATH_SLOTS; ++i) {
        std::memcpy(payload + i * kPrfSlotBytes, store->paths[i].path, 256);
        std::memcpy(payload + i * kPrfSlotBytes + 256, &store->paths[i].key, 4);
    }
    const bool ok = PrfWriteRecord(f, "STOR", payload, kPrfModulePayload);
    return std::fclose(f) == 0 && ok ? MDB_RET_OK : MDB_RET_WRITE_FAIL;
}

uint8_t MDBM_PRF_SwitchStorage(PrfStore* store, const char* path, bool save) {
    if (!store || !path) return MDB_RET_FAIL;
    if (store->currentKey >= 0 && PrfFolder(store->paths[store->currentKey].path) != PrfFolder(path)) {
        LOG_Print("[MDBM_PRF_SwitchStorage] %s (not writing path)\n", path);
        return MDB_RET_FAIL;
    }
    uint8_t r = MDB_RET_OK;
    if (save) r = prf_SaveStorage(store, path);
    LOG_Print("[MDBM_PRF_SwitchStorage] Path: %s, FileID:%d\n", path, static_cast<int>(store->currentFile));
    store->currentKey = -1;
    PrfCloseFile(store);
    return r;
}

void prf_RemoveStorePath(PrfStore* store, const char* path) {
    if (!store || !path) return;
    const int slot = PrfSlotOf(store, path);
    if (slot < 0) return;
    const int32_t key = store->paths[slot].key;
    for (int row = 0; row < static_cast<int>(store->rows.size()); ++row) {
        PrfRow& r = store->rows[row];
        if (r.channelId == 0xFFFF || r.ring.empty()) continue;
        int32_t marker = 0;
        while (!r.Empty() && r.ring[r.oldest].pathKey == key) {
            if (r.ring[r.oldest].marker) marker = r.ring[r.oldest].marker;
            PrfDrop(store, row, nullptr, nullptr);
        }
        if (!marker) continue;
        if (r.Empty()) {
            if (!r.heldMarker) r.heldMarker = marker;
        } else if (!r.ring[r.oldest].marker) {
            r.ring[r.oldest].marker = marker;
        }
    }
    // The files on the removed path are gone with it: their records go too,
    // so that a key given to another path never releases them there.
    if (store->currentKey == key) {
        PrfCloseFile(store);
        store->currentKey = -1;
    }
    PrfFileRecord kept[PRF_FILE_RECORDS];
    int n = 0;
    for (int i = 0, k = store->recordOldest; i < PrfRecordCount(store); ++i, k = (k + 1) % PRF_FILE_RECORDS)
        if (store->records[k].pathKey != key) kept[n++] = store->records[k];
    for (int i = 0; i < n; ++i) store->records[i] = kept[i];
    store->recordOldest = n ? 0 : -1;
    store->recordNewest = static_cast<int16_t>(n - 1);
    store->paths[slot] = PrfPathSlot{};
}

int prf_GetChannelCount(const PrfStore* store) {
    return store ? store->rowsInUse : 0;
}

void prf_CloseWriteFile(PrfStore* store) {
    if (store) PrfCloseFile(store);
}

int prf_RecycleFiles(PrfStore* store) {
    if (!store) return 0;
    bool any = false;
    MDB_Time earliest;
    for (const PrfRow& r : store->rows)
        if (r.channelId != 0xFFFF && !r.Empty()) {
            const MDB_Time t = r.ring[r.oldest].Time();
            if (!any || MDB_TimeLess(t, earliest)) earliest = t;
            any = true;
        }
    int released = 0;
    while (store->recordOldest >= 0) {
        const PrfFileRecord& fr = store->records[store->recordOldest];
        const bool passed =
            fr.newestSec < 0 || !any ||
            MDB_TimeLess({static_cast<uint32_t>(fr.newestMsec), static_cast<uint32_t>(fr.newestSec)},
                         earliest);
        if (!passed) break;
        if (static_cast<int32_t>(fr.file) == store->currentFile && fr.pathKey == store->currentKey)
            PrfCloseFile(store);
        if (store->releaseFile) {
            const char* path = PrfKeyPath(store, fr.pathKey);
            store->releaseFile(store->manager, path ? path : "", fr.file);
        }
        ++released;
        if (store->recordOldest == store->recordNewest)
            store->recordOldest = store->recordNewest = -1;
        else
            store->recordOldest = static_cast<int16_t>((store->recordOldest + 1) % PRF_FILE_RECORDS);
    }
    return released;
}

int prf_FindRow(const PrfStore* store, uint16_t channelId, uint8_t mediaType) {
    if (!store) return -1;
    for (std::size_t i = 0; i < store->rows.size(); ++i)
        if (store->rows[i].channelId == channelId && store->rows[i].mediaType == mediaType)
            return static_cast<int>(i);
    return -1;
}

int prf_CreateWriteChannel(PrfStore* store, uint16_t channelId, uint32_t durationMs, uint8_t mediaType) {
    if (!store) return -1;
    LOG_Print("[MDB_PRF] Create Write Channel %d, MediaType:%d\n", channelId, mediaType);
    if (channelId == 0xFFFF || prf_FindRow(store, channelId, mediaType) >= 0) return -1;
    int row = -1;
    for (std::size_t i = 0; i < store->rows.size() && row < 0; ++i)
        if (store->rows[i].channelId == 0xFFFF) row = static_cast<int>(i);
    if (row < 0) return -1;
    PrfSavedRing saved;
    const bool haveSaved = prf_LoadRing(store, channelId, mediaType, &saved);
    if (!haveSaved && durationMs < store->minimumMs) return -1;
    const uint64_t need =
        durationMs ? uint64_t{durationMs} / 1000 * PRF_ENTRIES_PER_SECOND + PRF_ENTRIES_PER_SECOND : 0;
    const uint64_t capacity = (haveSaved ? saved.capacity : 0) + need;
    if (capacity == 0 || capacity > PRF_MAX_CAPACITY * 2) return -1;
    PrfRow& r = store->rows[row];
    r = PrfRow{};
    r.ring.resize(static_cast<std::size_t>(capacity));
    r.channelId = channelId;
    r.mediaType = mediaType;
    if (haveSaved && saved.oldest >= 0) {
        PrfRow old;
        old.ring = std::move(saved.ring);
        old.oldest = saved.oldest;
        old.newest = saved.newest;
        uint32_t n = 0;
        for (int32_t i = old.oldest;; i = PrfNext(old, i)) {
            r.ring[n++] = old.ring[i];
            if (i == old.newest) break;
        }
        r.oldest = 0;
        r.newest = static_cast<int32_t>(n) - 1;
        PrfRecordLoadedFiles(store, r);
    }
    ++store->rowsInUse;
    return row;
}

uint8_t prf_ReleaseWriteChannel(PrfStore* store, int row) {
    LOG_Print("[MDB_PRF] Release Write Channel %d\n", row);
    if (!PrfRowOk(store, row)) return MDB_RET_FAIL;
    if (store->rows[row].keep) return PRF_RET_KEPT;
    PrfFreeRow(store, row);
    return MDB_RET_OK;
}

uint8_t prf_ResizeRing(PrfStore* store, int row, uint32_t capacity) {
    if (!PrfRowOk(store, row)) return MDB_RET_FAIL;
    PrfRow& r = store->rows[row];
    if (r.Count() > capacity) return MDB_RET_FAIL;
    if (capacity == 0) {
        if (r.keep) return PRF_RET_KEPT;
        PrfFreeRow(store, row);
        return MDB_RET_OK;
    }
    std::vector<PrfEntry> ring(capacity);
    const uint32_t count = r.Count();
    for (uint32_t n = 0, i = static_cast<uint32_t>(r.oldest); n < count; ++n, i = PrfNext(r, i))
        ring[n] = r.ring[i];
    // Readers keep their entries.
    for (int i = row * PRF_READERS_PER_ROW; i < (row + 1) * PRF_READERS_PER_ROW; ++i)
        if (store->readers[i].row == row && store->readers[i].position >= 0)
            store->readers[i].position = static_cast<int32_t>(PrfDistance(r, store->readers[i].position));
    r.ring = std::move(ring);
    r.oldest = count ? 0 : -1;
    r.newest = count ? static_cast<int32_t>(count) - 1 : -1;
    return MDB_RET_OK;
}

void prf_SetDuration(PrfStore* store, int row, uint32_t ms) {
    if (!PrfRowOk(store, row)) return;
    PrfRow& r = store->rows[row];
    const uint32_t needed = ms == 0 ? 0 : ms / 1000 * PRF_ENTRIES_PER_SECOND + PRF_ENTRIES_PER_SECOND;
    if (needed > r.Capacity()) {
        r.pendingCapacity = -1;
        prf_ResizeRing(store, row, needed);
    } else if (needed < r.Capacity()) {
        r.pendingCapacity = static_cast<int32_t>(needed);
    } else {
        r.pendingCapacity = -1;
    }
}

uint8_t prf_ApplyPendingCapacity(PrfStore* store, int row) {
    if (!PrfRowOk(store, row) || store->rows[row].pendingCapacity < 0) return MDB_RET_FAIL;
    const uint32_t capacity = static_cast<uint32_t>(store->rows[row].pendingCapacity);
    const uint8_t r = prf_ResizeRing(store, row, capacity);
    if (r == MDB_RET_OK && PrfRowOk(store, row)) store->rows[row].pendingCapacity = -1;
    return r;
}

bool prf_LoadRing(PrfStore* store, uint16_t channelId, uint8_t mediaType, PrfSavedRing* out) {
    if (!store || !out) return false;
    const int32_t key = PrfCurrentKey(store);
    const char* folder = PrfKeyPath(store, key);
    if (!folder) return false;
    const std::string name = PrfPrevName(PrfFolder(folder), channelId, mediaType);
    std::FILE* f = rt::OpenInputStream(name);
    if (!f) return false;
    bool ok = false, haveSize = false;
    PrfSavedRing ring;
    for (;;) {
        char tag[4];
        uint32_t length = 0;
        if (std::fread(tag, 1, 4, f) != 4 || std::fread(&length, 1, 4, f) != 4) break;
        if (std::memcmp(tag, "FRAM", 4) == 0) {
            // The ring is sized from the file only within bounds, and only
            // when the file holds all of it.
            if (!haveSize || ring.capacity == 0 || ring.capacity > PRF_MAX_CAPACITY ||
                length < ring.capacity * sizeof(PrfEntry))
                break;
            const bool indexesOk =
                (ring.oldest == -1 && ring.newest == -1) ||
                (ring.oldest >= 0 && ring.newest >= 0 && static_cast<uint32_t>(ring.oldest) < ring.capacity &&
                 static_cast<uint32_t>(ring.newest) < ring.capacity);
            if (!indexesOk) break;
            ring.ring.resize(ring.capacity);
            ok = std::fread(ring.ring.data(), sizeof(PrfEntry), ring.capacity, f) == ring.capacity;
            break;
        }
        if (length > 16) break;
        uint8_t value[16] = {};
        if (std::fread(value, 1, length, f) != length) break;
        int32_t v = 0;
        std::memcpy(&v, value, std::min<uint32_t>(length, 4));
        if (std::memcmp(tag, "SIZE", 4) == 0) {
            ring.capacity = static_cast<uint32_t>(v);
            haveSize = true;
        } else if (std::memcmp(tag, "CROS", 4) == 0) {
            ring.newest = v;
        } else if (std::memcmp(tag, "HDOS", 4) == 0) {
            ring.oldest = v;
        }
    }
    std::fclose(f);
    std::remove(name.c_str());
    if (!ok) return false;
    *out = std::move(ring);
    return true;
}

uint8_t MDBM_PRF_SaveFrame(PrfStore* store, int row, const PrfPiece* chain, uint8_t format, uint8_t frameType,
                           uint32_t length, uint32_t msec, uint32_t sec) {
    if (!PrfRowOk(store, row) || length > PRF_FILE_BYTES) return MDB_RET_FAIL;
    PrfRow& r = store->rows[row];
    if (r.ring.empty()) return MDB_RET_FAIL;
    if (!r.Empty() && PrfNext(r, r.newest) == r.oldest) return PRF_RET_FULL;
    const int32_t key = PrfCurrentKey(store);
    if (key < 0) return MDB_RET_FAIL;
    if (store->file && store->fileBytes + length > PRF_FILE_BYTES) PrfCloseFile(store);
    if (!store->file) {
        // Every data file in use has its record: with all 512 taken, the
        // oldest frames must go first.
        if (PrfRecordCount(store) >= PRF_FILE_RECORDS) return PRF_RET_FULL;
        uint32_t number = 0;
        std::string path;
        if (!store->getFile || store->getFile(store->manager, &number) != MDB_RET_OK ||
            !PrfDataPath(store, key, number, &path))
            return MDB_RET_FAIL;
        store->file = std::fopen(path.c_str(), "r+b");
        if (!store->file) return MDB_RET_FAIL;
        store->currentFile = static_cast<int32_t>(number);
        store->fileBytes = 0;
        store->recordNewest =
            static_cast<int16_t>(store->recordOldest < 0 ? 0 : (store->recordNewest + 1) % PRF_FILE_RECORDS);
        if (store->recordOldest < 0) store->recordOldest = 0;
        store->records[store->recordNewest] = PrfFileRecord{number, key, -1, -1};
    }
    // The bytes first: a frame that could not be stored takes no entry.
    if (std::fseek(store->file, static_cast<long>(store->fileBytes), SEEK_SET) != 0) return MDB_RET_FAIL;
    uint32_t written = 0;
    for (const PrfPiece* p = chain; p && written < length; p = p->next) {
        const uint32_t n = std::min(p->length, length - written);
        if (n && std::fwrite(p->data, 1, n, store->file) != n) {
            std::clearerr(store->file);
            return MDB_RET_FAIL;
        }
        written += n;
    }
    if (written != length) return MDB_RET_FAIL;
    if (r.Empty())
        r.oldest = r.newest = 0;
    else
        r.newest = PrfNext(r, r.newest);
    PrfEntry& e = r.ring[r.newest];
    e = PrfEntry{};
    e.sec = sec;
    e.msec = msec;
    e.length = length;
    e.frameType = frameType;
    e.format = format;
    e.file = static_cast<uint32_t>(store->currentFile);
    e.offset = store->fileBytes;
    e.pathKey = key;
    e.marker = r.heldMarker;
    r.heldMarker = 0;
    store->flushNeeded = true;
    store->fileBytes += length;
    PrfFileRecord& fr = store->records[store->recordNewest];
    if (fr.newestSec < 0 ||
        MDB_TimeLess({static_cast<uint32_t>(fr.newestMsec), static_cast<uint32_t>(fr.newestSec)}, e.Time())) {
        fr.newestMsec = static_cast<int32_t>(msec);
        fr.newestSec = static_cast<int32_t>(sec);
    }
    return MDB_RET_OK;
}

void prf_SetMarker(PrfStore* store, int row, int32_t value) {
    if (!PrfRowOk(store, row)) return;
    PrfRow& r = store->rows[row];
    if (r.Empty())
        r.heldMarker = value;
    else
        r.ring[r.newest].marker = value;
}

uint8_t prf_GetOldest(const PrfStore* store, int row, PrfOldest* out) {
    if (!PrfRowOk(store, row) || store->rows[row].Empty()) return MDB_RET_FAIL;
    const PrfEntry& e = store->rows[row].ring[store->rows[row].oldest];
    *out = PrfOldest{e.frameType, e.format, e.Time(), e.length, e.marker};
    return MDB_RET_OK;
}

uint8_t prf_ReadOldestFrame(PrfStore* store, int row, MDB_BufferProvider provider, void* user) {
    if (!PrfRowOk(store, row) || store->rows[row].Empty()) return MDB_RET_FAIL;
    const PrfEntry e = store->rows[row].ring[store->rows[row].oldest];
    return PrfReadEntry(store, e, provider, user, nullptr, nullptr);
}

uint8_t prf_GetOldestMark(const PrfStore* store, int row, bool* flag) {
    if (!PrfRowOk(store, row) || store->rows[row].Empty()) return MDB_RET_FAIL;
    const uint8_t mark = store->rows[row].ring[store->rows[row].oldest].mark;
    if (flag) *flag = mark == 1;
    return mark == 0 ? MDB_RET_FAIL : MDB_RET_OK;
}

uint8_t prf_SetOldestMark(PrfStore* store, int row, bool flag) {
    if (!PrfRowOk(store, row) || store->rows[row].Empty()) return MDB_RET_FAIL;
    store->rows[row].ring[store->rows[row].oldest].mark = flag ? 1 : 0xFF;
    return MDB_RET_OK;
}

uint8_t prf_DropOldest(PrfStore* store, int row, PrfDropCallback callback, void* argument) {
    if (!PrfRowOk(store, row)) return MDB_RET_FAIL;
    return PrfDrop(store, row, callback, argument);
}

int32_t prf_DropToKeyFrame(PrfStore* store, int row) {
    if (!PrfRowOk(store, row)) return 0;
    PrfRow& r = store->rows[row];
    int32_t marker = 0;
    while (!r.Empty() && r.ring[r.oldest].frameType > 16) {
        if (r.ring[r.oldest].marker) marker = r.ring[r.oldest].marker;
        PrfDrop(store, row, nullptr, nullptr);
    }
    return marker;
}

uint8_t prf_GetChannelRange(const PrfStore* store, uint16_t channelId, uint8_t mediaType, MDB_Time* oldest,
                            MDB_Time* newest) {
    const int row = prf_FindRow(store, channelId, mediaType);
    if (row < 0) return MDB_RET_FAIL;
    const PrfRow& r = store->rows[row];
    *oldest = r.Empty() ? MDB_Time{} : r.ring[r.oldest].Time();
    *newest = r.Empty() ? MDB_Time{} : r.ring[r.newest].Time();
    return MDB_RET_OK;
}

void prf_KeepRing(PrfStore* store, int row) {
    if (!PrfRowOk(store, row)) return;
    PrfRow& r = store->rows[row];
    r.keep = 1;
    r.savedOldest = r.oldest;
    r.savedNewest = r.newest;
}

void prf_RestoreRing(PrfStore* store, int row) {
    if (!PrfRowOk(store, row)) return;
    PrfRow& r = store->rows[row];
    r.oldest = r.savedOldest;
    r.newest = r.savedNewest;
}

// ---------------------------------------------------------------- readers

int prf_ReaderRow(const PrfStore* store, int reader) {
    return PrfReaderOk(store, reader) ? store->readers[reader].row : -1;
}

int prf_OpenReader(PrfStore* store, uint16_t channelId, uint8_t mediaType, uint32_t msec, uint32_t sec,
                   uint8_t* seek) {
    if (seek) *seek = MDB_RET_FAIL;
    const int row = prf_FindRow(store, channelId, mediaType);
    if (row < 0) return PRF_NO_READER;
    int reader = -1;
    for (int i = row * PRF_READERS_PER_ROW; i < (row + 1) * PRF_READERS_PER_ROW && reader < 0; ++i)
        if (store->readers[i].row == 0xFFFF) reader = i;
    if (reader < 0) return PRF_NO_READER;
    if (store->rows[row].Empty()) return -1;
    store->readers[reader] = PrfReader{static_cast<uint16_t>(row), false, false, -1, -1};
    const uint8_t r = prf_SeekReader(store, reader, msec, sec, msec != 0 || sec != 0);
    if (seek) *seek = r;
    return reader;
}

uint8_t prf_SeekReader(PrfStore* store, int reader, uint32_t msec, uint32_t sec, bool keyFlag) {
    if (!PrfReaderOk(store, reader)) return MDB_RET_FAIL;
    PrfReader& rd = store->readers[reader];
    const PrfRow& r = store->rows[rd.row];
    rd.forwardEnd = rd.backwardEnd = false;
    rd.position = rd.after = -1;
    if (r.Empty()) return MDB_RET_FAIL;
    const MDB_Time t{msec, sec};
    auto search = [&](int32_t lo, int32_t hi) -> int32_t {
        if (!PrfTimeLess(r.ring[lo], t)) return lo;
        if (PrfTimeLess(r.ring[hi], t)) return -1;
        while (lo < hi) {
            const int32_t mid = lo + (hi - lo) / 2;
            if (PrfTimeLess(r.ring[mid], t))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    int32_t at;
    if (r.newest < r.oldest) {
        at = search(r.oldest, static_cast<int32_t>(r.Capacity()) - 1);
        if (at < 0) at = search(0, r.newest);
    } else {
        at = search(r.oldest, r.newest);
    }
    rd.position = at;
    rd.after = at < 0 ? r.newest : -1;
    if (at < 0) return MDB_RET_FAIL;
    return keyFlag ? prf_SeekKeyFrame(store, reader, 1) : MDB_RET_OK;
}

uint8_t prf_StepReader(PrfStore* store, int reader, int direction) {
    if (!PrfReaderOk(store, reader)) return MDB_RET_FAIL;
    PrfReader& rd = store->readers[reader];
    const PrfRow& r = store->rows[rd.row];
    if (r.Empty()) return MDB_RET_FAIL;
    if (rd.position < 0) {
        // Sought past the newest entry: on to the first one written since.
        if (direction < 0 || rd.after == -1) return MDB_RET_FAIL;
        if (rd.after == -2) {
            rd.position = r.oldest;
            rd.after = -1;
            return MDB_RET_OK;
        }
        if (rd.after == r.newest) return PRF_RET_AT_NEWEST;
        rd.position = PrfNext(r, rd.after);
        rd.after = -1;
        return MDB_RET_OK;
    }
    if (direction > 0) {
        if (rd.forwardEnd && rd.position != r.newest) rd.forwardEnd = false;
        if (rd.forwardEnd) return MDB_RET_FAIL;
        if (rd.position == r.newest) {
            rd.forwardEnd = true;
            return PRF_RET_AT_NEWEST;
        }
        rd.position = PrfNext(r, rd.position);
        rd.backwardEnd = false;
        return MDB_RET_OK;
    }
    if (rd.backwardEnd) return MDB_RET_FAIL;
    if (rd.position == r.oldest) {
        rd.backwardEnd = true;
        return PRF_RET_AT_OLDEST;
    }
    rd.position = PrfPrev(r, rd.position);
    return MDB_RET_OK;
}

uint8_t prf_SeekKeyFrame(PrfStore* store, int reader, int direction) {
    if (!PrfReaderOk(store, reader)) return MDB_RET_FAIL;
    const PrfReader& rd = store->readers[reader];
    while (rd.position < 0 || store->rows[rd.row].ring[rd.position].frameType > 16) {
        const uint8_t r = prf_StepReader(store, reader, direction);
        if (r != MDB_RET_OK) return r;
    }
    return MDB_RET_OK;
}

uint8_t prf_GetReaderFrame(const PrfStore* store, int reader, PrfReaderFrame* out) {
    if (!PrfReaderOk(store, reader)) return MDB_RET_FAIL;
    const PrfReader& rd = store->readers[reader];
    const PrfRow& r = store->rows[rd.row];
    if (r.Empty() || rd.position < 0) return MDB_RET_FAIL;
    const PrfEntry& e = r.ring[rd.position];
    *out = PrfReaderFrame{e.Time(), e.frameType, e.format, e.length};
    return MDB_RET_OK;
}

bool prf_GetFirstTime(const PrfStore* store, int row, MDB_Time* out) {
    if (!PrfRowOk(store, row) || store->rows[row].Empty()) return false;
    *out = store->rows[row].ring[store->rows[row].oldest].Time();
    return true;
}

MDB_Time prf_FindInRange(PrfStore* store, int reader, MDB_Time start, MDB_Time end) {
    if (prf_SeekReader(store, reader, start.msec, start.sec, false) != MDB_RET_OK) return {};
    PrfReaderFrame f;
    if (prf_GetReaderFrame(store, reader, &f) != MDB_RET_OK || !MDB_TimeLess(f.time, end)) return {};
    return f.time;
}

uint8_t prf_ReadFrameData(PrfStore* store, int reader, MDB_BufferProvider provider, void* argument,
                          uint8_t* buffer, uint32_t* length) {
    if (!PrfReaderOk(store, reader)) return MDB_RET_FAIL;
    const PrfReader& rd = store->readers[reader];
    const PrfRow& r = store->rows[rd.row];
    if (r.Empty() || rd.position < 0) return MDB_RET_FAIL;
    const PrfEntry e = r.ring[rd.position];
    return PrfReadEntry(store, e, provider, argument, buffer, length);
}

uint8_t prf_MoveReader(PrfStore* store, int reader, int n, bool keyFlag) {
    if (!PrfReaderOk(store, reader)) return MDB_RET_FAIL;
    if (n == 0) return MDB_RET_OK;
    const int dir = n > 0 ? 1 : -1;
    if (n == 1 || n == -1) {
        const uint8_t r = prf_StepReader(store, reader, dir);
        if (r != MDB_RET_OK) return r;
    } else {
        PrfReaderFrame f;
        if (prf_GetReaderFrame(store, reader, &f) != MDB_RET_OK) return MDB_RET_FAIL;
        // Sub-second units of 1/1024 s: the milliseconds carry at 1024.
        const int64_t units = int64_t{f.time.sec} * 1024 + f.time.msec + int64_t{n} * 32;
        const MDB_Time target{static_cast<uint32_t>(units % 1024), static_cast<uint32_t>(units / 1024)};
        for (;;) {
            const uint8_t r = prf_StepReader(store, reader, dir);
            if (r != MDB_RET_OK) return r;
            prf_GetReaderFrame(store, reader, &f);
            if (dir > 0 ? !MDB_TimeLess(f.time, target) : !MDB_TimeLess(target, f.time)) break;
        }
    }
    if (n != 1 || keyFlag) return prf_SeekKeyFrame(store, reader, dir);
    return MDB_RET_OK;
}

void prf_CloseReader(PrfStore* store, int reader) {
    if (!store || reader < 0 || static_cast<std::size_t>(reader) >= store->readers.size()) return;
    LOG_Print("[MDB_PRF] Close Read Session %d\n", reader);
    store->readers[reader] = PrfReader{};
}

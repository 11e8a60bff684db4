// Data files: frames written back to back into 16-MiB files, read through a
// cache of 64 read-only handles; the preallocation ring of ready files.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/rt/InputFile.h"
#include "platform/rt/PrivateFiles.h"
#include "player/engine/MDB_Internal.h"

namespace {

using namespace mdb;

// Zero bytes up to the file's full size, in writes of 1,024 bytes.
bool DataZeroTo(std::FILE* f, uint32_t from) {
    static const uint8_t zeros[kFillPiece] = {};
    if (std::fseek(f, static_cast<long>(from), SEEK_SET) != 0) return false;
    for (uint32_t at = from; at < kFileSize;) {
        const uint32_t n = std::min<uint32_t>(kFillPiece - at % kFillPiece, kFileSize - at);
        if (std::fwrite(zeros, 1, n, f) != n) return false;
        at += n;
    }
    return true;
}

void RingInsert(MDB* e, uint32_t number) {
    e->ring.insert(std::upper_bound(e->ring.begin(), e->ring.end(), number), number);
}

uint8_t StartDataFile(MDB* e) {
    if (e->writeStore == kNoStore) return MDB_RET_NO_STORE;
    CloseDataFile(e);
    const MediaStore& s = e->stores[e->writeStore];
    std::string path;
    uint32_t n;
    if (!e->ring.empty()) {
        n = e->ring.front();
        e->ring.erase(e->ring.begin());
        Log("MDB Data File from prealloc:%08x", n);
        if (!FilePath(s.path, n, &path)) return MDB_RET_NO_STORE;
        e->dataFile = std::fopen(path.c_str(), "r+b");
        if (!e->dataFile) return MDB_RET_OPEN_FAIL;
    } else {
        n = NewFileNumber(e, e->writeStore);
        Log("MDB Data File, New: %08x", n);
        if (!n || !FilePath(s.path, n, &path) || !MakeFolders(s.path, n)) return MDB_RET_NO_STORE;
        e->dataFile = rt::CreateFile(path, "w+b");
        if (!e->dataFile) return MDB_RET_OPEN_FAIL;
        if (e->preallocMode && (!DataZeroTo(e->dataFile, 0) || std::fseek(e->dataFile, 0, SEEK_SET) != 0)) {
            std::fclose(e->dataFile);
            e->dataFile = nullptr;
            return MDB_RET_WRITE_FAIL;
        }
    }
    e->dataNumber = n;
    e->dataOffset = 0;
    e->dataUnflushed = false;
    return MDB_RET_OK;
}

bool DataPread(int fd, uint8_t* to, uint32_t length, uint32_t offset) {
    uint32_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, to + done, length - done, static_cast<off_t>(offset) + done);
        if (n <= 0) return false;
        done += static_cast<uint32_t>(n);
    }
    return true;
}

bool CreateFilled(MDB* e, uint32_t number) {
    return CreateIndexFile(e, e->writeStore, number);
}

}  // namespace

namespace mdb {

int ReadHandle(MDB* e, uint16_t row, uint32_t number) {
    for (auto& h : e->openFiles)
        if (h.store == row && h.number == number) {
            h.tick = ++e->tick;
            return h.fd;
        }
    std::string path;
    if (!FilePath(e->stores[row].path, number, &path)) return -1;
    const int fd = rt::OpenInputFile(path);
    if (fd < 0) return -1;
    if (static_cast<int>(e->openFiles.size()) >= kOpenFiles) {
        auto oldest =
            std::min_element(e->openFiles.begin(), e->openFiles.end(),
                             [](const OpenDataFile& a, const OpenDataFile& b) { return a.tick < b.tick; });
        ::close(oldest->fd);
        e->openFiles.erase(oldest);
    }
    e->openFiles.push_back(OpenDataFile{row, number, fd, ++e->tick});
    return fd;
}

uint8_t DataWrite(MDB* e, const MDB_BufferNode* chain, uint32_t* number, uint32_t* offset,
                  uint32_t* written) {
    uint64_t total = 0;
    for (const MDB_BufferNode* n = chain; n; n = n->next) total += n->length;
    if (total > kFileSize) return MDB_RET_FAIL;
    if (!e->dataFile || e->dataOffset + total > kFileSize) {
        const uint8_t r = StartDataFile(e);
        if (r != MDB_RET_OK) return r;
    }
    // The stream stands at the write offset: every write moves both alike.
    uint32_t done = 0;
    for (const MDB_BufferNode* n = chain; n; n = n->next) {
        if (!n->length) continue;
        const std::size_t w = std::fwrite(n->data, 1, n->length, e->dataFile);
        done += static_cast<uint32_t>(w);
        if (w != n->length) {
            Log("file %08x, write size incorrect, to write %d, written %d", e->dataNumber,
                static_cast<int>(total), static_cast<int>(done));
            break;
        }
    }
    if (done == 0 && total > 0) {
        Log("file %08x, fwrite fail", e->dataNumber);
        std::clearerr(e->dataFile);
        std::fseek(e->dataFile, static_cast<long>(e->dataOffset), SEEK_SET);
        return MDB_RET_FAIL;
    }
    *number = e->dataNumber;
    *offset = e->dataOffset;
    *written = done;
    e->dataOffset += done;
    e->dataUnflushed = true;
    return MDB_RET_OK;
}

uint8_t DataRead(MDB* e, uint16_t row, uint32_t number, uint32_t offset, uint32_t length, uint8_t* buffer,
                 MDB_BufferProvider provider, void* user, MDB_Time time) {
    // Numbers and places read from disk are checked before they are used.
    if (number < kFirstFileNumber || length > kFileSize || offset > kFileSize - length)
        return MDB_RET_READ_FAIL;
    const int fd = ReadHandle(e, row, number);
    if (fd < 0) return MDB_RET_OPEN_FAIL;
    if (e->dataFile && row == e->writeStore && number == e->dataNumber && e->dataUnflushed) {
        std::fflush(e->dataFile);
        e->dataUnflushed = false;
    }
    if (buffer) {
        if (!DataPread(fd, buffer, length, offset)) {
            Log("Read file %08x Fail", number);
            return MDB_RET_READ_FAIL;
        }
        return MDB_RET_OK;
    }
    for (uint32_t left = length, at = offset; left > 0;) {
        uint32_t piece = left;
        uint8_t* to = provider(user, &piece, time);
        if (!to || piece == 0) return MDB_RET_NO_BUFFER;
        piece = std::min(piece, left);
        if (!DataPread(fd, to, piece, at)) {
            Log("file %08x, read fail", number);
            return MDB_RET_READ_FAIL;
        }
        left -= piece;
        at += piece;
    }
    return MDB_RET_OK;
}

void CloseDataFile(MDB* e) {
    if (!e->dataFile) return;
    if (!e->preallocMode) DataZeroTo(e->dataFile, e->dataOffset);
    std::fclose(e->dataFile);
    e->dataFile = nullptr;
    e->dataNumber = 0;
    e->dataOffset = 0;
    e->dataUnflushed = false;
}

void CloseReadHandles(MDB* e, uint16_t row, uint32_t number) {
    for (auto it = e->openFiles.begin(); it != e->openFiles.end();)
        if (it->store == row && (number == 0 || it->number == number)) {
            ::close(it->fd);
            it = e->openFiles.erase(it);
        } else {
            ++it;
        }
}

void CloseAllReadHandles(MDB* e) {
    for (auto& h : e->openFiles) ::close(h.fd);
    e->openFiles.clear();
}

}  // namespace mdb

uint8_t MDB_PreAlloc(MDB* engine, int count) {
    if (!Valid(engine) || !engine->mayWrite || count < 0) return MDB_RET_FAIL;
    if (engine->writeStore == kNoStore) ChooseWriteStore(engine);
    if (engine->writeStore == kNoStore) return MDB_RET_FAIL;
    for (int i = 0; i < count && static_cast<int>(engine->ring.size()) < kRingMax; ++i) {
        const uint32_t n = NewFileNumber(engine, engine->writeStore);
        Log("PreAlloc %08x", n);
        if (!n || !CreateFilled(engine, n)) return MDB_RET_WRITE_FAIL;
        RingInsert(engine, n);
    }
    engine->ringForPreview = false;
    return MDB_RET_OK;
}

void MDB_FreePreAlloc(MDB* engine) {
    if (!Valid(engine)) return;
    if (engine->writeStore != kNoStore)
        for (uint32_t n : engine->ring) {
            std::string path;
            Log("Free Alloc %08x", n);
            if (FilePath(engine->stores[engine->writeStore].path, n, &path)) std::remove(path.c_str());
        }
    engine->ring.clear();
}

int MDB_GetPreAllocCount(MDB* engine) {
    return Valid(engine) ? static_cast<int>(engine->ring.size()) : 0;
}

uint8_t MDB_GetFile(MDB* engine, uint32_t* number) {
    if (!Valid(engine) || !engine->mayWrite || !number) return MDB_RET_FAIL;
    if (engine->ringForPreview && !engine->ring.empty()) {
        *number = engine->ring.back();
        engine->ring.pop_back();
        Log("Get File, From Prealloc Back %08x", *number);
        return MDB_RET_OK;
    }
    if (engine->writeStore == kNoStore) ChooseWriteStore(engine);
    if (engine->writeStore == kNoStore) return MDB_RET_NO_STORE;
    const uint32_t n = NewFileNumber(engine, engine->writeStore);
    const std::string& dir = engine->stores[engine->writeStore].path;
    std::string path;
    if (!n || !FilePath(dir, n, &path) || !MakeFolders(dir, n)) return MDB_RET_NO_STORE;
    std::FILE* f = rt::CreateFile(path, "wb");
    if (!f) return MDB_RET_OPEN_FAIL;
    std::fclose(f);
    Log("Get File, Create %08x", n);
    *number = n;
    return MDB_RET_OK;
}

void MDB_ReturnFile(MDB* engine, const char* path, uint32_t number) {
    if (!Valid(engine) || !engine->mayWrite) return;
    if (!path || !*path) {
        Log("Return File %08x, Path is Removed ", number);
        return;
    }
    std::string dir = path;
    if (dir.back() != '/') dir += '/';
    if (engine->writeStore != kNoStore && engine->stores[engine->writeStore].path == dir &&
        static_cast<int>(engine->ring.size()) < kRingMax) {
        Log("Return %08x", number);
        RingInsert(engine, number);
        return;
    }
    std::string file;
    if (!FilePath(dir, number, &file)) return;
    Log("Return File, Delete %s", file.c_str());
    std::remove(file.c_str());
}

void MDB_SetPreAllocUse(MDB* engine, int needed) {
    if (!Valid(engine)) return;
    engine->ringForPreview = static_cast<int>(engine->ring.size()) >= 2 * needed;
}

// The engine's block cache: every index access goes through 40,960-byte
// blocks held in four classes, each reused least recently used first.
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/rt/PrivateFiles.h"
#include "player/engine/MDB_Internal.h"

namespace {

uint64_t CacheKey(uint16_t row, uint32_t file, uint16_t block) {
    return uint64_t{file} << 16 | uint64_t{block} << 3 | row;
}

void CacheRelease(MDB* e, mdb::CacheBlock& b) {
    if (b.store != mdb::kNoStore) e->blockIndex.erase(CacheKey(b.store, b.file, b.block));
    b.store = mdb::kNoStore;
    b.file = 0;
    b.block = 0;
    b.used = b.bytesRead = b.changes = 0;
    b.tick = 0;
}

// A block in use that may be reused: a free one first, else the least
// recently used; a dirty one is written first (once more after 500 ms when
// that failed, then its changes are dropped).
mdb::CacheBlock* CacheVictim(MDB* e, int cls) {
    int begin = e->classBegin[cls], end = e->classBegin[cls + 1];
    if (begin == end) {
        begin = e->classBegin[static_cast<int>(mdb::CacheClass::Misc)];
        end = e->classBegin[4];
    }
    mdb::CacheBlock* pick = nullptr;
    for (int i = begin; i < end; ++i) {
        mdb::CacheBlock& b = e->blocks[static_cast<std::size_t>(i)];
        if (b.store == mdb::kNoStore) return &b;
        if (!pick || b.tick < pick->tick) pick = &b;
    }
    if (pick && pick->changes && !mdb::WriteBlock(e, pick)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (!mdb::WriteBlock(e, pick))
            mdb::Log("Index block %x:%d of store %d lost its changes", pick->file, pick->block, pick->store);
    }
    if (pick) CacheRelease(e, *pick);
    return pick;
}

}  // namespace

namespace mdb {

void CacheSetup(MDB* e, int recycleBlocks, int writeBlocks, int readBlocks, int miscBlocks) {
    const int counts[4] = {recycleBlocks, writeBlocks, readBlocks, miscBlocks};
    int total = 0;
    for (int c = 0; c < 4; ++c) {
        e->classBegin[c] = total;
        total += counts[c];
    }
    e->classBegin[4] = total;
    e->blocks.resize(static_cast<std::size_t>(total));
    for (int c = 0; c < 4; ++c)
        for (int i = e->classBegin[c]; i < e->classBegin[c + 1]; ++i) {
            CacheBlock& b = e->blocks[static_cast<std::size_t>(i)];
            b.buf.reset(new uint8_t[kBlockSize]);
            b.cls = c;
        }
}

CacheBlock* GetBlock(MDB* e, uint16_t row, uint32_t file, uint16_t block, CacheClass cls, bool create) {
    if (row >= kStores || file < kFirstFileNumber || block > kMaxBlock) return nullptr;
    const uint64_t key = CacheKey(row, file, block);
    if (const auto it = e->blockIndex.find(key); it != e->blockIndex.end()) {
        CacheBlock& b = e->blocks[static_cast<std::size_t>(it->second)];
        b.tick = ++e->tick;
        return &b;
    }
    if (DeletePending(e, row, file)) {
        if (!create) return nullptr;
        HandDeleteList(e, false);
    }
    CacheBlock* b = CacheVictim(e, static_cast<int>(cls));
    if (!b) return nullptr;
    uint32_t got = 0;
    if (!create) {
        const int fd = ReadHandle(e, row, file);
        if (fd < 0) return nullptr;
        // A block cut short by the file's end counts as far as it goes.
        while (got < kBlockSize) {
            const ssize_t n =
                ::pread(fd, b->buf.get() + got, kBlockSize - got, off_t{block} * kBlockSize + got);
            if (n <= 0) break;
            got += static_cast<uint32_t>(n);
        }
        const uint8_t type = got ? b->buf[0] : 0;
        if (type != kTypeGroup && type != kTypeLeaf && type != kTypeUpper && type != kTypeLevel0)
            return nullptr;
    }
    std::memset(b->buf.get() + got, 0, kBlockSize - got);
    b->file = file;
    b->block = block;
    b->store = row;
    b->bytesRead = got;
    b->used = got;
    b->changes = 0;
    b->tick = ++e->tick;
    e->blockIndex[key] = static_cast<int>(b - e->blocks.data());
    return b;
}

bool WriteBlock(MDB* e, CacheBlock* b) {
    if (!e->mayWrite || b->store == kNoStore) return false;
    const std::string& storePath = e->stores[b->store].path;
    std::string path;
    if (!FilePath(storePath, b->file, &path) || !MakeFolders(storePath, b->file)) return false;
    const uint8_t type = b->buf[0];
    const bool whole = b->block == 0 && (type == kTypeGroup || type == kTypeLeaf);
    std::FILE* f = whole ? rt::CreateFile(path, "wb") : std::fopen(path.c_str(), "r+b");
    if (!f) {
        Log("Error flush index file %d", b->file);
        return false;
    }
    if (!whole && std::fseek(f, static_cast<long>(b->block) * kBlockSize, SEEK_SET) != 0) {
        Log("file %s fseek fail %d", path.c_str(), errno);
        std::fclose(f);
        return false;
    }
    const std::size_t n = std::fwrite(b->buf.get(), 1, b->used, f);
    const bool closed = std::fclose(f) == 0;
    if (n != b->used || !closed) {
        Log("file %s fwrite size incorrect, to write:%d,  written:%d", path.c_str(),
            static_cast<int>(b->used), static_cast<int>(n));
        return false;
    }
    if (b->bytesRead < b->used) b->bytesRead = b->used;
    b->changes = 0;
    return true;
}

void DropFileBlocks(MDB* e, uint16_t row, uint32_t file) {
    for (auto& b : e->blocks)
        if (b.store == row && b.file == file) CacheRelease(e, b);
}

void FlushStoreBlocks(MDB* e, uint16_t row, bool release) {
    for (auto& b : e->blocks) {
        if (b.store != row) continue;
        if (b.changes) WriteBlock(e, &b);
        if (release) CacheRelease(e, b);
    }
}

bool WriteFill(std::FILE* f) {
    // Each 40-KiB piece group: 1 KiB of 0x0B, 38 KiB of its ordinal, 1 KiB of 0x0E.
    static uint8_t block[kBlockSize];
    uint32_t left = kFileSize;
    for (uint32_t group = 1; left > 0; ++group) {
        std::memset(block, 0x0B, kFillPiece);
        std::memset(block + kFillPiece, static_cast<int>(group & 0xFF), 38 * kFillPiece);
        std::memset(block + 39 * kFillPiece, 0x0E, kFillPiece);
        const uint32_t n = left < kBlockSize ? left : kBlockSize;
        if (std::fwrite(block, 1, n, f) != n) return false;
        left -= n;
    }
    return true;
}

bool CreateIndexFile(MDB* e, uint16_t row, uint32_t number) {
    const std::string& storePath = e->stores[row].path;
    std::string path;
    if (!FilePath(storePath, number, &path) || !MakeFolders(storePath, number)) return false;
    std::FILE* f = rt::CreateFile(path, "wb");
    if (!f) return false;
    const bool ok = WriteFill(f);
    return std::fclose(f) == 0 && ok;
}

}  // namespace mdb

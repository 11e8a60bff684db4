// The media database engine's object and the pieces its files share: the
// on-disk layout's figures, the store table, the block cache, the sessions,
// the data files and the delete thread's job queue.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rt/Thread.h"
#include "player/engine/MDB.h"

namespace mdb {

// Layout figures of the files on disk.
inline constexpr uint32_t kBlockSize = 40960;
inline constexpr uint32_t kFileSize = 16777216;  // data files and new index files
inline constexpr uint32_t kFillPiece = 1024;
inline constexpr uint16_t kMaxBlock = 409;  // blocks 1..409 hold leaves or groups
inline constexpr uint32_t kLeafHeader = 4;
inline constexpr uint32_t kRecordSize = 32;
inline constexpr uint32_t kLeafMaxRecords = 1279;
inline constexpr uint32_t kLeafFullUsed = 40928;  // a leaf at or above this takes no further record
inline constexpr uint32_t kGroupHeader = 24;
inline constexpr uint32_t kEntrySize = 24;
inline constexpr uint32_t kGroupMaxChildren = 1705;
inline constexpr uint32_t kTable5Entries = 8;   // entry i of a level-0 table at 8 + 24 i
inline constexpr uint32_t kTable4Entries = 32;  // entry i of an upper table at 32 + 24 i
inline constexpr uint32_t kFirstFileNumber = 0x10000;
inline constexpr uint32_t kStartHeaderSize = 8;
inline constexpr uint32_t kStartEntrySize = 8;
inline constexpr uint32_t kStartIndexBuffer = 5120;
inline constexpr int kMaxEntries = (kStartIndexBuffer - kStartHeaderSize) / kStartEntrySize;  // 639
inline constexpr int kStores = 8;
inline constexpr uint16_t kNoStore = 8;
inline constexpr uint16_t kLevelFree = 0;
inline constexpr uint16_t kLevelEmpty = 9;
inline constexpr uint16_t kLevelLoading = 0xFFFF;
inline constexpr int kMaxLevels = 8;
// A tree node is a table or group block, then its child; 8 file levels
// make at most 16 nodes above a leaf.
inline constexpr int kMaxNodes = 2 * kMaxLevels + 1;
inline constexpr std::size_t kMaxPath = 256;
inline constexpr int kOpenFiles = 64;
inline constexpr int kRingMax = 256;
inline constexpr int kDeleteListMax = 128;
inline constexpr int kDeleteJobs = 20;
inline constexpr uint8_t kKeyFrameMax = 16;

inline constexpr char kStartName[] = "IDXSTART";
inline constexpr char kRecycleName[] = "IDXRECYL";
inline constexpr char kBak[] = ".bak";

// Block types.
inline constexpr uint8_t kTypeGroup = 1;
inline constexpr uint8_t kTypeLeaf = 2;
inline constexpr uint8_t kTypeUpper = 4;
inline constexpr uint8_t kTypeLevel0 = 5;

// Little-endian access to the on-disk bytes.
inline uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t Get32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline MDB_Time GetTime(const uint8_t* p) {
    return {Get32(p), Get32(p + 4)};
}
inline void PutTime(uint8_t* p, MDB_Time t) {
    Put32(p, t.msec);
    Put32(p + 4, t.sec);
}
inline bool TimeAfter(MDB_Time a, MDB_Time b) {
    return MDB_TimeLess(b, a);
}

struct IndexStartHeader {
    uint16_t major = 1;
    uint8_t minor = 3;
    uint8_t protectedFlag = 0;
};

struct IndexStartEntry {
    uint32_t topFile = 0;
    uint16_t channelId = 0;
    uint8_t mediaType = 0;
};

struct MediaStore {
    std::string path;  // with its trailing "/"
    std::string startName;
    IndexStartHeader header;
    std::vector<IndexStartEntry> entries;
    uint32_t highestFile = kFirstFileNumber;
    uint16_t level = kLevelFree;
};

enum class CacheClass : int { Recycle = 0, Write = 1, Read = 2, Misc = 3 };

struct CacheBlock {
    std::unique_ptr<uint8_t[]> buf;
    uint32_t file = 0;
    uint16_t block = 0;
    uint16_t store = kNoStore;
    uint32_t used = 0;       // bytes that count (written back on a flush)
    uint32_t bytesRead = 0;  // bytes the file held for it
    uint32_t changes = 0;    // non-zero: dirty
    uint64_t tick = 0;       // last use
    int cls = 0;
};

// One step of a path through a tree: a block and the child (or record) on
// which the path stands in it. `limit` bounds the block's used bytes when its
// parent's entry gave them (kNoLimit: the bytes the file holds for it).
inline constexpr uint32_t kNoLimit = 0xFFFFFFFF;
struct PathNode {
    uint32_t file = 0;
    uint16_t block = 0;
    int32_t pos = 0;
    uint32_t limit = kNoLimit;
    uint8_t type = 0;  // the block's type once loaded
};
inline constexpr int32_t kPosLast = 0x7FFFFFFF;  // "the last child", resolved when loaded

struct TreePath {
    uint16_t store = kNoStore;
    int depth = 0;
    PathNode node[kMaxNodes];
    PathNode& Leaf() { return node[depth - 1]; }
};

// A write session's place at one file level: the file and its current leaf
// (level 0) or group block (levels above).
struct WriteLevel {
    uint32_t file = 0;
    uint16_t block = 0;
};

struct WriteSession {
    uint16_t channelId = 0;  // 0: free row
    uint8_t mediaType = 0;
    uint8_t formatByte = 0;
    MDB_Time last;
    bool hasLast = false;
    int64_t lastWriteUs = 0;
    int levels = 0;  // file levels of the path; 0: the index must be set up
    WriteLevel lv[kMaxLevels];
    uint32_t dataFile = 0;
    uint16_t store = kNoStore;
    bool waitKey = true;  // also: the next record starts a new leaf
};

struct ReadSession {
    uint16_t channelId = 0;  // 0: free row
    uint8_t mediaType = 0;
    bool positioned = false;
    int endedDir = 0;  // the direction in which the last read found no further frame
    CacheClass cls = CacheClass::Read;
    TreePath path;
    bool damaged = false;  // a walk of this session passed over a damaged part (MDB_TakeReadDamage)
};

struct OpenDataFile {
    uint16_t store = kNoStore;
    uint32_t number = 0;
    int fd = -1;
    uint64_t tick = 0;
};

struct DeleteJob {
    std::vector<uint32_t> numbers;
    std::string path;
    bool last = false;
};

// Recycling: one channel of the store being recycled, its cursor and the
// oldest data file it still uses.
struct RecycleChannel {
    uint16_t channelId = 0;
    uint8_t mediaType = 0;
    bool listed = false;
    bool gone = false;
    uint32_t oldestFile = 0;
    TreePath cursor;
};

}  // namespace mdb

struct MDB {
    int maxChannels = 0;
    bool writeMode = false;
    bool mayWrite = false;  // write channels or a maximum channel count
    uint32_t baseSeconds = 0;
    mdb::MediaStore stores[mdb::kStores];
    uint16_t writeStore = mdb::kNoStore;
    MDB_Callback callback = nullptr;
    void* callbackUser = nullptr;

    // Block cache.
    std::vector<mdb::CacheBlock> blocks;
    int classBegin[5] = {};
    std::unordered_map<uint64_t, int> blockIndex;
    uint64_t tick = 0;

    std::vector<mdb::WriteSession> writes;
    std::vector<mdb::ReadSession> reads;
    // Counts the parts of index trees the walks passed over because they
    // cannot be read (a node missing or of the wrong kind, a loop, a claim
    // past a block's end); the read calls note a change on their session.
    uint64_t treeDamage = 0;

    // Data files: the one being written, the read handles, the ring.
    std::FILE* dataFile = nullptr;
    uint32_t dataNumber = 0;
    uint32_t dataOffset = 0;
    bool dataUnflushed = false;
    bool preallocMode = true;
    std::vector<mdb::OpenDataFile> openFiles;
    std::vector<uint32_t> ring;  // rising order
    bool ringForPreview = false;

    // Storage check and recycling.
    bool fullArmed = true;
    std::atomic<bool> recycling{false};
    bool recyclePassOpen = false;
    uint16_t recycleStore = mdb::kNoStore;
    std::vector<mdb::RecycleChannel> recycleChannels;
    std::vector<uint32_t> deleteList;

    // Delete thread.
    rt::Mutex deleteMutex{"MDB_DeleteMutex"};
    std::deque<mdb::DeleteJob> deleteQueue;
    int deleteJobsInUse = 0;
    rt::Event deleteWake{rt::Event::Mode::AutoReset};
    std::atomic<bool> deleteStop{false};
    std::atomic<bool> deleteFast{false};
    std::atomic<bool> deleteBusy{false};
    std::unique_ptr<rt::Thread> deleteThread;

    std::string scratch;  // MDB_GetWritePath's answer
};

namespace mdb {

bool Started();
bool Valid(const MDB* engine);
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Paths and numbers (MDB_Store.cpp).
bool FilePath(const std::string& storePath, uint32_t number, std::string* out);
bool MakeFolders(const std::string& storePath, uint32_t number);
bool FileExists(const std::string& path);
uint32_t NewFileNumber(MDB* e, uint16_t row);
void RankStores(MDB* e);
uint16_t ChooseWriteStore(MDB* e);
const IndexStartEntry* FindEntry(const MDB* e, uint16_t row, uint16_t channelId, uint8_t mediaType);
uint8_t SetEntryTop(MDB* e, uint16_t row, uint16_t channelId, uint8_t mediaType, uint32_t top);
uint8_t RemoveEntry(MDB* e, uint16_t row, uint16_t channelId, uint8_t mediaType);
uint8_t RemoveStoreId(MDB* e, uint16_t row, uint32_t neededMiB);
// Stores in rising level order (ranked ones), then unranked loaded ones.
std::vector<uint16_t> StoresByLevel(const MDB* e);
bool TopTimes(MDB* e, uint16_t row, uint32_t top, MDB_Time* first, MDB_Time* last);

// Block cache (MDB_Cache.cpp).
void CacheSetup(MDB* e, int recycleBlocks, int writeBlocks, int readBlocks, int miscBlocks);
CacheBlock* GetBlock(MDB* e, uint16_t row, uint32_t file, uint16_t block, CacheClass cls, bool create);
bool WriteBlock(MDB* e, CacheBlock* b);
void DropFileBlocks(MDB* e, uint16_t row, uint32_t file);
void FlushStoreBlocks(MDB* e, uint16_t row, bool release);
bool CreateIndexFile(MDB* e, uint16_t row, uint32_t number);
bool WriteFill(std::FILE* f);

// Trees (MDB_Index.cpp).
struct NodeView {
    uint8_t type = 0;
    uint32_t count = 0;
    const uint8_t* data = nullptr;
    uint32_t first = 1;  // first table entry
};
bool LoadNode(MDB* e, uint16_t row, PathNode* n, CacheClass cls, NodeView* v);
bool SeekPath(MDB* e, uint16_t row, uint32_t top, MDB_Time t, CacheClass cls, TreePath* path);
bool EdgePath(MDB* e, uint16_t row, uint32_t top, int dir, CacheClass cls, TreePath* path);
bool StepPath(MDB* e, TreePath* path, int dir, CacheClass cls);
bool CurrentRecord(MDB* e, TreePath* path, CacheClass cls, uint8_t* record);
void FlushFile(MDB* e, uint16_t row, uint32_t file);
void FlushWritePath(MDB* e, WriteSession* s);
bool VerifyTree(MDB* e, uint16_t row, uint32_t top, uint16_t channelId, uint8_t mediaType);
void ReadSessionsLeaveStore(MDB* e, uint16_t row);
// Read sessions of the store being recycled that stand before their channel's
// new beginning move on to it.
void ReadSessionsToBoundary(MDB* e, uint16_t row);

// Data files (MDB_Data.cpp).
uint8_t DataWrite(MDB* e, const MDB_BufferNode* chain, uint32_t* number, uint32_t* offset, uint32_t* written);
uint8_t DataRead(MDB* e, uint16_t row, uint32_t number, uint32_t offset, uint32_t length, uint8_t* buffer,
                 MDB_BufferProvider provider, void* user, MDB_Time time);
void CloseDataFile(MDB* e);
// A read-only descriptor of a file of the store (data or index), kept open
// among the 64 most recently used; -1 when it cannot be opened.
int ReadHandle(MDB* e, uint16_t row, uint32_t number);
void CloseReadHandles(MDB* e, uint16_t row, uint32_t number);  // number 0: every file of the row
void CloseAllReadHandles(MDB* e);

// Recycling and deletion (MDB_Recycle.cpp).
void StartDeleteThread(MDB* e);
void StopDeleteThread(MDB* e);
void HandDeleteList(MDB* e, bool last);
bool DeletePending(const MDB* e, uint16_t row, uint32_t file);
uint8_t SwitchWriteStore(MDB* e, uint32_t neededMiB);
// Cuts a tree so that it begins at the path's frame (written through the cache).
bool CutTreeAt(MDB* e, TreePath& p, uint16_t channelId, uint8_t mediaType);
uint32_t FreeMiB(const std::string& path);
// Whether a read position lies before the recycle cursor of its channel.
bool BeforeRecycleBoundary(MDB* e, uint16_t row, uint16_t channelId, uint8_t mediaType, MDB_Time t,
                           MDB_Time* boundary);

}  // namespace mdb

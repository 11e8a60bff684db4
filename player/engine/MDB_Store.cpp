// The engine object, the store table, start indexes and storage paths, the
// information file and the password digest.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>

#include "core/LOG.h"
#include "core/MCT.h"
#include "platform/rt/Codec.h"
#include "platform/rt/InputFile.h"
#include "platform/rt/PrivateFiles.h"
#include "player/engine/MDB_Internal.h"
#include "player/engine/SYS.h"

namespace {

// The engines of the process: made and destroyed on one thread while the
// engines' own threads (and their owners') look their handles up.
std::mutex g_mdbLock;  // the count of starts, the base time and the engines
// Changed only with g_mdbLock held; atomic because Started() reads it without the lock.
std::atomic<int> g_mdbUsers{0};
// Taken from the first MDB_Init of a run and copied into each new engine. The times in the index
// trees do not include it; MDB_GetChannelTimeRange adds it at the end.
uint32_t g_mdbBaseSeconds = 0;
std::vector<MDB*> g_mdbEngines;

// Compares the pointer and does not follow it, so a handle that was already destroyed can be
// passed in. It takes g_mdbLock, which is not recursive, so a caller must not hold that lock.
bool Registered(const MDB* engine) {
    std::lock_guard lk(g_mdbLock);
    return std::find(g_mdbEngines.begin(), g_mdbEngines.end(), engine) != g_mdbEngines.end();
}

// The protection digest's salts are part of the file format: the recorders
// that write DIGEST use the same ones.
constexpr char kDigestPrefix[] = "Qm4v!Rtz";
constexpr char kDigestSuffix[] = "Wd9k)Nep";

// Reads at most limit bytes. A longer file is cut without notice, and a shorter or empty one gives
// a shorter vector and still returns true, so callers check the size themselves.
bool StoreReadFile(const std::string& path, std::vector<uint8_t>* out, std::size_t limit) {
    std::FILE* f = rt::OpenInputStream(path);
    if (!f) return false;
    out->assign(limit, 0);
    const std::size_t n = std::fread(out->data(), 1, limit, f);
    std::fclose(f);
    out->resize(n);
    return true;
}

// Writes a whole file and, for a ".bak", forces it to disk before the caller
// goes on to the main file.
bool StoreWriteFile(const std::string& path, const std::vector<uint8_t>& bytes, bool sync) {
    std::FILE* f = rt::CreateFile(path, "wb");
    if (!f) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The flush comes before fsync because fsync covers only what has already left the stdio
    // buffer. It stands to the left of the && so that it runs even after a failed write; fclose
    // below is placed first for the same reason, so the stream is closed on every path.
    ok = std::fflush(f) == 0 && ok;
    if (ok && sync) ok = ::fsync(::fileno(f)) == 0;
    return std::fclose(f) == 0 && ok;
}

// BadEntries means that some entries were dropped while the good ones are in the vector. Both
// users of the parser accept only Ok and turn to the .bak for every other result.
enum class StartParse { Ok, Missing, Short, Newer, BadEntries };

// Parses a start index. A file longer than the engine's 5,120-byte buffer
// keeps the entries that fit; invalid and repeated entries are dropped.
StartParse StoreParseStart(const std::string& file, mdb::IndexStartHeader* header,
                           std::vector<mdb::IndexStartEntry>* entries) {
    std::vector<uint8_t> bytes;
    if (!StoreReadFile(file, &bytes, mdb::kStartIndexBuffer)) return StartParse::Missing;
    if (bytes.size() < mdb::kStartHeaderSize) return StartParse::Short;
    header->major = mdb::Get16(bytes.data());
    header->minor = bytes[2];
    header->protectedFlag = bytes[3];
    // Versions up to 1.3 pass; 1.4 or 2.0 is Newer. The header is filled in before this test so
    // that the caller can log the version it refused.
    if (header->major > 1 || (header->major == 1 && header->minor > 3)) return StartParse::Newer;
    entries->clear();
    bool bad = false;
    // The division rounds down, so a partial entry at the end of the file is ignored and does not
    // count as bad.
    const std::size_t count = (bytes.size() - mdb::kStartHeaderSize) / mdb::kStartEntrySize;
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes.data() + mdb::kStartHeaderSize + i * mdb::kStartEntrySize;
        mdb::IndexStartEntry en{mdb::Get32(p), mdb::Get16(p + 4), p[6]};
        const bool twice = std::any_of(entries->begin(), entries->end(), [&](const auto& o) {
            return o.channelId == en.channelId && o.mediaType == en.mediaType;
        });
        // Channel 0 cannot be stored: a session with channelId 0 is an unused slot, and
        // MDB_GetChannelTimeRange takes 0 to mean every channel. Of two entries with the same
        // channel and media type the first one is kept.
        if (en.channelId == 0 || (en.mediaType != MDB_MEDIA_VIDEO && en.mediaType != MDB_MEDIA_AUDIO) ||
            twice) {
            bad = true;
            continue;
        }
        entries->push_back(en);
    }
    return bad ? StartParse::BadEntries : StartParse::Ok;
}

// Store paths are compared as plain strings, so each one has to end in a slash: "/a/b" and "/a/b/"
// both become "/a/b/". Null and "" both give an empty string.
std::string StoreNormalPath(const char* path) {
    std::string p = path ? path : "";
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

bool StoreIsDir(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void StoreFreeRow(MDB* e, uint16_t row) {
    e->stores[row] = mdb::MediaStore{};
}

// Also true while a row is still at kLevelLoading, unlike StoreRanked, which needs a rank from
// RankStores.
bool StoreLoaded(const mdb::MediaStore& s) {
    return s.level != mdb::kLevelFree;
}

// Ranks run from 1, the store whose newest video is oldest, up to 8.
bool StoreRanked(const mdb::MediaStore& s) {
    return s.level >= 1 && s.level <= 8;
}

}  // namespace

namespace mdb {

bool Started() {
    return g_mdbUsers > 0;
}

// The null test and the user count come first, so the lock is taken only when the handle could be
// in the list.
bool Valid(const MDB* engine) {
    return engine && Started() && Registered(engine);
}

// Text beyond 511 characters is cut. The finished line is passed on as an argument and not as a
// format, so a percent sign in a path is printed as it is.
void Log(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    LOG_Print("[MDB] %s\n", line);
}

// Builds two folder levels from the number's upper bits and names the file by the whole number:
// 0x00C01234 gives "00c00000/00001000/00c01234" after the store path. An inner folder thus covers
// 4,096 numbers and an outer one 1,024 inner folders. The store path must already end in a slash.
bool FilePath(const std::string& storePath, uint32_t number, std::string* out) {
    char path[kMaxPath];
    const int n = std::snprintf(path, sizeof path, "%s%08x/%08x/%08x", storePath.c_str(),
                                number & 0xFFC00000u, number & 0x003FF000u, number);
    // snprintf returns the length the full text needs, so a value of kMaxPath or more means a cut
    // path. It is refused and *out stays as it was, because a cut path would name another file.
    if (n < 0 || static_cast<std::size_t>(n) >= kMaxPath) return false;
    *out = path;
    return true;
}

// Makes the outer folder before the inner one, split as in FilePath. The results of SYS_MakeDir
// are not used: the folders often exist already, and the directory test at the end decides.
bool MakeFolders(const std::string& storePath, uint32_t number) {
    char part[32];
    std::string dir = storePath;
    std::snprintf(part, sizeof part, "%08x/", number & 0xFFC00000u);
    dir += part;
    if (dir.size() >= kMaxPath) return false;
    SYS_MakeDir(dir.c_str());
    std::snprintf(part, sizeof part, "%08x/", number & 0x003FF000u);
    dir += part;
    if (dir.size() >= kMaxPath) return false;
    SYS_MakeDir(dir.c_str());
    return StoreIsDir(dir);
}

bool FileExists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// Returns a number with no file behind it, or 0 on failure. The counter moves on before the test,
// so a number is not handed out twice even if the caller never creates the file. Existing files
// are stepped over, since the counter is first set from the trees alone and the folder may hold
// higher numbers.
uint32_t NewFileNumber(MDB* e, uint16_t row) {
    MediaStore& s = e->stores[row];
    std::string path;
    for (int tries = 0; tries < 1'000'000; ++tries) {
        uint32_t n = s.highestFile + 1;
        if (n < kFirstFileNumber) n = kFirstFileNumber;
        s.highestFile = n;
        if (!FilePath(s.path, n, &path)) return 0;
        if (!FileExists(path)) return n;
    }
    return 0;
}

// The pointer leads into the row's entry vector, so it must not be kept across SetEntryTop,
// RemoveEntry or the removal of the store.
const IndexStartEntry* FindEntry(const MDB* e, uint16_t row, uint16_t channelId, uint8_t mediaType) {
    if (row >= kStores) return nullptr;
    for (const auto& en : e->stores[row].entries)
        if (en.channelId == channelId && en.mediaType == mediaType) return &en;
    return nullptr;
}

// Changes the entry in memory first and then saves the whole start index. If the save fails, the
// new top stays in memory and the error is returned. The row is not checked here, so it must be
// below kStores.
uint8_t SetEntryTop(MDB* e, uint16_t row, uint16_t channelId, uint8_t mediaType, uint32_t top) {
    MediaStore& s = e->stores[row];
    for (auto& en : s.entries)
        if (en.channelId == channelId && en.mediaType == mediaType) {
            en.topFile = top;
            return MDB_SaveIndexStart(e, row);
        }
    // Only a new channel can meet this limit; an existing entry was updated above even in a full
    // index.
    if (static_cast<int>(s.entries.size()) >= kMaxEntries) {
        Log("Start index of %s is full, channel %d,%d refused", s.path.c_str(), channelId, mediaType);
        return MDB_RET_FAIL;
    }
    s.entries.push_back({top, channelId, mediaType});
    return MDB_SaveIndexStart(e, row);
}

// The erase moves later entries down by one place, which the checking loop in mdb_LoadStartIndex
// relies on.
uint8_t RemoveEntry(MDB* e, uint16_t row, uint16_t channelId, uint8_t mediaType) {
    auto& en = e->stores[row].entries;
    const auto it = std::find_if(en.begin(), en.end(), [&](const IndexStartEntry& x) {
        return x.channelId == channelId && x.mediaType == mediaType;
    });
    if (it == en.end()) return MDB_RET_FAIL;
    en.erase(it);
    return MDB_SaveIndexStart(e, row);
}

// Finds the time span of one tree without walking it where it can: upper and group nodes carry
// their first and last times at bytes 8 and 16. Other tops are followed to both edges. When it
// returns false, *first may already have been written, so both outputs count only on true.
bool TopTimes(MDB* e, uint16_t row, uint32_t top, MDB_Time* first, MDB_Time* last) {
    if (top < kFirstFileNumber) return false;
    PathNode n{top, 0, 0, kNoLimit, 0};
    NodeView v;
    if (!LoadNode(e, row, &n, CacheClass::Misc, &v) || v.count == 0) return false;
    if (v.type == kTypeUpper || v.type == kTypeGroup) {
        *first = GetTime(v.data + 8);
        *last = GetTime(v.data + 16);
        return true;
    }
    // A level-0 table or a lone leaf on top: its first and last entries.
    TreePath p;
    if (!EdgePath(e, row, top, +1, CacheClass::Misc, &p)) return false;
    uint8_t rec[kRecordSize];
    if (!CurrentRecord(e, &p, CacheClass::Misc, rec)) return false;
    *first = GetTime(rec);
    if (!EdgePath(e, row, top, -1, CacheClass::Misc, &p) || !CurrentRecord(e, &p, CacheClass::Misc, rec))
        return false;
    *last = GetTime(rec);
    return true;
}

// Ranks all loaded stores afresh by their newest video. The first pass marks each store as empty
// or as kLevelLoading, which here means "has video, not ranked yet"; the second gives out the
// levels, oldest first. Newest times of 100, 300 and 200 lead to levels 1, 3 and 2. Audio does not
// count, and on a tie the lower row gets the lower level.
void RankStores(MDB* e) {
    MDB_Time newest[kStores];
    for (int r = 0; r < kStores; ++r) {
        MediaStore& s = e->stores[r];
        if (!StoreLoaded(s)) continue;
        bool any = false;
        for (const auto& en : s.entries) {
            MDB_Time f, l;
            if (en.mediaType != MDB_MEDIA_VIDEO || !TopTimes(e, static_cast<uint16_t>(r), en.topFile, &f, &l))
                continue;
            // newest[r] is set only when a video entry yields times; the second pass reads it just
            // for rows marked kLevelLoading, which are exactly those.
            if (!any || MDB_TimeLess(newest[r], l)) newest[r] = l;
            any = true;
        }
        s.level = any ? kLevelLoading : kLevelEmpty;
    }
    for (uint16_t level = 1; level <= 8; ++level) {
        int pick = -1;
        for (int r = 0; r < kStores; ++r)
            if (e->stores[r].level == kLevelLoading && (pick < 0 || MDB_TimeLess(newest[r], newest[pick])))
                pick = r;
        // Stops when no marked store is left. A store beyond the eighth would keep kLevelLoading,
        // and StoresByLevel leaves such rows out.
        if (pick < 0) break;
        e->stores[pick].level = level;
    }
}

// Prefers the ranked store with the highest level, so writing goes on where the newest video is.
// Recycle indexes are passed over in this step. With no ranked store it takes the first row whose
// level lies above 8, or else sets kNoStore.
uint16_t ChooseWriteStore(MDB* e) {
    int pick = -1;
    for (int r = 0; r < kStores; ++r) {
        const MediaStore& s = e->stores[r];
        if (StoreRanked(s) && s.startName != kRecycleName && (pick < 0 || s.level >= e->stores[pick].level))
            pick = r;
    }
    if (pick < 0)
        for (int r = 0; r < kStores && pick < 0; ++r)
            if (e->stores[r].level > 8 && e->stores[r].level != kLevelLoading) pick = r;
    e->writeStore = pick < 0 ? kNoStore : static_cast<uint16_t>(pick);
    // Preallocation follows the chosen store's file version. The version raise in
    // mdb_LoadStartIndex stops at 1.2, so raising an old index does not turn it on.
    if (pick >= 0) e->preallocMode = e->stores[pick].header.minor >= 3;
    return e->writeStore;
}

std::vector<uint16_t> StoresByLevel(const MDB* e) {
    std::vector<uint16_t> rows;
    for (uint16_t r = 0; r < kStores; ++r)
        if (StoreLoaded(e->stores[r]) && e->stores[r].level != kLevelLoading) rows.push_back(r);
    // Ascending levels put the store with the oldest video first; the stable sort keeps equal
    // levels in row order.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](uint16_t a, uint16_t b) { return e->stores[a].level < e->stores[b].level; });
    return rows;
}

// Takes one row out of use and clears it. The levels of the other stores are not renewed here, so
// callers that keep the engine running call RankStores afterwards. The result says whether the
// write store was given up and whether another could be found.
uint8_t RemoveStoreId(MDB* e, uint16_t row, uint32_t neededMiB) {
    if (row >= kStores || !StoreLoaded(e->stores[row])) return MDB_RET_FAIL;
    uint8_t result = MDB_RET_OK;
    // Marked free before anything else, so that a search by level, such as ChooseWriteStore,
    // cannot pick the store that is leaving. Path and entries stay in the row until StoreFreeRow,
    // for the closing steps in between.
    e->stores[row].level = kLevelFree;
    if (e->writeStore == row) {
        // Preallocation and the open data file belong to the store being left, so they go before
        // the write sessions move to another one.
        MDB_FreePreAlloc(e);
        CloseDataFile(e);
        e->writeStore = kNoStore;
        result = MDB_RET_STORE_SWITCHED;
    }
    const bool writing = std::any_of(e->writes.begin(), e->writes.end(),
                                     [&](const WriteSession& s) { return s.channelId && s.store == row; });
    if (writing) {
        Log("[mdb_RemoveStoreID] Switch Write Sessions");
        if (SwitchWriteStore(e, neededMiB) != MDB_RET_STORE_SWITCHED) result = MDB_RET_NO_WRITE_STORE;
        // Sessions that still point at this row after the switch are detached, so that none keeps
        // using a row which may soon be given to another path. waitKey is set for them as well.
        for (auto& s : e->writes)
            if (s.channelId && s.store == row) {
                s.store = kNoStore;
                s.levels = 0;
                s.waitKey = true;
            }
    }
    // Everything that refers to the row by its number is ended first: read sessions, read handles,
    // an open recycle pass and cached blocks. Only then is the row cleared, since
    // mdb_LoadStartIndex may reuse the number at once.
    ReadSessionsLeaveStore(e, row);
    CloseReadHandles(e, row, 0);
    if (e->recyclePassOpen && e->recycleStore == row) MDB_EndRecycle(e);
    FlushStoreBlocks(e, row, true);
    StoreFreeRow(e, row);
    return result;
}

// Shifting by 20 turns bytes into MiB: 5,368,709,120 bytes become 5,120. A failed query gives 0,
// just like a full disk.
uint32_t FreeMiB(const std::string& path) {
    uint64_t total = 0, free = 0;
    if (SYS_GetDiskFreeSpace(path.c_str(), &total, &free) != 0) return 0;
    return static_cast<uint32_t>(free >> 20);
}

}  // namespace mdb

using namespace mdb;

// Only the call that finds the count at zero sets the base time and takes the Pjlib reference; the
// argument of later calls is ignored. Each call needs its own MDB_Release.
int MDB_Init(uint32_t baseSeconds) {
    std::lock_guard lk(g_mdbLock);
    if (g_mdbUsers.load() == 0) {
        g_mdbBaseSeconds = baseSeconds;
        PjlibAddRef();
    }
    ++g_mdbUsers;
    return 0;
}

// The last release destroys the engines that are left. The count drops only after that, because
// Valid() fails once it reaches zero and calls made during the destruction would be refused.
// Returns -1 when there is no start to undo.
int MDB_Release() {
    std::unique_lock lk(g_mdbLock);
    if (g_mdbUsers.load() <= 0) return -1;
    if (g_mdbUsers.load() == 1) {
        // An engine's destruction looks handles up itself.
        while (!g_mdbEngines.empty()) {
            MDB* last = g_mdbEngines.back();
            // MDB_Destroy takes the same lock, so it has to be let go here. The loop ends because
            // each call removes its engine from the list.
            lk.unlock();
            MDB_Destroy(last);
            lk.lock();
        }
        PjlibRelease();
    }
    --g_mdbUsers;
    return 0;
}

MDB* MDB_Create(int maxChannels, int writeChannels, int readChannels, bool writeMode) {
    if (!Started() || maxChannels < 0 || writeChannels < 0 || readChannels < 0) return nullptr;
    auto* e = new MDB;
    e->maxChannels = maxChannels;
    e->writeMode = writeMode;
    // This flag, not writeMode, decides whether index files may be changed; a channel count
    // without any write channels is enough to set it. In this function writeMode only selects the
    // cache sizes.
    e->mayWrite = writeChannels > 0 || maxChannels > 0;
    {
        std::lock_guard lk(g_mdbLock);
        e->baseSeconds = g_mdbBaseSeconds;
    }
    // Two slots for each channel in all three tables.
    e->writes.resize(static_cast<std::size_t>(writeChannels) * 2);
    e->reads.resize(static_cast<std::size_t>(readChannels) * 2);
    e->recycleChannels.resize(static_cast<std::size_t>(maxChannels) * 2);
    // The cache sizes follow the doubled slot counts. With 4 channels, 4 writers and 1 reader, c
    // and w are 8 and r is 2, so write mode asks for 64, 32, 16 and 32, and the other mode for 0,
    // 24, 8 and 8.
    const int w = static_cast<int>(e->writes.size()), r = static_cast<int>(e->reads.size());
    const int c = static_cast<int>(e->recycleChannels.size());
    if (writeMode)
        CacheSetup(e, 8 * c, 4 * w, 8 * r, 32);
    else
        CacheSetup(e, 0, 3 * w, 4 * r, 8);
    StartDeleteThread(e);
    // The engine enters the list last, so a lookup finds it only once its tables, cache and delete
    // thread are set up.
    std::lock_guard lk(g_mdbLock);
    g_mdbEngines.push_back(e);
    return e;
}

// Does nothing for null or an unknown handle. Sessions are closed first, then files, then stores,
// then the delete thread. The engine stays in the list until just before the delete, because
// functions called on the way, such as MDB_SaveIndexStart, refuse an engine that is not
// registered.
void MDB_Destroy(MDB* engine) {
    if (!Registered(engine)) return;
    MDB* e = engine;
    for (std::size_t i = 0; i < e->writes.size(); ++i)
        if (e->writes[i].channelId) MDB_CloseWriteChannel(e, static_cast<int>(i));
    for (std::size_t i = 0; i < e->reads.size(); ++i)
        if (e->reads[i].channelId) MDB_CloseReadChannel(e, static_cast<int>(i));
    CloseAllReadHandles(e);
    CloseDataFile(e);
    for (uint16_t r = 0; r < kStores; ++r)
        if (e->stores[r].level != kLevelFree) RemoveStoreId(e, r, 0);
    StopDeleteThread(e);
    {
        std::lock_guard lk(g_mdbLock);
        g_mdbEngines.erase(std::find(g_mdbEngines.begin(), g_mdbEngines.end(), engine));
    }
    delete e;
}

// Should be set before paths are added, since mdb_LoadStartIndex reports dropped channels through
// it while loading. A null callback turns those reports off.
void MDB_SetCallback(MDB* engine, MDB_Callback callback, void* user) {
    if (!Valid(engine)) return;
    engine->callback = callback;
    engine->callbackUser = user;
}

// Loads one start index into a free row and returns the row, or MDB_NO_ROW with the row given
// back. The steps are: read the file or its .bak, save it again, set the file counter, drop
// damaged trees, and rank all stores.
uint16_t mdb_LoadStartIndex(MDB* e, const char* path, const char* name, bool create) {
    if (!Valid(e) || !path || !name) return MDB_NO_ROW;
    const std::string dir = StoreNormalPath(path);
    const std::string file = dir + name, bak = file + kBak;
    // An engine that may not write never creates an index, whatever the caller asks for.
    const bool canMake = create && e->mayWrite;
    if (!FileExists(file) && !FileExists(bak) && !canMake) return MDB_NO_ROW;
    int row = -1;
    for (int r = 0; r < kStores && row < 0; ++r)
        if (e->stores[r].level == kLevelFree) row = r;
    if (row < 0) {
        Log("Can not add storage path, too many storage path %s, %s", dir.c_str(), name);
        return MDB_NO_ROW;
    }
    MediaStore& s = e->stores[row];
    s.path = dir;
    s.startName = name;
    // The row must leave kLevelFree before the save below, because MDB_SaveIndexStart refuses a
    // free row.
    s.level = kLevelLoading;
    if (canMake) SYS_MakeDir(dir.c_str());

    auto load = [&](const std::string& f) {
        const StartParse r = StoreParseStart(f, &s.header, &s.entries);
        if (r == StartParse::Newer)
            Log("Start index %s is of a newer version %d.%d", f.c_str(), s.header.major, s.header.minor);
        // An index with even one bad entry fails here, so a complete .bak is preferred to a main
        // file with losses.
        if (r != StartParse::Ok) return false;
        // A writing engine raises older versions to 1.2 and clears the protected flag: 1.1 becomes
        // 1.2, while 1.2 and 1.3 stay as they are. The change reaches the disk with the save
        // below.
        if (e->mayWrite && (s.header.major < 1 || (s.header.major == 1 && s.header.minor < 2))) {
            s.header.major = 1;
            s.header.minor = 2;
            s.header.protectedFlag = 0;
        }
        return true;
    };
    bool loaded = load(file);
    if (!loaded) {
        // A fresh, empty index is started only when there is no .bak at all. If one exists but
        // cannot be used, the load fails even with create set.
        if (FileExists(bak)) {
            loaded = load(bak);
            if (loaded) Log("Start index %s missing or damaged, its .bak is used", file.c_str());
        } else if (canMake) {
            s.header = IndexStartHeader{};
            s.entries.clear();
            loaded = true;
        }
    }
    if (!loaded) {
        Log("Can not add storage path, unable to load start index file %s, %s", dir.c_str(), name);
        StoreFreeRow(e, static_cast<uint16_t>(row));
        return MDB_NO_ROW;
    }
    // Writes both copies again, so a main file that was restored from the .bak, newly made or
    // raised in version exists on disk from here on.
    if (e->mayWrite) MDB_SaveIndexStart(e, static_cast<uint16_t>(row));

    // The counter starts past the data files the trees point at.
    const uint16_t r16 = static_cast<uint16_t>(row);
    for (const auto& en : s.entries) {
        TreePath p;
        uint8_t rec[kRecordSize];
        // The last record of a tree leads to its newest data file, whose number stands at byte 12.
        // Trees that cannot be followed are left out of the maximum.
        if (EdgePath(e, r16, en.topFile, -1, CacheClass::Misc, &p) &&
            CurrentRecord(e, &p, CacheClass::Misc, rec))
            s.highestFile = std::max(s.highestFile, Get32(rec + 12));
    }
    if (e->mayWrite) {
        bool dropped = false;
        // The index moves on only past a good entry: after RemoveEntry the next one has slid into
        // the same place.
        for (std::size_t i = 0; i < s.entries.size();) {
            const IndexStartEntry en = s.entries[i];
            std::string top;
            // The tests run from cheap to costly, so the tree is walked only when its top file has
            // a valid number and exists.
            const bool ok = en.topFile >= kFirstFileNumber && FilePath(s.path, en.topFile, &top) &&
                            FileExists(top) && VerifyTree(e, r16, en.topFile, en.channelId, en.mediaType);
            if (ok) {
                ++i;
                continue;
            }
            Log("Channel %d,%d of %s dropped: its index tree is damaged", en.channelId, en.mediaType,
                s.path.c_str());
            RemoveEntry(e, r16, en.channelId, en.mediaType);
            dropped = true;
        }
        // Reported once per load, however many channels were dropped.
        if (dropped && e->callback) e->callback(1, row, s.path.c_str(), e->callbackUser);
    }
    RankStores(e);
    return r16;
}

// Writes the whole index twice, first the .bak and then the main file. A stop in the middle of the
// second write leaves a complete .bak, which mdb_LoadStartIndex then uses.
uint8_t MDB_SaveIndexStart(MDB* engine, uint16_t row) {
    if (!Valid(engine) || row >= kStores || engine->stores[row].level == kLevelFree) return MDB_RET_FAIL;
    if (!engine->mayWrite) return MDB_RET_FAIL;
    const MediaStore& s = engine->stores[row];
    // Filled with zeros, so any header or entry bytes not set below have a fixed value in the
    // file.
    std::vector<uint8_t> bytes(kStartHeaderSize + kStartEntrySize * s.entries.size(), 0);
    Put16(bytes.data(), s.header.major);
    bytes[2] = s.header.minor;
    bytes[3] = s.header.protectedFlag;
    for (std::size_t i = 0; i < s.entries.size(); ++i) {
        uint8_t* p = bytes.data() + kStartHeaderSize + kStartEntrySize * i;
        Put32(p, s.entries[i].topFile);
        Put16(p + 4, s.entries[i].channelId);
        p[6] = s.entries[i].mediaType;
    }
    const std::string file = s.path + s.startName;
    // If the .bak cannot be written, the main file is not touched, so one older good copy remains.
    if (!StoreWriteFile(file + kBak, bytes, true) || !StoreWriteFile(file, bytes, false)) {
        Log("Unable to save MDB index start file. error: %d", errno);
        return MDB_RET_WRITE_FAIL;
    }
    return MDB_RET_OK;
}

// Mounts a path with up to two indexes, the recycle index and the normal one, each in its own row.
// With a recycle index, the path must hold the oldest video in that index and the newest in the
// normal one, as seen against the other stores. A refused path leaves no rows behind.
uint8_t MDB_AddStorePath(MDB* engine, const char* path) {
    if (!Valid(engine) || !path || !*path) return MDB_RET_FAIL;
    MDB* e = engine;
    const std::string dir = StoreNormalPath(path);
    // The limit includes the slash that StoreNormalPath may have added.
    if (dir.size() > 255) return MDB_RET_NO_STORE;
    for (const auto& s : e->stores)
        if (StoreLoaded(s) && s.path == dir) return MDB_RET_FAIL;
    if (!e->mayWrite && !StoreIsDir(dir)) return MDB_RET_FAIL;

    const uint16_t recyl = mdb_LoadStartIndex(e, dir.c_str(), kRecycleName, false);
    auto others = [&](uint16_t a, uint16_t b) {
        std::vector<uint16_t> rows;
        for (uint16_t r = 0; r < kStores; ++r)
            if (r != a && r != b && StoreLoaded(e->stores[r])) rows.push_back(r);
        return rows;
    };
    if (recyl != MDB_NO_ROW) {
        // A recycle index is accepted only before a write store is chosen, when no other store has
        // a lower level and none is a recycle index itself.
        bool refuse = e->writeStore != kNoStore;
        for (uint16_t r : others(recyl, MDB_NO_ROW)) {
            if (e->stores[r].level < e->stores[recyl].level) refuse = true;
            if (e->stores[r].startName == kRecycleName) refuse = true;
        }
        if (refuse) {
            RemoveStoreId(e, recyl, 0);
            RankStores(e);
            return MDB_RET_FAIL;
        }
    }
    const uint16_t start = mdb_LoadStartIndex(e, dir.c_str(), kStartName, true);
    // Undoes whichever of the two loads succeeded and ranks the remaining stores again, since both
    // loads had changed the levels.
    auto dropBoth = [&] {
        if (start != MDB_NO_ROW) RemoveStoreId(e, start, 0);
        if (recyl != MDB_NO_ROW) RemoveStoreId(e, recyl, 0);
        RankStores(e);
        return MDB_RET_FAIL;
    };
    if (start == MDB_NO_ROW) return dropBoth();
    const uint16_t level = e->stores[start].level;
    // A mounted path may not rank above the store being written: with the write store at level 2,
    // a new path at level 3 is refused.
    if (level >= 1 && level <= 8 && e->writeStore != kNoStore && e->stores[e->writeStore].level < level) {
        Log("Path %s holds newer data than the store being written", dir.c_str());
        return dropBoth();
    }
    if (recyl != MDB_NO_ROW)
        for (uint16_t r : others(start, recyl)) {
            const uint16_t l = e->stores[r].level;
            if (l >= 1 && l <= 8 && l > level) return dropBoth();
        }
    // Both indexes share one folder tree and so one range of file numbers. The normal index takes
    // the higher counter, so new numbers start past the recycle index's files too.
    if (recyl != MDB_NO_ROW && e->stores[start].highestFile < e->stores[recyl].highestFile)
        e->stores[start].highestFile = e->stores[recyl].highestFile;
    return MDB_RET_OK;
}

// Goes through all rows without stopping at the first match, because a path can hold both a
// recycle and a normal index. If both removals report a change of write store, the later one is
// returned.
uint8_t MDB_RemoveStorePath(MDB* engine, const char* path, uint32_t neededMiB) {
    if (!Valid(engine) || !path) return MDB_RET_FAIL;
    const std::string dir = StoreNormalPath(path);
    LOG_Print("[MDB] MDB_RemoveStorePath:%s %s\n", path, dir.c_str());
    uint8_t result = MDB_RET_OK;
    bool found = false;
    for (uint16_t r = 0; r < kStores; ++r) {
        if (!StoreLoaded(engine->stores[r]) || engine->stores[r].path != dir) continue;
        found = true;
        const uint8_t one = RemoveStoreId(engine, r, neededMiB);
        if (one == MDB_RET_STORE_SWITCHED || one == MDB_RET_NO_WRITE_STORE) result = one;
    }
    if (found) RankStores(engine);
    if (!found) result = MDB_RET_FAIL;
    LOG_Print("[MDB] MDB_RemoveStorePath Ret:%d\n", result);
    return result;
}

uint8_t mdb_RemoveStoreID(MDB* engine, uint16_t row, uint32_t neededMiB) {
    if (!Valid(engine)) return MDB_RET_FAIL;
    const uint8_t r = RemoveStoreId(engine, row, neededMiB);
    RankStores(engine);
    return r;
}

// The text lives in the engine's scratch string, so the pointer holds only until that string
// changes, at the latest with the next successful call.
const char* MDB_GetWritePath(MDB* engine) {
    if (!Valid(engine) || engine->writeStore == kNoStore) return "";
    engine->scratch = engine->stores[engine->writeStore].path;
    return engine->scratch.c_str();
}

// Returns the number of different channels even when ids is null or too small: with 5 channels and
// a capacity of 3, three are written and 5 is returned. A caller can thus ask for the size first.
int MDB_GetChannelList(MDB* engine, uint16_t* ids, int capacity) {
    if (!Valid(engine)) return 0;
    std::vector<uint16_t> seen;
    for (const auto& s : engine->stores)
        if (StoreLoaded(s))
            for (const auto& en : s.entries)
                if (std::find(seen.begin(), seen.end(), en.channelId) == seen.end())
                    seen.push_back(en.channelId);
    for (int i = 0; ids && i < capacity && i < static_cast<int>(seen.size()); ++i) ids[i] = seen[i];
    return static_cast<int>(seen.size());
}

// Joins the spans of all matching trees in all loaded stores; channel 0 matches every channel. If
// nothing is found, the outputs are left unchanged.
uint8_t MDB_GetChannelTimeRange(MDB* engine, uint16_t channelId, uint8_t mediaType, MDB_Time* first,
                                MDB_Time* last) {
    if (!Valid(engine) || !first || !last) return MDB_RET_FAIL;
    bool any = false;
    for (uint16_t r = 0; r < kStores; ++r) {
        if (!StoreLoaded(engine->stores[r])) continue;
        for (const auto en : engine->stores[r].entries) {
            if (en.mediaType != mediaType || (channelId && en.channelId != channelId)) continue;
            MDB_Time f, l;
            if (!TopTimes(engine, r, en.topFile, &f, &l)) continue;
            if (!any || MDB_TimeLess(f, *first)) *first = f;
            if (!any || MDB_TimeLess(*last, l)) *last = l;
            any = true;
        }
    }
    if (!any) return MDB_RET_FAIL;
    // Added once after the loop, because the comparisons above work on the stored times.
    first->sec += engine->baseSeconds;
    last->sec += engine->baseSeconds;
    return MDB_RET_OK;
}

namespace {

// The video time span of one start index of a path: from the engine's rows
// when the path is mounted, else from the files (24 bytes of each top).
bool StoreSpan(MDB* e, const std::string& dir, const char* name, MDB_Time* first, MDB_Time* last) {
    bool any = false;
    auto take = [&](MDB_Time f, MDB_Time l) {
        if (!any || MDB_TimeLess(f, *first)) *first = f;
        if (!any || MDB_TimeLess(*last, l)) *last = l;
        any = true;
    };
    for (uint16_t r = 0; r < kStores; ++r) {
        const MediaStore& s = e->stores[r];
        if (!StoreLoaded(s) || s.path != dir || s.startName != name) continue;
        for (const auto en : s.entries) {
            MDB_Time f, l;
            if (en.mediaType == MDB_MEDIA_VIDEO && TopTimes(e, r, en.topFile, &f, &l)) take(f, l);
        }
        // A mounted index is answered from its row alone, even when it has no video; the files are
        // not read as well.
        return any;
    }
    IndexStartHeader h;
    std::vector<IndexStartEntry> entries;
    const std::string file = dir + name;
    if (StoreParseStart(file, &h, &entries) != StartParse::Ok &&
        StoreParseStart(file + kBak, &h, &entries) != StartParse::Ok)
        return false;
    for (const auto& en : entries) {
        std::string top;
        std::vector<uint8_t> head;
        // Only upper and group nodes have their time span in the first 24 bytes, so other tops are
        // skipped here, while TopTimes would follow them for a mounted path.
        if (en.mediaType != MDB_MEDIA_VIDEO || !FilePath(dir, en.topFile, &top) ||
            !StoreReadFile(top, &head, 24) || head.size() < 24 ||
            (head[0] != kTypeUpper && head[0] != kTypeGroup))
            continue;
        take(GetTime(head.data() + 8), GetTime(head.data() + 16));
    }
    return any;
}

}  // namespace

uint8_t MDB_GetPathInfo(MDB* engine, const char* path, MDB_PathInfo* info) {
    if (!Valid(engine) || !path || !info) return MDB_RET_FAIL;
    *info = MDB_PathInfo{};
    const std::string dir = StoreNormalPath(path);
    MDB_Time rf, rl, sf, sl;
    const bool recyl = StoreSpan(engine, dir, kRecycleName, &rf, &rl);
    const bool start = StoreSpan(engine, dir, kStartName, &sf, &sl);
    // The first span is filled whenever there is any video. With both indexes the recycle span
    // comes first and the normal one second; a normal index alone moves into the first place.
    // Spans without video stay at their defaults.
    if (recyl) {
        info->first1 = rf;
        info->last1 = rl;
        if (start) {
            info->first2 = sf;
            info->last2 = sl;
        }
    } else if (start) {
        info->first1 = sf;
        info->last1 = sl;
    }
    uint64_t total = 0, free = 0;
    if (SYS_GetDiskFreeSpace(dir.c_str(), &total, &free) == 0) {
        info->totalMiB = static_cast<uint32_t>(total >> 20);
        info->freeMiB = static_cast<uint32_t>(free >> 20);
    }
    return MDB_RET_OK;
}

// *length is the buffer's capacity on entry and the number of bytes read on success. If the buffer
// is null or too small it receives the file's size, so a first call can ask how much to allocate.
uint8_t MDB_ReadUserDataFile(const char* path, uint8_t* buffer, uint32_t* length) {
    if (!path || !length) return MDB_RET_FAIL;
    std::string file = StoreNormalPath(path) + "USERDATA";
    if (!FileExists(file)) file += kBak;
    uint64_t size = 0;
    std::FILE* f = rt::OpenInputStream(file, nullptr, &size);
    // A file that exists but cannot be opened is told apart from one that is absent.
    if (!f) return FileExists(file) ? MDB_RET_OPEN_FAIL : MDB_RET_FAIL;
    if (size > *length || !buffer) {
        std::fclose(f);
        *length = static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
        return MDB_RET_FAIL;
    }
    const std::size_t n = std::fread(buffer, 1, static_cast<std::size_t>(size), f);
    const bool readOk = !std::ferror(f);
    if (std::fclose(f) != 0) return MDB_RET_END_FORWARD;
    if (!readOk) return MDB_RET_READ_FAIL;
    *length = static_cast<uint32_t>(n);
    return MDB_RET_OK;
}

// Writes the same bytes into every ranked store and skips stores without video. One failure does
// not stop the others, and the last error is returned. With no ranked store nothing is written and
// the result is still MDB_RET_OK.
uint8_t MDB_WriteUserDataFile(MDB* engine, const uint8_t* bytes, uint32_t length) {
    if (!Valid(engine) || !engine->mayWrite || (!bytes && length)) return MDB_RET_FAIL;
    uint8_t result = MDB_RET_OK;
    for (const auto& s : engine->stores) {
        if (!StoreRanked(s)) continue;
        const std::string file = s.path + "USERDATA";
        // The old file is moved to the .bak name, where MDB_ReadUserDataFile looks when the main
        // file is absent.
        if (FileExists(file)) std::rename(file.c_str(), (file + kBak).c_str());
        std::FILE* f = rt::CreateFile(file, "wb");
        if (!f) {
            result = MDB_RET_OPEN_FAIL;
            continue;
        }
        const bool ok = length == 0 || std::fwrite(bytes, 1, length, f) == length;
        if (std::fclose(f) != 0)
            result = MDB_RET_END_FORWARD;
        else if (!ok)
            result = MDB_RET_WRITE_FAIL;
    }
    return result;
}

// The first loaded row speaks for the whole engine, as in MDB_CheckPassword.
uint8_t MDB_IsProtected(MDB* engine) {
    if (!Valid(engine)) return 0;
    for (const auto& s : engine->stores)
        if (StoreLoaded(s)) return s.header.protectedFlag;
    return 0;
}

// MD5 over prefix, password and suffix joined without separators. A null password counts as an
// empty one. Any change to this order makes existing DIGEST files stop matching.
void DIGEST(const char* password, uint8_t out[16]) {
    std::string bytes = kDigestPrefix;
    bytes += password ? password : "";
    bytes += kDigestSuffix;
    const rt::Md5Digest d = rt::Md5(bytes);
    std::copy(d.begin(), d.end(), out);
}

uint8_t MDB_CheckPassword(MDB* engine, const char* password) {
    if (!Valid(engine)) return MDB_RET_FAIL;
    const MediaStore* first = nullptr;
    for (const auto& s : engine->stores)
        if (StoreLoaded(s)) {
            first = &s;
            break;
        }
    // Without a loaded store or with the flag at 0, any password is accepted and no file is read.
    if (!first || first->header.protectedFlag == 0) return MDB_RET_OK;
    std::vector<uint8_t> stored;
    if (!StoreReadFile(first->path + "DIGEST", &stored, 16)) return MDB_RET_FAIL;
    // A short file is padded to 16 bytes, because the comparison below always reads that many from
    // it.
    stored.resize(16, 0);
    uint8_t want[16];
    DIGEST(password, want);
    return std::equal(want, want + 16, stored.begin()) ? MDB_RET_OK : MDB_RET_FAIL;
}

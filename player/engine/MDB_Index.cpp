// Index trees: walking them (seek, step, read) with every count read from
// disk bounded first, and appending frames to them.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/rt/Clock.h"
#include "player/engine/MDB_Internal.h"

namespace {

using namespace mdb;

// A table's entries start at a different offset for level-0 files than for upper files. Any type
// other than kTypeLevel0 gets the upper layout, so callers must have settled the type before they
// ask.
uint32_t TableEntriesAt(uint8_t type) {
    return type == kTypeLevel0 ? kTable5Entries : kTable4Entries;
}

// Entries are indexed by block number and block 0 holds the table itself, so slot 0 stays unused
// but still takes room. With last = 1 the size therefore covers two slots, 0 and 1.
uint32_t TableUsed(uint8_t type, uint32_t last) {
    return TableEntriesAt(type) + kEntrySize * (last + 1);
}

// Offset of child i (0-based within the used range) of a table or group.
uint32_t ChildAt(const NodeView& v, uint32_t i) {
    if (v.type == kTypeGroup) return kGroupHeader + kEntrySize * i;
    return TableEntriesAt(v.type) + kEntrySize * (v.first + i);
}

// Says which block types may follow each other on the way down. A leaf holds records and is
// nobody's parent, so it falls to the default. The top of a path has no parent and is not tested
// here.
bool TypeFits(uint8_t parent, uint8_t child) {
    switch (parent) {
        case kTypeLevel0:
            return child == kTypeLeaf;
        case kTypeUpper:
            return child == kTypeGroup;
        case kTypeGroup:
            return child == kTypeGroup || child == kTypeLeaf || child == kTypeUpper || child == kTypeLevel0;
        default:
            return false;
    }
}

// An entry's value at +16 means two things. In a group it is a file number, so the child is block
// 0 of another file and has no size limit. In a table it is the number of bytes used in a block of
// the same file, which becomes the child's limit and later bounds its record or child count.
PathNode ChildNode(const NodeView& v, const PathNode& n, uint32_t i) {
    const uint8_t* p = v.data + ChildAt(v, i);
    if (v.type == kTypeGroup) return PathNode{Get32(p + 16), 0, 0, kNoLimit, 0};
    return PathNode{n.file, static_cast<uint16_t>(v.first + i), 0, Get32(p + 16), 0};
}

bool OnPath(const TreePath& p, uint32_t file) {
    for (int i = 0; i < p.depth; ++i)
        if (p.node[i].file == file) return true;
    return false;
}

// Loads the deepest node of the path and checks it against its parent.
bool LoadDeepest(MDB* e, TreePath* p, CacheClass cls, NodeView* v) {
    PathNode& n = p->node[p->depth - 1];
    if (!LoadNode(e, p->store, &n, cls, v)) return false;
    return p->depth == 1 || TypeFits(p->node[p->depth - 2].type, v->type);
}

// From a path whose deepest node may be unloaded, out of range or above a
// leaf, goes on in `dir` to the nearest record, passing over every part of
// the tree that cannot be read.
bool Settle(MDB* e, TreePath* p, int dir, CacheClass cls) {
    while (p->depth > 0) {
        PathNode& n = p->node[p->depth - 1];
        NodeView v;
        const bool ok = LoadDeepest(e, p, cls, &v);
        // Only an unreadable or misplaced block counts as damage. Running past either end of a
        // block is the normal way to reach the next one.
        if (!ok) ++e->treeDamage;
        if (!ok || n.pos < 0 || n.pos >= static_cast<int32_t>(v.count)) {
            if (--p->depth == 0) return false;
            p->node[p->depth - 1].pos += dir;
            continue;
        }
        if (v.type == kTypeLeaf) return true;
        // Only the step out of a group enters another file, so that is where a file already on the
        // path would mean a loop. The depth test also keeps the push below inside the node array.
        PathNode child = ChildNode(v, n, static_cast<uint32_t>(n.pos));
        if (p->depth == kMaxNodes || (v.type == kTypeGroup && OnPath(*p, child.file))) {
            ++e->treeDamage;
            n.pos += dir;  // a tree too deep or looping is cut here
            continue;
        }
        // Going backward, the child is entered at its end. Its count is not known yet, so kPosLast
        // stands in until LoadNode turns it into count - 1.
        child.pos = dir > 0 ? 0 : kPosLast;
        p->node[p->depth++] = child;
    }
    return false;
}

MDB_Time RecordTime(const uint8_t* rec) {
    return GetTime(rec);
}

}  // namespace

namespace mdb {

// Loads a block and works out how many children or records may be touched in it. The view points
// into the cache block's buffer and copies nothing. The node gets its type, and a position of
// kPosLast is resolved, so a path node is complete only after this has succeeded.
bool LoadNode(MDB* e, uint16_t row, PathNode* n, CacheClass cls, NodeView* v) {
    CacheBlock* b = GetBlock(e, row, n->file, n->block, cls, false);
    if (!b) return false;
    const uint8_t* d = b->buf.get();
    const uint32_t avail = std::max(b->used, b->bytesRead);
    // The size the parent states is trusted only up to what the cache block really has; without a
    // limit the block's own size decides.
    const uint32_t used = n->limit != kNoLimit ? std::min(n->limit, avail) : avail;
    v->type = d[0];
    v->data = d;
    v->count = 0;
    v->first = 1;
    switch (v->type) {
        case kTypeLevel0:
        case kTypeUpper: {
            // The first and last block numbers sit right after the short head of a level-0 table,
            // but behind the channel and times in an upper table, where PutUpperHead has filled
            // the bytes before them.
            const uint32_t at = v->type == kTypeLevel0 ? 4 : 24;
            uint32_t first = Get16(d + at), last = Get16(d + at + 2);
            // Block 0 is the table, so no child may be numbered below 1. The last number is capped
            // and then lowered until its entry lies within the bytes at hand. If 1 to 9 are stated
            // but only the entries up to 6 fit, the count becomes 6; if none fits, it is 0.
            if (first < 1) first = 1;
            if (last > kMaxBlock) last = kMaxBlock;
            while (last >= first && TableUsed(v->type, last) > avail) --last;
            v->first = first;
            v->count = last >= first ? last - first + 1 : 0;
            break;
        }
        case kTypeGroup:
            // The division drops a partly filled entry at the end, and a size smaller than the
            // header gives 0 rather than an unsigned wrap to a huge count.
            v->count =
                used >= kGroupHeader ? std::min((used - kGroupHeader) / kEntrySize, kGroupMaxChildren) : 0;
            break;
        case kTypeLeaf:
            v->count =
                used >= kLeafHeader ? std::min((used - kLeafHeader) / kRecordSize, kLeafMaxRecords) : 0;
            if (n->limit != kNoLimit && n->limit > kBlockSize) {
                // The parent claims more than a block holds: the records end
                // where the block's zero padding starts (no frame lies in
                // file 0), not with a block of empty records.
                uint32_t real = 0;
                while (real < v->count &&
                       Get32(d + kLeafHeader + kRecordSize * real + 12) >= kFirstFileNumber)
                    ++real;
                v->count = real;
                ++e->treeDamage;
            }
            break;
        default:
            return false;
    }
    // Tables live in block 0 only. Any other block that claims to be a table is refused.
    if (n->block != 0 && v->type != kTypeGroup && v->type != kTypeLeaf) return false;
    n->type = v->type;
    // An empty block turns kPosLast into -1, which Settle treats as out of range and steps over.
    if (n->pos == kPosLast) n->pos = static_cast<int32_t>(v->count) - 1;
    return true;
}

// Finds the first record of a tree with dir +1 and the last one with dir -1. Only the top node is
// set by hand; Settle does the whole descent and steps over empty or unreadable parts at that
// edge.
bool EdgePath(MDB* e, uint16_t row, uint32_t top, int dir, CacheClass cls, TreePath* path) {
    path->store = row;
    path->depth = 1;
    path->node[0] = PathNode{top, 0, dir > 0 ? 0 : kPosLast, kNoLimit, 0};
    return Settle(e, path, dir, cls);
}

// Goes down from the top with one binary search per block. It stops at the first record not
// earlier than t, or at the last record when the whole tree is earlier, so the caller must compare
// the record's time itself. The searches depend on entries and records being in time order. Once t
// is known to lie before or behind a whole subtree, the mode changes and the rest of the way
// simply takes the first or last child.
bool SeekPath(MDB* e, uint16_t row, uint32_t top, MDB_Time t, CacheClass cls, TreePath* path) {
    enum class Mode { Search, First, Last } mode = Mode::Search;
    path->store = row;
    path->depth = 1;
    path->node[0] = PathNode{top, 0, 0, kNoLimit, 0};
    auto broken = [&] {
        // Go on forward from the first part that can be read.
        if (--path->depth == 0) return false;
        path->node[path->depth - 1].pos += 1;
        return Settle(e, path, +1, cls);
    };
    for (;;) {
        PathNode& n = path->node[path->depth - 1];
        NodeView v;
        const bool loaded = LoadDeepest(e, path, cls, &v);
        if (!loaded) ++e->treeDamage;
        // An empty block is passed over in the same way as a broken one, but is not counted as
        // damage.
        if (!loaded || v.count == 0) return broken();
        uint32_t i = 0;
        if (mode == Mode::Last) i = v.count - 1;
        if (mode == Mode::Search && v.type == kTypeLeaf) {
            uint32_t lo = 0, hi = v.count;  // first record not earlier than t
            while (lo < hi) {
                const uint32_t mid = (lo + hi) / 2;
                if (MDB_TimeLess(RecordTime(v.data + kLeafHeader + kRecordSize * mid), t))
                    lo = mid + 1;
                else
                    hi = mid;
            }
            // The parent's last time may promise a record this leaf does not show, for example
            // when its count was cut down. The last record is then the nearest one left.
            i = lo < v.count ? lo : v.count - 1;
        } else if (mode == Mode::Search) {
            // With last times 10, 20 and 30 and t = 15, mid = 1 gives hi = 1, then mid = 0 gives
            // lo = 1, so the child ending at 20 is taken. If that child begins at 17, t falls in
            // the gap before it and its first record is the answer. With t = 35, lo ends at 3 and
            // the last record of the last child is taken.
            uint32_t lo = 0, hi = v.count;  // first child whose last time is not earlier than t
            while (lo < hi) {
                const uint32_t mid = (lo + hi) / 2;
                if (MDB_TimeLess(GetTime(v.data + ChildAt(v, mid) + 8), t))
                    lo = mid + 1;
                else
                    hi = mid;
            }
            if (lo == v.count) {
                i = v.count - 1;
                mode = Mode::Last;
            } else {
                i = lo;
                if (MDB_TimeLess(t, GetTime(v.data + ChildAt(v, i)))) mode = Mode::First;
            }
        }
        n.pos = static_cast<int32_t>(i);
        if (v.type == kTypeLeaf) return true;
        PathNode child = ChildNode(v, n, i);
        if (path->depth == kMaxNodes || (v.type == kTypeGroup && OnPath(*path, child.file))) {
            ++e->treeDamage;
            n.pos += 1;
            return Settle(e, path, +1, cls);
        }
        // A placeholder: the next turn sets the position from its own search.
        child.pos = 0;
        path->node[path->depth++] = child;
    }
}

// Moves one record on in `dir` within one store. On failure the path is put back exactly as it
// was, so the caller still stands on its old record and can try again later.
bool StepPath(MDB* e, TreePath* path, int dir, CacheClass cls) {
    if (path->depth == 0) return false;
    // Settle takes the path apart as it runs off the end, so the copy must be made before the
    // position moves.
    const TreePath before = *path;
    path->Leaf().pos += dir;
    if (Settle(e, path, dir, cls)) return true;
    *path = before;
    if (dir < 0) return false;
    // At the end: the blocks may have grown since the path took their
    // sizes from their parents (a channel being written). Take them afresh.
    bool grown = false;
    // The limits are what the path carries from earlier; table ranges are read again whenever
    // Settle visits a table. A reader at position 9 of a leaf that had 10 records fails to reach
    // 10. If the table entry now covers 12 records, the fresh limit lets the second try succeed.
    // Children of groups have no limit and are skipped.
    for (int d = 1; d < path->depth; ++d) {
        PathNode& parent = path->node[d - 1];
        NodeView v;
        if (parent.type == kTypeGroup || !LoadNode(e, path->store, &parent, cls, &v) ||
            v.type == kTypeGroup || parent.pos < 0 || parent.pos >= static_cast<int32_t>(v.count))
            continue;
        const uint32_t limit = ChildNode(v, parent, static_cast<uint32_t>(parent.pos)).limit;
        grown |= limit != path->node[d].limit;
        path->node[d].limit = limit;
    }
    if (!grown) return false;
    path->Leaf().pos += dir;
    if (Settle(e, path, dir, cls)) return true;
    *path = before;
    return false;
}

// Loads the leaf again instead of relying on an earlier view, since its block may have changed or
// be gone. The record is copied out, so the caller holds no pointer into the cache. On failure
// `record` is left untouched.
bool CurrentRecord(MDB* e, TreePath* path, CacheClass cls, uint8_t* record) {
    if (path->depth == 0) return false;
    PathNode& n = path->Leaf();
    NodeView v;
    if (!LoadNode(e, path->store, &n, cls, &v) || v.type != kTypeLeaf || n.pos < 0 ||
        n.pos >= static_cast<int32_t>(v.count))
        return false;
    std::memcpy(record, v.data + kLeafHeader + kRecordSize * static_cast<uint32_t>(n.pos), kRecordSize);
    return true;
}

// Writes the changed blocks of one index file (every file of the store with 0).
void FlushFile(MDB* e, uint16_t row, uint32_t file) {
    // WriteBlock is the last operand on purpose: it runs only for blocks of this store and file
    // that have changes. A failed write is logged and the loop goes on with the other blocks.
    for (auto& b : e->blocks)
        if (b.store == row && b.changes && (file == 0 || b.file == file) && !WriteBlock(e, &b))
            Log("Get index cache error on flush index record for file %lx",
                static_cast<unsigned long>(b.file));
}

// Writes out the changed blocks of the whole store, those of other write sessions included, not
// just the path of `s`.
void FlushWritePath(MDB* e, WriteSession* s) {
    if (s->store != kNoStore) FlushFile(e, s->store, 0);
}

// The tree of a mounted store in write mode must lead from its top to its
// frames. Frames at its beginning whose data files are gone (a recycling
// cut short) are cut off; a tree without any data file left fails.
bool VerifyTree(MDB* e, uint16_t row, uint32_t top, uint16_t channelId, uint8_t mediaType) {
    const std::string& dir = e->stores[row].path;
    TreePath p;
    uint8_t rec[kRecordSize];
    std::string data;
    // Starts at the oldest frame and goes forward, so the loop below ends at the first frame whose
    // data file exists. Running out of frames means no data file is left.
    if (!EdgePath(e, row, top, +1, CacheClass::Misc, &p)) return false;
    bool moved = false;
    for (;;) {
        if (!CurrentRecord(e, &p, CacheClass::Misc, rec)) return false;
        if (FilePath(dir, Get32(rec + 12), &data) && FileExists(data)) break;
        if (!StepPath(e, &p, +1, CacheClass::Misc)) return false;
        moved = true;
    }
    if (moved) {
        Log("Channel %d,%d of %s begins after frames whose data files are gone", channelId, mediaType,
            dir.c_str());
        // `p` stands on the first frame to keep. The cut is flushed at once, so the index on disk
        // does not go on naming the missing files.
        if (!CutTreeAt(e, p, channelId, mediaType)) return false;
        FlushFile(e, row, 0);
    }
    return true;
}

}  // namespace mdb

// ---------------------------------------------------------------- writing

namespace {

// Record layout: time first, then data file number at +12, offset at +16, length at +20 and frame
// type at +24. Bytes that no field covers are zeroed, so nothing left over from the caller's
// buffer reaches the disk.
void WriteRecord(uint8_t* p, MDB_Time t, uint32_t file, uint32_t offset, uint32_t length, uint8_t type) {
    std::memset(p, 0, kRecordSize);
    PutTime(p, t);
    Put32(p + 12, file);
    Put32(p + 16, offset);
    Put32(p + 20, length);
    p[24] = type;
}

// `value` is a child's file number when the entry goes into a group, and a block's used bytes when
// it goes into a table. ChildNode reads it back by the same rule.
void WriteEntry(uint8_t* p, MDB_Time first, MDB_Time last, uint32_t value) {
    PutTime(p, first);
    PutTime(p + 8, last);
    Put32(p + 16, value);
    Put32(p + 20, 0);
}

// A created block is zeroed, since its buffer may still hold other contents. The callers fetch a
// block again after asking for another one and do not count on the earlier pointer still being
// good.
CacheBlock* WriteGet(MDB* e, const WriteSession& s, uint32_t file, uint16_t block, bool create) {
    CacheBlock* b = GetBlock(e, s.store, file, block, CacheClass::Write, create);
    if (create && b) std::memset(b->buf.get(), 0, kBlockSize);
    return b;
}

// A new level-0 file holding `rec` in leaf 1 → its number, or 0.
uint32_t NewLevel0(MDB* e, const WriteSession& s, const uint8_t* rec) {
    const uint32_t f = NewFileNumber(e, s.store);
    if (!f || !CreateIndexFile(e, s.store, f)) return 0;
    const MDB_Time t = GetTime(rec);
    CacheBlock* leaf = WriteGet(e, s, f, 1, true);
    if (!leaf) return 0;
    leaf->buf[0] = kTypeLeaf;
    leaf->buf[1] = s.formatByte;
    std::memcpy(leaf->buf.get() + kLeafHeader, rec, kRecordSize);
    leaf->used = kLeafHeader + kRecordSize;
    ++leaf->changes;
    CacheBlock* table = WriteGet(e, s, f, 0, true);
    if (!table) return 0;
    uint8_t* d = table->buf.get();
    d[0] = kTypeLevel0;
    d[1] = s.formatByte;
    Put16(d + 4, 1);
    Put16(d + 6, 1);
    // Slot 1 describes leaf 1, the only block so far. Its first and last time are equal because it
    // holds one frame.
    WriteEntry(d + kTable5Entries + kEntrySize, t, t, kLeafHeader + kRecordSize);
    table->used = TableUsed(kTypeLevel0, 1);
    ++table->changes;
    return f;
}

// The head shared by an upper file's table and its groups: type, media,
// channel, first and last time.
void PutUpperHead(uint8_t* d, uint8_t type, const WriteSession& s, MDB_Time first, MDB_Time last) {
    d[0] = type;
    d[1] = s.mediaType;
    Put16(d + 2, s.channelId);
    PutTime(d + 8, first);
    PutTime(d + 16, last);
}

// A new upper file whose group 1 holds the given children → its number, or 0.
struct ChildRef {
    MDB_Time first, last;
    uint32_t file;
};
// Needs at least one child, with the children in time order: the file's time span is taken from
// the first child's start and the last child's end. Block 1 becomes the group and block 0 the
// table that points to it.
uint32_t NewUpper(MDB* e, const WriteSession& s, const ChildRef* children, int count) {
    const uint32_t f = NewFileNumber(e, s.store);
    if (!f || !CreateIndexFile(e, s.store, f)) return 0;
    const MDB_Time first = children[0].first, last = children[count - 1].last;
    CacheBlock* group = WriteGet(e, s, f, 1, true);
    if (!group) return 0;
    uint8_t* g = group->buf.get();
    PutUpperHead(g, kTypeGroup, s, first, last);
    for (int i = 0; i < count; ++i)
        WriteEntry(g + kGroupHeader + kEntrySize * i, children[i].first, children[i].last, children[i].file);
    group->used = kGroupHeader + kEntrySize * count;
    ++group->changes;
    // Kept in a local so that the group's pointer is not needed after the next WriteGet.
    const uint32_t groupUsed = group->used;
    CacheBlock* table = WriteGet(e, s, f, 0, true);
    if (!table) return 0;
    uint8_t* d = table->buf.get();
    PutUpperHead(d, kTypeUpper, s, first, last);
    Put16(d + 24, 1);
    Put16(d + 26, 1);
    WriteEntry(d + kTable4Entries + kEntrySize, first, last, groupUsed);
    table->used = TableUsed(kTypeUpper, 1);
    ++table->changes;
    return f;
}

// Adds `child` (a new file one level down) to the current group of level k.
bool AddChild(MDB* e, WriteSession& s, int k, uint32_t child, MDB_Time t) {
    const uint32_t file = s.lv[k].file;
    const uint16_t g = s.lv[k].block;
    CacheBlock* table = WriteGet(e, s, file, 0, false);
    if (!table) {
        Log("Get index group cache error on update index group record for channel %d,%d for file %lx",
            s.channelId, s.mediaType, static_cast<unsigned long>(file));
        return false;
    }
    const uint32_t used = Get32(table->buf.get() + kTable4Entries + kEntrySize * g + 16);
    // The table entry's size tells where the next child goes. A group is left once another entry
    // would reach the end of the block, and a stated size smaller than the header is not written
    // to either; both cases go on to a new group.
    if (used + kEntrySize < kBlockSize && used >= kGroupHeader) {
        CacheBlock* group = WriteGet(e, s, file, g, false);
        if (!group) return false;
        WriteEntry(group->buf.get() + used, t, t, child);
        PutTime(group->buf.get() + 16, t);
        group->used = used + kEntrySize;
        ++group->changes;
        // Group and table must agree. Readers take the group's size from the table entry, so a
        // child written without raising that size would stay invisible to them.
        table = WriteGet(e, s, file, 0, false);
        if (!table) return false;
        uint8_t* en = table->buf.get() + kTable4Entries + kEntrySize * g;
        PutTime(en + 8, t);
        Put32(en + 16, used + kEntrySize);
        PutTime(table->buf.get() + 16, t);
        ++table->changes;
        return true;
    }
    if (g < kMaxBlock) {
        const uint16_t ng = static_cast<uint16_t>(g + 1);
        CacheBlock* group = WriteGet(e, s, file, ng, true);
        if (!group) return false;
        uint8_t* d = group->buf.get();
        PutUpperHead(d, kTypeGroup, s, t, t);
        WriteEntry(d + kGroupHeader, t, t, child);
        group->used = kGroupHeader + kEntrySize;
        ++group->changes;
        table = WriteGet(e, s, file, 0, false);
        if (!table) return false;
        d = table->buf.get();
        Put16(d + 26, ng);
        WriteEntry(d + kTable4Entries + kEntrySize * ng, t, t, kGroupHeader + kEntrySize);
        PutTime(d + 16, t);
        table->used = TableUsed(kTypeUpper, ng);
        ++table->changes;
        // The session moves to the new group only after both blocks have been changed, so a
        // failure above leaves it on the old one.
        s.lv[k].block = ng;
        return true;
    }
    // This file is full: a new file at this level, added to the level above.
    const ChildRef one{t, t, child};
    const uint32_t nf = NewUpper(e, s, &one, 1);
    if (!nf) return false;
    const uint32_t old = file;
    // The session is leaving this file, so its changed blocks are written out now.
    FlushFile(e, s.store, old);
    s.lv[k] = WriteLevel{nf, 1};
    // The new file must hang in the level above or no walk from the top would find it. With levels
    // = 2 and k = 1 there is no level above: a new top becomes lv[2] and levels grows to 3.
    if (k + 1 < s.levels) return AddChild(e, s, k + 1, nf, t);
    if (s.levels == kMaxLevels) {
        Log("channel %d,%d, level %d, file %lx: the tree has no level left", s.channelId, s.mediaType, k,
            static_cast<unsigned long>(old));
        return false;
    }
    // A new top: the old top and the new file are its first two children.
    table = WriteGet(e, s, old, 0, false);
    if (!table) return false;
    // The old top keeps its real time span, read from its own header, while the new file begins
    // and ends at t. The old one comes first, which keeps the children in time order.
    const ChildRef both[2] = {{GetTime(table->buf.get() + 8), GetTime(table->buf.get() + 16), old},
                              {t, t, nf}};
    const uint32_t top = NewUpper(e, s, both, 2);
    if (!top) return false;
    s.lv[s.levels++] = WriteLevel{top, 1};
    // Readers start from the channel's start entry, so the new top takes effect with this call.
    return SetEntryTop(e, s.store, s.channelId, s.mediaType, top) == MDB_RET_OK;
}

// The path of a session from the end of an existing tree.
bool SetupFromTree(MDB* e, WriteSession& s, uint32_t top) {
    TreePath p;
    if (!EdgePath(e, s.store, top, -1, CacheClass::Write, &p)) return false;
    WriteLevel found[kMaxLevels];
    int files = 0;
    for (int i = 0; i + 1 < p.depth; i += 2) {
        const PathNode& table = p.node[i];
        const PathNode& below = p.node[i + 1];
        if (table.block != 0 || (table.type != kTypeUpper && table.type != kTypeLevel0) ||
            files == kMaxLevels)
            return false;
        found[files++] = WriteLevel{table.file, below.block};
        if (table.type == kTypeLevel0) {
            if (i + 2 != p.depth) return false;
            // The path runs from the top down, while lv counts from the bottom up. The path 9/0,
            // 9/2, 5/0, 5/7 (file/block) gives found = {9,2}, {5,7}, which becomes lv[0] = {5,7}
            // and lv[1] = {9,2}.
            for (int k = 0; k < files; ++k) s.lv[k] = found[files - 1 - k];
            s.levels = files;
            // A session needs at least one upper file above the level-0 file, since new level-0
            // files are added to level 1.
            return files >= 2;
        }
    }
    return false;
}

// Raises the last time of every level's entry and header to t.
bool RaiseTimes(MDB* e, WriteSession& s, MDB_Time t) {
    for (int k = 1; k < s.levels; ++k) {
        const uint32_t file = s.lv[k].file;
        const uint16_t g = s.lv[k].block;
        // This first fetch only makes sure that the group can be had before the table is changed;
        // the group is fetched again for the actual write.
        CacheBlock* group = WriteGet(e, s, file, g, false);
        if (!group) {
            Log("channel %d,%d, level %d, file %lx", s.channelId, s.mediaType, k,
                static_cast<unsigned long>(file));
            return false;
        }
        CacheBlock* table = WriteGet(e, s, file, 0, false);
        if (!table) return false;
        const uint32_t used = Get32(table->buf.get() + kTable4Entries + kEntrySize * g + 16);
        PutTime(table->buf.get() + 16, t);
        PutTime(table->buf.get() + kTable4Entries + kEntrySize * g + 8, t);
        table->used = TableUsed(kTypeUpper, Get16(table->buf.get() + 26));
        ++table->changes;
        group = WriteGet(e, s, file, g, false);
        // `used` comes from the table and is about to serve as a write offset, so it must cover at
        // least one entry and stay within the block.
        if (!group || used < kGroupHeader + kEntrySize || used > kBlockSize) return false;
        PutTime(group->buf.get() + 16, t);
        // The group's last child starts one entry size before `used`; +8 is its last time.
        PutTime(group->buf.get() + used - kEntrySize + 8, t);
        group->used = used;
        ++group->changes;
    }
    return true;
}

// Puts one record at the end of the channel's tree. The first call of a session finds the end of
// the existing tree, or starts a new tree of one level-0 file and one upper file. After that the
// record goes into the current leaf, a new leaf or a new level-0 file, and the upper levels get
// the new last time.
uint8_t AppendRecord(MDB* e, WriteSession& s, const uint8_t* rec) {
    const MDB_Time t = GetTime(rec);
    bool fresh = false;
    if (s.levels == 0) {
        const IndexStartEntry* en = FindEntry(e, s.store, s.channelId, s.mediaType);
        if (!en || !SetupFromTree(e, s, en->topFile)) {
            const uint32_t f0 = NewLevel0(e, s, rec);
            if (!f0) {
                Log("Get index cache error on add index record for channel %d,%d for file %lx", s.channelId,
                    s.mediaType, 0ul);
                return MDB_RET_FAIL;
            }
            s.lv[0] = WriteLevel{f0, 1};
            const ChildRef one{t, t, f0};
            const uint32_t f1 = NewUpper(e, s, &one, 1);
            if (!f1) return MDB_RET_FAIL;
            s.lv[1] = WriteLevel{f1, 1};
            s.levels = 2;
            if (SetEntryTop(e, s.store, s.channelId, s.mediaType, f1) != MDB_RET_OK) return MDB_RET_FAIL;
            // A new tree was built around this very record, so adding it again below would store
            // the frame twice.
            fresh = true;
        }
    }
    if (!fresh) {
        const uint32_t f0 = s.lv[0].file;
        const uint16_t b = s.lv[0].block;
        CacheBlock* table = WriteGet(e, s, f0, 0, false);
        if (!table) {
            Log("Get index cache error on add index record for channel %d,%d for file %lx", s.channelId,
                s.mediaType, static_cast<unsigned long>(f0));
            return MDB_RET_FAIL;
        }
        const uint32_t used = Get32(table->buf.get() + kTable5Entries + kEntrySize * b + 16);
        const uint16_t last = Get16(table->buf.get() + 6);
        // While the session still waits for its key frame, the record does not continue the old
        // leaf but opens a new one. The format byte is stored per leaf, so the new leaf carries
        // this session's own value.
        if (!s.waitKey && used >= kLeafHeader && used < kLeafFullUsed) {
            CacheBlock* leaf = WriteGet(e, s, f0, b, false);
            if (!leaf) return MDB_RET_FAIL;
            std::memcpy(leaf->buf.get() + used, rec, kRecordSize);
            leaf->used = used + kRecordSize;
            ++leaf->changes;
            // A full leaf gets no further records, so it is written out right away.
            if (leaf->used >= kLeafFullUsed) WriteBlock(e, leaf);
            table = WriteGet(e, s, f0, 0, false);
            if (!table) return MDB_RET_FAIL;
            uint8_t* en = table->buf.get() + kTable5Entries + kEntrySize * b;
            PutTime(en + 8, t);
            // The entry's size is what lets readers see the record; StepPath picks it up when a
            // reader waits at the end.
            Put32(en + 16, used + kRecordSize);
            table->used = TableUsed(kTypeLevel0, last);
            ++table->changes;
        } else if (last < kMaxBlock) {
            const uint16_t nb = static_cast<uint16_t>(last + 1);
            CacheBlock* leaf = WriteGet(e, s, f0, nb, true);
            if (!leaf) return MDB_RET_FAIL;
            leaf->buf[0] = kTypeLeaf;
            leaf->buf[1] = s.formatByte;
            std::memcpy(leaf->buf.get() + kLeafHeader, rec, kRecordSize);
            leaf->used = kLeafHeader + kRecordSize;
            ++leaf->changes;
            table = WriteGet(e, s, f0, 0, false);
            if (!table) return MDB_RET_FAIL;
            Put16(table->buf.get() + 6, nb);
            WriteEntry(table->buf.get() + kTable5Entries + kEntrySize * nb, t, t, kLeafHeader + kRecordSize);
            table->used = TableUsed(kTypeLevel0, nb);
            ++table->changes;
            s.lv[0].block = nb;
        } else {
            const uint32_t nf = NewLevel0(e, s, rec);
            if (!nf) return MDB_RET_FAIL;
            // The full level-0 file is written out before the session moves on to the new one.
            FlushFile(e, s.store, f0);
            s.lv[0] = WriteLevel{nf, 1};
            if (!AddChild(e, s, 1, nf, t)) return MDB_RET_FAIL;
        }
        if (!RaiseTimes(e, s, t)) return MDB_RET_FAIL;
    }
    return MDB_RET_OK;
}

// A channelId of 0 marks a free row, so a closed session's number is refused.
bool WriteSessionValid(MDB* e, int session) {
    return Valid(e) && session >= 0 && session < static_cast<int>(e->writes.size()) &&
           e->writes[static_cast<std::size_t>(session)].channelId != 0;
}

}  // namespace

int MDB_OpenWriteChannel(MDB* engine, uint16_t channelId, uint8_t mediaType, uint8_t formatByte) {
    if (!Valid(engine) || channelId == 0 || (mediaType != MDB_MEDIA_VIDEO && mediaType != MDB_MEDIA_AUDIO))
        return -1;
    int free = -1;
    // The scan goes through all rows even after a free one was found, because an open session for
    // the same channel and media type may come later. Two such sessions would each keep their own
    // end of the same tree.
    for (std::size_t i = 0; i < engine->writes.size(); ++i) {
        const WriteSession& s = engine->writes[i];
        if (s.channelId == channelId && s.mediaType == mediaType) {
            Log("Duplicate opened write session");
            return -1;
        }
        if (!s.channelId && free < 0) free = static_cast<int>(i);
    }
    if (free < 0) return -1;
    if (engine->writeStore == kNoStore) ChooseWriteStore(engine);
    WriteSession& s = engine->writes[static_cast<std::size_t>(free)];
    s = WriteSession{};
    s.channelId = channelId;
    s.mediaType = mediaType;
    s.formatByte = formatByte;
    // This may still be kNoStore. The session opens all the same, and a store is looked for again
    // with each frame until there is one.
    s.store = engine->writeStore;
    return free;
}

uint8_t MDB_WriteFrameChain(MDB* engine, int session, uint32_t msec, uint32_t sec, uint8_t frameType,
                            const MDB_BufferNode* chain) {
    if (!WriteSessionValid(engine, session) || !chain) return MDB_RET_FAIL;
    MDB* e = engine;
    WriteSession& s = e->writes[static_cast<std::size_t>(session)];
    // Refused before any data is written, so the stored stream begins with a key frame.
    if (s.waitKey && frameType > kKeyFrameMax) return MDB_RET_WAIT_KEY_FRAME;
    if (s.store == kNoStore || s.store != e->writeStore) {
        if (e->writeStore == kNoStore) ChooseWriteStore(e);
        if (e->writeStore == kNoStore) return MDB_RET_NO_WRITE_STORE;
        if (s.store != e->writeStore) {
            s.store = e->writeStore;
            // The remembered path names files of the old store, so the end of the tree must be
            // found anew in the new one.
            s.levels = 0;
        }
    }
    uint32_t number = 0, offset = 0, written = 0;
    // The data goes first, because the index record needs the file number, offset and length that
    // this call hands back.
    const uint8_t r = DataWrite(e, chain, &number, &offset, &written);
    if (r != MDB_RET_OK) return r;

    // Stored seconds count from baseSeconds; a time before that base becomes second 0. MDB_Time
    // takes milliseconds first.
    MDB_Time t{msec > 999 ? 999 : msec, sec >= e->baseSeconds ? sec - e->baseSeconds : 0};
    // Times within a session must rise strictly, or the binary searches in SeekPath would not
    // work. A frame that is not later than the last one gets the last time plus 1 ms: after 100 s
    // 999 ms comes 101 s 0 ms.
    if (s.hasLast && !TimeAfter(t, s.last)) {
        t = s.last;
        if (++t.msec > 999) {
            t.msec = 0;
            ++t.sec;
        }
    }
    s.last = t;
    s.hasLast = true;
    uint8_t rec[kRecordSize];
    WriteRecord(rec, t, number, offset, written, frameType);
    const uint8_t a = AppendRecord(e, s, rec);
    if (a != MDB_RET_OK) {
        s.levels = 0;  // set the path up again with the next frame
        return a;
    }
    // Cleared only now, so a failed append leaves the session waiting for a key frame.
    s.waitKey = false;
    s.dataFile = number;
    s.lastWriteUs = rt::GetClock().Monotonic().count();
    MediaStore& st = e->stores[s.store];
    if (st.level > 8 && st.level != kLevelLoading) st.level = 8;
    return MDB_RET_OK;
}

uint8_t MDB_WriteFrame(MDB* engine, int session, uint32_t msec, uint32_t sec, uint8_t frameType,
                       const uint8_t* bytes, uint32_t length) {
    // A null pointer is accepted only together with length 0.
    if (!bytes && length) return MDB_RET_FAIL;
    const MDB_BufferNode node{bytes, length, nullptr};
    return MDB_WriteFrameChain(engine, session, msec, sec, frameType, &node);
}

uint8_t MDB_CloseWriteChannel(MDB* engine, int session) {
    if (!WriteSessionValid(engine, session)) return MDB_RET_FAIL;
    WriteSession& s = engine->writes[static_cast<std::size_t>(session)];
    // Flushing needs the session's store, so it comes before the row is cleared.
    FlushWritePath(engine, &s);
    s = WriteSession{};
    const bool any = std::any_of(engine->writes.begin(), engine->writes.end(),
                                 [](const WriteSession& w) { return w.channelId != 0; });
    // The data file and the write store are shared by all write sessions and are let go with the
    // last one. The next session to open then chooses a store afresh.
    if (!any) {
        MDB_FreePreAlloc(engine);
        CloseDataFile(engine);
        engine->writeStore = kNoStore;
    }
    return MDB_RET_OK;
}

// ---------------------------------------------------------------- reading

namespace {

ReadSession* ReadRow(MDB* e, int session) {
    if (!Valid(e) || session < 0 || session >= static_cast<int>(e->reads.size())) return nullptr;
    ReadSession& r = e->reads[static_cast<std::size_t>(session)];
    return r.channelId ? &r : nullptr;
}

// Stores holding the session's pair, oldest first.
std::vector<uint16_t> PairStores(MDB* e, const ReadSession& r) {
    std::vector<uint16_t> rows;
    for (uint16_t row : StoresByLevel(e))
        if (FindEntry(e, row, r.channelId, r.mediaType)) rows.push_back(row);
    return rows;
}

// One frame on in `dir`, into the next (previous) store when this one ends.
bool StepAcross(MDB* e, ReadSession& r, int dir) {
    if (!r.positioned) return false;
    if (StepPath(e, &r.path, dir, r.cls)) return true;
    const std::vector<uint16_t> rows = PairStores(e, r);
    auto at = std::find(rows.begin(), rows.end(), r.path.store);
    if (at == rows.end()) return false;
    for (;;) {
        // `at` already points to the next row after the forward test, while going backward it must
        // be tested before it is moved, as nothing lies before begin().
        if (dir > 0 ? ++at == rows.end() : at == rows.begin()) return false;
        if (dir < 0) --at;
        TreePath p;
        const IndexStartEntry* en = FindEntry(e, *at, r.channelId, r.mediaType);
        if (en && EdgePath(e, *at, en->topFile, dir, r.cls, &p)) {
            r.path = p;
            return true;
        }
    }
}

bool CurrentOf(MDB* e, ReadSession& r, uint8_t* rec) {
    return r.positioned && CurrentRecord(e, &r.path, r.cls, rec);
}

// On to a key frame in `dir` (the current one when it is one).
bool ToKeyFrame(MDB* e, ReadSession& r, int dir) {
    uint8_t rec[kRecordSize];
    for (;;) {
        if (!CurrentOf(e, r, rec)) return false;
        if (rec[24] <= kKeyFrameMax) return true;
        if (!StepAcross(e, r, dir)) return false;
    }
}

// Positions on the first frame at or after t (the last one when none is).
bool SeekSession(MDB* e, ReadSession& r, MDB_Time t) {
    bool any = false;
    TreePath fallback;
    for (uint16_t row : PairStores(e, r)) {
        const IndexStartEntry* en = FindEntry(e, row, r.channelId, r.mediaType);
        TreePath p;
        uint8_t rec[kRecordSize];
        if (!en || !SeekPath(e, row, en->topFile, t, r.cls, &p) || !CurrentRecord(e, &p, r.cls, rec))
            continue;
        MDB_Time boundary;
        // Frames before the recycling boundary must not be handed out, so the search is repeated
        // from the boundary. `rec` is read again as well, because the comparison with t below must
        // use the new position.
        if (BeforeRecycleBoundary(e, row, r.channelId, r.mediaType, GetTime(rec), &boundary) &&
            (!SeekPath(e, row, en->topFile, boundary, r.cls, &p) || !CurrentRecord(e, &p, r.cls, rec)))
            continue;
        fallback = p;
        any = true;
        if (!MDB_TimeLess(GetTime(rec), t)) break;
    }
    if (!any) return false;
    r.path = fallback;
    r.positioned = true;
    r.endedDir = 0;
    return true;
}

void FillInfo(MDB* e, const uint8_t* rec, MDB_FrameInfo* info) {
    // Stored seconds are relative to baseSeconds; callers get them with the base added back.
    if (!info) return;
    info->time = GetTime(rec);
    info->time.sec += e->baseSeconds;
    info->length = Get32(rec + 20);
    info->frameType = rec[24];
}

// Moves by whole frames, all or nothing: if the walk runs out, the session returns to where it
// began. Only a step of exactly +1 without keyFrame may end on a frame that is no key frame. Step
// -3 goes three frames back and then further back to a key frame; step 0 moves nothing but still
// looks forward for a key frame.
uint8_t StepSession(MDB* e, ReadSession& r, int step, bool keyFrame) {
    if (!r.positioned) return MDB_RET_FAIL;
    const int dir = step < 0 ? -1 : +1;
    const uint8_t end = dir > 0 ? MDB_RET_END_FORWARD : MDB_RET_END_BACKWARD;
    const TreePath before = r.path;
    for (int i = 0; i < (step < 0 ? -step : step); ++i)
        if (!StepAcross(e, r, dir)) {
            r.path = before;
            return end;
        }
    if ((keyFrame || step != 1) && !ToKeyFrame(e, r, dir)) {
        r.path = before;
        return end;
    }
    return MDB_RET_OK;
}

// The step after a frame was read.
void StepAfterRead(MDB* e, ReadSession& r, int step, MDB_Time frameTime) {
    const int dir = step < 0 ? -1 : +1;
    bool ok;
    if (step == 1 || step == -1) {
        ok = StepAcross(e, r, dir) && (step == 1 || ToKeyFrame(e, r, dir));
    } else {
        // Move the target time by step × 32 units of 1/1,024 s, then go frame
        // by frame until the current frame reaches it.
        int64_t units = int64_t{frameTime.sec} * 1024 + frameTime.msec + int64_t{step} * 32;
        if (units < 0) units = 0;
        const MDB_Time target{static_cast<uint32_t>(units % 1024), static_cast<uint32_t>(units / 1024)};
        const TreePath before = r.path;
        ok = StepAcross(e, r, dir);
        uint8_t rec[kRecordSize];
        // Reaching the last frame during this walk is no failure: the loop ends and the key frame
        // search starts from there. Only the first step or the key frame search can make the move
        // fail, and then the path returns to the frame just read.
        while (ok && CurrentOf(e, r, rec) &&
               (dir > 0 ? MDB_TimeLess(GetTime(rec), target) : TimeAfter(GetTime(rec), target)))
            if (!StepAcross(e, r, dir)) break;
        ok = ok && ToKeyFrame(e, r, dir);
        if (!ok) r.path = before;
    }
    // A non-zero value means that the frame at the current position was already delivered, so the
    // next read in that direction must move first.
    r.endedDir = ok ? 0 : dir;
}

// Notes on the session whether the walks during its life passed over damage.
class DamageWatch {
public:
    DamageWatch(MDB* e, ReadSession& r) : m_e(e), m_r(r), m_before(e->treeDamage) {}
    ~DamageWatch() {
        if (m_e->treeDamage != m_before) m_r.damaged = true;
    }
    DamageWatch(const DamageWatch&) = delete;
    DamageWatch& operator=(const DamageWatch&) = delete;

private:
    MDB* m_e;
    ReadSession& m_r;
    uint64_t m_before;
};

// Delivers the current frame and then steps on, so the position is normally one move ahead of what
// the caller has seen. With a buffer, `length` gives its capacity and returns the frame's size;
// with a provider, both are null.
uint8_t ReadCurrent(MDB* e, int session, uint8_t* buffer, uint32_t* length, MDB_BufferProvider provider,
                    void* user, int step, MDB_FrameInfo* info) {
    ReadSession* r = ReadRow(e, session);
    if (!r || !r->positioned || step == 0) return MDB_RET_FAIL;
    const DamageWatch watch(e, *r);
    const int dir = step < 0 ? -1 : +1;
    if (r->endedDir == dir) {
        // The last read found no further frame: new frames may have come,
        // and a reader of key frames only takes only a key frame among them.
        const TreePath before = r->path;
        if (!StepAcross(e, *r, dir) || (step != 1 && !ToKeyFrame(e, *r, dir))) {
            r->path = before;
            // The mark stays set and the path is put back, so the same call can be repeated until
            // new frames arrive.
            return dir > 0 ? MDB_RET_END_FORWARD : MDB_RET_END_BACKWARD;
        }
        r->endedDir = 0;
    }
    uint8_t rec[kRecordSize];
    if (!CurrentOf(e, *r, rec)) {
        Log("Get index cache error on read data block for channel %d,%d for file %lx", r->channelId,
            r->mediaType, static_cast<unsigned long>(r->path.depth ? r->path.Leaf().file : 0u));
        return MDB_RET_FAIL;
    }
    // Filled in before the buffer is checked, so the caller learns about the frame even when the
    // buffer is too small.
    FillInfo(e, rec, info);
    const uint32_t frameLength = Get32(rec + 20);
    uint8_t result;
    // Tells the caller the size needed and does not move, so a second call with a larger buffer
    // gets the same frame.
    if (buffer && length && *length < frameLength && frameLength <= kFileSize) {
        *length = frameLength;
        return MDB_RET_NO_BUFFER;
    }
    MDB_Time t = GetTime(rec);
    t.sec += e->baseSeconds;
    result =
        DataRead(e, r->path.store, Get32(rec + 12), Get32(rec + 16), frameLength, buffer, provider, user, t);
    if (length) *length = frameLength;
    // A provider without a buffer also leaves the position alone. Any other result, a failed read
    // included, steps on, so one unreadable frame does not hold up the reader.
    if (result == MDB_RET_NO_BUFFER) return result;
    StepAfterRead(e, *r, step, GetTime(rec));
    return result;
}

}  // namespace

namespace mdb {

// Moves readers off a store by time. The record has to be read first, while the path still leads
// to it. The position is then dropped before the new search, so a session for which nothing is
// found ends up unpositioned instead of on the old path.
void ReadSessionsLeaveStore(MDB* e, uint16_t row) {
    for (auto& r : e->reads) {
        if (!r.channelId || !r.positioned || r.path.store != row) continue;
        uint8_t rec[kRecordSize];
        const bool had = CurrentRecord(e, &r.path, r.cls, rec);
        r.positioned = false;
        if (had) SeekSession(e, r, GetTime(rec));
    }
}

// Moves readers that stand before the boundary up to it, and leaves those already behind it where
// they are.
void ReadSessionsToBoundary(MDB* e, uint16_t row) {
    for (auto& r : e->reads) {
        if (!r.channelId || !r.positioned || r.path.store != row) continue;
        uint8_t rec[kRecordSize];
        MDB_Time boundary;
        // A position whose index block is gone counts as before the boundary.
        const MDB_Time at = CurrentRecord(e, &r.path, r.cls, rec) ? GetTime(rec) : MDB_Time{};
        if (!BeforeRecycleBoundary(e, row, r.channelId, r.mediaType, at, &boundary)) continue;
        if (!SeekSession(e, r, boundary)) {
            Log("*** Error *** : Invalid data operation on recycling for channel %d, %d on file %x",
                r.channelId, r.mediaType, r.path.depth ? r.path.Leaf().file : 0u);
            r.positioned = false;
        }
    }
}

}  // namespace mdb

// Unless newRow is set, a row already open for the same channel and media type is taken again. It
// is reset too, so anyone else using that session number is also put back to the first frame.
int MDB_OpenReadChannel(MDB* engine, uint16_t channelId, uint8_t mediaType, bool newRow) {
    if (!Valid(engine) || channelId == 0) return -1;
    int row = -1;
    for (std::size_t i = 0; i < engine->reads.size() && !newRow && row < 0; ++i)
        if (engine->reads[i].channelId == channelId && engine->reads[i].mediaType == mediaType)
            row = static_cast<int>(i);
    for (std::size_t i = 0; i < engine->reads.size() && row < 0; ++i)
        if (!engine->reads[i].channelId) row = static_cast<int>(i);
    if (row < 0) return -1;
    ReadSession& r = engine->reads[static_cast<std::size_t>(row)];
    r = ReadSession{};
    r.channelId = channelId;
    r.mediaType = mediaType;
    // The oldest store with a readable first frame gives the start position. If there is none, the
    // row is cleared again and stays free.
    for (uint16_t s : PairStores(engine, r)) {
        const IndexStartEntry* en = FindEntry(engine, s, channelId, mediaType);
        if (en && EdgePath(engine, s, en->topFile, +1, r.cls, &r.path)) {
            r.positioned = true;
            return row;
        }
    }
    r = ReadSession{};
    return -1;
}

uint8_t MDB_CloseReadChannel(MDB* engine, int session) {
    ReadSession* r = ReadRow(engine, session);
    if (!r) return MDB_RET_FAIL;
    *r = ReadSession{};
    return MDB_RET_OK;
}

uint8_t MDB_SeekReadChannel(MDB* engine, int session, uint32_t msec, uint32_t sec) {
    ReadSession* r = ReadRow(engine, session);
    if (!r) return MDB_RET_FAIL;
    const DamageWatch watch(engine, *r);
    const MDB_Time t{msec, sec >= engine->baseSeconds ? sec - engine->baseSeconds : 0};
    if (!SeekSession(engine, *r, t)) return MDB_RET_FAIL;
    const TreePath found = r->path;
    // Playback should begin on a key frame, so the search goes forward from the frame found. If no
    // key frame follows, the session stays on the frame the time search gave.
    if (!ToKeyFrame(engine, *r, +1)) r->path = found;
    return MDB_RET_OK;
}

uint8_t MDB_StepReadChannel(MDB* engine, int session, int step, bool keyFrame) {
    ReadSession* r = ReadRow(engine, session);
    if (!r) return MDB_RET_FAIL;
    const DamageWatch watch(engine, *r);
    const uint8_t result = StepSession(engine, *r, step, keyFrame);
    // After a failed step the position is unchanged, so the mark for an already delivered frame
    // must stay as well.
    if (result == MDB_RET_OK) r->endedDir = 0;
    return result;
}

bool MDB_TakeReadDamage(MDB* engine, int session) {
    ReadSession* r = ReadRow(engine, session);
    if (!r) return false;
    // Reading the flag clears it, so each report covers the walks since the last call.
    return std::exchange(r->damaged, false);
}

uint8_t MDB_GetFrameInfo(MDB* engine, int session, MDB_FrameInfo* info) {
    ReadSession* r = ReadRow(engine, session);
    uint8_t rec[kRecordSize];
    if (!r || !info || !CurrentOf(engine, *r, rec)) return MDB_RET_FAIL;
    FillInfo(engine, rec, info);
    return MDB_RET_OK;
}

uint8_t MDB_ReadFrame(MDB* engine, int session, uint8_t* buffer, uint32_t* length, int step,
                      MDB_FrameInfo* info) {
    if (!buffer || !length) return MDB_RET_FAIL;
    return ReadCurrent(engine, session, buffer, length, nullptr, nullptr, step, info);
}

uint8_t MDB_ReadFrameTo(MDB* engine, int session, MDB_BufferProvider provider, void* user, int step,
                        MDB_FrameInfo* info) {
    if (!provider) return MDB_RET_FAIL;
    return ReadCurrent(engine, session, nullptr, nullptr, provider, user, step, info);
}

// Looks for the first frame at or after `start` and returns its time if it is not later than
// `end`, otherwise a zero time. The session is really moved by this, even when the frame found
// lies outside the range.
MDB_Time MDB_FindFrameInRange(MDB* engine, int session, MDB_Time start, MDB_Time end) {
    ReadSession* r = ReadRow(engine, session);
    if (!r) return {};
    const uint32_t base = engine->baseSeconds;
    const MDB_Time t{start.msec, start.sec >= base ? start.sec - base : 0};
    uint8_t rec[kRecordSize];
    const DamageWatch watch(engine, *r);
    if (!SeekSession(engine, *r, t) || !CurrentOf(engine, *r, rec)) return {};
    MDB_Time found = GetTime(rec);
    found.sec += base;
    // `found` has the base added back, so it compares with the caller's absolute times. The first
    // test catches the case where SeekSession fell back to a last frame earlier than `start`.
    if (MDB_TimeLess(found, start) || TimeAfter(found, end)) return {};
    return found;
}

uint8_t MDB_GetChannelFormat(MDB* engine, int session, uint16_t* channelId, uint8_t* mediaType,
                             uint8_t* formatByte) {
    ReadSession* r = ReadRow(engine, session);
    if (!r || !r->positioned || r->path.depth == 0) return MDB_RET_FAIL;
    NodeView v;
    // Works on a copy of the node, because LoadNode writes to the node it is given.
    PathNode n = r->path.Leaf();
    if (!LoadNode(engine, r->path.store, &n, r->cls, &v)) {
        Log("Get index cache error on get current frame info for channel %d,%d for file %lx", r->channelId,
            r->mediaType, static_cast<unsigned long>(n.file));
        return MDB_RET_FAIL;
    }
    if (channelId) *channelId = r->channelId;
    if (mediaType) *mediaType = r->mediaType;
    // Byte 1 of a leaf is the format byte its write session stored, so the answer holds for the
    // current position and may differ elsewhere in the channel.
    if (formatByte) *formatByte = v.data[1];
    return MDB_RET_OK;
}

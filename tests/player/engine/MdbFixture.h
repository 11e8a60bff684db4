// Builds media-database stores on disk straight from the file layouts,
// without the engine: start indexes, index trees (level-0 files with their
// leaves, upper files with their groups), data files and DIGEST. Trees may
// be built with small leaves and groups, so that a few frames already make
// trees of several files and levels. Damage is then done to the files by
// hand.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace mdbfix {

namespace fs = std::filesystem;

inline constexpr uint32_t kBlock = 40960;
inline constexpr uint32_t kFull = 16777216;

struct Rec {
    uint32_t msec = 0, sec = 0, file = 0, offset = 0, length = 0;
    uint8_t type = 1;
};

struct FrameSpec {
    uint32_t msec = 0, sec = 0;
    uint32_t length = 0;
    uint8_t type = 1;                             // 16 or less: key frame
    const std::vector<uint8_t>* bytes = nullptr;  // the frame's bytes (else a pattern of `length`)
};

// How a tree is cut: records per leaf, leaves per level-0 file, children per
// group, groups per upper file.
struct Shape {
    uint32_t perLeaf = 1279;
    uint32_t leaves = 409;
    uint32_t perGroup = 1705;
    uint32_t groups = 409;
};

// The bytes of frame `index`: a pattern a reader can check.
inline uint8_t FrameByte(uint32_t index, uint32_t at) {
    return static_cast<uint8_t>(index * 7 + at);
}

inline void Le16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Le32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void LeTime(uint8_t* p, uint32_t msec, uint32_t sec) {
    Le32(p, msec);
    Le32(p + 4, sec);
}

inline std::vector<uint8_t> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteAll(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Overwrites bytes at `offset` (the file keeps its size unless they pass its end).
inline void Patch(const fs::path& p, uint32_t offset, const std::vector<uint8_t>& bytes) {
    const int fd = ::open(p.c_str(), O_WRONLY);
    if (fd < 0) return;
    [[maybe_unused]] ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    ::close(fd);
}

class Store {
public:
    explicit Store(fs::path dir, uint8_t minor = 3, uint8_t protectedFlag = 0, bool fill = true)
        : m_dir(std::move(dir)), m_minor(minor), m_protected(protectedFlag), m_fill(fill) {
        fs::create_directories(m_dir);
    }

    const fs::path& Dir() const { return m_dir; }
    std::string Path() const { return m_dir.string() + "/"; }
    uint32_t Next() { return ++m_counter; }
    void SetCounter(uint32_t n) { m_counter = n; }

    fs::path FileOf(uint32_t n) const {
        char tail[40];
        std::snprintf(tail, sizeof tail, "%08x/%08x/%08x", n & 0xFFC00000u, n & 0x003FF000u, n);
        return m_dir / tail;
    }

    // Writes the frames back to back into data files of 16 MiB (a new file
    // when a frame would pass the end, or after `perFile` frames when given)
    // → their records.
    std::vector<Rec> WriteData(const std::vector<FrameSpec>& frames, uint32_t perFile = 0) {
        std::vector<Rec> recs;
        uint32_t file = 0, at = 0;
        std::vector<uint8_t> content;
        auto close = [&] {
            if (!file) return;
            if (m_fill) content.resize(kFull, 0);
            WriteFile(file, content);
        };
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const FrameSpec& f = frames[i];
            if (!file || at + f.length > kFull || (perFile && i % perFile == 0)) {
                close();
                file = Next();
                at = 0;
                content.clear();
            }
            if (f.bytes)
                content.insert(content.end(), f.bytes->begin(), f.bytes->end());
            else
                for (uint32_t k = 0; k < f.length; ++k)
                    content.push_back(FrameByte(static_cast<uint32_t>(i), k));
            recs.push_back({f.msec, f.sec, file, at, f.length, f.type});
            at += f.length;
        }
        close();
        return recs;
    }

    // Builds one channel's tree over the records and adds its start-index
    // entry → the top file's number.
    uint32_t WriteTree(uint16_t channel, uint8_t media, uint8_t format, const std::vector<Rec>& recs,
                       Shape shape = {}) {
        struct Child {
            Rec first, last;
            uint32_t file;
        };
        std::vector<Child> level;
        for (std::size_t i = 0; i < recs.size();) {
            const uint32_t number = Next();
            std::map<uint32_t, std::vector<uint8_t>> blocks;
            std::vector<uint8_t> table(8 + 24 * (shape.leaves + 1), 0);
            table[0] = 5;
            table[1] = format;
            uint32_t leaf = 0;
            const std::size_t fileFirst = i;
            while (i < recs.size() && leaf < shape.leaves) {
                ++leaf;
                std::vector<uint8_t> b(4, 0);
                b[0] = 2;
                b[1] = format;
                const std::size_t from = i;
                for (uint32_t k = 0; k < shape.perLeaf && i < recs.size(); ++k, ++i)
                    AppendRecord(&b, recs[i]);
                uint8_t* en = table.data() + 8 + 24 * leaf;
                LeTime(en, recs[from].msec, recs[from].sec);
                LeTime(en + 8, recs[i - 1].msec, recs[i - 1].sec);
                Le32(en + 16, static_cast<uint32_t>(b.size()));
                blocks[leaf] = b;
            }
            Le16(table.data() + 4, 1);
            Le16(table.data() + 6, leaf);
            table.resize(8 + 24 * (leaf + 1));
            blocks[0] = table;
            WriteIndexFile(number, blocks);
            level.push_back({recs[fileFirst], recs[i - 1], number});
        }
        uint32_t top = 0;
        do {
            std::vector<Child> above;
            for (std::size_t i = 0; i < level.size();) {
                const uint32_t number = Next();
                std::map<uint32_t, std::vector<uint8_t>> blocks;
                std::vector<uint8_t> table(32 + 24 * (shape.groups + 1), 0);
                table[0] = 4;
                table[1] = media;
                Le16(table.data() + 2, channel);
                uint32_t group = 0;
                const std::size_t fileFirst = i;
                while (i < level.size() && group < shape.groups) {
                    ++group;
                    std::vector<uint8_t> g(24, 0);
                    g[0] = 1;
                    g[1] = media;
                    Le16(g.data() + 2, channel);
                    const std::size_t from = i;
                    for (uint32_t k = 0; k < shape.perGroup && i < level.size(); ++k, ++i) {
                        uint8_t c[24] = {};
                        LeTime(c, level[i].first.msec, level[i].first.sec);
                        LeTime(c + 8, level[i].last.msec, level[i].last.sec);
                        Le32(c + 16, level[i].file);
                        g.insert(g.end(), c, c + 24);
                    }
                    LeTime(g.data() + 8, level[from].first.msec, level[from].first.sec);
                    LeTime(g.data() + 16, level[i - 1].last.msec, level[i - 1].last.sec);
                    uint8_t* en = table.data() + 32 + 24 * group;
                    LeTime(en, level[from].first.msec, level[from].first.sec);
                    LeTime(en + 8, level[i - 1].last.msec, level[i - 1].last.sec);
                    Le32(en + 16, static_cast<uint32_t>(g.size()));
                    blocks[group] = g;
                }
                LeTime(table.data() + 8, level[fileFirst].first.msec, level[fileFirst].first.sec);
                LeTime(table.data() + 16, level[i - 1].last.msec, level[i - 1].last.sec);
                Le16(table.data() + 24, 1);
                Le16(table.data() + 26, group);
                table.resize(32 + 24 * (group + 1));
                blocks[0] = table;
                WriteIndexFile(number, blocks);
                above.push_back({level[fileFirst].first, level[i - 1].last, number});
            }
            level = above;
            top = level.front().file;
        } while (level.size() > 1);
        m_entries.push_back({top, channel, media});
        return top;
    }

    // Writes the start index (and its ".bak" with the same bytes when asked).
    void SaveStart(const std::string& name = "IDXSTART", bool bak = false) const {
        WriteAll(m_dir / name, StartBytes());
        if (bak) WriteAll(m_dir / (name + ".bak"), StartBytes());
    }

    std::vector<uint8_t> StartBytes() const {
        std::vector<uint8_t> b(8, 0);
        Le16(b.data(), 1);
        b[2] = m_minor;
        b[3] = m_protected;
        for (const auto& e : m_entries) {
            uint8_t en[8] = {};
            Le32(en, e.top);
            Le16(en + 4, e.channel);
            en[6] = e.media;
            b.insert(b.end(), en, en + 8);
        }
        return b;
    }

    void AddRawEntry(uint32_t top, uint16_t channel, uint8_t media) {
        m_entries.push_back({top, channel, media});
    }

private:
    struct Entry {
        uint32_t top;
        uint16_t channel;
        uint8_t media;
    };

    static void AppendRecord(std::vector<uint8_t>* b, const Rec& r) {
        uint8_t rec[32] = {};
        LeTime(rec, r.msec, r.sec);
        Le32(rec + 12, r.file);
        Le32(rec + 16, r.offset);
        Le32(rec + 20, r.length);
        rec[24] = r.type;
        b->insert(b->end(), rec, rec + 32);
    }

    void WriteFile(uint32_t n, const std::vector<uint8_t>& bytes) {
        fs::create_directories(FileOf(n).parent_path());
        WriteAll(FileOf(n), bytes);
    }

    // The 16-MiB fill of a new index file: per 40 KiB, 1 KiB of 0x0B, 38 KiB
    // of the piece group's ordinal, 1 KiB of 0x0E.
    static std::vector<uint8_t> Fill() {
        std::vector<uint8_t> f(kFull);
        for (uint32_t piece = 0; piece < kFull / 1024; ++piece) {
            const uint32_t k = piece % 40;
            const uint8_t v = k == 0 ? 0x0B : k == 39 ? 0x0E : static_cast<uint8_t>(piece / 40 + 1);
            std::memset(f.data() + piece * 1024, v, 1024);
        }
        return f;
    }

    void WriteIndexFile(uint32_t n, const std::map<uint32_t, std::vector<uint8_t>>& blocks) {
        std::vector<uint8_t> bytes;
        if (m_fill) bytes = Fill();
        for (const auto& [k, b] : blocks) {
            const std::size_t at = std::size_t{k} * kBlock;
            if (bytes.size() < at + b.size()) bytes.resize(at + b.size(), 0);
            std::memcpy(bytes.data() + at, b.data(), b.size());
        }
        WriteFile(n, bytes);
    }

    fs::path m_dir;
    uint8_t m_minor;
    uint8_t m_protected;
    bool m_fill;
    uint32_t m_counter = 0x10000;
    std::vector<Entry> m_entries;
};

// Frames at a steady pace: `count` frames from `sec`, `stepMs` apart, a key
// frame every `gop` frames.
inline std::vector<FrameSpec> Paced(uint32_t count, uint32_t sec, uint32_t stepMs, uint32_t gop,
                                    uint32_t length, uint32_t firstMs = 0) {
    std::vector<FrameSpec> f;
    uint64_t ms = uint64_t{sec} * 1000 + firstMs;
    for (uint32_t i = 0; i < count; ++i, ms += stepMs)
        f.push_back({static_cast<uint32_t>(ms % 1000), static_cast<uint32_t>(ms / 1000), length,
                     static_cast<uint8_t>(i % gop == 0 ? 1 : 17)});
    return f;
}

// Every regular file below `dir` with its bytes and modification time.
struct Snapshot {
    std::map<std::string, std::pair<std::vector<uint8_t>, int64_t>> files;
    bool operator==(const Snapshot&) const = default;
};
inline Snapshot Take(const fs::path& dir) {
    Snapshot s;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        struct stat st {};
        ::stat(e.path().c_str(), &st);
        s.files[fs::relative(e.path(), dir).string()] = {
            ReadAll(e.path()), int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
    }
    return s;
}

}  // namespace mdbfix

/*
 * Maps integer indexes to export writers in one table shared by all callers. Creation puts a
 * writer into the first free entry; writes borrow a shared reference under the table lock and do
 * their file work after releasing it. Closing and aborting first take the writer out of the table,
 * so later calls with that index are refused until the entry is used again. AviFile_Init must come
 * first, since the table has no entries before it.
 */
#include "session/media/AviFile.h"

#include <memory>
#include <mutex>
#include <vector>

namespace {

// One entry of the file table: an output of the shared AVI writer.
using AviFileWriter = AviExportFile;

struct AviFileTable {
    std::mutex lock;
    int users = 0;
    std::vector<std::shared_ptr<AviFileWriter>> entries;
};

AviFileTable& AviFiles() {
    static AviFileTable table;
    return table;
}

// The returned reference keeps the writer alive even if another thread closes the entry during the
// call. Null stands for a bad index, a free entry or a table that is shut down.
std::shared_ptr<AviFileWriter> AviFileEntry(int index) {
    AviFileTable& t = AviFiles();
    std::lock_guard lk(t.lock);
    if (index < 0 || static_cast<size_t>(index) >= t.entries.size()) return nullptr;
    return t.entries[static_cast<size_t>(index)];
}

// Takes the entry out of the table: the caller finishes it.
std::shared_ptr<AviFileWriter> AviFileTake(int index) {
    AviFileTable& t = AviFiles();
    std::lock_guard lk(t.lock);
    if (index < 0 || static_cast<size_t>(index) >= t.entries.size()) return nullptr;
    // The move leaves null behind, which frees the entry at once; of two threads closing the same
    // index only one gets the writer.
    return std::move(t.entries[static_cast<size_t>(index)]);
}

}  // namespace

int AviFile_Init(int count) {
    AviFileTable& t = AviFiles();
    std::lock_guard lk(t.lock);
    // Later calls only add a user; their count is ignored and the open entries stay as they are.
    if (t.users++ == 0) t.entries.assign(static_cast<size_t>(count > 0 ? count : 10), nullptr);
    return 0;
}

int AviFile_Shutdown() {
    AviFileTable& t = AviFiles();
    std::vector<std::shared_ptr<AviFileWriter>> open;
    {
        std::lock_guard lk(t.lock);
        if (t.users == 0 || --t.users > 0) return 0;
        // Swapped out under the lock and closed after it, so finishing the files does not hold the
        // table.
        open.swap(t.entries);
    }
    for (auto& entry : open)
        if (entry) entry->Close();
    return 0;
}

int AviFile_Create(const char* folder, const char* name, int codec, int /*frameRate*/, int width, int height,
                   uint64_t sizeLimit, uint32_t durationLimit, unsigned flags,
                   const AviFileInformation* information) {
    if (!folder || !name || width == 0 || height == 0) return AVI_REFUSED;
    // Codec -1 skips this check; another codec must have a four-character code.
    if (codec != -1 && AviVideoFourCc(static_cast<uint16_t>(codec)) == 0) return AVI_REFUSED;
    AviExportOptions o;
    o.folder = folder;
    o.name = name;
    o.sizeLimit = sizeLimit;
    o.durationLimit = durationLimit;
    // Bits other than the three end conditions are masked off.
    o.endOn = flags & (AVI_END_ON_FORMAT | AVI_END_ON_SIZE | AVI_END_ON_DURATION);
    if (information) {
        o.timeZone = information->timeZone;
        o.summerTime = information->summerTime;
        o.digest = information->digest;
        o.splitOnTimeJump = information->splitOnTimeJump;
        o.expectedEntries = information->expectedEntries;
    }
    AviFileTable& t = AviFiles();
    // Held through Create, so two callers cannot pick the same entry. Lookups for other outputs
    // wait meanwhile.
    std::lock_guard lk(t.lock);
    for (size_t i = 0; i < t.entries.size(); ++i) {
        if (t.entries[i]) continue;
        // Moving the options inside the loop is sound because this pass returns either way.
        auto file = std::make_shared<AviFileWriter>(std::move(o));
        const int r = file->Create();
        // The entry is assigned only after success, so a failed creation leaves it free.
        if (r != AVI_WRITTEN) return r;
        t.entries[i] = std::move(file);
        return static_cast<int>(i);
    }
    // Reached when all entries are taken or the table is empty.
    return AVI_REFUSED;
}

int AviFile_WriteVideo(int index, const uint8_t* data, uint32_t length, int key, int codec, int /*width*/,
                       int /*height*/, uint32_t seconds, uint32_t milliseconds) {
    const auto file = AviFileEntry(index);
    if (!file) return AVI_REFUSED;
    return file->WriteVideo(data, length, key != 0, static_cast<uint16_t>(codec), seconds, milliseconds);
}

int AviFile_WriteAudio(const uint8_t* data, int index, uint32_t length, int codec, int channels,
                       int sampleRate, int bitsPerSample, const uint8_t* config, uint32_t configLength) {
    const auto file = AviFileEntry(index);
    // Negative values are refused before the unsigned casts, where -1 channels would become 65535.
    if (!file || channels < 0 || sampleRate < 0 || bitsPerSample < 0) return AVI_REFUSED;
    return file->WriteAudio(data, length, static_cast<uint16_t>(codec), static_cast<uint16_t>(channels),
                            static_cast<uint32_t>(sampleRate), static_cast<uint16_t>(bitsPerSample), config,
                            configLength);
}

int AviFile_Close(int index) {
    const auto file = AviFileTake(index);
    if (!file) return AVI_REFUSED;
    const int r = file->Close();
    // Only a failed write is passed on. Other results, such as that of an output that had already
    // ended, count as success because the entry is free now.
    return r == AVI_WRITE_FAILED ? r : AVI_WRITTEN;
}

int AviFile_Abort(int index) {
    const auto file = AviFileTake(index);
    if (!file) return AVI_REFUSED;
    file->Abort();
    return AVI_WRITTEN;
}

// Leaves the entry in the table: the output stays open for writing and still has to be closed.
int AviFile_StopFill(int index) {
    const auto file = AviFileEntry(index);
    if (!file) return AVI_REFUSED;
    file->StopFill();
    return AVI_WRITTEN;
}

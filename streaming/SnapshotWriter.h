// Writes snapshot pictures as bitmap files on its own thread, in the order
// they were handed in, and reports each one on the UI thread afterwards.
#pragma once

#include <QObject>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace dravik {

// <folder>/<name>.bmp, the separator added when the folder lacks one; the
// extension is always the lower-case ".bmp".
std::filesystem::path BitmapPath(const QString& folder, const QString& name);

class SnapshotWriter {
public:
    struct Item {
        std::filesystem::path path;
        int width = 0;
        int height = 0;
        std::vector<uint8_t> bgr;  // empty: report only (the picture never came)
        // Writes the picture into `bgr` on the writer's thread, in place of a
        // `bgr` handed in (false: not written).
        std::function<bool(uint8_t* out)> toBgr;
        std::function<void(bool written)> done;  // run on the receiver's thread
    };

    explicit SnapshotWriter(QObject* receiver);
    ~SnapshotWriter();  // Stop()
    void Add(Item item);
    // Writes what is queued, then ends the thread; reports still queued to
    // the UI thread are dropped with the receiver.
    void Stop();

private:
    void Run();

    QObject* m_receiver;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Item> m_items;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace dravik

#include "streaming/SnapshotWriter.h"

#include "core/BMP_WriteFile24.h"
#include "platform/rt/PrivateFiles.h"

#include <QMetaObject>

#include <algorithm>

namespace dravik {

std::filesystem::path BitmapPath(const QString& folder, const QString& name) {
    std::filesystem::path p(folder.toStdString());
    p /= (name + QStringLiteral(".bmp")).toStdString();
    return p;
}

SnapshotWriter::SnapshotWriter(QObject* receiver) : m_receiver(receiver), m_thread([this] { Run(); }) {}

SnapshotWriter::~SnapshotWriter() {
    Stop();
}

void SnapshotWriter::Add(Item item) {
    {
        std::lock_guard g(m_lock);
        if (m_stop) return;
        m_items.push_back(std::move(item));
    }
    m_wake.notify_one();
}

void SnapshotWriter::Stop() {
    {
        std::lock_guard g(m_lock);
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) m_thread.join();
}

void SnapshotWriter::Run() {
    for (;;) {
        Item item;
        {
            std::unique_lock g(m_lock);
            m_wake.wait(g, [this] { return m_stop || !m_items.empty(); });
            if (m_items.empty()) return;
            item = std::move(m_items.front());
            m_items.pop_front();
        }
        bool written = false;
        if (item.toBgr) {
            item.bgr.resize(size_t(std::max(item.width, 0)) * size_t(std::max(item.height, 0)) * 3);
            if (item.bgr.empty() || !item.toBgr(item.bgr.data())) item.bgr.clear();
            item.toBgr = nullptr;  // lets go of the picture before the file is written
        }
        if (!item.bgr.empty()) {
            rt::MakeFolders(item.path.parent_path());
            written = BMP_WriteFile24(item.width, item.height, item.path, item.bgr.data()) == 0;
        }
        if (item.done)
            QMetaObject::invokeMethod(
                m_receiver, [done = std::move(item.done), written] { done(written); }, Qt::QueuedConnection);
    }
}

}  // namespace dravik

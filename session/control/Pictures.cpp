#include "session/control/Pictures.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/rt/PrivateFiles.h"
#include "session/VornControlCOM.h"
#include "session/control/ClockWait.h"
#include "session/control/CommandIds.h"
#include "session/control/XmlRead.h"

// ------------------------------------------------------------ snapshots

int SnapshotTable::Add(int service, DrawCOM* sink, int channel, int time, long id, int64_t now) {
    std::lock_guard lk(m_lock);
    for (int i = 0; i < kSnapshotRequests; ++i) {
        SnapshotRequest& e = m_entries[static_cast<std::size_t>(i)];
        if (e.sink || e.drawing) continue;
        e = SnapshotRequest{service, channel, false, false, time, id, sink, now};
        return i;
    }
    return -2;
}

void SnapshotTable::FreeLocked(std::unique_lock<std::mutex>& lock, SnapshotRequest& e) {
    // A draw into the object runs outside the lock: the entry goes only
    // after it, so the object is never used once its request is freed.
    m_drawn.wait(lock, [&] { return !e.drawing; });
    e = SnapshotRequest{};
}

void SnapshotTable::Free(int index) {
    if (index < 0 || index >= kSnapshotRequests) return;
    std::unique_lock lk(m_lock);
    FreeLocked(lk, m_entries[static_cast<std::size_t>(index)]);
}

long SnapshotTable::Cancel(long id) {
    std::unique_lock lk(m_lock);
    if (id == 0) {
        for (SnapshotRequest& e : m_entries) FreeLocked(lk, e);
        return 1;
    }
    for (SnapshotRequest& e : m_entries)
        if (e.sink && e.id == id) {
            FreeLocked(lk, e);
            return 1;
        }
    return -1;
}

int SnapshotTable::pcc_MatchSnapshotFrame(int service, int channel, int64_t frameTime,
                                          const unsigned char* rgb, int width, int height) {
    SnapshotRequest* found = nullptr;
    DrawCOM* sink = nullptr;
    {
        std::lock_guard lk(m_lock);
        for (SnapshotRequest& e : m_entries) {
            if (!e.sink || e.answered || e.drawing || e.service != service || e.channel != channel) continue;
            if (frameTime < e.time - kSnapshotEarlySec || frameTime > e.time + kSnapshotLateSec) continue;
            found = &e;
            sink = e.sink;
            e.drawing = true;
            break;
        }
    }
    if (!found) return 0;
    sink->DrawSnapshot(rgb, width, height);
    {
        std::lock_guard lk(m_lock);
        found->drawing = false;
        found->answered = true;
    }
    m_drawn.notify_all();
    return 1;
}

std::vector<std::pair<long, int>> SnapshotTable::Collect(int64_t now) {
    std::vector<std::pair<long, int>> done;
    std::unique_lock lk(m_lock);
    for (SnapshotRequest& e : m_entries) {
        if (!e.sink || e.drawing) continue;
        if (e.answered) {
            done.emplace_back(e.id, 1);
        } else if (e.requested + kSnapshotWaitSec < now) {
            done.emplace_back(e.id, -3);
        } else {
            continue;
        }
        FreeLocked(lk, e);
    }
    return done;
}

// ------------------------------------------------------------ map pictures

int MapPictures::Begin(bool blocking, int service, int group, const std::string& path) {
    std::lock_guard lk(m_lock);
    const std::string p = path.empty() ? std::string(1, '\0') : path.substr(0, 255);
    if (blocking) {
        // Record 0 serves the blocking request whether or not it was free:
        // a late reply to an earlier one is still written and reported.
        m_records[0] = {service, group, p};
        m_blocking = true;
        return 0;
    }
    for (int i = 1; i < kMapPicRecords; ++i)
        if (m_records[static_cast<std::size_t>(i)].path.empty()) {
            m_records[static_cast<std::size_t>(i)] = {service, group, p};
            return i;
        }
    return -2;
}

void MapPictures::Drop(int index) {
    std::lock_guard lk(m_lock);
    if (index < 0 || index >= kMapPicRecords) return;
    m_records[static_cast<std::size_t>(index)] = {};
    if (index == 0) m_blocking = false;
}

bool MapPictures::WaitBlocking(int seconds) {
    std::unique_lock lk(m_lock);
    return WaitOnClock(m_answered, lk, std::chrono::seconds(seconds), [&] { return !m_blocking; });
}

bool MapPictures::ReceiveMapPic(int service, const char* body, std::size_t length,
                                std::vector<uint8_t>& out) {
    ParsedXml xml(body, length);
    if (!xml.ok()) return false;
    const pugi::xml_node root = xml.root();
    const int ret = AttrInt(root, "RET", -1), bytes = ElemInt(root, "Length", 0),
              node = ElemInt(root, "Node", -1);
    const std::string ext = SafePictureExtension(ElemText(root, "PicFile", 6));

    std::unique_lock lk(m_lock);
    int index = -1;
    // The reply answers a request of its own service only.
    for (int i = 0; i < kMapPicRecords && index < 0; ++i) {
        const MapPicRequest& r = m_records[static_cast<std::size_t>(i)];
        if (!r.path.empty() && r.group == node && r.service == service) index = i;
    }
    if (index < 0) return false;
    MapPicRequest& r = m_records[static_cast<std::size_t>(index)];
    std::string path(r.path.c_str());
    const bool named = !path.empty();
    int result;
    if (ret != 0) {
        result = -2;
    } else if (bytes <= 0) {
        result = -5;
    } else {
        if (path.size() + ext.size() <= 255) path += ext;
        const std::string_view all(body, length), end = "</RESPONSE>";
        const std::size_t at = all.find(end);
        const std::size_t start = at == std::string_view::npos ? length : at + end.size() + 1;
        if (start > length || length - start < static_cast<std::size_t>(bytes)) {
            result = -5;
        } else if (FILE* f = named ? rt::CreateFile(path, "wb") : nullptr) {
            const bool ok = std::fwrite(body + start, 1, static_cast<std::size_t>(bytes), f) ==
                            static_cast<std::size_t>(bytes);
            result = std::fclose(f) == 0 && ok ? 1 : -50;
        } else {
            result = -50;
        }
    }
    out.assign(kMapPicRecordSize, 0);
    const int32_t words[3] = {r.service, r.group, result};
    std::memcpy(out.data(), words, sizeof words);
    std::memcpy(out.data() + 12, path.data(), std::min<std::size_t>(path.size(), 255));
    r = {};
    if (index == 0) {
        m_blocking = false;
        m_answered.notify_all();
    }
    return true;
}

std::string SafePictureExtension(const std::string& text) {
    std::string s;
    for (char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
            c == '_' || c == '-')
            s += c;
    for (std::size_t at; (at = s.find("..")) != std::string::npos;) s.erase(at, 1);
    return s.substr(0, 6);
}

std::vector<std::string> MapPictureParts(int group, const std::string& bytes) {
    std::vector<std::string> parts;
    const std::size_t count = (bytes.size() + kMapPicPartSize - 1) / kMapPicPartSize;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t n = std::min(kMapPicPartSize, bytes.size() - i * kMapPicPartSize);
        std::string part = "<CMD ID=\"" + std::to_string(MAP_SETPICTURE) + "\"><Param><GroupID>" +
                           std::to_string(group) + "</GroupID><Length>" + std::to_string(n) +
                           "</Length><Part>" + std::to_string(i) + "</Part><PartNum>" +
                           std::to_string(count) + "</PartNum></Param></CMD>";
        part.push_back('\0');
        part.append(bytes, i * kMapPicPartSize, n);
        parts.push_back(std::move(part));
    }
    return parts;
}

int pcc_ReadSnapshotAnswerFile(const std::string& path, SnapshotAnswer* answer) {
    if (!answer) return -1;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    std::string all;
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) all.append(buf, n);
    std::fclose(f);
    const std::string_view head = std::string_view(all).substr(0, 127);
    const std::size_t end = head.find("\r\n\r\n");
    if (end == std::string_view::npos) return -1;
    const std::string_view header = head.substr(0, end + 2);
    auto field = [&](std::string_view name) -> std::string_view {
        const std::size_t at = header.find(name);
        if (at == std::string_view::npos) return {};
        const std::size_t from = at + name.size(), eol = header.find("\r\n", from);
        return header.substr(from, eol - from);
    };
    static const struct {
        const char* type;
        int codec;
    } kKinds[] = {{"image/jpeg", 256}, {"image/mpeg4", 768}, {"image/h264", 1024}};
    const std::string_view type = field("Content-Type: ");
    int codec = 0;
    for (const auto& k : kKinds)
        if (type == k.type) codec = k.codec;
    const std::string_view lengthText = field("Content-Length: ");
    if (!codec || lengthText.empty()) return -1;
    const long long length = XMLU_ToInt(std::string(lengthText).c_str());
    const std::size_t start = end + 4;
    if (length < 0 || all.size() - start < static_cast<unsigned long long>(length)) return -1;
    answer->codec = codec;
    answer->time = XMLU_ToInt(std::string(field("TimeStamp: ")).c_str());
    answer->data = all.substr(start, static_cast<std::size_t>(length));
    return 0;
}

#include "client/events/SyncEventArray.h"

#include <utility>

std::vector<std::string> g_SyncEventArray{std::string()};

namespace {

std::size_t g_dropped = 0;

}  // namespace

namespace SyncEventArray {

void Reset() {
    g_SyncEventArray.assign(1, std::string());
}

bool Empty() {
    return g_SyncEventArray.empty() || (g_SyncEventArray.size() == 1 && g_SyncEventArray[0].empty());
}

void Append(std::string entry) {
    if (Empty()) {
        g_SyncEventArray.assign(1, std::move(entry));
        return;
    }
    if (g_SyncEventArray.size() >= kMaxEntries) {
        g_SyncEventArray.erase(g_SyncEventArray.begin());
        ++g_dropped;
    }
    g_SyncEventArray.push_back(std::move(entry));
}

std::size_t TakeDropped() {
    return std::exchange(g_dropped, 0);
}

std::string TakeFirst() {
    if (Empty()) return {};
    std::string first = std::move(g_SyncEventArray.front());
    if (g_SyncEventArray.size() > 1)
        g_SyncEventArray.erase(g_SyncEventArray.begin());
    else
        g_SyncEventArray[0].clear();
    return first;
}

}  // namespace SyncEventArray

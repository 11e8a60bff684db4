#include "client/events/SyncEventArray.h"

std::vector<std::string> g_SyncEventArray{std::string()};

namespace SyncEventArray {

void Reset() {
    g_SyncEventArray.assign(1, std::string());
}

bool Empty() {
    return g_SyncEventArray.empty() || (g_SyncEventArray.size() == 1 && g_SyncEventArray[0].empty());
}

void Append(std::string entry) {
    if (Empty())
        g_SyncEventArray.assign(1, std::move(entry));
    else
        g_SyncEventArray.push_back(std::move(entry));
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

// Checks on a frame cache's node lists, shared by the cache and pool tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MP_Cache.h"

namespace mptest {

// Every node of the cache is in exactly one of its four lists (free,
// writer, ready, dropped) and its state matches the list. Empty when the
// cache is sound, else a description of the first fault.
inline std::string CheckNodeLists(int cacheId) {
    FrameCache* c = mp_GetCache(cacheId);
    if (!c) return "no such cache";
    auto lk = mp_CacheLock(c);
    std::vector<int> seen(c->nodeCount, 0);
    std::string fault;
    auto walk = [&](const mp_list::DList<FrameNode>& list, int16_t state, const char* name) {
        list.ForEach([&](FrameNode* n) {
            const auto i = n - c->nodes;
            if (i < 0 || i >= c->nodeCount) {
                fault = std::string("foreign node on the ") + name + " list";
                return;
            }
            ++seen[static_cast<size_t>(i)];
            if (n->state != state && fault.empty())
                fault = std::string("node ") + std::to_string(i) + " on the " + name + " list has state " +
                        std::to_string(n->state);
        });
    };
    walk(c->freeList, MP_NODE_FREE, "free");
    walk(c->writerList, MP_NODE_WRITER, "writer");
    walk(c->readyList, MP_NODE_READY, "ready");
    walk(c->droppedList, MP_NODE_DROPPED, "dropped");
    for (size_t i = 0; i < seen.size() && fault.empty(); ++i)
        if (seen[i] != 1)
            fault = "node " + std::to_string(i) + " is on " + std::to_string(seen[i]) + " lists";
    return fault;
}

}  // namespace mptest

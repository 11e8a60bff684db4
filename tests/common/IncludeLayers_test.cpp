// The sub-folders of common/ include each other in one direction only
// (runtime at the bottom, then config, then startup and ui): a cycle between
// two of them would let every change below ripple back up.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Graph = std::map<std::string, std::set<std::string>>;

// Sub-folder -> the other sub-folders of common/ its sources include.
Graph IncludeGraph(const fs::path& common) {
    static const std::regex include(R"re(^\s*#\s*include\s*"common/([A-Za-z0-9_]+)/)re");
    Graph graph;
    for (const auto& folder : fs::directory_iterator(common)) {
        if (!folder.is_directory()) continue;
        const std::string from = folder.path().filename().string();
        graph[from];
        for (const auto& file : fs::recursive_directory_iterator(folder.path())) {
            const auto ext = file.path().extension();
            if (ext != ".h" && ext != ".cpp") continue;
            std::ifstream in(file.path());
            std::string line;
            std::smatch m;
            while (std::getline(in, line)) {
                if (std::regex_search(line, m, include) && m[1] != from) graph[from].insert(m[1]);
            }
        }
    }
    return graph;
}

// One cycle of the graph as "a -> b -> a", or empty when there is none.
std::string FindCycle(const Graph& graph) {
    std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
    std::vector<std::string> path;
    std::string cycle;
    std::function<bool(const std::string&)> visit = [&](const std::string& node) {
        state[node] = 1;
        path.push_back(node);
        const auto it = graph.find(node);
        if (it != graph.end()) {
            for (const auto& next : it->second) {
                if (state[next] == 1) {
                    auto start = std::find(path.begin(), path.end(), next);
                    for (; start != path.end(); ++start) cycle += *start + " -> ";
                    cycle += next;
                    return true;
                }
                if (state[next] == 0 && visit(next)) return true;
            }
        }
        path.pop_back();
        state[node] = 2;
        return false;
    };
    for (const auto& [node, edges] : graph) {
        if (state[node] == 0 && visit(node)) return cycle;
    }
    return {};
}

TEST(IncludeLayers, FindCycleSeesADirectAndALongerLoop) {
    EXPECT_EQ(FindCycle({{"a", {"b"}}, {"b", {}}}), "");
    EXPECT_EQ(FindCycle({{"a", {"b"}}, {"b", {"a"}}}), "a -> b -> a");
    EXPECT_EQ(FindCycle({{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}}), "a -> b -> c -> a");
}

TEST(IncludeLayers, CommonSubFoldersIncludeEachOtherWithoutACycle) {
    const Graph graph = IncludeGraph(fs::path(CADDOW_SOURCE_DIR) / "common");
    ASSERT_TRUE(graph.count("runtime") && graph.count("config"));
    EXPECT_EQ(FindCycle(graph), "");
    // The bottom layer reaches nothing else of common/.
    EXPECT_EQ(graph.at("runtime"), std::set<std::string>{});
}

}  // namespace

#include "session/media/MPR.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <tuple>

#include "core/MPM.h"
#include "session/media/MEDR.h"

namespace {

struct Server {
    std::string address;  // lower case
    uint16_t port = 0;
};

struct Buffer {
    int cache = -1;
    int links = 0;
};

struct Player {
    std::mutex lock;
    bool running = false;
    int users = 0;
    int nextServer = 1;
    std::map<int, Server> servers;
    std::map<std::tuple<int, int, uint32_t>, Buffer> buffers;
    int nextLink = 1;
    std::map<int, std::tuple<int, int, uint32_t>> links;
};

Player& P() {
    static Player p;
    return p;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

void DestroyBuffers(Player& p) {
    for (auto& [key, b] : p.buffers)
        if (b.cache > 0) mpm_DestroyCache(b.cache);
    p.buffers.clear();
    p.links.clear();
}

}  // namespace

bool MPR_Init(int, int, uint16_t) {
    Player& p = P();
    std::lock_guard lk(p.lock);
    ++p.users;
    p.running = true;
    return true;
}

void MPR_Shutdown() {
    Player& p = P();
    std::lock_guard lk(p.lock);
    // Counted: two session controls in one process each start the player.
    if (p.users > 0 && --p.users > 0) return;
    DestroyBuffers(p);
    p.servers.clear();
    p.running = false;
}

bool MPR_Running() {
    Player& p = P();
    std::lock_guard lk(p.lock);
    return p.running;
}

int MPR_SetServer(uint16_t port, const std::string& address, int, const std::string&, const std::string&) {
    Player& p = P();
    std::lock_guard lk(p.lock);
    if (!p.running || address.empty()) return -1;
    const std::string a = Lower(address);
    for (auto& [id, s] : p.servers)
        if (s.address == a && s.port == port) return id;
    const int id = p.nextServer++;
    p.servers[id] = {a, port};
    return id;
}

void MPR_RemoveServer(int serverId) {
    Player& p = P();
    std::lock_guard lk(p.lock);
    p.servers.erase(serverId);
}

int MPR_LinkBuffer(int serverId, int channel, int, uint32_t group) {
    Player& p = P();
    std::lock_guard lk(p.lock);
    if (!p.running || !p.servers.count(serverId)) return 0;
    const auto key = std::make_tuple(serverId, channel, group);
    Buffer& b = p.buffers[key];
    if (b.cache <= 0) {
        b.cache = MPM_Create_Media_Cache(16, 64);
        if (b.cache <= 0) {
            p.buffers.erase(key);
            return 0;
        }
    }
    ++b.links;
    const int link = p.nextLink++;
    p.links[link] = key;
    return link;
}

void MPR_UnlinkBuffer(int link) {
    Player& p = P();
    std::lock_guard lk(p.lock);
    auto it = p.links.find(link);
    if (it == p.links.end()) return;
    auto b = p.buffers.find(it->second);
    p.links.erase(it);
    if (b == p.buffers.end()) return;
    if (--b->second.links <= 0) {
        mpm_DestroyCache(b->second.cache);
        p.buffers.erase(b);
    }
}

int MPR_BufferCache(int link) {
    Player& p = P();
    std::lock_guard lk(p.lock);
    auto it = p.links.find(link);
    if (it == p.links.end()) return -1;
    auto b = p.buffers.find(it->second);
    return b == p.buffers.end() ? -1 : b->second.cache;
}

bool MPR_StartAudioPlay(uint32_t, int serverId, int) {
    Player& p = P();
    std::lock_guard lk(p.lock);
    return p.servers.count(serverId) > 0;  // audio output is not built yet
}

bool MPR_StopAudioPlay(int serverId, int, uint32_t) {
    Player& p = P();
    std::lock_guard lk(p.lock);
    return p.servers.count(serverId) > 0;
}

int MEDR_FindServer(const std::string& address, uint16_t port) {
    Player& p = P();
    std::lock_guard lk(p.lock);
    const std::string a = Lower(address);
    for (auto& [id, s] : p.servers)
        if (s.address == a && s.port == port) return id;
    return -1;
}

// A stand-in for the control behind the smaller members: services set by
// the test, every command and record kept.
#pragma once

#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "session/control/MemberPort.h"

// Waits (real time, at most 10 s) until `done` holds.
template <class Pred>
bool Eventually(Pred done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

struct FakeMemberPort : MemberPort {
    struct Sent {
        int service;
        std::string text;
        uint32_t tag;
    };
    struct Record {
        uint16_t type;
        std::vector<int32_t> words;
        std::string text;  // after the first word
    };
    bool Service(int id, ServiceFacts* facts) override {
        std::lock_guard lk(m);
        auto it = services.find(id);
        if (it == services.end()) return false;
        *facts = it->second;
        return true;
    }
    int Send(int service, const std::string& text, uint32_t tag) override {
        std::lock_guard lk(m);
        sent.push_back({service, text, tag});
        return sendResult;
    }
    void Post(uint16_t type, const void* data, uint32_t length) override {
        std::lock_guard lk(m);
        Record r{type, {}, {}};
        for (uint32_t i = 0; i + 4 <= length && i < 12; i += 4) {
            int32_t w;
            std::memcpy(&w, static_cast<const char*>(data) + i, 4);
            r.words.push_back(w);
        }
        if (length > 4) r.text.assign(static_cast<const char*>(data) + 4, length - 4);
        posted.push_back(r);
    }
    int CameraBackupRange(int service, const std::string& text, bool avi) override {
        std::lock_guard lk(m);
        cameraTexts.push_back(text);
        return cameraResult;
    }
    void AddRecorder(int id, int state = 9, int type = 0) {
        std::lock_guard lk(m);
        services[id] = ServiceFacts{state, type, "127.0.0.2", 9877, 80, "admin", "pw"};
    }
    std::vector<Sent> Sends() {
        std::lock_guard lk(m);
        return sent;
    }
    std::vector<Record> Posts() {
        std::lock_guard lk(m);
        return posted;
    }
    void Clear() {
        std::lock_guard lk(m);
        sent.clear();
        posted.clear();
    }

    std::mutex m;
    std::map<int, ServiceFacts> services;
    std::vector<Sent> sent;
    std::vector<Record> posted;
    std::vector<std::string> cameraTexts;
    int sendResult = 1;
    int cameraResult = 1;
};

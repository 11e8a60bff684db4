#include "common/runtime/Module_PublicFunction_Checks.h"

#include "common/runtime/StateReset.h"

#include "common/runtime/Module_Log.h"

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <utility>

int16_t g_bCheckDirBusy = 0;

namespace Module_PublicFunction {

namespace {

bool IsAddressPart(std::string_view part) {
    if (part.empty() || part.size() > 10) return false;
    long value = 0;
    for (const char c : part) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value <= 255;
}

}  // namespace

SystemTimes ReadSystemTimes(const std::string& procStatPath) {
    std::ifstream in(procStatPath);
    std::string line;
    if (!in || !std::getline(in, line) || line.rfind("cpu ", 0) != 0) {
        throw std::runtime_error("Cannot read the processor times");
    }
    std::istringstream fields(line.substr(4));
    std::uint64_t user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0;
    fields >> user >> nice >> system >> idle >> iowait >> irq >> softirq;
    if (!fields) throw std::runtime_error("Cannot read the processor times");
    static const std::uint64_t ticks = static_cast<std::uint64_t>(::sysconf(_SC_CLK_TCK));
    const auto units = [](std::uint64_t t) { return t * (10'000'000 / (ticks == 0 ? 100 : ticks)); };
    SystemTimes times;
    times.Idle = units(idle + iowait);
    times.Kernel = units(system + irq + softirq) + times.Idle;
    times.User = units(user + nice);
    return times;
}

namespace {

std::function<SystemTimes()>& TimesSource() {
    static std::function<SystemTimes()> source;
    return source;
}

// The samples of the previous call; zero before the first.
SystemTimes g_previousTimes;

const StateReset::Group kPublicFunctionChecksReset([] {
    g_bCheckDirBusy = 0;
    StateReset::Renew(TimesSource());
    g_previousTimes = SystemTimes{};
});

// Keeps g_bCheckDirBusy set for as long as CheckDir runs, however it ends.
struct BusyFlag {
    BusyFlag() { g_bCheckDirBusy = -1; }
    ~BusyFlag() { g_bCheckDirBusy = 0; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;
};

}  // namespace

bool CheckIP(const std::string& Address) {
    std::size_t parts = 0, start = 0;
    while (true) {
        const auto dot = Address.find('.', start);
        const std::string_view part = std::string_view(Address).substr(
            start, dot == std::string::npos ? std::string::npos : dot - start);
        if (++parts > 4 || !IsAddressPart(part)) return false;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts == 4;
}

void CheckDir(const std::string& Path) {
    const BusyFlag busy;
    try {
        const std::filesystem::path folder(Path);
        if (std::filesystem::exists(folder) && !std::filesystem::is_directory(folder)) return;
        Module_Log::CreateFolderLevels(Path);
    } catch (const std::exception& e) {
        Module_Log::LogError("Module_PublicFunction - CheckDir", e.what());
    }
}

std::string OROperation(const std::string& First, const std::string& Second) {
    if (First == "1") return "1";
    const auto padded = [](std::string map) {
        if (!map.empty() && map.size() < 360) map.resize(360, '0');
        return map;
    };
    const std::string first = padded(First), second = padded(Second);
    if (first.empty()) return second;
    if (second.empty()) return first;

    std::string merged;
    merged.reserve(first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        const char a = first[i];
        const char b = i < second.size() ? second[i] : '\0';
        if (a < '0' || a > '9' || b < '0' || b > '9') {
            Module_Log::LogError("Module_PublicFunction - OROperation",
                                 "Type mismatch at slot " + std::to_string(i + 1));
            continue;
        }
        merged += std::to_string((a - '0') | (b - '0'));
    }
    return merged;
}

void SetSystemTimesSource(std::function<SystemTimes()> source) {
    TimesSource() = std::move(source);
}

std::string GetCPU_Usage() {
    const SystemTimes now = TimesSource() ? TimesSource()() : ReadSystemTimes("/proc/stat");
    const double idle = static_cast<double>(now.Idle - g_previousTimes.Idle);
    const double kernel = static_cast<double>(now.Kernel - g_previousTimes.Kernel);
    const double user = static_cast<double>(now.User - g_previousTimes.User);
    if (kernel + user == 0)
        throw std::runtime_error("No processor time has passed since the previous reading");
    const double load = (kernel + user - idle) / (kernel + user);
    g_previousTimes = now;
    return std::to_string(std::lround(load * 100)) + "%";
}

}  // namespace Module_PublicFunction

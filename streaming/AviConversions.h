// Conversions of recorded ranges into AVI files: each runs a range of one or
// more channels of a recorder through the session control's AVI backup, so
// the recorder sends it as fast as it can be written (not in real time like
// a tile's recording). One session control per conversion, logged in to the
// recorder's video port with the conversion's own login, which is also the
// backup's login to the media service; its files are
// "<folder><name>-CH<n>.avi" (split files "_1", "_2", ... at the size limit).
//
// Results: 1 the range was copied whole; 0 it was stopped (StopConvertToAVI:
// the files so far are kept); -1 it failed (the login or the recorder
// refused, nothing was recorded in the range, a channel ended early, the
// disk filled). Every step runs in Tick() on the caller's thread; the
// session control's work runs on its own threads.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class DVornControlCOM;

namespace dravik {

// The 13 values in the order the callers pass them.
struct ConversionRequest {
    std::string address;
    int httpPort = 0, videoPort = 0;
    std::string user, password;
    std::vector<int> channels;  // "1" or "1,2,3"
    int64_t begin = 0, end = 0;
    std::string folder, name;
    int megabytes = 0;  // per file; 0 the writer's largest
    int zone = 0, summer = 0;
};
// Reads the values; false with the reason when they cannot be converted.
bool ParseConversion(const std::array<std::string, 13>& values, ConversionRequest* out, std::string* why);
// The recorder command that asks for the range.
std::string ConversionCommand(const ConversionRequest& request);

class AviConversions {
public:
    using Trace = std::function<void(const std::string&)>;
    explicit AviConversions(Trace trace);
    ~AviConversions();  // ends every conversion (unfinished files are deleted)

    // → the conversion's id (1 and up), or -1 (one trace line says why).
    int Start(const std::array<std::string, 13>& values);
    // Stops a conversion, keeping what was written; false for an unknown id.
    bool Stop(int id);
    // Drives the conversions; the ended ones as (id, result), in order.
    std::vector<std::pair<int, int>> Tick();
    std::size_t Running() const { return m_jobs.size(); }

    // How long the login may take before the conversion fails.
    static constexpr std::chrono::seconds kLoginLimit{15};

private:
    struct Job;
    Trace m_trace;
    int m_next = 1;
    std::map<int, std::unique_ptr<Job>> m_jobs;
};

}  // namespace dravik

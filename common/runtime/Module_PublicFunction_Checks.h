// Address and folder checks, the merge of recording maps and the processor
// load of the workstation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// -1 while CheckDir is working, else 0. The snapshot, export and event
// snapshot paths wait while it is set and g_bClosing is not.
extern int16_t g_bCheckDirBusy;

namespace Module_PublicFunction {

// True when Address is a dotted IPv4 address: four parts of decimal digits
// (leading zeros read as decimal) each within 0..255, no blanks.
bool CheckIP(const std::string& Address);

// Makes sure the folder Path exists, creating every missing level; nothing
// is done when a file stands at Path. Failures are logged.
void CheckDir(const std::string& Path);

// Merges two recording maps (one digit per ten-second slot, 360 to an hour):
// digit by digit with a bitwise or, maps shorter than 360 padded with "0";
// a first map of exactly "1" gives "1".
std::string OROperation(const std::string& First, const std::string& Second);

// The processor's idle, kernel (idle included) and user times, in
// 100-nanosecond units since the machine started.
struct SystemTimes {
    std::uint64_t Idle = 0;
    std::uint64_t Kernel = 0;
    std::uint64_t User = 0;
};

// Reads the times from a file in the format of /proc/stat (its first line).
// Throws std::runtime_error when it cannot be read.
SystemTimes ReadSystemTimes(const std::string& procStatPath);

// Where GetCPU_Usage reads the times; an empty function restores the
// system's (/proc/stat). For tests.
void SetSystemTimesSource(std::function<SystemTimes()> source);

// The processor load since the previous call (since the machine started on
// the first) as a whole percent text, "37%". Throws std::runtime_error when
// no processor time has passed since the previous call or the times cannot
// be read; the caller keeps its previous text.
std::string GetCPU_Usage();

}  // namespace Module_PublicFunction

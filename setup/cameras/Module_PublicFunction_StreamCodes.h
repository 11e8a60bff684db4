// The stream-setting code tables: a channel's stream settings are stored as
// codes and shown as texts. Each table turns a code into its text (mode 0)
// or a text into its code in decimal (mode 1):
//
//   format       256 "MJPEG", 768 "MPEG4", 1024 "H.264" (no "N/A" row)
//   frame rate   0 "Full", 1 "1", 2 "5", 3 "10", 4 "15", 5 "20", -1 "N/A"
//   bit rate     0 "Full", 1 "64K", 2 "128K", 3 "256K", 4 "512K", 5 "768K",
//                6 "1024K", 7 "1536K", 8 "2048K", -1 "N/A"
//   rate control 0 "VBR", 1 "CBR", -1 "N/A"
//
// Rules shared by the four:
//   - an empty `text` is first replaced by "N/A" in the caller's variable,
//     in every mode;
//   - mode 0 reads `text` as a 16-bit number (blanks around it allowed, a
//     fraction rounded half to even: "2.5" is 2, "3.5" is 4); a text that is
//     no such number (a word, "N/A", 40000) writes one line to the system
//     log under "Module_PublicFunction - <name>" and gives "";
//   - mode 1 compares the untrimmed text: exactly for the format table,
//     without regard to letter case for the others ("FULL", "64k");
//   - an unknown code or text, and any other mode, give "".
#pragma once

#include <cstdint>
#include <string>

namespace Module_PublicFunction {

inline constexpr int16_t kCodeToText = 0;
inline constexpr int16_t kTextToCode = 1;

std::string GetFMTNameFromCode(std::string& text, int16_t mode);
std::string GetFPSMapping(std::string& text, int16_t mode);
std::string GetsBitrate(std::string& text, int16_t mode);
std::string GetsRateControl(std::string& text, int16_t mode);

}  // namespace Module_PublicFunction

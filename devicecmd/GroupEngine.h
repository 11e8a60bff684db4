// Group commands: message 0x1801 read or write one command group of one
// camera or recorder. The engine splits the group into one sub-request per
// CGI form, spaces the commands of slow brands, runs the sub-requests in
// parallel, combines their outcomes, lets the brand's scripts turn replies
// into items and posts the final reply 0x1803. Group 4 searches the loaded
// brands in turn until one answers.
//
// Starts run on the engine's message thread, completions on its poll
// thread. Pacing never blocks a thread: it is added to the sub-requests'
// delay timers; at most kPacedCommandsMax commands may wait on one brand,
// beyond that a command ends at once with kCgiBusy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "devicecmd/BrandProfile.h"
#include "devicecmd/CgiTypes.h"

namespace tamblet {

inline constexpr int32_t kCgiBusy = -14;  // too many commands wait on the brand's pacing
inline constexpr int kPacedCommandsMax = 32;
inline constexpr int kAnyBrandContexts = 5;

// The engine's own group runner (what CGI_SetGroupRunner({}) stands for).
// → the start status: 0 started; -1 a trial composition failed; -2, -3, -4;
// -7 a search with no brand loaded; kCgiBusy; -13 the engine stops.
// `profile` is the request's brand's (none: -2, except for a group 4 search).
int32_t CGI_StartGroupCommand(GroupRequest* request, uint16_t replyModule, const BrandCgiProfile* profile);

// The stream-setting text the brand's template yields for these values
// (format 256 group 112, 768 group 113, 1024 group 114, else group 0);
// nothing is sent. → 0; -1 engine not started or a trial that failed; -2,
// -3, -4 as a group command; 1 the text does not fit 255 characters.
int CGI_StreamSpecText(int32_t brand, int32_t format, const std::string& resolution, int32_t rateControl,
                       int32_t quality, int32_t fps, int32_t bitRate, std::string& text);

// Statuses of the brands a search tried → one: any -6, else any 0, else any
// -5, else -7.
int32_t CGI_CombineBrandStatus(const int32_t* statuses, int count);

// Engine start and stop: the contexts and the tables (pacing rows cleared).
void CGI_CreateGroupContexts(int count);
void CGI_DestroyGroupContexts();
// On the poll thread, for CGI_CancelClient: the commands of these modules
// end without a reply and their contexts come back.
void CGI_CancelGroupCommands(const std::vector<uint16_t>& modules);
int CGI_FreeGroupContexts();

// The value a brand-10 group-1 read keeps per device address for its next
// group-2 write (16 entries, rotating replacement).
void CGI_StoreHostValue(const char* ip, const char* value);
bool CGI_FindHostValue(const char* ip, char* value, std::size_t size);

}  // namespace tamblet

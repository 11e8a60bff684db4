// Values the start-up sets once and every part of both programs reads.
#pragma once

#include <cstdint>
#include <string>

// The programs' flags hold -1 for true and 0 for false.
inline constexpr int16_t kFlagTrue = -1;

// The installation folder, without a trailing separator: the base of the
// log and Database folders, of the running marker and of the pictures.
extern std::string g_AppPath;

// The logged-in user's name: empty until the login step, "Anonymous_Freeuser"
// when no user exists.
extern std::string g_LoginUser;

// The login user's index in g_UserData (-1 for the built-in user) and the
// index in g_UserGroup of the user's group (0 for the built-in user); set
// once by the start-up's login step.
extern int16_t g_LoginUserIndex;
extern int16_t g_LoginUserGroup;
// -1 once the login step may go on: a user logged in, or the built-in user
// stands in because no user exists; 0 before and after a cancelled login.
extern int16_t g_bLoginOK;

// -1 once the exit sequence has begun or the login was cancelled, else 0.
extern int16_t g_bClosing;

// Local time minus UTC in seconds (daylight saving included), taken once
// when the service window loads; 0 before that. Local seconds = UTC seconds
// + g_TimeDifference.
extern int32_t g_TimeDifference;

namespace AppGlobals {

// Name of the environment variable that points the installation folder
// somewhere other than the folder holding the programs.
inline constexpr const char* kAppPathVariable = "CADDOW_HOME";

// The installation folder this process should use: the folder named by
// CADDOW_HOME when it is set and not empty, else the folder of the running
// program. Never ends with a separator (unless it is the root itself).
std::string ResolveAppPath();

// Sets g_AppPath from ResolveAppPath(); called first thing by each program.
void InitAppPath();

// The folder that holds the running program.
std::string ProgramFolder();

// The path of the system's program `name`: in the installation folder when
// it is there, else beside the running program (an installation folder
// named by CADDOW_HOME holds the data only).
std::string InstalledProgram(const std::string& name);

}  // namespace AppGlobals

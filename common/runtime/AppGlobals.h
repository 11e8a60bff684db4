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

// The folder that holds the running program, where the programs' own files
// lie beside it (the database template, the pictures); the folder a test
// named with SetProgramFolder instead.
std::string ProgramFolder();
// Names `folder` as the programs' folder (empty: the running program's own
// folder again): a test that runs a program's start in its own process
// names the build's program folder, as that program would find it.
void SetProgramFolder(std::string folder);

// The path of the system's program `name`: in the installation folder when
// it is there, else beside the running program (an installation folder
// named by CADDOW_HOME holds the data only).
std::string InstalledProgram(const std::string& name);

// The path of a file the programs ship beside them, `relative` to the
// installation folder `home` (for example "Images/Skin/Harlowe_Initial.gif"):
// the installation's own copy when it holds one, else the one beside the
// programs when that is there, else the installation's place (which a
// report of the missing file names). A new installation holds none of them.
std::string InstalledFile(const std::string& home, const std::string& relative);
// The same under the installation folder g_AppPath.
std::string InstalledFile(const std::string& relative);
// The skin picture `name` (Images/Skin/<name>), found as InstalledFile finds
// it, under `home` or g_AppPath.
std::string SkinPicture(const std::string& home, const std::string& name);
std::string SkinPicture(const std::string& name);

}  // namespace AppGlobals

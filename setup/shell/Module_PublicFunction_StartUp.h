// The main client's start with the desktop session: one autostart entry of
// the user's desktop ("Caddow Feltmark.desktop" in $XDG_CONFIG_HOME/autostart,
// ~/.config/autostart without it) that starts the installation's Feltmark.
// A station that starts the client hidden or shown has the same entry; the
// client reads which from its own settings.
#pragma once

#include <filesystem>
#include <string>

namespace Module_PublicFunction {

inline constexpr const char* kAutostartName = "Caddow Feltmark";

// Where the entry lives; empty when neither XDG_CONFIG_HOME nor HOME names
// an absolute folder.
std::filesystem::path AutostartEntryFile();

// The Exec value that starts `program`, with CADDOW_HOME=`home` in its
// environment when `home` is not empty. Every argument is quoted and
// escaped by the desktop-entry rules, so blanks, quotes, "$", "\" and "%"
// in the paths reach the program unchanged.
std::string AutostartExec(const std::string& program, const std::string& home);

// The whole entry for AutostartExec(program, home).
std::string AutostartEntry(const std::string& program, const std::string& home);

// Writes the entry while g_BasicDefault.bStartup is set (the installation's
// Feltmark; CADDOW_HOME when the installation folder came from it), removes
// it otherwise (no entry: nothing to do). False, logged, when the entry
// could not be written or removed.
bool StartUp_Reg();

}  // namespace Module_PublicFunction

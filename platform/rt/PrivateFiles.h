// What the programs keep under their installation folder (camera and event
// pictures, recordings, exports, logs, the database) is the user's alone:
// the folders they create there are 0700 and the files 0600, whatever the
// umask. Anywhere else (a folder the user chose for an export) the user's
// umask decides, as for any program. Every place that makes such a folder
// or file goes through these calls.
//
// The private root is asked for at each call (the programs' installation
// folder; tests point it at fresh folders); none, or an empty path, makes
// nothing private. Any thread may call them.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <functional>

namespace rt {

// Where the private root comes from (set once by the programs' runtime).
void SetPrivateRoot(std::function<std::filesystem::path()> root);

// Whether `path` lies at or below the private root.
bool IsPrivatePath(const std::filesystem::path& path);

// The mode for a new folder or file at `path`: 0700 / 0600 under the
// private root, 0777 / 0666 elsewhere (less the umask).
mode_t NewFolderMode(const std::filesystem::path& path);
mode_t NewFileMode(const std::filesystem::path& path);

// Makes `folder` and every missing folder above it, each with its
// NewFolderMode; true when the folder exists afterwards.
bool MakeFolders(const std::filesystem::path& folder);

// fopen(path, mode) for writing ("wb", "w+b", "ab", "a+b"), a new file being
// made with its NewFileMode; null with errno set on failure.
std::FILE* CreateFile(const std::filesystem::path& path, const char* mode = "wb");

}  // namespace rt

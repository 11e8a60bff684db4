// Programs of the build beside the benchmarks, and clips made for a run.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace benchrec {

// A program of the build's bin folder (the benchmarks run from bench/):
// $<variable> when set, else bin/<name> beside bench/.
inline std::string BuildProgram(const char* name, const char* variable) {
    if (const char* given = std::getenv(variable)) return given;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe");
    return (exe.parent_path().parent_path() / "bin" / name).string();
}

// A clip MakeTestClips makes for the run, once per name, into a folder of
// this process's own (removed at its exit): `recipe` is what follows
// "--clip <file>" on its command line. Its path, or "" when it could not be
// made.
inline std::string RunClip(const std::string& name, const std::string& recipe) {
    static std::map<std::string, std::string> made;
    if (auto it = made.find(name); it != made.end()) return it->second;
    static const struct Folder {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("bench-clips-" + std::to_string(::getpid()));
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } folder;
    std::filesystem::create_directories(folder.path);
    const std::string path = (folder.path / (name + ".clip")).string();
    const std::string command = BuildProgram("MakeTestClips", "CADDOW_MAKETESTCLIPS") + " --clip " + path +
                                " " + recipe + " > /dev/null";
    if (std::system(command.c_str()) != 0) return {};
    made[name] = path;
    return path;
}

// A camera-sized H.264 clip made for the run: D1 (704 × 576) or 1080p, 25
// pictures a second, a key frame a second, Baseline or Main profile, x264's
// veryfast preset at `crf`; `picture` as MakeTestClips' --picture
// ("moving": the drifting pattern; "scene": a fixed camera's view with two
// objects crossing it once a clip), `frames` long.
inline std::string H264CameraClip(bool fullHd, bool mainProfile, const std::string& picture = "moving",
                                  int frames = 50, int crf = 30) {
    const std::string size = fullHd ? "1080p" : "d1";
    std::string name = size + "-h264-" + (mainProfile ? "main" : "baseline");
    if (picture != "moving") name += "-" + picture;
    if (frames != 50) name += "-" + std::to_string(frames);
    if (crf != 30) name += "-crf" + std::to_string(crf);
    return RunClip(name, "--size " + size + " --fps 25 --frames " + std::to_string(frames) + " --profile " +
                             (mainProfile ? "main" : "baseline") + " --key 25 --preset veryfast --crf " +
                             std::to_string(crf) + " --picture " + picture);
}

}  // namespace benchrec

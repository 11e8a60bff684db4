// A throw-away installation folder for the database benchmarks: g_AppPath
// points at it and its Database.mdb is a copy of the template the build made
// for the development installation (bench/ and bin/ are siblings in the
// build folder), opened through Module_DB_Access. A kept installation lives
// in a folder of its own choosing that stays after the run, so a database
// that takes minutes to fill is filled once and reused.
#pragma once

#include "common/config/Module_DB_Access.h"
#include "common/runtime/AppGlobals.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

struct BenchInstallation {
    std::filesystem::path folder;
    bool kept = false;

    BenchInstallation() {
        char pattern[] = "/tmp/caddow-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        Open();
    }
    // Opens the installation in `keptFolder` (made from the template when it
    // has no database yet); the folder stays.
    explicit BenchInstallation(std::filesystem::path keptFolder) : folder(std::move(keptFolder)), kept(true) {
        Open();
    }
    ~BenchInstallation() {
        Module_DB_Access::ReleaseDBObject();
        if (kept) return;
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    BenchInstallation(const BenchInstallation&) = delete;
    BenchInstallation& operator=(const BenchInstallation&) = delete;

    static std::filesystem::path Template() {
        return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" /
               "Database" / "Database.mdb.tmp";
    }
    // Fills table Zelm with a full configuration: 16 recorders of 64 channels.
    static void AddFullRecorderTable() { AddRecorders(16, 64); }

    // Starts the database again from the template.
    void Renew() {
        Module_DB_Access::ReleaseDBObject();
        std::filesystem::remove(Module_DB_Access::DatabaseFile());
        Module_DB_Access::RemoveStaleCompanions(Module_DB_Access::DatabaseFile());
        Open();
    }

    // Adds `recorders` recorders of `channels` channels each to table Zelm
    // (recorder r at 10.0.0.r), the even ones of the Vorn family with every
    // stream column set.
    static void AddRecorders(int recorders, int channels) {
        auto& c = Module_DB_Access::SharedConnection();
        c.ExecuteScript("BEGIN");
        for (int r = 1; r <= recorders; ++r) {
            const bool vorn = r % 2 == 0;
            for (int ch = 1; ch <= channels; ++ch) {
                c.Execute(
                    "INSERT INTO Zelm (iZelm_Num, sZelm_Name, sZelm_IP, iZelm_Maxchannel, sZelm_DeviceType, "
                    "sZelm_Password, iSub_Channel, sSub_CH_Name, sSub_CH_IP, sSub_CH_Password, "
                    "sSub_CH_MD_FishEyeModeList, sSub_CH_Preset1, sSub_CH_Preset2, sCH_ResolutionList, "
                    "sCH_Vorn_Resolution, sCH_Vorn_GOPCap, sCH_Vorn_FrameRate, sCH_Vorn_FPSUpper, "
                    "sCH_Vorn_FPSLower, sCH_Vorn_BPSUpper, sCH_Vorn_BPSLower, sCH_Vorn_LensMode) "
                    "VALUES (?, 'Recorder', ?, ?, ?, 'pw', ?, 'Camera', '10.0.1.1', 'pw', "
                    "'Panorama:4,0,3;Quad:2,1,0', '1,Gate,gate.jpg', '2', '1920x1080,1280x720', "
                    "'1280x720;640x480;320x240', 'True;False;True', '30;15;5', '30,25;15;5', '1;1;1', "
                    "'4096;2048;512', '64;32;16', 'Fisheye')",
                    {db::Value(static_cast<int16_t>(r)), db::Value("10.0.0." + std::to_string(r)),
                     db::Value(static_cast<int16_t>(channels)), db::Value(vorn ? "CaddowVorn" : "Zelm"),
                     db::Value(static_cast<int16_t>(ch))});
            }
        }
        c.ExecuteScript("COMMIT");
    }

private:
    void Open() {
        g_AppPath = folder.string();
        std::filesystem::create_directories(Module_DB_Access::DatabaseFolder());
        if (!std::filesystem::exists(Module_DB_Access::DatabaseFile()))
            std::filesystem::copy_file(Template(), Module_DB_Access::DatabaseFile());
        if (Module_DB_Access::InitialDB() == 0) std::abort();
    }
};

}  // namespace bench

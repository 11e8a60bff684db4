/*
 * Builds a ready-to-run installation folder: a configuration database, e-map pictures, optional
 * images and the simulated recorders' configuration. MakeDemoInstallation first refuses targets
 * already in use, then makes everything in a temporary sibling folder and renames that into place,
 * so a failure leaves no half-made installation. The database and the simulator text both come
 * from kPlans and the same options, which keeps addresses, ports, account and channels in step.
 * WriteDatabase works through process-wide tables such as g_ZelmInfo and g_DefaultStart, which
 * stay filled afterwards; only g_AppPath is put back.
 */
#include "tools/demo/DemoInstallation.h"

#include "tools/demo/DemoContent.h"

#include "common/command/Module_XML.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_FullscreenSEQ.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/startup/StartupDatabase.h"
#include "tools/testclips/TestClip.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

namespace demo {

namespace fs = std::filesystem;

namespace {

// The built-in user the main client logs in as when there is no account.
constexpr const char* kBuiltInUser = "Anonymous_Freeuser";
constexpr const char* kPlainDeviceType = "Zelm";
// The level a channel asks of a group to be seen (the recorder table's
// default); the anonymous user's group sees every such channel.
constexpr int16_t kChannelPower = 15;
constexpr int kFullHdFrom = 13;  // Vorn channels from here on are 1080p

// The index is the channel number less one, so "Roof" is channel 13. Raising kVornChannels without
// adding names would leave null pointers at the end.
constexpr std::array<const char*, kVornChannels> kVornNames{
    "Gate",        "Lobby",    "Reception", "Corridor", "Stairs", "Lift",        "Office",  "Store",
    "Loading bay", "Car park", "Yard",      "Fence",    "Roof",   "Server room", "Canteen", "Exit",
};
constexpr std::array<const char*, kPlainChannels> kPlainNames{"Shop front", "Till", "Back door",
                                                              "Stock room"};

// One recorder as both the database and the simulator text need it. The pointers are borrowed from
// constants; channelNames must have at least `channels` entries.
struct RecorderPlan {
    const char* name;     // in the recorder table
    const char* simName;  // in the simulated recorders' configuration
    const char* address;
    const char* deviceType;
    int channels;
    const char* const* channelNames;
};

// The order matters: the first entry becomes slot 0 and recorder 1, the second slot 1 and recorder
// 2. FillChannelContent, SimContentLines, ResolutionOf and ClipOf choose Vorn or plain by that
// number, not by the device type.
const std::array<RecorderPlan, 2> kPlans{{
    {"Demo Vorn", "demo-vorn", kVornAddress, Module_XML::kVornDeviceType, kVornChannels, kVornNames.data()},
    {"Demo Plain", "demo-plain", kPlainAddress, kPlainDeviceType, kPlainChannels, kPlainNames.data()},
}};

std::string TwoDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// For recorder 1, channel 12 gives 704x480 and channel 13 gives 1920x1080; recorder 2 stays at
// 704x480. ClipOf splits its demo clips at the same channel, so change the two together.
std::string ResolutionOf(int recorder, int channel) {
    return recorder == 1 && channel >= kFullHdFrom ? "1920x1080" : "704x480";
}

// If the folder cannot be opened, the iterator is the end iterator and this returns true with `ec`
// set. A caller must therefore test `ec` as well as the result.
bool EmptyFolder(const fs::path& folder, std::error_code& ec) {
    return fs::directory_iterator(folder, ec) == fs::directory_iterator();
}

Result Refused(Outcome outcome, std::string message) {
    return {outcome, std::move(message)};
}

// A new folder beside `folder` for the making, or empty with `why`.
fs::path MakeWorkFolder(const fs::path& folder, std::string& why) {
    // A sibling shares the parent folder, so the final rename normally stays within one file
    // system, which a rename requires. For /data/demo the pattern is /data/.demo.demo-XXXXXX. A
    // failure to create the parent is not reported here, because mkdtemp then fails too and
    // supplies the reason.
    std::error_code ec;
    fs::create_directories(folder.parent_path(), ec);
    std::string pattern =
        (folder.parent_path() / ("." + folder.filename().string() + ".demo-XXXXXX")).string();
    // mkdtemp overwrites the X characters in place, so it needs a writable buffer with a
    // terminating zero.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) {
        why = "cannot make a folder beside " + folder.string() + ": " +
              std::error_code(errno, std::generic_category()).message();
        return {};
    }
    return fs::path(buffer.data());
}

void WritePrivateFile(const fs::path& file, const std::string& text) {
    {
        // The flush brings write errors out as an exception; the inner block closes the file
        // before its mode is changed.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
    }
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
}

// Everything under `folder` the user's alone, as the programs keep what
// they make in an installation: folders 0700, files 0600.
void MakePrivate(const fs::path& folder) {
    // A folder gets its mode before the iterator steps into it, so one copied without owner access
    // can still be walked. Symbolic links are left alone, since changing permissions through a
    // link would reach its target.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const fs::file_type type = entry.symlink_status().type();
        if (type == fs::file_type::directory)
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::replace);
        else if (type == fs::file_type::regular)
            fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::replace);
    }
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
}

void FillRecorder(int slot, const RecorderPlan& plan, const Options& options) {
    // Slots count from 0, while recorder and channel ids count from 1: slot 0, index 0 holds
    // channel 1 of recorder 1. The entry is reset first so that nothing from earlier use is saved
    // with it.
    ZelmInfo& z = g_ZelmInfo[size_t(slot)];
    z = ZelmInfo{};
    z.iZelmId = int16_t(slot + 1);
    z.iZelm_Num = int16_t(slot + 1);
    z.sZelm_Name = plan.name;
    z.sZelm_IP = plan.address;
    z.iZelm_HttpPort = options.httpPort;
    z.iZelm_VideoPort = options.vtcPort;
    z.sZelm_UserName = kUser;
    z.sZelm_Password = kPassword;
    z.iZelm_Maxchannel = int16_t(plan.channels);
    z.sZelm_DeviceType = plan.deviceType;
    for (int c = 0; c < plan.channels; ++c) {
        const auto s = size_t(c);
        z.iSub_Channel[s] = z.iSub_ChannelID[s] = int16_t(c + 1);
        z.sSub_CH_Name[s] = plan.channelNames[s];
        // The cameras sit behind the recorder, which alone is reached.
        z.sSub_CH_IP[s] = plan.address;
        z.iSub_CH_HttpPort[s] = options.httpPort;
        z.sSub_CH_VideoFormat[s] = "H264";
        z.sSub_CH_Resolution[s] = ResolutionOf(slot + 1, c + 1);
        z.iPower[s] = kChannelPower;
    }
    // Has to follow the reset above, as it sets further fields in the same entry.
    FillChannelContent(slot);
}

// Writes the database through the stores; throws on any failure the stores
// logged.
void WriteDatabase(const fs::path& work, const Options& options) {
    // Collects the lines the stores log, and `fail` appends them to its message. A save whose
    // result is not looked at still stops the making through this list.
    std::vector<std::string> problems;
    const auto fail = [&](const std::string& step) {
        std::string text = step;
        for (const std::string& p : problems) text += "\n  " + p;
        throw std::runtime_error(text);
    };

    // DatabaseFolder and TemplateFile take no argument, so this global is what points them at the
    // work folder. It must be set before the first of them is called.
    g_AppPath = work.string();
    fs::create_directories(Module_DB_Access::DatabaseFolder());
    Module_DB_Access::CopyPrivately(options.templateFile, Module_DB_Access::TemplateFile());
    // As either program's first start: the database from the template (the
    // missing file it first finds is logged on the way).
    if (StartupDatabase::OpenConfiguration() == 0 ||
        StartupDatabase::LastFailure() != StartupDatabase::Failure::kNone)
        fail("the new database did not open");

    // From here on every line the stores log is a failure.
    Module_DB_Access::SetLogObserver([&problems](const std::string& source, const std::string& description) {
        problems.push_back(source + ": " + description);
    });
    // Removes the observer on every way out, exceptions included. The observer refers to the local
    // `problems`, which is destroyed after this object and must not be written to later.
    struct Unobserve {
        ~Unobserve() { Module_DB_Access::SetLogObserver({}); }
    } unobserve;

    // Blanked before the loop, not in it: FillChannelContent also sets preset flags in g_VornInfo,
    // and a later reset would wipe them.
    for (ZelmInfo& z : g_ZelmInfo) z = ZelmInfo{};
    for (VornInfo& v : g_VornInfo) v = VornInfo{};
    for (size_t r = 0; r < kPlans.size(); ++r) {
        FillRecorder(int(r), kPlans[r], options);
        Module_DB_Access::SaveMyZelm(int16_t(r));
    }

    g_LoginUser = kBuiltInUser;
    g_DefaultStart = Module_DB_Access::NewDefaultStart();
    g_DefaultStart.iForm_MainViewer = 1;  // on the first monitor
    // -1 stands for on, as kOn does in the demo content.
    g_DefaultStart.bFixStart = -1;
    g_DefaultStart.iFixDisplayMode = 0;  // the first channels ...
    g_DefaultStart.iStartSplit = 16;     // ... in a 16-split
    // on the first monitor too
    g_DefaultStart.iForm_EventMonitor = options.startWindow == StartWindow::EventMonitor ? 1 : 0;
    // startWindow holds a single value, so at most one of these three windows opens beside the
    // main viewer.
    g_DefaultStart.iForm_EMapView = options.startWindow == StartWindow::EMap ? 1 : 0;
    g_DefaultStart.iForm_PlayBack = options.startWindow == StartWindow::PlayBack ? 1 : 0;
    Module_DB_Access::SaveDefaultStart();
    // The first full-screen window's sequence by recorder steps through both
    // recorders ("SEQ by NVR" on a pane's pop-up), 10 s each.
    SEQByNVRInfo byRecorder = Module_DB_Access::DefaultFullscreenSEQ(kBuiltInUser, 0);
    byRecorder.DurationTime = 10;
    byRecorder.DisplayAll = -1;
    if (Module_DB_Access::SaveFullscreenSEQByNVR(kBuiltInUser, byRecorder) != 1)
        fail("the full-screen sequence was not stored");
    WriteContent(work, options.folder);
    if (!problems.empty()) fail("the demo configuration was not stored");

    // Read back as the main client reads it.
    for (ZelmInfo& z : g_ZelmInfo) z = ZelmInfo{};
    Module_DB_Access::GetZelmEx();
    for (size_t r = 0; r < kPlans.size(); ++r) {
        const ZelmInfo& z = g_ZelmInfo[r];
        // A channel counts when its address is filled. FillRecorder gives one to each planned
        // channel, so both a lost and a surplus channel show up here.
        int channels = 0;
        for (const std::string& address : z.sSub_CH_IP) channels += !address.empty();
        if (z.sZelm_IP != kPlans[r].address || channels != kPlans[r].channels)
            fail(std::string("recorder ") + kPlans[r].name + " does not read back as written");
    }
    if (!problems.empty()) fail("the demo configuration does not read back");
    // Closed before the caller changes modes and renames the folder that holds the database.
    Module_DB_Access::CloseDB();
    Module_DB_Access::ReleaseDBObject();
}

}  // namespace

// Test clips are dealt from both ends: recorder 1 channel 1 takes index 0, recorder 2 channel 1
// takes kSolidClips - 1, so they share none while the channels together do not exceed kSolidClips.
// Demo clips go by channel and size: channel 13 of recorder 1 is demo-1080p-ch13.clip, and channel
// 1 of either recorder is demo-d1-ch01.clip.
std::string ClipOf(Clips clips, int recorder, int channel) {
    if (clips == Clips::Test)
        return testclips::SolidClipName(recorder == 1 ? channel - 1 : testclips::kSolidClips - channel);
    const bool fullHd = recorder == 1 && channel >= kFullHdFrom;
    return std::string("demo-") + (fullHd ? "1080p" : "d1") + "-ch" + TwoDigits(channel) + ".clip";
}

std::string SimConfigText(const Options& options) {
    std::string text =
        "# The demo installation's simulated recorders (made by MakeDemoInstallation):\n"
        "#   SimRecorder " +
        (options.folder / kSimConfigFile).string() +
        "\n"
        "# The account is a test value. Faults may be added as in the sample configuration\n"
        "# (for example \"picture_blocks garbage\" in a [recorder] section), then switched on\n"
        "# while it runs with: kill -HUP $(cat SimRecorder.pid)\n";
    for (size_t r = 0; r < kPlans.size(); ++r) {
        const RecorderPlan& plan = kPlans[r];
        text += "\n[recorder]\nname " + std::string(plan.simName) + "\naddress " + plan.address +
                "\nvtc_port " + std::to_string(options.vtcPort) + "\nhttp_port " +
                std::to_string(options.httpPort) + "\naccount " + kUser + " " + kPassword + "\n";
        for (int c = 1; c <= plan.channels; ++c)
            text += "channel " + std::to_string(c) + " " + ClipOf(options.clips, int(r) + 1, c) + "\n";
        for (int c = 1; c <= plan.channels; ++c)
            text += "recording " + std::to_string(c) + " since -" + std::to_string(kRecordedSeconds) + "\n";
        // The control port shares the recorder's address with the other two, so it cannot equal
        // either. On a clash 0 is written, which asks the recorder for a free port.
        const bool meets = options.controlPort == options.vtcPort || options.controlPort == options.httpPort;
        text += SimContentLines(int(r) + 1, meets ? 0 : options.controlPort);
    }
    return text;
}

Result MakeDemoInstallation(const Options& given) {
    Options options = given;
    if (options.folder.empty()) return Refused(Outcome::kFailed, "no installation folder was given");
    std::error_code ec;
    options.folder = fs::absolute(options.folder, ec).lexically_normal();
    // A trailing slash leaves an empty file name: /data/demo/ becomes /data/demo here.
    // MakeWorkFolder needs that last name for its pattern, and its parent as the place to work in.
    if (options.folder.filename().empty()) options.folder = options.folder.parent_path();
    const fs::path database = options.folder / "Database" / "Database.mdb";

    // Whatever stands there, readable or not, is the user's; so is a folder
    // that cannot be looked into.
    const fs::file_status existing = fs::symlink_status(database, ec);
    // Only a plain "not there" lets the making go on; a permission error, for instance, counts as
    // an existing database. The status does not follow links, so even a dangling link is
    // respected.
    const bool unknown = ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory;
    if (unknown || (existing.type() != fs::file_type::not_found && existing.type() != fs::file_type::none))
        return Refused(Outcome::kDatabaseExists,
                       options.folder.string() + " holds a database (" + database.string() +
                           "): the demo installation is made only where there is none; nothing was changed");
    const fs::file_status folder = fs::symlink_status(options.folder, ec);
    if (folder.type() != fs::file_type::not_found) {
        // A link to an empty folder is refused too, as its own type is not directory. The final
        // `ec` catches a folder that could not be listed, which EmptyFolder reports as empty.
        if (folder.type() != fs::file_type::directory || !EmptyFolder(options.folder, ec) || ec)
            return Refused(Outcome::kFolderNotEmpty,
                           options.folder.string() +
                               " is not empty and holds no database: the demo installation is made only in "
                               "a new or empty folder; nothing was changed");
    }
    if (!fs::is_regular_file(options.templateFile, ec))
        return Refused(Outcome::kFailed, "the database template " + options.templateFile.string() +
                                             " is missing: build the programs first");

    std::string why;
    const fs::path work = MakeWorkFolder(options.folder, why);
    if (work.empty()) return Refused(Outcome::kFailed, why);
    // Restored on both ways out, since the work folder's name is no longer valid after either.
    const std::string previousAppPath = g_AppPath;
    try {
        WriteDatabase(work, options);
        // The images are optional: without a folder to copy, the installation is made without
        // them.
        if (!options.imagesFolder.empty() && fs::is_directory(options.imagesFolder, ec))
            fs::copy(options.imagesFolder, work / "Images", fs::copy_options::recursive);
        WritePrivateFile(work / kSimConfigFile, SimConfigText(options));
        WritePrivateFile(work / kMarkerFile,
                         "This installation folder was made by MakeDemoInstallation; scripts/start.sh "
                         "--reset-demo removes it.\n");
        // Comes after the last write because it only reaches what already exists. The rename that
        // follows fails if the target has gained files meanwhile, and the work folder is then
        // removed like after any other error.
        MakePrivate(work);
        // Into place at once: over nothing, or over the empty folder.
        fs::rename(work, options.folder);
    } catch (const std::exception& e) {
        g_AppPath = previousAppPath;
        // The form with an error code, so that a failed clean-up does not throw and hide the first
        // error.
        fs::remove_all(work, ec);
        return Refused(Outcome::kFailed, std::string("the demo installation was not made: ") + e.what());
    }
    g_AppPath = previousAppPath;
    return {Outcome::kMade, "made the demo installation in " + options.folder.string()};
}

fs::path DefaultFolder() {
    // A relative XDG_DATA_HOME is ignored and HOME is tried instead. With neither usable the
    // result is empty, which MakeDemoInstallation refuses.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/') return fs::path(data) / "caddow";
    const char* home = std::getenv("HOME");
    if (home && *home) return fs::path(home) / ".local" / "share" / "caddow";
    return {};
}

}  // namespace demo

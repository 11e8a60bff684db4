// Makes the demo installation (tools/demo/DemoInstallation.h):
//
//   MakeDemoInstallation [--clips camera|test] [--ports <session>,<http>[,<control>]]
//                        [--start-window events|emap|playback] [folder]
//
// --ports sets the recorders' session, HTTP and event control ports; the
// control port is two above the session port unless given (19877, 18080,
// 19879 by default).
// --start-window opens that window too at the start, over the main viewer
// on the first monitor (the README's screenshots are made so).
// The folder is $CADDOW_HOME when it is set, else $XDG_DATA_HOME/caddow or
// ~/.local/share/caddow. Exit status: 0 made, 3 the folder holds a database,
// 4 the folder is not empty, 1 not made, 2 a wrong command line. In every
// case but 0 the folder is left as it was.
#include "common/config/Module_DB_Access.h"
#include "tools/demo/DemoContent.h"
#include "tools/demo/DemoInstallation.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: MakeDemoInstallation [--clips camera|test] [--ports <session>,<http>[,<control>]]\n"
                 "                            [--start-window events|emap|playback] [folder]\n");
    return 2;
}

bool ParsePorts(const std::string& text, demo::Options& options) {
    unsigned vtc = 0;
    unsigned http = 0;
    unsigned control = 0;
    char end = 0;
    const int read = std::sscanf(text.c_str(), "%u,%u,%u%c", &vtc, &http, &control, &end);
    if (read != 2 && read != 3) return false;
    if (vtc == 0 || vtc > 65535 || http == 0 || http > 65535 || vtc == http) return false;
    if (read == 3 && (control == 0 || control > 65535 || control == vtc || control == http)) return false;
    options.vtcPort = uint16_t(vtc);
    options.httpPort = uint16_t(http);
    options.controlPort =
        read == 3 ? uint16_t(control) : demo::ControlPortBeside(options.vtcPort, options.httpPort);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    demo::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--clips" && i + 1 < argc) {
            const std::string value = argv[++i];
            if (value == "camera")
                options.clips = demo::Clips::Camera;
            else if (value == "test")
                options.clips = demo::Clips::Test;
            else
                return Usage();
        } else if (arg == "--start-window" && i + 1 < argc) {
            const std::string value = argv[++i];
            if (value == "events")
                options.startWindow = demo::StartWindow::EventMonitor;
            else if (value == "emap")
                options.startWindow = demo::StartWindow::EMap;
            else if (value == "playback")
                options.startWindow = demo::StartWindow::PlayBack;
            else
                return Usage();
        } else if (arg == "--ports" && i + 1 < argc) {
            if (!ParsePorts(argv[++i], options)) return Usage();
        } else if (!arg.empty() && arg[0] != '-' && options.folder.empty()) {
            options.folder = arg;
        } else {
            return Usage();
        }
    }
    if (options.folder.empty()) {
        const char* home = std::getenv("CADDOW_HOME");
        options.folder = home && *home ? std::filesystem::path(home) : demo::DefaultFolder();
    }
    options.templateFile = Module_DB_Access::ShippedTemplateFile();
    options.imagesFolder = options.templateFile.parent_path().parent_path() / "Images";

    const demo::Result result = demo::MakeDemoInstallation(options);
    switch (result.outcome) {
        case demo::Outcome::kMade:
            std::printf("%s\n", result.message.c_str());
            return 0;
        case demo::Outcome::kDatabaseExists:
            std::fprintf(stderr, "MakeDemoInstallation: %s\n", result.message.c_str());
            return 3;
        case demo::Outcome::kFolderNotEmpty:
            std::fprintf(stderr, "MakeDemoInstallation: %s\n", result.message.c_str());
            return 4;
        case demo::Outcome::kFailed:
            break;
    }
    std::fprintf(stderr, "MakeDemoInstallation: %s\n", result.message.c_str());
    return 1;
}

#include "player/app/CPlayerCommandLineInfo.h"

#include <algorithm>
#include <cctype>

void CPlayerCommandLineInfo::ParseParam(const std::string& parameter, bool isSwitch, bool /*isLast*/) {
    if (isSwitch) {
        std::string lower = parameter;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        openMode = lower == "avi"   ? PLAYER_OPEN_AVI
                   : lower == "mdb" ? PLAYER_OPEN_DATABASE
                                    : PLAYER_OPEN_NOTHING;
        switchGiven = true;
        return;
    }
    // The last plain parameter is the one opened, so its name alone decides
    // the kind (a switch decides it instead).
    if (!switchGiven) {
        const PlayerFileKind kind = PlayerFileKindOf(parameter);
        openMode = kind.openMode;
        imageCodec = kind.imageCodec;
    }
    path = parameter;
}

void CPlayerCommandLineInfo::ParseArguments(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        std::string p = argv[i] ? argv[i] : "";
        // Paths begin with '/' here: only '-' marks a switch.
        const bool isSwitch = p.size() > 1 && p[0] == '-';
        if (isSwitch) p.erase(0, 1);
        ParseParam(p, isSwitch, i == argc - 1);
    }
}

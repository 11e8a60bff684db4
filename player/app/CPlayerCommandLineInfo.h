// The offline player's command line: what to open when the main window
// opens.
//
//   Ombrel x.avi          an AVI export (the kind by the file name's ending)
//   Ombrel -avi x.bin     an AVI export whatever its name
//   Ombrel -mdb folder    the Playback Setting dialog on a copied database
//   Ombrel x.h4i          an event image
// Any other switch stops the recognition by name; of several plain
// parameters the last one is the path.
#pragma once

#include <cstdint>
#include <string>

#include "player/engine/EventImageFile.h"

class CPlayerCommandLineInfo {
public:
    // One parameter; `isSwitch` when it began with '-', handed over without
    // that character.
    void ParseParam(const std::string& parameter, bool isSwitch, bool isLast);
    // Every argument after the program's name.
    void ParseArguments(int argc, const char* const* argv);

    int openMode = PLAYER_OPEN_NOTHING;
    bool switchGiven = false;
    std::string path;
    uint16_t imageCodec = 0;
};

// Single-picture event images and the player's rule for telling a file's
// kind by its name.
//
// An event image has no header: the whole file is one coded picture as the
// recorder delivered it (".p4i" one MPEG-4 frame with its headers, ".h4i"
// one H.264 frame with its parameter sets) or an ordinary JPEG file
// (".jpg", ".jpeg").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Open modes of the player's command line and file commands.
inline constexpr int PLAYER_OPEN_NOTHING = -1;
inline constexpr int PLAYER_OPEN_AVI = 1;
inline constexpr int PLAYER_OPEN_DATABASE = 2;
inline constexpr int PLAYER_OPEN_IMAGE = 3;

struct PlayerFileKind {
    int openMode = PLAYER_OPEN_NOTHING;
    uint16_t imageCodec = 0;  // MediaCodecId 257, 259 or 260 for an image
};

// The one name rule of the command line, the open commands and dropped
// files: ".avi" an AVI export, ".p4i" (259), ".h4i" (260), ".jpg" and
// ".jpeg" (257) an image; the extension in any case with at least one
// character of the file name before it. Anything else opens nothing.
PlayerFileKind PlayerFileKindOf(std::string_view path);

// Images above this size are refused before anything is read.
inline constexpr uint64_t EVENT_IMAGE_MAX_BYTES = 32ull * 1024 * 1024;
// Spare zero bytes behind the data (the decoders read a little past it).
inline constexpr std::size_t EVENT_IMAGE_SPARE_BYTES = 32;

struct EventImageFile {
    std::string path;
    uint16_t kind = 0;          // MediaCodecId
    std::vector<uint8_t> data;  // the file, then EVENT_IMAGE_SPARE_BYTES zeros
    std::size_t length = 0;     // the file's bytes

    // Reads the whole file. false with a message for the operator when it
    // cannot be opened or read, is empty, or is too large.
    bool Read(const std::string& filePath, uint16_t codec, std::string* error);
};

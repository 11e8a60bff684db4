// A writer of 24-bit bitmap files.
#pragma once

#include <cstdint>
#include <filesystem>

// Writes `pixels` (rows top to bottom, width x 3 bytes each, no padding) as a
// top-down 24-bit bitmap file. Every row is padded to a multiple of 4 bytes
// in the file, so every width gives a valid file. 0 written; -1 when the file
// cannot be created or written or the picture is empty.
int BMP_WriteFile24(int width, int height, const std::filesystem::path& path, const uint8_t* pixels);

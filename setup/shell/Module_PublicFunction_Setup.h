// Small helpers of the setup program's pages: the stars that stand for a
// stored password, and the test of a notification sound.
#pragma once

#include "common/runtime/WarningSound.h"

#include <string>

namespace Module_PublicFunction {

// One "*" for every character (UTF-8 code point) of text.
std::string GetPasswordMask(const std::string& text);

// Starts playing the WAV file at path on player and returns at once; a
// newer sound cuts off the one still playing. An empty path, a missing file
// or a folder plays nothing and leaves a sound that is playing alone.
void PlaySound(const std::string& path, SoundPlayer& player = EventSound());

}  // namespace Module_PublicFunction

// A preset's picture: the streaming control's bitmap of the live tile made
// into the 135 x 97 JPEG thumbnail the preset list shows.
//
//   PresetPicture::MakeThumbnail(".../imgPreset_0_2_3_1.bmp", ".../PresetTmpPic.bmp",
//                                ".../imgPreset_0_2_3_1.jpg");
//
// The bitmap is stretched to the thumbnail's size (its aspect ratio is not
// kept), written as the temporary bitmap, handed to the picture encoder and
// both bitmaps are deleted. A bitmap that cannot be read leaves everything
// as it was.
#pragma once

#include <string>

namespace PresetPicture {

inline constexpr int kWidth = 135;
inline constexpr int kHeight = 97;

// false (and `why` says why) when no JPEG was written.
bool MakeThumbnail(const std::string& bitmap, const std::string& temporary, const std::string& jpeg,
                   std::string* why = nullptr);

}  // namespace PresetPicture

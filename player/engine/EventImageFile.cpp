#include "player/engine/EventImageFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include "core/MediaWords.h"
#include "platform/rt/InputFile.h"

namespace {

bool EndsWithNoCase(std::string_view text, std::string_view ending) {
    if (text.size() < ending.size()) return false;
    const std::string_view tail = text.substr(text.size() - ending.size());
    return std::equal(tail.begin(), tail.end(), ending.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

PlayerFileKind PlayerFileKindOf(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    static constexpr struct {
        std::string_view ending;
        int mode;
        uint16_t codec;
    } kKinds[] = {
        {".avi", PLAYER_OPEN_AVI, 0},
        {".p4i", PLAYER_OPEN_IMAGE, MEDIA_CODEC_MPEG4},
        {".h4i", PLAYER_OPEN_IMAGE, MEDIA_CODEC_H264},
        {".jpg", PLAYER_OPEN_IMAGE, MEDIA_CODEC_JPEG},
        {".jpeg", PLAYER_OPEN_IMAGE, MEDIA_CODEC_JPEG},
    };
    for (const auto& k : kKinds)
        if (name.size() > k.ending.size() && EndsWithNoCase(name, k.ending)) return {k.mode, k.codec};
    return {};
}

bool EventImageFile::Read(const std::string& filePath, uint16_t codec, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why + ": " + filePath;
        data.clear();
        length = 0;
        return false;
    };
    path = filePath;
    kind = codec;
    std::string why;
    uint64_t size = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(rt::OpenInputStream(filePath, &why, &size),
                                                         &std::fclose);
    if (!file) return fail("The image file cannot be opened (" + why + ")");
    if (size == 0) return fail("The image file is empty");
    if (size > EVENT_IMAGE_MAX_BYTES) return fail("The image file is too large");
    length = static_cast<std::size_t>(size);
    data.assign(length + EVENT_IMAGE_SPARE_BYTES, 0);
    if (std::fread(data.data(), 1, length, file.get()) != length)
        return fail("The image file cannot be read");
    return true;
}

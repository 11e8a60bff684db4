// The rules of a snapshot result (the streaming control's OnGetSnapshot),
// apart from the windows: which kind of stream an id names, the names and
// texts of a burst, the event picture's JPEG name and the folder line of the
// snapshot pop-up.
//
// Stream ids: 0 .. 1023 a live tile (the GlobalChannel itself); 1024 +
// GlobalChannel (1024 .. 2047) an event picture, the last channel of the
// last recorder included; 2114 .. 2177 a playback tile (2113 + its channel
// number, the recorder chosen in the playback window). Every other id is
// none of these and its result changes nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace snapshot {

enum class StreamKind : uint8_t { Live, EventPicture, Playback, Other };

StreamKind KindOfStream(long id);

// What a completed burst of a live or playback tile is called and shows.
struct BurstTexts {
    int recorderIndex = 0;
    int channelIndex = 0;
    // iZelm_Num "_" iSub_Channel "_" yyyymmddhhmmss of the request time.
    std::string baseName;
    // e.g. "Snapshot-NVR :2[ Lobby ] / CH:5[ Door ]" (text 152 first).
    std::string title;
    // e.g. "NVR :2 CH:5".
    std::string channelLine;
};

// The burst of a live or playback id, from the recorder table, the playback
// window's recorder selector ("<number>:<name>") and the request time
// ("yyyy-mm-dd hh:mm:ss"). nullopt, with `why`, for another kind of id, a
// selector without a recorder number or a recorder outside the table.
std::optional<BurstTexts> BurstOf(long id, const std::string& playbackSelector,
                                  const std::string& requestTime, const std::string& snapshotText,
                                  std::string* why = nullptr);

// Picture `page` (from 1) of a burst: <folder>/<base>_<page>.bmp.
std::filesystem::path PagePath(const std::filesystem::path& folder, const std::string& baseName, int page);

// The folder line of the snapshot pop-up: text 56, ":[", the snapshot
// folder with a closing separator, and no closing bracket.
std::string PathLine(const std::string& pathText, const std::string& appPath);
// The folder a folder line names: its text after the first "[" less its
// last character. Empty when the line has no "[".
std::string FolderOfPathLine(const std::string& line);

// True when the path ends in "bmp", whatever the letter case.
bool HasBitmapExtension(const std::string& path);
// An event picture reported as <name>_1.bmp is kept as <name>.jpg: the path
// less its last six characters, then ".jpg". Empty for a shorter path.
std::string EventPictureJpegPath(const std::string& bitmapPath);
// A saved page's JPEG: the path with ".jpg" in place of its last four
// characters. Empty for a shorter path.
std::string PageJpegPath(const std::string& bitmapPath);

// "yyyy/mm/dd/ hh:mm:ss" of a request time "yyyy-mm-dd hh:mm:ss" (any
// separators: its first fourteen digits); the text itself when it has fewer.
std::string OsdTimeText(const std::string& requestTime);

}  // namespace snapshot

/*
 * Works out what a snapshot result belongs to and the names and texts that follow from it. BurstOf
 * sorts the stream id with KindOfStream, turns it into a recorder and a channel index, and reads
 * the names from g_ZelmInfo, which must be filled by then. The remaining functions are plain text
 * rules that depend on each other's formats: the JPEG names cut a fixed number of characters off
 * the names PagePath builds, and FolderOfPathLine undoes PathLine.
 */
#include "client/snapshot/SnapshotResult.h"

#include "client/grid/LiveTiles.h"
#include "client/startup/StartupGlobals.h"
#include "common/config/Module_DB_Access_Zelm.h"

#include <cctype>
#include <charconv>

namespace snapshot {

namespace {

constexpr long kPlaybackFirst = g_PlayBackChannelBase + 1;
constexpr long kPlaybackLast = g_PlayBackChannelBase + 64;
constexpr long kEventPictureLast = g_EventSnapshotBase + g_LiveChannelMax;
constexpr const char* kRecorderCaption = "NVR :";

bool Fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

// The recorder number before the first ":" of the playback window's
// recorder selector.
bool SelectorNumber(const std::string& selector, int& number, std::string* why) {
    // For "2:Lobby" the head is "2". With no colon the whole text is the head, so a bare "2"
    // passes as well.
    const std::size_t colon = selector.find(':');
    const std::string head = selector.substr(0, colon);
    const char* end = head.data() + head.size();
    const auto [ptr, ec] = std::from_chars(head.data(), end, number);
    // The number must fill the head: "2a" stops early, and " 2" fails because from_chars skips no
    // blanks. A sign does pass, so "-1" is left to BurstOf's range check.
    if (head.empty() || ec != std::errc() || ptr != end)
        return Fail(why, "the playback window's recorder \"" + selector + "\" has no number");
    return true;
}

}  // namespace

// The ranges do not overlap, so the order of the tests is free. Ids in the gap between event
// pictures and playback, 2048 to 2113, end up as Other.
StreamKind KindOfStream(long id) {
    if (id >= 0 && id <= g_LiveChannelMax) return StreamKind::Live;
    if (id >= g_EventSnapshotBase && id <= kEventPictureLast) return StreamKind::EventPicture;
    if (id >= kPlaybackFirst && id <= kPlaybackLast) return StreamKind::Playback;
    return StreamKind::Other;
}

std::optional<BurstTexts> BurstOf(long id, const std::string& playbackSelector,
                                  const std::string& requestTime, const std::string& snapshotText,
                                  std::string* why) {
    BurstTexts b;
    int recorderNumber = 0;
    int channelNumber = 0;
    switch (KindOfStream(id)) {
        case StreamKind::Live:
            // Each recorder takes 64 ids in a row: id 68 gives recorder index 1 and channel index
            // 4, shown as NVR 2 and CH 5.
            b.recorderIndex = static_cast<int>(id / 64);
            b.channelIndex = static_cast<int>(id % 64);
            recorderNumber = b.recorderIndex + 1;
            channelNumber = b.channelIndex + 1;
            break;
        case StreamKind::Playback:
            if (!SelectorNumber(playbackSelector, recorderNumber, why)) return std::nullopt;
            b.recorderIndex = recorderNumber - 1;
            // Indexes count from 0 and shown numbers from 1: id 2118 gives channel index 4 and
            // channel number 5.
            b.channelIndex = static_cast<int>(id - kPlaybackFirst);
            channelNumber = static_cast<int>(id - g_PlayBackChannelBase);
            break;
        default:
            Fail(why, "stream id " + std::to_string(id) + " is neither a live nor a playback tile");
            return std::nullopt;
    }
    // A live id may lie beyond the table's length, and the selector "0:x" gives index -1; both
    // must stop before the lookup below.
    if (b.recorderIndex < 0 || b.recorderIndex >= static_cast<int>(g_ZelmInfo.size())) {
        Fail(why, "recorder number " + std::to_string(recorderNumber) + " is outside the recorder table");
        return std::nullopt;
    }
    const ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(b.recorderIndex)];
    const auto ch = static_cast<std::size_t>(b.channelIndex);
    // The file name uses the numbers stored in the table, while the title and channel line use
    // those derived from the id or selector, so the two can differ.
    b.baseName = livegrid::SnapshotBaseName(z.iZelm_Num, z.iSub_Channel[ch], requestTime);
    const std::string recorder = kRecorderCaption + std::to_string(recorderNumber);
    b.title = snapshotText + "-" + recorder + "[ " + z.sZelm_Name +
              " ] / CH:" + std::to_string(channelNumber) + "[ " + z.sSub_CH_Name[ch] + " ]";
    b.channelLine = recorder + " CH:" + std::to_string(channelNumber);
    return b;
}

std::filesystem::path PagePath(const std::filesystem::path& folder, const std::string& baseName, int page) {
    return folder / (baseName + "_" + std::to_string(page) + ".bmp");
}

std::string PathLine(const std::string& pathText, const std::string& appPath) {
    // Appending an empty path component is what adds the closing separator, the character
    // FolderOfPathLine later removes.
    return pathText + ":[" + (std::filesystem::path(appPath) / "Snapshot" / "").string();
}

std::string FolderOfPathLine(const std::string& line) {
    const std::size_t open = line.find('[');
    if (open == std::string::npos) return {};
    std::string folder = line.substr(open + 1);
    // A line ending in "[" leaves nothing to shorten, and pop_back on an empty string is
    // undefined.
    if (!folder.empty()) folder.pop_back();
    return folder;
}

bool HasBitmapExtension(const std::string& path) {
    if (path.size() < 3) return false;
    std::string tail = path.substr(path.size() - 3);
    // toupper is undefined for negative values, which a plain char can hold for non-ASCII letters,
    // hence the cast.
    for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return tail == "BMP";
}

std::string EventPictureJpegPath(const std::string& bitmapPath) {
    // "cam_1.bmp" becomes "cam.jpg". A bare "_1.bmp" gives an empty result, so no file is named
    // just ".jpg".
    if (bitmapPath.size() <= 6) return {};
    return bitmapPath.substr(0, bitmapPath.size() - 6) + ".jpg";
}

std::string PageJpegPath(const std::string& bitmapPath) {
    // Only ".bmp" is cut, so the page number stays: "a_2.bmp" becomes "a_2.jpg".
    if (bitmapPath.size() <= 4) return {};
    return bitmapPath.substr(0, bitmapPath.size() - 4) + ".jpg";
}

std::string OsdTimeText(const std::string& requestTime) {
    std::string d;
    for (char c : requestTime)
        if (c >= '0' && c <= '9') d += c;
    if (d.size() < 14) return requestTime;
    // The blank after the last slash is where ComposeOsd splits date from time on small pictures.
    return d.substr(0, 4) + "/" + d.substr(4, 2) + "/" + d.substr(6, 2) + "/ " + d.substr(8, 2) + ":" +
           d.substr(10, 2) + ":" + d.substr(12, 2);
}

}  // namespace snapshot

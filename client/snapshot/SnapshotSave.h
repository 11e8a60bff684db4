// Turning snapshot bitmaps into JPEG files: the event pictures as they come,
// and the pages of a burst when the operator saves it, with the channel and
// the request time written in green from the picture's top-left corner.
//
// A bitmap is deleted only once its JPEG was written and reads back as a
// picture of the same size; otherwise it stays as it was and the reason is
// returned, so nothing the recorder sent is lost to a failed conversion.
// The text is drawn onto a copy (written beside the page as
// <page>.osd.bmp and removed afterwards), never over the page itself.
#pragma once

#include <QFont>
#include <QImage>

#include <filesystem>
#include <functional>
#include <string>

namespace snapshot {

// The picture encoder: the bitmap at the first path into a JPEG at the
// second; true when written.
using Converter = std::function<bool(const std::string& bitmap, const std::string& jpeg)>;
// Where the reasons of failed steps go.
using LogFn = std::function<void(const std::string& message)>;

// Converts `bitmap` into `jpeg` and deletes `bitmap` once the JPEG reads
// back. false, with `why`, when the bitmap is missing, the conversion
// failed or the JPEG does not read back (the bitmap stays).
bool ConvertReplacing(const std::string& bitmap, const std::string& jpeg, const Converter& convert,
                      std::string* why);

// The on-screen text that saving writes into each page.
struct OsdText {
    bool channel = true;
    bool time = true;
    std::string channelLine;
    std::string requestTime;  // "yyyy-mm-dd hh:mm:ss"
    QFont font;
};

// Pictures at least this large take the text with an empty first line and
// date and time on one line; smaller ones three short lines.
inline constexpr int kOsdRoomyWidth = 176;
inline constexpr int kOsdRoomyHeight = 144;

// The picture with the text drawn in pure green from its top-left corner:
// on a roomy picture an empty line, the channel line and an empty line
// (channel on), then "yyyy/mm/dd/ hh:mm:ss" (time on); on a smaller one the
// channel line, the date and the time, each on its own line.
QImage ComposeOsd(const QImage& picture, const OsdText& osd);

struct SaveJob {
    std::filesystem::path folder;
    std::string baseName;
    int count = 0;
    OsdText osd;
};

// Saves pages 1 .. count of the burst as <folder>/<base>_<n>.jpg, each
// with its text; a page whose bitmap is missing or unreadable is skipped.
// The number of pages saved.
int SaveBurst(const SaveJob& job, const Converter& convert, const LogFn& log);

}  // namespace snapshot

/*
 * Stamps burst pages with their text and replaces bitmaps with JPEG files. For each page,
 * SaveBurst draws the text with ComposeOsd, writes the result to a marked copy, has
 * ConvertReplacing turn that into the JPEG, and deletes the page last, so a failure before that
 * leaves the page in place. The encoder is passed in by the caller.
 */
#include "client/snapshot/SnapshotSave.h"

#include "client/snapshot/SnapshotResult.h"

#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>

namespace snapshot {

namespace fs = std::filesystem;

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

bool SaveFailed(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

}  // namespace

bool ConvertReplacing(const std::string& bitmap, const std::string& jpeg, const Converter& convert,
                      std::string* why) {
    std::error_code ec;
    if (!fs::is_regular_file(bitmap, ec)) return SaveFailed(why, "there is no file " + bitmap);
    // An empty converter counts as a failed conversion; calling it would throw.
    if (!convert || !convert(bitmap, jpeg)) return SaveFailed(why, bitmap + " was not converted to " + jpeg);
    const QImage back = QImageReader(Q(jpeg), "jpg").read();
    // An invalid size means the bitmap's reader could not tell it, and then a readable JPEG is
    // enough. Both readers are temporaries, so their files are closed before the removals below.
    const QSize size = QImageReader(Q(bitmap)).size();
    if (back.isNull() || (size.isValid() && back.size() != size)) {
        fs::remove(jpeg, ec);
        return SaveFailed(why, jpeg + " did not read back as the picture of " + bitmap);
    }
    if (!fs::remove(bitmap, ec) || ec)
        return SaveFailed(why, bitmap + " could not be deleted: " + ec.message());
    return true;
}

QImage ComposeOsd(const QImage& picture, const OsdText& osd) {
    // Gives a format QPainter can draw on, which indexed bitmaps are not, and leaves the caller's
    // picture untouched.
    QImage out = picture.convertToFormat(QImage::Format_RGB32);
    QFont font = osd.font;
    // Pure green, without blended edges.
    font.setStyleStrategy(QFont::NoAntialias);
    QPainter p(&out);
    p.setFont(font);
    p.setPen(QColor(0, 255, 0));
    const QFontMetrics metrics(font, &out);
    int line = 0;
    const auto write = [&](const std::string& text) {
        p.drawText(QPoint(0, line * metrics.lineSpacing() + metrics.ascent()), Q(text));
        ++line;
    };
    const std::string when = OsdTimeText(osd.requestTime);
    if (out.width() >= kOsdRoomyWidth && out.height() >= kOsdRoomyHeight) {
        if (osd.channel) {
            ++line;
            write(osd.channelLine);
            ++line;
        }
        if (osd.time) write(when);
    } else {
        if (osd.channel) write(osd.channelLine);
        if (osd.time) {
            const std::size_t blank = when.find(' ');
            write(when.substr(0, blank));
            // A time text without a blank goes whole onto the line above and leaves this one
            // empty.
            write(blank == std::string::npos ? std::string() : when.substr(blank + 1));
        }
    }
    return out;
}

int SaveBurst(const SaveJob& job, const Converter& convert, const LogFn& log) {
    const auto note = [&](const std::string& message) {
        if (log) log(message);
    };
    int saved = 0;
    for (int n = 1; n <= job.count; ++n) {
        const fs::path page = PagePath(job.folder, job.baseName, n);
        std::error_code ec;
        if (!fs::is_regular_file(page, ec)) {
            note("page " + std::to_string(n) + " has no file " + page.string());
            continue;
        }
        const QImage picture(Q(page.string()));
        if (picture.isNull()) {
            note(page.string() + " is not a readable picture");
            continue;
        }
        fs::path marked = page;
        // "a_2.bmp" gets the copy "a_2.osd.bmp", while the JPEG is named after the page itself,
        // "a_2.jpg".
        marked.replace_extension(".osd.bmp");
        if (!ComposeOsd(picture, job.osd).save(Q(marked.string()), "BMP")) {
            fs::remove(marked, ec);
            note(marked.string() + " could not be written");
            continue;
        }
        std::string why;
        if (!ConvertReplacing(marked.string(), PageJpegPath(page.string()), convert, &why)) {
            fs::remove(marked, ec);
            note(why);
            continue;
        }
        // The JPEG is already verified here, so a page that cannot be deleted is logged and still
        // counts as saved.
        if (!fs::remove(page, ec) || ec) note(page.string() + " could not be deleted: " + ec.message());
        ++saved;
    }
    return saved;
}

}  // namespace snapshot

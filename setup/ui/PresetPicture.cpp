#include "setup/ui/PresetPicture.h"

#include <QFile>
#include <QImage>
#include <QString>

#include "streaming/Jorvel.h"

namespace PresetPicture {

bool MakeThumbnail(const std::string& bitmap, const std::string& temporary, const std::string& jpeg,
                   std::string* why) {
    const auto fail = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    const QString source = QString::fromStdString(bitmap);
    const QString tmp = QString::fromStdString(temporary);
    QImage picture(source);
    if (picture.isNull()) return fail("the bitmap \"" + bitmap + "\" cannot be read");
    const QImage thumbnail = picture.scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_RGB888);
    if (!thumbnail.save(tmp, "BMP")) return fail("the bitmap \"" + temporary + "\" cannot be written");
    QFile::remove(source);
    jorvel::Jorvel encoder;
    const bool written = encoder.ConvertBMPToJPG(tmp, QString::fromStdString(jpeg));
    QFile::remove(tmp);
    return written || fail(encoder.LastError());
}

}  // namespace PresetPicture

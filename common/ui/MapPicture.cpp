#include "common/ui/MapPicture.h"

#include <QFile>
#include <QImageReader>

#include <filesystem>

namespace emap {

bool MapPicture::Load(const std::string& path, QSize size, std::string& why) {
    m_image = QImage();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        why = "not a regular file";
        return false;
    }
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString().toStdString();
        return false;
    }
    // Measured on the open file, which is then decoded.
    if (file.size() > kMaxFileBytes) {
        why = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return false;
    }
    QImageReader reader(&file);
    // The header's size, before a pixel is decoded; a picture whose header
    // gives none is not decoded either.
    const QSize full = reader.size();
    if (!full.isValid()) {
        why = "cannot be decoded: " + reader.errorString().toStdString();
        return false;
    }
    if (int64_t{full.width()} * full.height() > kMaxPixels) {
        why = std::to_string(full.width()) + " x " + std::to_string(full.height()) +
              " pixels, more than the " + std::to_string(kMaxPixels) + " a map picture may have";
        return false;
    }
    if (!size.isEmpty()) reader.setScaledSize(size);
    QImage image = reader.read();
    if (image.isNull()) {
        why = "cannot be decoded: " + reader.errorString().toStdString();
        return false;
    }
    m_image = std::move(image);
    return true;
}

}  // namespace emap

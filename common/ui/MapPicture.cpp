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

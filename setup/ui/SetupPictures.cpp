#include "setup/ui/SetupPictures.h"

#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"

#include <QHash>

#include <cstdio>
#include <memory>

namespace SetupPictures {

namespace {

// The pictures read so far, a null pixmap for one that failed.
struct Cache {
    std::string prefix;
    QHash<int16_t, QPixmap> pictures;

    QPixmap Get(int16_t number) {
        const auto found = pictures.constFind(number);
        if (found != pictures.constEnd()) return *found;
        char name[16];
        std::snprintf(name, sizeof name, "_%02d.gif", static_cast<int>(number));
        const std::string file = AppGlobals::SkinPicture(prefix + name);
        QPixmap picture;
        if (number <= 0 || !picture.load(QString::fromStdString(file))) {
            Module_Log::LogError("SetupPictures - " + prefix, "no picture " + file);
            picture = QPixmap();
        }
        pictures.insert(number, picture);
        return picture;
    }
};

}  // namespace

GridSpecView::PictureSource FileList(const std::string& prefix) {
    auto cache = std::make_shared<Cache>();
    cache->prefix = prefix;
    return [cache](int16_t number) { return cache->Get(number); };
}

GridSpecView::PictureSource DeviceImgList() {
    return FileList("Harlowe_DeviceImgList");
}

GridSpecView::PictureSource ImgLstIcon() {
    return FileList("Harlowe_imglstIcon");
}

}  // namespace SetupPictures

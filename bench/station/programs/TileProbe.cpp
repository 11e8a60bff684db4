// Loaded into the main client with LD_PRELOAD by the whole-client
// benchmark: answers, on the socket descriptor that CADDOW_TILE_PROBE_FD
// names, how many pictures the shown tiles have painted so far, so the
// program is measured as it is built and the count costs it nothing between
// questions.
//
// Each byte the benchmark writes is one question, answered on the UI thread
// with one line:
//   "tiles <n> shown <pictures painted> taken <pictures given> decoded
//    <pictures decoded> sizes <channel>:<width>x<height>,...\n"
// over the visible tiles (a tile's picture counted when it is painted, so
// two pictures given between two paints count once), the pictures the
// decode workers committed for all streams, and each visible tile's channel
// and the size its picture is shown at.
//
// A byte 'a' + n (n from 0 to 8) presses the main viewer's split button n
// as a left click does (1, 4, 6, 9, 13, 16, 25, 36 or 64 tiles; the split
// shown pressed again shows its next page) and is answered "pressed <n>\n"
// ("pressed -1\n" when there is no such button).
#include "display/PellionCtrl.h"
#include "session/media/VDM.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// More decoder slots than the client makes.
constexpr int kDecoderSlots = 1024;

int ProbeFd() {
    const char* fd = std::getenv("CADDOW_TILE_PROBE_FD");
    return fd ? std::atoi(fd) : -1;
}

void WriteLine(int fd, const std::string& line) {
    for (std::size_t at = 0; at < line.size();) {
        const ssize_t n = ::write(fd, line.data() + at, line.size() - at);
        if (n <= 0) return;
        at += std::size_t(n);
    }
}

void Answer(int fd) {
    long tiles = 0, shown = 0, taken = 0;
    std::string sizes;
    for (QWidget* w : QApplication::allWidgets()) {
        auto* tile = qobject_cast<pellion::CPellionCtrl*>(w);
        if (!tile || !tile->isVisible()) continue;
        ++tiles;
        shown += tile->PicturesShown();
        taken += tile->PicturesTaken();
        const QSize s = tile->ScaledSize();
        if (!sizes.empty()) sizes += ',';
        sizes += std::to_string(tile->lCurrentChannel()) + ":" + std::to_string(s.width()) + "x" +
                 std::to_string(s.height());
    }
    // The decoders' slots are numbered from 1; past the last one counts 0.
    uint64_t decoded = 0;
    for (int slot = 1; slot <= kDecoderSlots; ++slot) decoded += VDM_PictureCount(slot);
    WriteLine(fd, "tiles " + std::to_string(tiles) + " shown " + std::to_string(shown) + " taken " +
                      std::to_string(taken) + " decoded " + std::to_string(decoded) + " sizes " +
                      (sizes.empty() ? "-" : sizes) + "\n");
}

// The split buttons are labels named "ImageSplit", each with its number in
// the property "Index"; the main viewer takes their clicks through an event
// filter, on the release of the left button.
void PressSplit(int fd, int button) {
    for (QWidget* w : QApplication::allWidgets()) {
        if (w->objectName() != QLatin1String("ImageSplit") || w->property("Index").toInt() != button)
            continue;
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &release);
        WriteLine(fd, "pressed " + std::to_string(button) + "\n");
        return;
    }
    WriteLine(fd, "pressed -1\n");
}

// Called as the application is made: the notifier is set up once its
// event loop can take it.
void Install() {
    const int fd = ProbeFd();
    if (fd < 0) return;
    QTimer::singleShot(0, qApp, [fd] {
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, qApp);
        QObject::connect(notifier, &QSocketNotifier::activated, qApp, [fd, notifier] {
            char questions[64];
            const ssize_t n = ::read(fd, questions, sizeof questions);
            if (n <= 0) {
                notifier->setEnabled(false);
                return;
            }
            for (ssize_t i = 0; i < n; ++i) {
                if (questions[i] >= 'a' && questions[i] <= 'i')
                    PressSplit(fd, questions[i] - 'a');
                else
                    Answer(fd);
            }
        });
    });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)

// Loaded into the main client with LD_PRELOAD by the whole-client
// benchmark: answers, on the socket descriptor that CADDOW_TILE_PROBE_FD
// names, how many pictures the shown tiles have painted so far, so the
// program is measured as it is built and the count costs it nothing between
// questions.
//
// Each byte the benchmark writes is one question, answered on the UI thread
// with one line:
//   "tiles <n> shown <pictures painted> taken <pictures given> sizes
//    <channel>:<width>x<height>,...\n"
// over the visible tiles (a tile's picture counted when it is painted, so
// two pictures given between two paints count once), each visible tile's
// channel and the size its picture is shown at.
#include "display/PellionCtrl.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

int ProbeFd() {
    const char* fd = std::getenv("CADDOW_TILE_PROBE_FD");
    return fd ? std::atoi(fd) : -1;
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
    const std::string line = "tiles " + std::to_string(tiles) + " shown " + std::to_string(shown) +
                             " taken " + std::to_string(taken) + " sizes " + (sizes.empty() ? "-" : sizes) +
                             "\n";
    for (std::size_t at = 0; at < line.size();) {
        const ssize_t n = ::write(fd, line.data() + at, line.size() - at);
        if (n <= 0) return;
        at += std::size_t(n);
    }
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
            Answer(fd);
        });
    });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)

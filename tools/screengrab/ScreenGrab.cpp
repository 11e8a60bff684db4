// Screenshots for the start script's test under Xvfb (scripts/test-start.sh):
//
//   ScreenGrab <file.png>
//       saves the whole first screen of $DISPLAY (QT_QPA_PLATFORM=xcb);
//   ScreenGrab --small <width> <file.png>
//       the same shrunk to that width in 256 colours, for the README;
//   ScreenGrab --compare <a.png> <b.png> <x>,<y>,<width>,<height> <columns> <rows> [<still>]
//       divides the rectangle into columns x rows cells and prints, per
//       cell, the mean difference of the two pictures (0-255 per colour
//       part) and the smaller spread of their brightness; exits 1 when a
//       cell did not change or shows one flat colour in either, 0 when
//       every cell shows a moving picture in both. The cells numbered in
//       <still> (from 1, comma-separated) need a picture only, not a
//       moving one: a PTZ camera's view of where it looks stands still
//       until the camera moves.
//
// The top of each cell (its title bar) and a margin are left out.
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

constexpr int kTitleBar = 20;
constexpr int kMargin = 4;
constexpr double kMovedAtLeast = 2.0;    // mean difference of a moving picture
constexpr double kSpreadAtLeast = 10.0;  // brightness spread of a picture that is not flat

// The spread (standard deviation) of brightness values.
struct Spread {
    double sum = 0, squares = 0;
    long n = 0;
    void Add(double v) {
        sum += v;
        squares += v * v;
        ++n;
    }
    double Value() const {
        if (n == 0) return 0;
        const double mean = sum / double(n);
        return std::sqrt(std::max(0.0, squares / double(n) - mean * mean));
    }
};

int Grab(const char* file, int width = 0) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "ScreenGrab: no screen\n");
        return 2;
    }
    QImage shot = screen->grabWindow(0).toImage();
    if (!shot.isNull() && width > 0)
        shot = shot.scaledToWidth(width, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(file))) {
        std::fprintf(stderr, "ScreenGrab: cannot grab the screen into %s\n", file);
        return 2;
    }
    return 0;
}

int Compare(const char* first, const char* second, const char* rect, int columns, int rows,
            const char* stillList) {
    std::set<int> still;
    for (const char* at = stillList; *at;) {
        char* end = nullptr;
        const long cell = std::strtol(at, &end, 10);
        if (end == at || cell < 1 || (*end && *end != ',')) {
            std::fprintf(stderr, "ScreenGrab: the still cells are numbers from 1, comma-separated\n");
            return 2;
        }
        still.insert(int(cell));
        at = *end ? end + 1 : end;
    }
    const QImage a = QImage(QString::fromLocal8Bit(first)).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(QString::fromLocal8Bit(second)).convertToFormat(QImage::Format_RGB32);
    int x = 0, y = 0, w = 0, h = 0;
    if (a.isNull() || b.isNull() || a.size() != b.size() ||
        std::sscanf(rect, "%d,%d,%d,%d", &x, &y, &w, &h) != 4 || columns < 1 || rows < 1 ||
        !a.rect().contains(QRect(x, y, w, h))) {
        std::fprintf(stderr,
                     "ScreenGrab: two screenshots of one size and a rectangle inside them are needed\n");
        return 2;
    }
    int failures = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int left = x + c * w / columns + kMargin;
            const int right = x + (c + 1) * w / columns - kMargin;
            const int top = y + r * h / rows + kTitleBar;
            const int bottom = y + (r + 1) * h / rows - kMargin;
            double difference = 0;
            Spread spreadA, spreadB;
            long n = 0;
            for (int py = top; py < bottom; ++py) {
                const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(py));
                const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(py));
                for (int px = left; px < right; ++px, ++n) {
                    difference += std::abs(qRed(pa[px]) - qRed(pb[px])) +
                                  std::abs(qGreen(pa[px]) - qGreen(pb[px])) +
                                  std::abs(qBlue(pa[px]) - qBlue(pb[px]));
                    spreadA.Add(qGray(pa[px]));
                    spreadB.Add(qGray(pb[px]));
                }
            }
            const double mean = n ? difference / (3.0 * double(n)) : 0;
            const double spread = std::min(spreadA.Value(), spreadB.Value());
            const int cell = r * columns + c + 1;
            const bool stands = still.count(cell) > 0;
            const bool shown = (stands || mean >= kMovedAtLeast) && spread >= kSpreadAtLeast;
            failures += !shown;
            std::printf("tile %2d: difference %6.2f, spread %6.2f%s\n", cell, mean, spread,
                        shown    ? (stands ? "  (may stand still)" : "")
                        : stands ? "  <- no picture"
                                 : "  <- no moving picture");
        }
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 7 || argc == 8) && std::string(argv[1]) == "--compare")
        return Compare(argv[2], argv[3], argv[4], std::atoi(argv[5]), std::atoi(argv[6]),
                       argc == 8 ? argv[7] : "");
    if (argc == 4 && std::string(argv[1]) == "--small" && std::atoi(argv[2]) >= 64) {
        QApplication app(argc, argv);
        return Grab(argv[3], std::atoi(argv[2]));
    }
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr,
                     "usage: ScreenGrab <file.png>\n"
                     "       ScreenGrab --small <width> <file.png>\n"
                     "       ScreenGrab --compare <a.png> <b.png> <x>,<y>,<width>,<height> <columns> <rows> "
                     "[<still>]\n");
        return 2;
    }
    QApplication app(argc, argv);
    return Grab(argv[1]);
}

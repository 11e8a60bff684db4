#include "client/grid/FrameVideoMain.h"

#include "display/PellionCtrl.h"
#include "streaming/DravikControl.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>

#include <algorithm>

using namespace livegrid;

namespace {

// The title bar's look: light gray text on the black frame.
constexpr QRgb kTitleText = 0xC0C0C0;
constexpr double kTitlePointSize = 8.25;
// The state mark's border.
constexpr QRgb kMarkBorder = 0x00FF00;

QRect ToQRect(const PixelRect& r) {
    return {r.x, r.y, std::max(r.w, 0), std::max(r.h, 0)};
}

void Name(QObject* control, const char* name, int index) {
    control->setObjectName(QString::fromLatin1(name));
    control->setProperty("Index", index);
}

void FillBlack(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::black);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QLabel* MakeIcon(QWidget* parent, const char* name, int index) {
    auto* icon = new QLabel(parent);
    Name(icon, name, index);
    icon->setScaledContents(true);
    return icon;
}

}  // namespace

class FrameVideoMain::Measurer final : public ITextMeasurer {
public:
    explicit Measurer(const FrameVideoMain& owner) : m_owner(owner) {}
    double TextWidth(const std::string& text) const override { return m_owner.TextWidth(text); }

private:
    const FrameVideoMain& m_owner;
};

FrameVideoMain::FrameVideoMain(LiveGrid& grid, dravik::DravikControl& control, QWidget* parent)
    : QWidget(parent), m_grid(grid), m_measurer(std::make_unique<Measurer>(*this)) {
    setObjectName(QStringLiteral("FrameVideoMain"));
    FillBlack(this);
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPointSizeF(kTitlePointSize);

    LiveGrid::Seams seams;
    for (int i = 0; i < kTiles; ++i) {
        Tile& t = m_tiles[size_t(i)];
        t.frame = new QWidget(this);
        Name(t.frame, "frmCH", i);
        FillBlack(t.frame);
        t.frame->hide();
        t.video = new pellion::CPellionCtrl(t.frame);
        Name(t.video, "Video", i);
        t.title = new QLabel(t.frame);
        Name(t.title, "lbVideoTitle", i);
        t.title->setFont(titleFont);
        QPalette p = t.title->palette();
        p.setColor(QPalette::WindowText, QColor::fromRgb(kTitleText));
        t.title->setPalette(p);
        for (int k = 0; k < kToolIcons; ++k) t.icons[size_t(k)] = MakeIcon(t.frame, kToolIconNames[k], i);
        t.mark = new QFrame(t.frame);
        Name(t.mark, "shapeICON_State", i);
        t.mark->setFrameShape(QFrame::Box);
        t.mark->setLineWidth(1);
        t.mark->setAutoFillBackground(true);
        QPalette markColours = t.mark->palette();
        markColours.setColor(QPalette::Window, Qt::black);
        markColours.setColor(QPalette::WindowText, QColor::fromRgb(kMarkBorder));
        t.mark->setPalette(markColours);
        t.mark->raise();
        m_panes.push_back(std::make_unique<PellionTilePane>(t.video));
        seams.panes[size_t(i)] = m_panes.back().get();
    }
    for (int k = 0; k < kFishEyeIcons; ++k) {
        m_fishEye[size_t(k)] = MakeIcon(m_tiles[0].frame, kFishEyeIconNames[k], 0);
        m_fishEye[size_t(k)]->hide();
    }
    m_streams = std::make_unique<DravikLiveStreams>(control, [this](int i) { return Video(i); });
    seams.streams = m_streams.get();
    seams.measurer = m_measurer.get();
    seams.applyFrame = [this](int i, const TileFrame& frame) { ApplyFrame(i, frame); };
    m_grid.Attach(std::move(seams));
}

FrameVideoMain::~FrameVideoMain() {
    m_grid.Detach();
}

double FrameVideoMain::TextWidth(const std::string& text) const {
    return QFontMetricsF(window()->font()).horizontalAdvance(QString::fromStdString(text));
}

void FrameVideoMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_grid.SetVideoArea(width(), height());
}

void FrameVideoMain::ApplyFrame(int i, const TileFrame& f) {
    Tile& t = m_tiles[size_t(i)];
    t.frame->setGeometry(ToQRect(f.framePx));
    t.title->setGeometry(ToQRect(ToPixels(f.title)));
    const QString caption = QString::fromStdString(f.caption);
    if (t.title->text() != caption) t.title->setText(caption);
    t.title->setToolTip(QString::fromStdString(f.tooltip));
    t.video->setGeometry(ToQRect(ToPixels(f.video)));
    for (int k = 0; k < kToolIcons; ++k)
        t.icons[size_t(k)]->setGeometry(ToQRect(ToPixels(f.icons[size_t(k)])));
    t.mark->setGeometry(ToQRect(ToPixels(f.stateMark)));
    const QColor mark(f.stateColour.r, f.stateColour.g, f.stateColour.b);
    if (t.mark->palette().color(QPalette::Window) != mark) {
        QPalette p = t.mark->palette();
        p.setColor(QPalette::Window, mark);
        t.mark->setPalette(p);
    }
    if (i == 0) {
        for (int k = 0; k < kFishEyeIcons; ++k) {
            m_fishEye[size_t(k)]->setGeometry(ToQRect(ToPixels(f.fishEye[size_t(k)])));
            m_fishEye[size_t(k)]->setVisible(f.fishEyeVisible[size_t(k)]);
        }
    }
    t.frame->setVisible(f.visible);
}

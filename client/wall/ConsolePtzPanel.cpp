/*
 * Builds the widgets of the PTZ frame from fixed places in twips and keeps them in step with a
 * ConsolePtz object, which holds the panel's state. Mouse events on the images pass through
 * eventFilter into that object; it reports a change through its changed seam, and Mirror then
 * copies its state back to the frame, bar, list and pictures. The constructor needs its order:
 * widgets first, then the empty seams, then the logic, because Mirror touches both sides.
 */
#include "client/wall/ConsolePtzPanel.h"

#include "client/viewer/HostFishEyeRecorder.h"
#include "common/command/Form_COM.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>

#include <cmath>

namespace wall {

namespace {

constexpr int32_t kConsolePtzInformation = 570;  // " Information"
// Fifteen twips make one pixel, so x 1065 becomes 71 and width 495 becomes 33.
constexpr float kConsolePtzTwips = 15;

// The design's places in twips: x, y, width, height.
struct ConsolePtzPlace {
    int x, y, w, h;
};
// A row's position is the button's number, the same one the "Index" property carries, so
// reordering rows moves buttons. A row too many does not compile; a missing one would leave an
// image of zero size at the corner.
constexpr std::array<ConsolePtzPlace, ConsolePtz::kButtons> kConsolePtzButtons{{
    {1065, 285, 495, 375},  {1065, 2085, 495, 375}, {120, 1170, 600, 435},  {1965, 1170, 600, 435},
    {360, 360, 600, 435},   {1680, 360, 600, 435},  {375, 1890, 600, 435},  {1680, 1905, 600, 435},
    {1080, 960, 495, 375},  {840, 1320, 495, 375},  {1320, 1320, 495, 375}, {2805, 240, 495, 375},
    {2805, 600, 495, 375},  {2805, 960, 495, 375},  {2805, 1320, 495, 375}, {2805, 1680, 495, 375},
    {2805, 2040, 690, 405}, {2550, 240, 240, 255},  {2550, 2205, 240, 255},
}};
constexpr ConsolePtzPlace kConsolePtzBackground{120, 240, 2415, 2205};
constexpr ConsolePtzPlace kConsolePtzBar{2535, 495, 255, 1695};
constexpr ConsolePtzPlace kConsolePtzLens{1020, 1725, 615, 315};

QRect ConsolePtzRect(const ConsolePtzPlace& p) {
    const auto px = [](int t) { return int(std::lround(float(t) / kConsolePtzTwips)); };
    return QRect(px(p.x), px(p.y), px(p.w), px(p.h));
}

}  // namespace

ConsolePtzPanel::ConsolePtzPanel(QGroupBox* frame, const ConsoleLogic& console, ConsolePtz::Seams seams)
    : m_frame(frame), m_pictures(mainviewer::MakeImageListPTZ()) {
    m_frame->setStyleSheet(QStringLiteral("QGroupBox#Frame_PTZ { background: white; }"));
    m_bg = new QLabel(m_frame);
    m_bg->setObjectName(QStringLiteral("ImgPtzBG"));
    m_bg->setGeometry(ConsolePtzRect(kConsolePtzBackground));
    // Without tracking, a label reports moves only while a button is held, and hovering would go
    // unnoticed.
    m_bg->setMouseTracking(true);
    m_bg->installEventFilter(this);
    // The images are made after the background and are its siblings, so they lie above it and get
    // the mouse first where they overlap.
    for (int i = 0; i < ConsolePtz::kButtons; ++i) {
        auto* img = new QLabel(m_frame);
        img->setObjectName(QStringLiteral("ImgPTZ%1").arg(i));
        img->setProperty("Index", i);
        img->setScaledContents(true);
        img->setGeometry(ConsolePtzRect(kConsolePtzButtons[size_t(i)]));
        img->setMouseTracking(true);
        img->installEventFilter(this);
        m_img[size_t(i)] = img;
    }
    m_bar = new QProgressBar(m_frame);
    m_bar->setObjectName(QStringLiteral("ProgressBar_PTZ"));
    m_bar->setOrientation(Qt::Vertical);
    m_bar->setTextVisible(false);
    m_bar->setGeometry(ConsolePtzRect(kConsolePtzBar));
    m_lens = new QComboBox(m_frame);
    m_lens->setObjectName(QStringLiteral("Cmb_LensMode"));
    m_lens->setGeometry(ConsolePtzRect(kConsolePtzLens));
    m_lens->hide();
    // `activated` comes from the operator only: the mirror's own changes
    // never come back as clicks.
    connect(m_lens, &QComboBox::activated, this, [this](int i) { m_logic->Cmb_LensMode_Click(i); });

    if (!seams.message)
        seams.message = [this](int32_t text) {
            Module_PublicFunction::MsgBox(m_frame->window(), Module_PublicFunction::GetLangText(text),
                                          Module_PublicFunction::GetLangText(kConsolePtzInformation),
                                          g_MsgBoxInfoStyle);
        };
    // The panel keeps the reader it makes itself, since the seam gets just a pointer. m_ownFishEye
    // is declared before m_logic, so the logic is destroyed first and the pointer outlives its
    // user.
    if (!seams.fisheye) {
        m_ownFishEye = std::make_unique<mainviewer::HostFishEyeRecorder>(FormCom::Host::Existing(), this);
        seams.fisheye = m_ownFishEye.get();
    }
    // Set without a test, unlike the seams above: the panel depends on this one, so a caller's own
    // would be replaced.
    seams.changed = [this] { Mirror(); };
    m_logic = std::make_unique<ConsolePtz>(console, std::move(seams));
    Mirror();
}

// Defined here because the header only forward-declares HostFishEyeRecorder, and unique_ptr needs
// the full type to delete it.
ConsolePtzPanel::~ConsolePtzPanel() = default;

void ConsolePtzPanel::ChangeLanguage() {
    m_logic->ChangeLanguage();
}

void ConsolePtzPanel::Mirror() {
    // A change reported while the logic is still being constructed finds m_logic empty; the
    // constructor's own call afterwards shows the starting state.
    if (!m_logic) return;
    const ConsolePtz& p = *m_logic;
    m_frame->setEnabled(p.FrameEnabled());
    m_frame->setTitle(QString::fromStdString(p.FrameCaption()));
    // Halves of the speed show on the bar: it counts in half steps.
    const PtzSpeedBar& bar = p.SpeedBar();
    // The range goes first, because QProgressBar ignores a value outside its current range. A
    // speed of 2.5 is set as 5.
    m_bar->setRange(int(bar.Min * 2), int(bar.Max * 2));
    m_bar->setValue(int(bar.Value * 2));
    m_bar->setEnabled(bar.Enabled);
    const PtzLensCombo& lens = p.LensCombo();
    // The list is rebuilt only when its count or a text differs, so an unrelated change does not
    // disturb a list the operator has open.
    bool same = m_lens->count() == int(lens.items.size());
    for (int i = 0; same && i < m_lens->count(); ++i)
        same = m_lens->itemText(i).toStdString() == lens.items[size_t(i)];
    if (!same) {
        m_lens->clear();
        for (const std::string& item : lens.items) m_lens->addItem(QString::fromStdString(item));
    }
    // Filling an empty combo box makes Qt select its first item, so the index is compared after
    // the rebuild. An index of -1 clears the selection.
    if (m_lens->currentIndex() != lens.current) m_lens->setCurrentIndex(lens.current);
    m_lens->setVisible(!lens.items.empty());
    if (m_shownHover != p.Hovered()) {
        m_shownHover = p.Hovered();
        // Each button has two neighbouring pictures, normal then hovered: button 3 uses 7 and 8.
        // m_shownHover starts at -2, which is no button's number, so that the first pass also
        // draws all of them.
        for (int i = 0; i < ConsolePtz::kButtons; ++i)
            m_img[size_t(i)]->setPixmap(m_pictures.Picture(i == m_shownHover ? 2 * i + 2 : 2 * i + 1));
    }
}

bool ConsolePtzPanel::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return QObject::eventFilter(watched, event);
    if (watched == m_bg) {
        if (type == QEvent::MouseMove) m_logic->ImgPtzBG_MouseMove();
        // The move is only observed here; the label still receives it.
        return false;
    }
    const QVariant index = watched->property("Index");
    if (!index.isValid()) return QObject::eventFilter(watched, event);
    const auto i = int16_t(index.toInt());
    if (type == QEvent::MouseButtonPress)
        m_logic->ImgPTZ_MouseDown(i);
    else if (type == QEvent::MouseButtonRelease)
        m_logic->ImgPTZ_MouseUp(i);
    else
        m_logic->ImgPTZ_MouseMove(i);
    // Consumed, so that a press or move on an image does not travel on to the frame.
    return true;
}

}  // namespace wall

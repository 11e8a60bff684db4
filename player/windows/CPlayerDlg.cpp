/*
 * Runs the player's main window: it builds the controls and menus, turns user actions into calls
 * on the playback logic and the engine, and shows the resulting state. Button clicks and slider
 * moves mostly go to m_logic, which calls back through the seam methods to drive the engine or
 * change a control. State is shared through m_app.State(), which the 50 ms refresh timer reads
 * again on each tick, so a change made elsewhere reaches the window without a signal. Mouse input
 * over the picture, in the window or on the full-screen pane, passes through ZoomMouse and the
 * shared m_zoom. Opening a file stops the current playback first, then sets the layout for the new
 * source kind.
 */
#include "player/windows/CPlayerDlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QSaveFile>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "core/MCT.h"
#include "player/app/CPlayerApp.h"
#include "player/engine/COD.h"
#include "player/engine/EventImageFile.h"
#include "player/engine/PlayTimeCtrl.h"
#include "player/windows/CAboutDlg.h"
#include "player/windows/CConsistencyCheckDlg.h"
#include "player/windows/COsdSettingDlg.h"
#include "player/windows/CPlaybackSettingDlg.h"
#include "player/windows/CVideoPaneDlg.h"
#include "player/windows/DatabasePlayback.h"
#include "player/windows/PlayerProgramIcon.h"
#include "player/windows/PlayerVideoArea.h"
#include "player/windows/RecordBar.h"
#include "player/windows/SkinButton.h"
#include "player/windows/SkinSlider.h"

namespace {

constexpr int kPlayerRefreshMs = 50;
constexpr int kPlayerPollMs = 50;
constexpr int kPollBufferBytes = 1024;
// Counted in QString characters, not bytes; dropEvent cuts a longer path here before it looks at
// the file's kind.
constexpr int kDroppedNameLimit = 512;
const QColor kPlayerBackground(237, 238, 241);
// "Part of this recording cannot be read ..."
constexpr int32_t kUnreadableText = 820;

// The picture names are resource names without folder or extension, which SkinPath completes. A
// null alternate means that the button has one face and BuildControls loads no second picture for
// it.
struct ButtonFace {
    const char* face;
    const char* alternate;
    const char* tip;
};
// In PlayerButton order.
constexpr ButtonFace kPlayerFaces[9] = {
    {"rewind", nullptr, "Rewind"},     {"pause", nullptr, "Pause"},  {"play", nullptr, "Play"},
    {"stop", nullptr, "Stop"},         {"step", nullptr, "Step"},    {"fastforward", nullptr, "Fast forward"},
    {"snapshot", nullptr, "Snapshot"}, {"osd-off", "osd-on", "OSD"}, {"audio-off", "audio-on", "Audio"},
};

// The labels' design size; a text that does not fit its label there is
// drawn smaller, never cut.
constexpr int kLabelPixels = 14;
// Sizes from the largest down to 7 are measured; if none of them fits, 6 is used without
// measuring, so the loop always ends with a usable size.
constexpr int kSmallestLabelPixels = 6;

// The largest pixel size up to `largest` at which the label's text fits
// its rectangle (on several lines where the label wraps).
void FitLabelFont(QLabel* label, int largest) {
    QFont font = label->font();
    const QString text = label->text();
    const QSize room = label->contentsRect().size();
    int px = largest;
    for (; px > kSmallestLabelPixels; --px) {
        font.setPixelSize(px);
        const QFontMetrics fm(font);
        // A wrapping label is measured in a box of its own width and practically unlimited height,
        // so the result tells how tall the wrapped text really becomes. A label on one line needs
        // the full text width and one line height.
        const QSize need = label->wordWrap()
                               ? fm.boundingRect(QRect(0, 0, room.width(), 1 << 20),
                                                 int(label->alignment()) | Qt::TextWordWrap, text)
                                     .size()
                               : QSize(fm.horizontalAdvance(text), fm.height());
        if (need.width() <= room.width() && need.height() <= room.height()) break;
    }
    font.setPixelSize(px);
    // SetTimeText and SetSpeedText come through here on each text change, so an unchanged font is
    // not set again, which would cost a needless update of the label.
    if (font != label->font()) label->setFont(font);
}

QString SkinPath(const char* name) {
    return QStringLiteral(":/skin/%1.png").arg(QLatin1String(name));
}

// Negative sizes become zero, so a layout squeezed below its minimum gives an empty widget instead
// of an invalid rectangle.
void Place(QWidget* w, const PlayerRect& r) {
    w->setGeometry(r.x, r.y, std::max(0, r.w), std::max(0, r.h));
}

// Cursors without a case of their own fall back to the arrow.
Qt::CursorShape CursorShapeOf(ZoomCursor c) {
    switch (c) {
        case ZoomCursor::OpenHand:
            return Qt::OpenHandCursor;
        case ZoomCursor::ClosedHand:
            return Qt::ClosedHandCursor;
        case ZoomCursor::FourWay:
            return Qt::SizeAllCursor;
        case ZoomCursor::Busy:
            return Qt::WaitCursor;
        default:
            return Qt::ArrowCursor;
    }
}

}  // namespace

// The order of construction matters: the logic and the picture area come first, then the controls,
// then the database playback that uses them, and the event filter on the client area last. The
// refresh timer starts here, while the poll timer waits for StartDatabasePoll.
CPlayerDlg::CPlayerDlg(CPlayerApp& app, QWidget* parent) : QMainWindow(parent), m_app(app) {
    setWindowTitle(QStringLiteral("Ombrel"));
    setWindowIcon(PlayerProgramIcon());
    // The logic gets this window as its seams, but the controls behind most seam methods do not
    // exist until BuildControls has run.
    m_logic = std::make_unique<PlayerDlgLogic>(m_app.State(), static_cast<PlayerDlgSeams&>(*this));
    m_client = new QWidget(this);
    QPalette palette = m_client->palette();
    palette.setColor(QPalette::Window, kPlayerBackground);
    m_client->setPalette(palette);
    m_client->setAutoFillBackground(true);
    setCentralWidget(m_client);
    m_video = new PlayerVideoArea(m_client);
    // The picture area works on the window's own zoom object, so what ZoomMouse changes there
    // shows at its next paint.
    m_video->SetZoom(&m_zoom, &m_app.State());
    // Without tracking, Qt reports moves only while a button is held, and the cursor could not
    // follow a plain hover.
    m_video->setMouseTracking(true);
    m_video->installEventFilter(this);
    BuildControls();
    // Database playback: the recorded-time bar, placed where the layout of
    // a database keeps room for it.
    m_recordBar = new RecordBar(m_client);
    // The bar stays hidden when the window starts; Layout sets its place but does not show it.
    m_recordBar->hide();
    m_recordBar->SetSeek([this](uint32_t t) { m_app.Engine().RequestDatabaseSeek(t); });
    // The bar must exist by now, because the playback takes its pointer. Bar and playback then
    // refer to each other: the bar asks for the play time through a callback, and the playback
    // reports its range to the labels through the logic.
    m_database = new DatabasePlayback(app, m_recordBar, this);
    m_recordBar->SetPlayTime([this] { return m_database->PlayTime(); });
    m_database->SetRangeShown([this](uint32_t begin, uint32_t end) { m_logic->SetRangeLabels(begin, end); });
    // Database playback takes the OSD button as a file's playback does.
    m_database->SetStarted([this] { m_buttons[kBtnOsd]->SetFaceState(m_app.State().osdOn.load() ? 1 : 0); });

    // Menu 129.
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    connect(file->addAction(QStringLiteral("&AVI File")), &QAction::triggered, this,
            &CPlayerDlg::OnOpenAviFile);
    connect(file->addAction(QStringLiteral("&Media Data Base")), &QAction::triggered, this,
            &CPlayerDlg::OnOpenMediaDatabase);
    connect(file->addAction(QStringLiteral("&Image File")), &QAction::triggered, this,
            &CPlayerDlg::OnOpenImageFile);
    file->addSeparator();
    connect(file->addAction(QStringLiteral("E&xit")), &QAction::triggered, this, &CPlayerDlg::OnExit);
    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    m_osdSettings = tools->addAction(QStringLiteral("O&SD"));
    connect(m_osdSettings, &QAction::triggered, this, &CPlayerDlg::OnOsdSetting);
    m_validate = tools->addAction(QStringLiteral("&Validate"));
    // Stays disabled until an AVI file with a non-zero digest flag is opened; StopPlayback
    // disables it again.
    m_validate->setEnabled(false);
    connect(m_validate, &QAction::triggered, this, &CPlayerDlg::OnValidate);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    connect(help->addAction(QStringLiteral("&About")), &QAction::triggered, this, &CPlayerDlg::OnAbout);

    // fitWindow is a request that works once: opening a file sets it, and the next reported
    // picture size clears it and fits the window. Later size reports update the zoom geometry and
    // leave the window size alone.
    connect(m_video, &PlayerVideoArea::PictureSizeReported, this, [this](int w, int h) {
        std::fprintf(stderr, "[Ombrel] picture %dx%d\n", w, h);
        RecomputeZoomGeometry();
        if (!m_app.State().fitWindow.load()) return;
        m_app.State().fitWindow = false;
        FitToPicture(w, h);
    });
    // The full-screen pane has no frames sent to it directly; it is repainted whenever the picture
    // area reports that it has painted.
    connect(m_video, &PlayerVideoArea::PicturePainted, this, [this] {
        if (m_fullScreen) m_pane->update();
    });
    m_app.Engine().SetFrameSink(m_video);
    m_pane = std::make_unique<CVideoPaneDlg>(*this);

    m_refresh = new QTimer(this);
    m_refresh->setInterval(kPlayerRefreshMs);
    connect(m_refresh, &QTimer::timeout, this, &CPlayerDlg::OnRefresh);
    m_refresh->start();
    m_poll = new QTimer(this);
    m_poll->setInterval(kPlayerPollMs);
    connect(m_poll, &QTimer::timeout, this, &CPlayerDlg::OnPoll);

    setAcceptDrops(true);
    // Installed after the controls exist, because a resize of the client area runs Layout, which
    // places them all.
    m_client->installEventFilter(this);
    m_client->setMinimumSize(443, 97);
    resize(455, 147);
    // A window that is not shown yet gets its resize events late, so the first layout is made by
    // hand.
    Layout(m_client->width(), m_client->height());

    if (!m_app.StartupError().empty()) ShowMessage(QString::fromStdString(m_app.StartupError()));
}

// Tears down in a fixed order: timers first so that no tick runs during the rest, then the
// dialogs, the database playback, and the engine's link to the picture area. The engine belongs to
// the application and may go on after the window, so it must not keep a pointer to a widget that
// is about to be deleted.
CPlayerDlg::~CPlayerDlg() {
    m_refresh->stop();
    m_poll->stop();
    // An open database dialog tells the database playback it goes: before
    // the window's children go, among them that playback, made first.
    qDeleteAll(findChildren<CPlaybackSettingDlg*>(Qt::FindDirectChildrenOnly));
    // The manager writes its answers into the window's buffers: it goes first.
    m_database->Release();
    m_app.Engine().SetFrameSink(nullptr);
    m_pane.reset();
}

// Creates the nine skin buttons, the two sliders and the labels as children of the client area.
// Positions are left to Layout. The buttons are indexed by PlayerButton, so the order of
// kPlayerFaces has to match that enumeration.
void CPlayerDlg::BuildControls() {
    for (int i = 0; i < 9; ++i) {
        auto* b = new SkinButton(m_client);
        b->LoadFacePicture(SkinPath(kPlayerFaces[i].face));
        if (kPlayerFaces[i].alternate) b->LoadAlternatePicture(SkinPath(kPlayerFaces[i].alternate));
        b->SetTipText(QString::fromLatin1(kPlayerFaces[i].tip), true);
        m_buttons[i] = b;
    }
    m_buttons[kBtnOsd]->LoadDisabledPicture(SkinPath("osd-disabled"));
    // The OSD button starts in state 2, after its disabled picture has been loaded; opening an AVI
    // file or starting a database moves it to 0 or 1 according to osdOn.
    m_buttons[kBtnOsd]->SetFaceState(2);
    m_buttons[kBtnAudio]->SetFaceState(1);
    // Pause and Play take turns: ShowPause shows one and hides the other, and Play is the one
    // visible at the start.
    m_buttons[kBtnPause]->hide();
    const std::pair<PlayerButton, void (CPlayerDlg::*)()> commands[] = {
        {kBtnRewind, &CPlayerDlg::OnRewind},     {kBtnPause, &CPlayerDlg::OnPause},
        {kBtnPlay, &CPlayerDlg::OnPlay},         {kBtnStop, &CPlayerDlg::OnStop},
        {kBtnStep, &CPlayerDlg::OnStep},         {kBtnFastForward, &CPlayerDlg::OnFastForward},
        {kBtnSnapshot, &CPlayerDlg::OnSnapshot}, {kBtnOsd, &CPlayerDlg::OnOsd},
        {kBtnAudio, &CPlayerDlg::OnAudio}};
    for (const auto& [which, command] : commands)
        connect(m_buttons[which], &QAbstractButton::clicked, this, command);

    m_position = new SkinSlider(Qt::Horizontal, m_client);
    // Positions are a share of the recording in steps of 1/10000, not frames or seconds; a page
    // step of 1000 is therefore a tenth of it.
    m_position->setRange(0, 10000);
    m_position->setPageStep(1000);
    m_position->setEnabled(false);
    m_position->SetSkin(SkinPath("track"), SkinPath("thumb"), QString(),
                        SkinSlider::kCentreOnThumbHeight | SkinSlider::kStretchWidth | SkinSlider::kTrackX |
                            SkinSlider::kTipFollows);
    // This signal also fires for drags and single steps, so only the two page actions are passed
    // on. Their value is 0 because the direction alone counts.
    connect(m_position, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderPageStepAdd)
            m_logic->OnPositionScroll(SliderScroll::PageDown, 0);
        if (action == QAbstractSlider::SliderPageStepSub) m_logic->OnPositionScroll(SliderScroll::PageUp, 0);
    });
    // sliderMoved fires while the user drags, not when the program sets a value, so the position
    // updates from the refresh do not come back as seeks. Each move is reported twice, as
    // ThumbTrack and then ThumbPosition, and the release follows as EndTrack.
    connect(m_position, &QAbstractSlider::sliderMoved, this, [this](int value) {
        m_logic->OnPositionScroll(SliderScroll::ThumbTrack, value);
        m_logic->OnPositionScroll(SliderScroll::ThumbPosition, value);
    });
    connect(m_position, &SkinSlider::TrackingEnded, this,
            [this] { m_logic->OnPositionScroll(SliderScroll::EndTrack, m_position->value()); });

    m_volume = new SkinSlider(Qt::Horizontal, m_client);
    // The volume covers the full 16-bit range and starts at its maximum; the page step of 6554 is
    // about a tenth of it.
    m_volume->setRange(0, 65535);
    m_volume->setPageStep(6554);
    m_volume->setValue(65535);
    m_volume->SetSkin(SkinPath("volume-track"), SkinPath("thumb"), QString(),
                      SkinSlider::kCentreOnThumbHeight | SkinSlider::kStretchWidth | SkinSlider::kTrackX);
    // The volume takes effect during the drag, and the value at release is sent once more when
    // tracking ends.
    connect(m_volume, &QAbstractSlider::sliderMoved, this, [this](int value) { m_logic->OnVolume(value); });
    connect(m_volume, &SkinSlider::TrackingEnded, this, [this] { m_logic->OnVolume(m_volume->value()); });

    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(kLabelPixels);
    m_timeText = new QLabel(QStringLiteral("00:00:00"), m_client);
    m_timeText->setAlignment(Qt::AlignCenter);
    // A database's date and time take two lines beside the bar.
    m_timeText->setWordWrap(true);
    m_speedText = new QLabel(m_client);
    m_speedText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_beginLabel = new QLabel(QStringLiteral("Begin Time: "), m_client);
    m_endLabel = new QLabel(QStringLiteral("End Time: "), m_client);
    m_endLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* l : {m_timeText, m_beginLabel, m_endLabel}) l->setFont(font);
    // Read once, before FitLabelFont ever shrinks the label. Taking the label's current size as
    // the upper limit later would let the text get smaller and never grow back. QFontInfo gives
    // pixels even where the font was set in points.
    m_speedPixels = QFontInfo(m_speedText->font()).pixelSize();
    m_recordBarSlot = new QWidget(m_client);
    for (QWidget* w :
         {static_cast<QWidget*>(m_beginLabel), static_cast<QWidget*>(m_endLabel), m_recordBarSlot})
        w->hide();
}

// Places the controls for the current source kind. The requested size is clamped first, so the
// rectangles are computed for at least the smallest size that kind allows. A control for which the
// layout has no rectangle keeps its old geometry, and visibility is set separately below.
void CPlayerDlg::Layout(int width, int height) {
    const SourceKind kind = m_app.State().sourceKind.load();
    // Remembered so that OnRefresh can tell when the source kind has changed since the last
    // layout.
    m_layoutKind = kind;
    const PlayerSize size = ClampClientSize(kind, width, height);
    const PlayerLayout l = ComputePlayerLayout(kind, size.w, size.h);
    Place(m_speedText, l.speedText);
    const bool database = kind == SourceKind::MediaDatabase;
    if (l.positionSlider) Place(m_position, *l.positionSlider);
    if (l.timeBar) Place(m_recordBarSlot, *l.timeBar);
    if (l.timeBar && m_recordBar) {
        Place(m_recordBar, *l.timeBar);
        // The bar lies on exactly the same rectangle as its slot widget, so it has to be raised to
        // stay on top of it.
        m_recordBar->raise();
    }
    if (l.beginLabel) Place(m_beginLabel, *l.beginLabel);
    if (l.endLabel) Place(m_endLabel, *l.endLabel);
    if (l.timeText) Place(m_timeText, *l.timeText);
    if (l.volumeSlider) Place(m_volume, *l.volumeSlider);
    for (int i = 0; i < 9; ++i)
        if (l.buttons[i]) Place(m_buttons[i], *l.buttons[i]);
    // The position slider and the database's time controls exclude each other: a database shows
    // the begin and end labels and the slot, other kinds show the slider.
    m_position->setVisible(!database);
    for (QWidget* w :
         {static_cast<QWidget*>(m_beginLabel), static_cast<QWidget*>(m_endLabel), m_recordBarSlot})
        w->setVisible(database);
    Place(m_video, l.video);
    // Label sizes and the picture area have just changed, so both the fonts and the zoom geometry
    // have to be worked out again, after the placing and not before.
    FitLabels();
    RecomputeZoomGeometry();
    update();
}

void CPlayerDlg::FitLabels() {
    for (QLabel* label : {m_timeText, m_beginLabel, m_endLabel}) FitLabelFont(label, kLabelPixels);
    FitLabelFont(m_speedText, m_speedPixels);
}

// Resizes the window to suit a picture; when the computation gives no result the window keeps its
// size. The result is a client size, so the menu bar's height is added: a client of 640 x 480
// under a menu bar of 22 makes a window of 640 x 502.
void CPlayerDlg::FitToPicture(int width, int height) {
    const auto fit = ::FitToPicture(m_app.State().sourceKind.load(), width, height);
    if (!fit) return;
    resize(fit->client.w, fit->client.h + menuBar()->sizeHint().height());
}

// Lays out again when the client area changes size, and sends mouse input on the picture to
// ZoomMouse. The resize still goes on to the base class, whereas the mouse events handled here are
// consumed, even for buttons that have no action.
bool CPlayerDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_client && event->type() == QEvent::Resize) {
        Layout(m_client->width(), m_client->height());
    } else if (watched == m_video) {
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto* e = static_cast<QMouseEvent*>(event);
                const QPoint at = e->position().toPoint();
                if (e->button() == Qt::LeftButton) ZoomMouse(ZoomEvent::LeftDown, at, 0, false);
                if (e->button() == Qt::RightButton) ZoomMouse(ZoomEvent::RightDown, at, 0, false);
                return true;
            }
            case QEvent::MouseMove:
                ZoomMouse(ZoomEvent::Move, static_cast<QMouseEvent*>(event)->position().toPoint(), 0, false);
                return true;
            case QEvent::MouseButtonRelease: {
                auto* e = static_cast<QMouseEvent*>(event);
                if (e->button() == Qt::LeftButton)
                    ZoomMouse(ZoomEvent::LeftUp, e->position().toPoint(), 0, false);
                return true;
            }
            case QEvent::MouseButtonDblClick:
                ZoomMouse(ZoomEvent::DoubleClick, static_cast<QMouseEvent*>(event)->position().toPoint(), 0,
                          false);
                return true;
            case QEvent::Wheel: {
                auto* e = static_cast<QWheelEvent*>(event);
                ZoomMouse(ZoomEvent::Wheel, e->position().toPoint(), e->angleDelta().y(), false);
                return true;
            }
            default:
                break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CPlayerDlg::ApplyCursor(const ZoomAction& action, QWidget* target) {
    if (action.cursorSet) target->setCursor(CursorShapeOf(action.cursor));
}

// Single entry for mouse input from both the picture area and the full-screen pane; `pane` tells
// which widget the coordinates belong to and which one gets the cursor. While the logic is busy,
// input is dropped and the wait cursor shown.
void CPlayerDlg::ZoomMouse(ZoomEvent event, QPoint at, int wheelDelta, bool pane) {
    QWidget* target = pane ? static_cast<QWidget*>(m_pane.get()) : m_video;
    if (m_logic->Busy()) {
        target->setCursor(Qt::WaitCursor);
        return;
    }
    // Refreshed before each event, so the hit tests below use the current widget and picture
    // sizes.
    RecomputeZoomGeometry();
    const bool playing = m_app.State().transport.load() != TransportState::Stopped;
    // The pane shows a picture whenever it is up.
    const bool frame = pane || !m_video->SurfaceSize().isEmpty();
    // The borders count as outside: a point at x = 0, or at x = width, is not inside.
    const bool inside = at.x() > 0 && at.y() > 0 && at.x() < target->width() && at.y() < target->height();
    ZoomAction action;
    switch (event) {
        case ZoomEvent::LeftDown:
            action = m_zoom.LeftDown(at.x(), at.y(), playing, frame);
            break;
        case ZoomEvent::Move:
            action = m_zoom.MouseMove(at.x(), at.y(), frame);
            break;
        case ZoomEvent::LeftUp:
            action = m_zoom.LeftUp(at.x(), at.y(), playing);
            // After a release on the pane, a zoomed picture shows the open hand unless the pointer
            // is over the overview; this replaces the cursor LeftUp chose.
            if (pane && m_zoom.zoomed && !m_zoom.HitOverview(at.x(), at.y())) {
                action.cursor = ZoomCursor::OpenHand;
                action.cursorSet = true;
            }
            break;
        case ZoomEvent::RightDown:
            // On the pane the position is not checked; in the window a right click or wheel turn
            // outside the picture area changes nothing.
            if (pane || inside) action = m_zoom.RightDown();
            break;
        case ZoomEvent::Wheel:
            if (pane || inside) action = m_zoom.Wheel(wheelDelta, playing, frame);
            break;
        case ZoomEvent::DoubleClick:
            if (frame && inside) EnterFullScreen();
            // Returns without the redraw and cursor steps below, because EnterFullScreen does its
            // own redraw.
            return;
    }
    if (action.redraw) RequestRedraw(true);
    ApplyCursor(action, target);
}

// The area is the widget now showing the picture, but the frame size always comes from the picture
// area, which holds the surface in both modes. m_fullScreen must therefore be up to date before
// this is called.
void CPlayerDlg::RecomputeZoomGeometry() {
    const QSize area = m_fullScreen ? m_pane->size() : m_video->size();
    const QSize frame = m_video->SurfaceSize();
    m_zoom.RecomputeZoomGeometry(area.width(), area.height(), frame.width(), frame.height());
}

void CPlayerDlg::RequestRedraw(bool rebuild) {
    // Zoom and selection are painted by the UI thread itself, so only an
    // image (which has no render thread behind it) is composed again.
    if (rebuild && m_app.State().sourceKind.load() == SourceKind::EventImage) m_app.Engine().RedrawPicture();
    m_video->update();
    if (m_fullScreen) m_pane->update();
}

// Opens the pane over the screen that holds the window's centre, or over the nearest one if the
// centre lies off every screen.
void CPlayerDlg::EnterFullScreen() {
    // The screen nearest the window's centre.
    const QPoint centre = frameGeometry().center();
    QScreen* nearest = QGuiApplication::primaryScreen();
    long best = -1;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        // The distance to a screen is 0 on an axis where the centre lies within it. With a centre
        // at x = 2000, a screen spanning 0 to 1919 has dx = 81, and one starting at 1920 has 0.
        // Squared distances are enough for comparing, and on a tie the first screen stays.
        const long dx = std::max({0, g.left() - centre.x(), centre.x() - g.right()});
        const long dy = std::max({0, g.top() - centre.y(), centre.y() - g.bottom()});
        const long d = dx * dx + dy * dy;
        if (best < 0 || d < best) best = d, nearest = s;
    }
    if (!nearest) return;
    m_pane->setGeometry(nearest->geometry());
    m_pane->show();
    m_pane->raise();
    m_pane->activateWindow();
    m_pane->setFocus();
    // Set before the geometry is recomputed, which then takes the pane's size instead of the
    // picture area's.
    m_fullScreen = true;
    m_video->SetPaintedElsewhere(true);
    m_zoom.resetBox = true;
    RecomputeZoomGeometry();
    RequestRedraw(false);
}

// Does nothing when the pane is not up, so closeEvent can call it without checking. The flag is
// cleared first so that the geometry goes back to the picture area's size.
void CPlayerDlg::LeaveFullScreen(bool resetBox) {
    if (!m_fullScreen) return;
    m_fullScreen = false;
    if (resetBox) m_zoom.resetBox = true;
    m_pane->hide();
    m_video->SetPaintedElsewhere(false);
    RecomputeZoomGeometry();
    RequestRedraw(true);
}

// --- transport ---

void CPlayerDlg::OnPlay() {
    m_buttons[kBtnPlay]->ResetPressed();
    PlayerState& s = m_app.State();
    // Read before Play(), which may change the transport; afterwards a start from stop could not
    // be told from a resume.
    const bool fromStop = s.transport.load() == TransportState::Stopped;
    m_logic->Play();
    // From a stop the file plays from its start: the engine drops what its
    // readers had queued.
    if (fromStop && s.transport.load() == TransportState::Playing &&
        s.sourceKind.load() == SourceKind::AviFile && s.shownFrame.load() != 0)
        m_app.Engine().RequestSeek(0);
}

void CPlayerDlg::OnPause() {
    m_buttons[kBtnPause]->ResetPressed();
    m_logic->Pause();
}

void CPlayerDlg::OnStop() {
    m_buttons[kBtnStop]->ResetPressed();
    m_logic->Stop();
}

void CPlayerDlg::OnStep() {
    m_buttons[kBtnStep]->ResetPressed();
    m_logic->Step();
}

void CPlayerDlg::OnFastForward() {
    m_buttons[kBtnFastForward]->ResetPressed();
    m_logic->FastForward();
}

void CPlayerDlg::OnRewind() {
    m_buttons[kBtnRewind]->ResetPressed();
    m_logic->Rewind();
}

void CPlayerDlg::OnAudio() {
    m_buttons[kBtnAudio]->ResetPressed();
    m_logic->ToggleAudio();
}

void CPlayerDlg::OnOsd() {
    m_buttons[kBtnOsd]->ResetPressed();
    // ToggleOsd is told whether the button is usable, and the picture is composed again only if it
    // returns true. The face then follows osdOn, except while the disabled picture is shown, which
    // must stay.
    if (m_logic->ToggleOsd(!m_buttons[kBtnOsd]->DisabledShown())) m_app.Engine().RedrawPicture();
    if (!m_buttons[kBtnOsd]->DisabledShown())
        m_buttons[kBtnOsd]->SetFaceState(m_app.State().osdOn.load() ? 1 : 0);
}

void CPlayerDlg::OnSnapshot() {
    m_buttons[kBtnSnapshot]->ResetPressed();
    // m_snapshotOpen is tested first, so a second click while the dialog is open does not reach
    // BeginSnapshot. Each BeginSnapshot that succeeds is matched by an EndSnapshot when the dialog
    // finishes, whether a file was chosen or not.
    if (m_snapshotOpen || !m_logic->BeginSnapshot(!m_video->SurfaceSize().isEmpty())) return;
    m_snapshotOpen = true;
    const QString folder = QString::fromStdString(m_app.programFolder);
    auto* d = new QFileDialog(this, QString(), folder, QStringLiteral("Jpeg File (*.jpg)"));
    d->setAcceptMode(QFileDialog::AcceptSave);
    d->setDefaultSuffix(QStringLiteral("jpg"));
    connect(d, &QFileDialog::fileSelected, this, [this](const QString& path) {
        QString error;
        if (!SaveSnapshot(path, &error)) {
            ShowMessage(error);
            return;
        }
        // Remembered only after a successful save, so the next snapshot dialog opens in the folder
        // last written to.
        m_app.programFolder = QFileInfo(path).absolutePath().toStdString() + "/";
    });
    connect(d, &QDialog::finished, this, [this] {
        m_snapshotOpen = false;
        m_logic->EndSnapshot();
    });
    OpenWindowModal(d);
}

// Encodes the current picture as JPEG and writes it to `path`. On failure it returns false and
// puts the reason in `error`, which may be null.
bool CPlayerDlg::SaveSnapshot(const QString& path, QString* error) {
    const QImage picture = m_video->Surface();
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (picture.isNull()) return fail(QStringLiteral("There is no picture to save."));
    const int w = picture.width(), h = picture.height();
    const std::size_t row = static_cast<std::size_t>(w) * 3;
    std::vector<uint8_t> bgr(row * static_cast<std::size_t>(h));
    // QImage pads its lines to multiples of four bytes, while the encoder is given tightly packed
    // rows. At three bytes per pixel, a picture 5 wide has 15 bytes of pixels in a 16-byte line,
    // so copying the whole image at once would skew it.
    for (int y = 0; y < h; ++y) std::copy_n(picture.constScanLine(y), row, bgr.data() + row * y);
    const int16_t slot = COD_OpenJpegEncoder(COD_ENCODE_JPEG, w, h);
    if (slot < 0) return fail(QStringLiteral("The JPEG encoder could not be opened."));
    // Room for the picture, and for the headers of a tiny one.
    std::vector<uint8_t> jpeg(std::max<std::size_t>(bgr.size(), 65536));
    // Goes in as the room available and comes back as the number of bytes encoded.
    int length = static_cast<int>(jpeg.size());
    const bool encoded =
        COD_EncodeJpeg(slot, bgr.data(), static_cast<int>(bgr.size()), w, h, jpeg.data(), &length);
    // Closed before the result is looked at, so a failed encoding gives its slot back as well.
    COD_CloseJpegEncoder(slot);
    // A failed encoding writes no file at all.
    if (!encoded || length <= 0) return fail(QStringLiteral("The snapshot could not be encoded."));
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an existing file of that name as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(reinterpret_cast<const char*>(jpeg.data()), length) != length || !out.commit())
        return fail(QStringLiteral("The snapshot could not be written to %1.").arg(path));
    return true;
}

// --- seams ---

bool CPlayerDlg::HasGroup() const {
    return m_app.Engine().Group() >= 0;
}

// The arguments are narrowed to 8 bits: speed has to lie within 0 to 255, and direction is signed
// so that a negative value survives the cast.
void CPlayerDlg::PlayTimePlay(int speed, int direction) {
    PlayTimeCtrl_Play(m_app.Engine().Group(), static_cast<uint8_t>(speed), static_cast<int8_t>(direction));
}

void CPlayerDlg::PlayTimePause() {
    PlayTimeCtrl_Pause(m_app.Engine().Group());
}

void CPlayerDlg::PlayTimeStop() {
    PlayTimeCtrl_Stop(m_app.Engine().Group());
}

void CPlayerDlg::PlayTimeGoto(uint32_t msec, uint32_t sec) {
    PlayTimeCtrl_Goto(m_app.Engine().Group(), msec, sec);
}

// Judged by the frame count, so a source that reports no frames counts as not open.
bool CPlayerDlg::FileOpen() const {
    return m_app.Engine().TotalFrames() > 0;
}

void CPlayerDlg::SetTransport(TransportState state, int speed) {
    m_app.Engine().SetTransport(state, speed);
}

void CPlayerDlg::RequestStep() {
    m_app.Engine().RequestStep();
}

void CPlayerDlg::RequestSeek(int slider) {
    m_app.Engine().RequestSeek(slider);
}

// Sources other than an AVI file are left alone, which lets the logic call this without checking
// the kind.
void CPlayerDlg::ResetFilePosition() {
    if (m_app.State().sourceKind.load() == SourceKind::AviFile) m_app.Engine().ResetFilePosition();
}

void CPlayerDlg::ClearPicture() {
    m_zoom.Clear();
    m_video->update();
    if (m_fullScreen) m_pane->update();
}

void CPlayerDlg::SetAudioOutput(bool on, int volume) {
    m_app.Engine().SetAudioOutput(on, static_cast<uint32_t>(volume));
}

uint32_t CPlayerDlg::FrameRate() const {
    return m_app.Engine().FrameRate();
}

uint32_t CPlayerDlg::TotalFrames() const {
    return m_app.Engine().TotalFrames();
}

int64_t CPlayerDlg::VideoPosition() const {
    return m_app.State().shownFrame.load();
}

// The button about to appear is also reset, so it does not come up still drawn as pressed from its
// last click.
void CPlayerDlg::ShowPause(bool pause) {
    m_buttons[kBtnPause]->setVisible(pause);
    m_buttons[kBtnPlay]->setVisible(!pause);
    m_buttons[pause ? kBtnPause : kBtnPlay]->ResetPressed();
}

void CPlayerDlg::EnablePositionSlider(bool on) {
    m_position->setEnabled(on);
}

void CPlayerDlg::SetPositionSlider(int value) {
    // While the user holds the thumb, updates from playback are skipped; otherwise the refresh
    // would pull it away from the pointer.
    if (!m_position->isSliderDown()) m_position->SetPosRedraw(value);
}

void CPlayerDlg::SetVolumeSlider(int value) {
    // Signals are blocked so that showing a volume set by the program does not reach the slider's
    // listeners as a change by the user.
    const QSignalBlocker block(m_volume);
    m_volume->SetPosRedraw(value);
}

void CPlayerDlg::SetAudioFace(bool on) {
    m_buttons[kBtnAudio]->SetFaceState(on ? 1 : 0);
}

void CPlayerDlg::SetTimeText(const std::string& text) {
    m_timeText->setText(QString::fromStdString(text));
    FitLabelFont(m_timeText, kLabelPixels);
}

void CPlayerDlg::SetSpeedText(const std::string& text) {
    m_speedText->setText(QString::fromStdString(text));
    FitLabelFont(m_speedText, m_speedPixels);
}

void CPlayerDlg::SetRangeLabels(const std::string& begin, const std::string& end) {
    m_beginLabel->setText(QString::fromStdString(begin));
    m_endLabel->setText(QString::fromStdString(end));
    FitLabelFont(m_beginLabel, kLabelPixels);
    FitLabelFont(m_endLabel, kLabelPixels);
}

void CPlayerDlg::ShowMessage(const std::string& text, bool warning) {
    // With a dialog open, the message belongs to that dialog and appears above it instead of
    // behind it on the main window. This box is not recorded in m_openDialog, so the dialog
    // remains the owner for further messages.
    QWidget* owner = m_openDialog ? static_cast<QWidget*>(m_openDialog) : this;
    auto* box =
        new QMessageBox(warning ? QMessageBox::Warning : QMessageBox::Information, QStringLiteral("Ombrel"),
                        QString::fromStdString(text), QMessageBox::Ok, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void CPlayerDlg::ShowReadFailure() {
    // The manager tells each damaged part it meets: one message at a time.
    if (m_readFailure) return;
    m_readFailure = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Ombrel"),
        QString::fromStdString(Module_PublicFunction::GetLangText(kUnreadableText)), QMessageBox::Ok, this);
    m_readFailure->setAttribute(Qt::WA_DeleteOnClose);
    m_readFailure->open();
}

void CPlayerDlg::ArrowCursor() {
    m_video->setCursor(Qt::ArrowCursor);
}

void CPlayerDlg::DatabaseJump(uint32_t sec) {
    m_app.Engine().RequestDatabaseSeek(sec);
}

// --- timers ---

void CPlayerDlg::OnRefresh() {
    // A database started from its dialog changes the source kind: the
    // layout follows with the bar's room.
    if (m_app.State().sourceKind.load() != m_layoutKind) Layout(m_client->width(), m_client->height());
    m_logic->Refresh();
    ApplyOsd();
}

// Starting a running QTimer restarts its interval, so calling start() again and again could keep
// putting off the next poll; hence the check.
void CPlayerDlg::StartDatabasePoll() {
    if (!m_poll->isActive()) m_poll->start();
}

void CPlayerDlg::StopDatabasePoll() {
    m_poll->stop();
}

// Takes at most one reply per tick and hands it to the logic. m_inPoll keeps a nested call from
// taking another message while a reply is still being handled.
void CPlayerDlg::OnPoll() {
    if (m_inPoll) return;
    m_inPoll = true;
    uint8_t buffer[kPollBufferBytes];
    // Goes in as the room in the buffer and comes back as the message's length, so an id of 0 with
    // a length above 1024 marks a message that did not fit.
    uint16_t length = sizeof buffer;
    uint16_t sender = 0;
    const uint16_t module = m_app.ReplyModule();
    const uint16_t id = MCT_ReceiveMessage(module, &length, &sender, buffer);
    if (id != 0) {
        m_logic->HandleReply(id, buffer, length);
    } else if (length > sizeof buffer) {
        // A reply too long for any record the window reads would stay
        // queued for ever: drop it.
        MCT_ReceiveMessage(module, nullptr, &sender, nullptr);
    }
    m_inPoll = false;
}

// --- files ---

void CPlayerDlg::dragEnterEvent(QDragEnterEvent* event) {
    // Anything that carries URLs is accepted here; whether the player can open it is decided after
    // the drop.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CPlayerDlg::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty()) return;
    // Only the first of several dropped files is used. A URL that is not a local file gives an
    // empty path.
    const QString path = urls.first().toLocalFile().left(kDroppedNameLimit);
    event->acceptProposedAction();
    OpenDroppedPath(path);
}

// Playback stops before the kind is known, so dropping a file of an unknown kind also ends what
// was playing. It returns true only when the file was opened.
bool CPlayerDlg::OpenDroppedPath(const QString& path) {
    StopPlayback();
    const PlayerFileKind kind = PlayerFileKindOf(QFile::encodeName(path).toStdString());
    if (kind.openMode == PLAYER_OPEN_AVI) return OpenAviPath(path);
    if (kind.openMode == PLAYER_OPEN_IMAGE) return OpenImagePath(path, kind.imageCodec);
    return false;
}

// The timers stop before the engine shuts down, so that no refresh or poll reaches it afterwards.
void CPlayerDlg::closeEvent(QCloseEvent* event) {
    m_refresh->stop();
    m_poll->stop();
    LeaveFullScreen(false);
    m_app.Engine().OnExit();
    QMainWindow::closeEvent(event);
}

void CPlayerDlg::ShowMessage(const QString& text) {
    auto* box =
        new QMessageBox(QMessageBox::Information, QStringLiteral("Ombrel"), text, QMessageBox::Ok, this);
    OpenWindowModal(box);
}

// Shows a dialog that deletes itself when closed and records it as the owner for messages from the
// logic. open() returns at once, so callers get results through signals and must not expect an
// answer on return.
void CPlayerDlg::OpenWindowModal(QDialog* dialog) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_openDialog = dialog;
    dialog->open();
}

QDialog* CPlayerDlg::OpenDialog() const {
    return m_openDialog;
}

void CPlayerDlg::ApplyOsd() {
    const PlayerState& s = m_app.State();
    // Passes the switch, the OSD settings and the time options together, so the picture area never
    // mixes old and new values.
    m_video->SetOsd(s.osdOn.load(), m_app.osd, {s.timeZone.load(), s.summerTime.load()});
}

void CPlayerDlg::OnOsdSetting() {
    auto* dialog = new COsdSettingDlg(m_app, this);
    // Applied at once instead of at the next tick; the record bar is repainted too, as the refresh
    // does not do that itself.
    connect(dialog, &COsdSettingDlg::SettingsStored, this, [this] {
        ApplyOsd();
        m_recordBar->update();
    });
    OpenWindowModal(dialog);
}

// Stops both kinds of playback whichever is active, then clears what belonged to the old source:
// the validation command, the record bar, the zoom and the picture. The open methods call it
// before they open anything new.
void CPlayerDlg::StopPlayback() {
    m_app.Engine().StopFilePlayback();
    m_app.Engine().StopDatabasePlayback();
    m_validate->setEnabled(false);
    m_recordBar->SetPlaying(false);
    m_recordBar->hide();
    m_zoom.Clear();
    m_video->Clear();
}

// An open mode without a case here leaves the window empty.
void CPlayerDlg::OpenFromCommandLine() {
    const CPlayerCommandLineInfo& c = m_app.commandLine;
    const QString path = QString::fromStdString(c.path);
    switch (c.openMode) {
        case PLAYER_OPEN_AVI:
            OpenAviPath(path);
            break;
        case PLAYER_OPEN_DATABASE:
            OpenDatabaseFolder(path);
            break;
        case PLAYER_OPEN_IMAGE:
            OpenImagePath(path, c.imageCodec);
            break;
        default:
            break;
    }
}

// Opens an AVI file and starts playing it. The old playback is stopped first, so a refused file
// leaves the player empty rather than going back to the earlier one.
bool CPlayerDlg::OpenAviPath(const QString& path) {
    if (!m_app.CanPlay()) return false;
    StopPlayback();
    std::string reason;
    // Set before the file is opened, so that the first picture size reported for it already finds
    // the request.
    m_app.State().fitWindow = true;
    if (!m_app.Engine().OpenAviFile(QFile::encodeName(path).toStdString(), &reason)) {
        // Also for a player started from a terminal, whose box may not be seen.
        std::fprintf(stderr, "[Ombrel] refused %s: %s\n", QFile::encodeName(path).constData(),
                     reason.c_str());
        ShowMessage(
            QStringLiteral("The file cannot be played: %1\n%2").arg(path, QString::fromStdString(reason)));
        return false;
    }
    m_app.lastOpenedFile = path.toStdString();
    std::fprintf(stderr, "[Ombrel] playing %s\n", QFile::encodeName(path).constData());
    m_validate->setEnabled(m_app.State().digestFlag.load() != 0);
    setWindowTitle(QStringLiteral("Ombrel"));
    const uint32_t rate = m_app.Engine().FrameRate();
    // The scale is the file's playing time: 1500 frames at a rate of 25 give 60. A rate of zero
    // gives a scale of 0 instead of a division by zero.
    m_position->SetTipScale(rate ? static_cast<double>(m_app.Engine().TotalFrames()) / rate : 0);
    m_buttons[kBtnOsd]->SetFaceState(m_app.State().osdOn.load() ? 1 : 0);
    m_client->setMinimumSize(443, 97);
    Layout(m_client->width(), m_client->height());
    // Called after the layout is in place. As the file starts from stop, OnPlay asks for a seek to
    // the start only if the shown frame is not 0.
    OnPlay();
    return true;
}

bool CPlayerDlg::OpenImagePath(const QString& path, uint16_t codec) {
    if (!m_app.CanPlay()) return false;
    StopPlayback();
    std::string error;
    m_app.State().fitWindow = true;
    const bool opened = m_app.Engine().OpenImageFile(QFile::encodeName(path).toStdString(), codec, &error);
    if (opened) m_app.lastOpenedFile = path.toStdString();
    // The message is shown whenever there is one, even if the image did open, so a return of true
    // does not mean that nothing was reported.
    if (!error.empty()) ShowMessage(QString::fromStdString(error));
    setWindowTitle(QStringLiteral("Ombrel"));
    // The smallest client height is 122 here against 97 for an AVI file; each open method sets its
    // own, since the previous source's minimum would otherwise remain.
    m_client->setMinimumSize(443, 122);
    Layout(m_client->width(), m_client->height());
    return opened;
}

// Stops through the logic as well as the engine, then leaves the start to the dialog. The window's
// layout changes later, when OnRefresh notices the new source kind. An empty title keeps the
// present one.
void CPlayerDlg::OpenDatabaseFolder(const QString& folder) {
    m_logic->Stop();
    StopPlayback();
    auto* dialog = new CPlaybackSettingDlg(*m_database, folder, this);
    connect(dialog, &CPlaybackSettingDlg::PlaybackStarted, this, [this](const QString& title) {
        if (!title.isEmpty()) setWindowTitle(title);
    });
    OpenWindowModal(dialog);
}

// Nothing is stopped until a file has been chosen, so cancelling the dialog leaves playback
// running. The dialog starts in the folder of the last file opened.
void CPlayerDlg::OnOpenAviFile() {
    const QString folder = QFileInfo(QString::fromStdString(m_app.lastOpenedFile)).absolutePath();
    auto* d = new QFileDialog(this, QString(), folder, QStringLiteral("AVI Files (*.avi)"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setFileMode(QFileDialog::ExistingFile);
    connect(d, &QFileDialog::fileSelected, this, [this](const QString& path) { OpenAviPath(path); });
    d->open();
}

void CPlayerDlg::OnOpenMediaDatabase() {
    OpenDatabaseFolder(QString::fromStdString(m_app.lastDatabasePath));
}

void CPlayerDlg::OnOpenImageFile() {
    const QString folder = QFileInfo(QString::fromStdString(m_app.lastOpenedFile)).absolutePath();
    auto* d =
        new QFileDialog(this, QString(), folder, QStringLiteral("Image Files (*.p4i *.h4i *.jpg *.jpeg)"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setFileMode(QFileDialog::ExistingFile);
    connect(d, &QFileDialog::fileSelected, this, [this](const QString& path) {
        // The kind and codec come from the chosen file, not from the dialog's filter; a file that
        // is not an image is ignored without a message.
        const PlayerFileKind kind = PlayerFileKindOf(QFile::encodeName(path).toStdString());
        if (kind.openMode == PLAYER_OPEN_IMAGE) OpenImagePath(path, kind.imageCodec);
    });
    d->open();
}

void CPlayerDlg::OnValidate() {
    // The check needs an opened file that carries a digest, and this holds even if the command is
    // triggered while such a file is missing.
    if (m_app.lastOpenedFile.empty() || m_app.State().digestFlag.load() == 0) return;
    // The check reads the file beside the paused readers; playback resumes
    // in the state it was in once the dialog closes.
    const TransportState was = m_app.State().transport.load();
    // State and speed are read before the pause and captured by value, so the dialog's end
    // restores them exactly: a file paused beforehand stays paused. Both changes go straight to
    // the engine, not through the logic.
    const int speed = m_app.State().speed.load();
    m_app.Engine().SetTransport(TransportState::Paused, speed);
    auto* dlg = new CConsistencyCheckDlg(QString::fromStdString(m_app.lastOpenedFile), this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    connect(dlg, &QDialog::finished, this, [this, was, speed] { m_app.Engine().SetTransport(was, speed); });
    dlg->open();
}

void CPlayerDlg::OnAbout() {
    OpenWindowModal(new CAboutDlg(this));
}

void CPlayerDlg::OnExit() {
    close();
}

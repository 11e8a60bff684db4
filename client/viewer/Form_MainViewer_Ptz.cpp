// The PTZ panel: the preset page's widgets mirror PtzPanel and the pad's
// widgets PtzController, and both forward the operator's choices; the tiles'
// mouse reaches PtzController while the window is loaded.
#include "client/grid/FrameVideoMain.h"
#include "client/grid/LiveTiles.h"
#include "client/viewer/Form_MainViewer.h"
#include "client/viewer/HostPtzRequests.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/Module_PublicFunction_DrawUi.h"
#include "display/PellionCtrl.h"
#include "streaming/DravikControl.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

using namespace mainviewer;

namespace {

constexpr int kPtzPollMs = 100;
constexpr int32_t kPtzInformationCaption = 570;

// Compares the texts before touching the box, so an unchanged list keeps its items and at most the
// index moves. Both panels call this on each state change, and a blind refill would rebuild a list
// the operator may have open.
void Mirror(QComboBox* box, const std::vector<std::string>& items, int current) {
    bool same = box->count() == int(items.size());
    for (int i = 0; same && i < box->count(); ++i) same = box->itemText(i).toStdString() == items[size_t(i)];
    if (!same) {
        box->clear();
        for (const std::string& item : items) box->addItem(QString::fromStdString(item));
    }
    // Comes after the refill, because Qt makes index 0 current when the first item enters an empty
    // box. A current of -1 leaves the box without a choice.
    if (box->currentIndex() != current) box->setCurrentIndex(current);
}

}  // namespace

// Has to run before WirePtzPad, which hands the same m_ptzRequests on to the pad. The joystick,
// speed, timer and lens mode lambdas here reach m_ptz only when called, so nothing may trigger
// them until WirePtzPad has made it.
void Form_MainViewer::WirePtzPanel() {
    m_ptzRequests = std::make_unique<HostPtzRequests>();
    PtzPanel::Seams seams;
    seams.requests = m_ptzRequests.get();
    seams.message = [this](int32_t text) {
        ShowMessage(Module_PublicFunction::GetLangText(text),
                    Module_PublicFunction::GetLangText(kPtzInformationCaption));
    };
    // m_ptzPanel is assigned only once its constructor has returned, so this seam must not be
    // called from inside the constructor. The MirrorPtzPanel call at the end shows the first state
    // instead.
    seams.changed = [this] { MirrorPtzPanel(); };
    seams.releasePtz = [this] { ReleasePtz(); };
    seams.ptzChannel = [this] { return m_model.Tiles().lPTZCh_Enable; };
    seams.lensModeLoading = [this] { return m_model.Tiles().bLensModeFill != 0; };
    seams.setJoystick = [this](int32_t channel) { m_ptz->SetJoystick(channel); };
    seams.speed = [this] { return m_ptz->SpeedBar().Value; };
    seams.log = [this](const std::string& source, const std::string& description) {
        m_model.Log(source, description);
    };
    m_ptzPanel = std::make_unique<mainviewer::PtzPanel>(std::move(seams));

    m_Timer_Ptz.setObjectName(QStringLiteral("Timer_Ptz"));
    // Only the interval is set here; the timer is started elsewhere. Its slot uses both
    // m_ptzRequests and m_ptz unchecked, so it must not tick before both wiring methods have run.
    m_Timer_Ptz.setInterval(kPtzPollMs);
    connect(&m_Timer_Ptz, &QTimer::timeout, this, [this] {
        m_ptzRequests->Poll();
        m_ptz->Tick();
    });
    // `activated` comes from the operator only: the mirror's own changes
    // never come back as choices.
    connect(m_CmbPtz_Zelm, &QComboBox::activated, this, [this](int i) { m_ptzPanel->CmbPtz_Zelm_Click(i); });
    connect(m_CmbPtz_CH, &QComboBox::activated, this, [this](int i) { m_ptzPanel->CmbPtz_CH_Click(i); });
    connect(m_cmbPreset, &QComboBox::activated, this, [this](int i) { m_ptzPanel->cmbPreset_Click(i); });
    connect(m_Cmd_Patrol, &QPushButton::clicked, this, [this] { m_ptzPanel->Cmd_Patrol_Click(); });
    // The box mirrors the pad's lens list, so the pad gets the chosen index, and gets it first.
    // The panel is then told that a choice was made, without the index.
    connect(m_Cmb_LensMode, &QComboBox::activated, this, [this](int i) {
        m_ptz->Cmb_LensMode_Select(i);
        m_ptzPanel->Cmb_LensMode_Click();
    });
    MirrorPtzPanel();
}

// Shows the whole panel state at once. The busy flag overrides the separate enable flags: with
// presetEnabled true and busy true the preset box is still off, and it comes back at the next
// mirror after the query has ended.
void Form_MainViewer::MirrorPtzPanel() {
    const PtzPanelState& s = m_ptzPanel->State();
    Mirror(m_CmbPtz_Zelm, s.recorders, s.recorder);
    Mirror(m_CmbPtz_CH, s.channels, s.channel);
    Mirror(m_cmbPreset, s.presets, s.preset);
    const QString caption = QString::fromStdString(Module_PublicFunction::GetLangText(s.patrolText));
    m_Cmd_Patrol->setText(caption);
    m_Cmd_Patrol->setToolTip(caption);
    // While a query of the page runs, the page takes no input.
    m_CmbPtz_Zelm->setEnabled(!s.busy);
    m_CmbPtz_CH->setEnabled(!s.busy);
    m_cmbPreset->setEnabled(s.presetEnabled && !s.busy);
    m_Cmd_Patrol->setEnabled(s.patrolEnabled && !s.busy);
    m_TabPTZ->widget(1)->setCursor(s.busy ? Qt::BusyCursor : Qt::ArrowCursor);
}

// Works as a listener only: it returns nothing, so it cannot stop the event, and it acts on moves
// over pages named TabPTZ_Page.
void Form_MainViewer::PtzPageEvent(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseMove || watched->objectName() != QLatin1String("TabPTZ_Page")) return;
    auto* page = static_cast<QWidget*>(watched);
    // A move a control on the page passed on is the control's own; the
    // page's background counts as the page.
    const QWidget* under = page->childAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    // childAt gives null over bare page. ShapeBG is a child too, so without the name test a move
    // over the background would be taken for a move over a control and dropped.
    if (under && under->objectName() != QLatin1String("ShapeBG")) return;
    TabPTZ_MouseMove();
}

void Form_MainViewer::TabPTZ_MouseMove() {
    // The zeros stand in for button, shift and position: only the fact that the pointer is on the
    // background is passed on.
    m_ptz->ImgPtzBG_MouseMove(0, 0, 0, 0);
}

// The controller is given raw pointers to m_ptzControl, m_ptzRequests and m_dravik, so these have
// to outlive m_ptz. The seams also use m_video and the PTZ combo boxes, which must exist when they
// are called.
void Form_MainViewer::WirePtzPad() {
    m_ptzControl = std::make_unique<HostPtzCommandControl>();
    PtzController::Seams seams;
    seams.commands = m_model.SharedPtzCommands();
    seams.control = m_ptzControl.get();
    seams.requests = m_ptzRequests.get();
    seams.dravik = &m_dravik;
    // Out of range tiles, such as -1 for no tile, give null, so the controller can ask without
    // checking first.
    seams.tileControl = [this](int tile) -> pellion::CPellionCtrl* {
        return tile >= 0 && tile < livegrid::kTiles ? m_video->Video(tile) : nullptr;
    };
    // The caller has to name an existing tile, since the control is dereferenced at once.
    seams.tileSize = [this](int tile) {
        const pellion::CPellionCtrl* v = m_video->Video(tile);
        return std::pair<double, double>(v->width(), v->height());
    };
    seams.message = [this](int32_t text) {
        ShowMessage(Module_PublicFunction::GetLangText(text),
                    Module_PublicFunction::GetLangText(kPtzInformationCaption));
    };
    seams.changed = [this] { MirrorPtzPad(); };
    seams.showPtzPage = [this] { ShowPtzPage(); };
    seams.closePtz = [this] { ClosePTZ(); };
    seams.startDrag = [this](int tile) { m_video->StartTileDrag(tile); };
    seams.comboTexts = [this] {
        return std::pair(m_CmbPtz_Zelm->currentText().toStdString(),
                         m_CmbPtz_CH->currentText().toStdString());
    };
    m_ptz = std::make_unique<PtzController>(m_model.Grid(), std::move(seams));
    // The joystick steers through the pad's command path, unless it is the
    // program's, whose owner feeds it the joystick.
    if (!m_model.SharedPtzCommands()) m_dravik.SetPtzCommandSink(m_ptz.get());
    // Without tracking, Qt sends moves only while a button is held, and the hover pictures would
    // not follow a free pointer.
    for (QLabel* button : m_ImgPTZ) {
        button->setMouseTracking(true);
        button->installEventFilter(this);
    }
    MirrorPtzPad();
}

// The hooks keep a plain pointer to the controller. Switch them on only after WirePtzPad, and off
// before m_ptz is destroyed or replaced, or a mouse event on a tile would reach a dead object.
void Form_MainViewer::WireTilesMouse(bool on) {
    livegrid::LiveTiles::Hooks& h = m_model.Tiles().GetHooks();
    if (!on) {
        h.videoMouseDown = h.videoMouseMove = h.videoMouseUp = nullptr;
        h.videoMouseWheel = nullptr;
        return;
    }
    PtzController* ptz = m_ptz.get();
    h.videoMouseDown = [ptz](int16_t tile, int16_t button, int16_t shift, float x, float y) {
        ptz->Video_MouseDown(tile, button, shift, x, y);
    };
    h.videoMouseMove = [ptz](int16_t tile, int16_t button, int16_t shift, float x, float y) {
        ptz->Video_MouseMove(tile, button, shift, x, y);
    };
    h.videoMouseUp = [ptz](int16_t tile, int16_t button, int16_t shift, float x, float y) {
        ptz->Video_MouseUp(tile, button, shift, x, y);
    };
    h.videoMouseWheel = [ptz](int16_t tile, int32_t channel, int32_t flags, int32_t delta, int32_t x,
                              int32_t y) { ptz->Video_OnMouseWheelEvent(tile, channel, flags, delta, x, y); };
}

// Returning true consumes the event, so a move over a pad button does not travel on to the page,
// where it could count as a move over the background. Labels without a valid Index property are
// left alone.
bool Form_MainViewer::PtzPadEvent(QObject* watched, QEvent* event) {
    if (watched->objectName() != QLatin1String("ImgPTZ")) return false;
    const QVariant index = watched->property("Index");
    if (!index.isValid()) return false;
    const auto i = int16_t(index.toInt());
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;
    const auto* e = static_cast<QMouseEvent*>(event);
    const QPointF at = e->position();
    // A move has no button of its own, so Qt's button() is empty for it and the held buttons are
    // used. Left held gives 1, left and right together give 3; a press or release reports just the
    // button that changed.
    const auto button = int16_t(type == QEvent::MouseMove ? int(e->buttons()) : int(e->button()));
    // Qt keeps Shift, Ctrl and Alt in bits 25, 26 and 27. The shift brings them down to 1, 2 and
    // 4, so Ctrl with Shift gives 3.
    const auto shift = int16_t(e->modifiers() >> 25);
    if (type == QEvent::MouseButtonPress)
        m_ptz->ImgPTZ_MouseDown(i, button, shift, float(at.x()), float(at.y()));
    else if (type == QEvent::MouseButtonRelease)
        m_ptz->ImgPTZ_MouseUp(i, button, shift, float(at.x()), float(at.y()));
    else
        m_ptz->ImgPTZ_MouseMove(i, button, shift, float(at.x()), float(at.y()));
    return true;
}

void Form_MainViewer::MirrorPtzPad() {
    // Halves of the speed show on the bar: it counts in half steps.
    const PtzSpeedBar& bar = m_ptz->SpeedBar();
    // QProgressBar holds whole numbers, so a Value of 2.5 is shown as 5 in a doubled range;
    // undoubled, it would be cut to 2.
    m_ProgressBar_PTZ->setRange(int(bar.Min * 2), int(bar.Max * 2));
    m_ProgressBar_PTZ->setValue(int(bar.Value * 2));
    m_ProgressBar_PTZ->setEnabled(bar.Enabled);
    const PtzLensCombo& lens = m_ptz->LensCombo();
    Mirror(m_Cmb_LensMode, lens.items, lens.current);
    m_Cmb_LensMode->setVisible(!lens.items.empty());
    // Only the buttons whose highlight changed get their picture again.
    QWidget* pad = m_TabPTZ->widget(0);
    // The button last shown as highlighted is remembered as a property of the pad widget. It is
    // unset at the first call, which counts as -1, no button.
    const QVariant shown = pad->property("hovered");
    const int was = shown.isValid() ? shown.toInt() : -1;
    const int now = m_ptz->Hovered();
    if (was != now) {
        // Each button has two neighbouring pictures, the normal one at 2 * i + 1 and the
        // highlighted one at 2 * i + 2: button 3 uses 7 and 8. A move from one button to the next
        // therefore changes two pictures, and leaving the pad only one.
        if (was >= 0) SetPicture(m_ImgPTZ[size_t(was)], m_ImageList_PTZ, 2 * was + 1, "ImgPtzBG_MouseMove");
        if (now >= 0) SetPicture(m_ImgPTZ[size_t(now)], m_ImageList_PTZ, 2 * now + 2, "ImgPTZ_MouseMove");
        pad->setProperty("hovered", now);
    }
    // While a lens mode is read the pad takes no command.
    m_TabPTZ->widget(0)->setCursor(m_ptz->Busy() ? Qt::BusyCursor : Qt::ArrowCursor);
}

void Form_MainViewer::ClosePTZ() {
    m_ptzPanel->ClosePTZ();
}

// The preset page of the PTZ panel: its widgets mirror PtzPanel and forward
// the operator's choices to it.
#include "client/grid/LiveTiles.h"
#include "client/viewer/Form_MainViewer.h"
#include "client/viewer/HostPtzRequests.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/Module_PublicFunction_DrawUi.h"
#include "streaming/DravikControl.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

using namespace mainviewer;

namespace {

constexpr int kPtzPollMs = 100;
constexpr int32_t kPtzInformationCaption = 570;

void Mirror(QComboBox* box, const std::vector<std::string>& items, int current) {
    bool same = box->count() == int(items.size());
    for (int i = 0; same && i < box->count(); ++i) same = box->itemText(i).toStdString() == items[size_t(i)];
    if (!same) {
        box->clear();
        for (const std::string& item : items) box->addItem(QString::fromStdString(item));
    }
    if (box->currentIndex() != current) box->setCurrentIndex(current);
}

}  // namespace

void Form_MainViewer::WirePtzPanel() {
    m_ptzRequests = std::make_unique<HostPtzRequests>();
    PtzPanel::Seams seams;
    seams.requests = m_ptzRequests.get();
    seams.message = [this](int32_t text) {
        ShowMessage(Module_PublicFunction::GetLangText(text),
                    Module_PublicFunction::GetLangText(kPtzInformationCaption));
    };
    seams.changed = [this] { MirrorPtzPanel(); };
    seams.releasePtz = [this] { ReleasePtz(); };
    seams.ptzChannel = [this] { return m_model.Tiles().lPTZCh_Enable; };
    seams.setJoystick = [this](int32_t channel) {
        livegrid::LiveTiles::Hooks& h = m_model.Tiles().GetHooks();
        if (h.SetJoystick) h.SetJoystick(channel);
    };
    seams.speed = [this] { return double(m_ProgressBar_PTZ->value()); };
    seams.log = [this](const std::string& source, const std::string& description) {
        m_model.Log(source, description);
    };
    m_ptzPanel = std::make_unique<mainviewer::PtzPanel>(std::move(seams));

    m_Timer_Ptz.setObjectName(QStringLiteral("Timer_Ptz"));
    m_Timer_Ptz.setInterval(kPtzPollMs);
    connect(&m_Timer_Ptz, &QTimer::timeout, this, [this] { m_ptzRequests->Poll(); });
    // `activated` comes from the operator only: the mirror's own changes
    // never come back as choices.
    connect(m_CmbPtz_Zelm, &QComboBox::activated, this, [this](int i) { m_ptzPanel->CmbPtz_Zelm_Click(i); });
    connect(m_CmbPtz_CH, &QComboBox::activated, this, [this](int i) { m_ptzPanel->CmbPtz_CH_Click(i); });
    connect(m_cmbPreset, &QComboBox::activated, this, [this](int i) { m_ptzPanel->cmbPreset_Click(i); });
    connect(m_Cmd_Patrol, &QPushButton::clicked, this, [this] { m_ptzPanel->Cmd_Patrol_Click(); });
    connect(m_Cmb_LensMode, &QComboBox::activated, this, [this](int) { m_ptzPanel->Cmb_LensMode_Click(); });
    MirrorPtzPanel();
}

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

void Form_MainViewer::PtzPageEvent(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseMove || watched->objectName() != QLatin1String("TabPTZ_Page")) return;
    auto* page = static_cast<QWidget*>(watched);
    // A move a control on the page passed on is the control's own; the
    // page's background counts as the page.
    const QWidget* under = page->childAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (under && under->objectName() != QLatin1String("ShapeBG")) return;
    TabPTZ_MouseMove();
}

void Form_MainViewer::TabPTZ_MouseMove() {
    for (int k = 0; k < 22; ++k)
        SetPicture(m_ImgPTZ[size_t(k)], m_ImageList_PTZ, 2 * k + 1, "TabPTZ_MouseMove");
}

void Form_MainViewer::ClosePTZ() {
    m_ptzPanel->ClosePTZ();
}

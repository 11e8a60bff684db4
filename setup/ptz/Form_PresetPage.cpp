#include "setup/ptz/Form_PresetPage.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>

#include "common/command/RunnerPtzRequests.h"
#include "common/host/Form_COM.h"
#include "common/host/HostPtzCommandControl.h"
#include "common/host/RealComponents.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/FlowPrompts.h"
#include "common/ui/RequestScope.h"
#include "display/PellionCtrl.h"
#include "setup/ptz/Form_PresetTourTab.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/PresetPicture.h"
#include "setup/ui/SetupHost.h"
#include "streaming/Dravik.h"
#include "streaming/DravikControl.h"

namespace {

constexpr int kPresetTitle = 3;  // lbTitle(3)
constexpr int kPadSide = 150;
constexpr int kPadButton = 28;
constexpr int kPtzTickMs = 100;
constexpr double kSpeedSteps = 10;  // the bar's steps per unit of speed

// The pad's buttons around the centre of its round background: offset of
// each button's centre, and the mark it shows.
struct PadPlace {
    int dx;
    int dy;
    const char* mark;
};
constexpr PadPlace kPadPlaces[PresetPageLogic::kButtons] = {
    {0, -52, "\u25B2"},   {0, 52, "\u25BC"},   {-52, 0, "\u25C0"},  {52, 0, "\u25B6"},
    {-37, -37, "\u25E4"}, {37, -37, "\u25E5"}, {-37, 37, "\u25E3"}, {37, 37, "\u25E2"},
    {0, -10, "\u2302"},   {-16, 22, "+"},      {16, 22, "\u2212"},
};

void PresetTag(QObject* control, int32_t text) {
    control->setProperty(UiLanguage::kTagProperty, QStringLiteral("Caption:%1").arg(text));
}

QPixmap PadPicture(const char* mark, bool highlighted) {
    QPixmap picture(kPadButton, kPadButton);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 50, 60), 1));
    p.setBrush(highlighted ? QColor(120, 180, 235) : QColor(80, 96, 112));
    p.drawEllipse(1, 1, kPadButton - 2, kPadButton - 2);
    p.setPen(Qt::white);
    p.drawText(picture.rect(), Qt::AlignCenter, QString::fromUtf8(mark));
    return picture;
}

QPixmap PadBackground() {
    QPixmap picture(kPadSide, kPadSide);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 100, 110), 2));
    p.setBrush(QColor(200, 206, 212));
    p.drawEllipse(2, 2, kPadSide - 4, kPadSide - 4);
    return picture;
}

// Sets a combo's items when they changed, and its chosen item.
void PresetCombo(QComboBox* combo, const std::vector<PresetPageLogic::Item>& items, int chosen) {
    QStringList texts;
    for (const auto& item : items) texts << QString::fromStdString(item.text);
    QStringList now;
    for (int i = 0; i < combo->count(); ++i) now << combo->itemText(i);
    if (now != texts) {
        combo->clear();
        combo->addItems(texts);
    }
    combo->setCurrentIndex(chosen);
}

}  // namespace

class Form_PresetPage::PageRequests final : public DeviceRequests {
public:
    explicit PageRequests(Form_PresetPage& page) : m_page(page) {}
    Id Send(const ModuleCGI::Target& to, const DeviceRequest& request, Then then) override {
        return m_page.Scope().Send(to, request, std::move(then));
    }
    bool Cancel(Id id) override { return m_page.Scope().Cancel(id); }

private:
    Form_PresetPage& m_page;
};

Form_PresetPage* Form_PresetPage::Install(Form_Initial& window, Options options) {
    return new Form_PresetPage(window, std::move(options));
}

Form_PresetPage::Form_PresetPage(Form_Initial& window, Options options)
    : QObject(&window), m_window(window), m_options(std::move(options)) {
    setObjectName(QStringLiteral("PresetPage"));
    Build();
    m_requests = std::make_unique<PageRequests>(*this);
    PtzCommandControl* control = m_options.ptzControl;
    if (!control) {
        m_hostControl = std::make_unique<HostPtzCommandControl>();
        control = m_hostControl.get();
    }
    m_ptzRequests = std::make_unique<RunnerPtzRequests>(*m_requests, &g_ZelmInfoEdit);
    PtzCommands::Seams ptz;
    ptz.control = control;
    ptz.requests = m_ptzRequests.get();
    // The page asked the recorder when its camera was chosen.
    ptz.reachable = [](int16_t) { return true; };
    ptz.recorders = &g_ZelmInfoEdit;
    m_ptz = std::make_unique<PtzCommands>(std::move(ptz));

    PresetPageLogic::Seams seams;
    seams.requests = m_requests.get();
    seams.ptz = m_ptz.get();
    seams.detachVideo = [this] {
        if (dravik::DravikControl* d = Dravik()) d->DisconnectVideo(m_video);
        m_video->CleanVideo();
    };
    seams.connectVideo = [this](int32_t globalChannel, const ZelmInfo& z, int c) {
        dravik::DravikControl* d = Dravik();
        if (d == nullptr) {
            Module_Log::LogError("Form_Initial - CmbCamSel_Click", "no streaming control");
            return;
        }
        d->ConnectVideo(globalChannel, m_video, QString::fromStdString(z.sZelm_IP), z.iZelm_HttpPort,
                        z.iZelm_VideoPort, QString::fromStdString(z.sZelm_UserName),
                        QString::fromStdString(z.sZelm_Password),
                        z.iSub_ChannelID[static_cast<std::size_t>(c)], 0, 0);
    };
    seams.pictureSize = [this] {
        dravik::DravikControl* d = Dravik();
        return d ? std::pair<int, int>{d->VideoWidth(m_video), d->VideoHeight(m_video)}
                 : std::pair<int, int>{0, 0};
    };
    seams.inform = [this](int32_t text) {
        FlowPrompts::Ask(&m_window, Module_PublicFunction::GetLangText(text), g_MsgBoxInfoStyle, {});
    };
    seams.warn = [this](int32_t text) {
        if (QMessageBox* box =
                FlowPrompts::Ask(&m_window, Module_PublicFunction::GetLangText(text), g_MsgBoxInfoStyle, {}))
            box->setIcon(QMessageBox::Warning);
    };
    seams.focus = [this](bool nameField) {
        if (nameField)
            m_presetName->setFocus();
        else
            m_presets->setFocus();
    };
    seams.takeSnapshot = [this](const std::string& folder, const std::string& base) {
        const int32_t key = m_video->lCurrentChannel();
        dravik::DravikControl* d = Dravik();
        if (d == nullptr) {
            Module_Log::LogError("Form_Initial - cmdPreset_Click", "no streaming control");
            return key;
        }
        const QString where = QString::fromStdString(folder);
        QDir().mkpath(where);
        QString name = QString::fromStdString(base);
        d->TakeSnapshot(key, m_video, where, name, 1, 1, 10);
        return key;
    };
    seams.thumbnail = [](const std::string& bitmap, const std::string& temporary, const std::string& jpeg) {
        std::string why;
        if (PresetPicture::MakeThumbnail(bitmap, temporary, jpeg, &why)) return true;
        Module_Log::LogError("Form_COM - Dravik_OnGetSnapshot", why);
        return false;
    };
    seams.changed = [this] { Refresh(); };
    m_logic = std::make_unique<PresetPageLogic>(std::move(seams));
    SetupHost::Targets().onGetSnapshot = [this](long id, long index, const std::string& path) {
        m_logic->Dravik_OnGetSnapshot(static_cast<int32_t>(id), static_cast<int32_t>(index), path);
    };

    m_ptzTimer.setInterval(kPtzTickMs);
    connect(&m_ptzTimer, &QTimer::timeout, this, [this] { m_ptz->Tick(); });
    m_ptzTimer.start();

    window.SetPage(kPage, m_page);
    window.SetOpener(kPage, [this] { OpenPresetConfigViewFrame(); });
    window.AddLanguageHook([this] { ChangeLanguage(); });
    ChangeLanguage();
    Refresh();
}

Form_PresetPage::~Form_PresetPage() {
    SetupHost::Targets().onGetSnapshot = nullptr;
}

RequestScope& Form_PresetPage::Scope() {
    if (!m_scope) m_scope = std::make_unique<RequestScope>(m_page, m_options.runner);
    return *m_scope;
}

dravik::DravikControl* Form_PresetPage::Dravik() const {
    if (m_options.dravik) return m_options.dravik();
    Form_COM* com = Form_COM::Existing();
    RealComponents* real = com != nullptr ? com->Real() : nullptr;
    return real != nullptr ? &real->Dravik() : nullptr;
}

QLabel* Form_PresetPage::ImgPTZ(int index) const {
    return index >= 0 && index < PresetPageLogic::kButtons ? m_pad[static_cast<std::size_t>(index)] : nullptr;
}

bool Form_PresetPage::Highlighted(int index) const {
    return index >= 0 && index < PresetPageLogic::kButtons && m_highlighted[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------- building

void Form_PresetPage::Build() {
    m_page = new QFrame;
    const QWidget* place = m_window.Frame_Setting(kPage)->parentWidget();
    m_page->resize(place != nullptr ? place->size() : QSize(665, 640));
    auto* title = new QLabel(m_page);
    title->setObjectName(QStringLiteral("lbTitle(%1)").arg(kPresetTitle));
    title->setGeometry(0, 0, m_page->width(), 24);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    PresetTag(title, 153);

    m_tab = new QTabBar(m_page);
    m_tab->setObjectName(QStringLiteral("Tab_PTZ"));
    m_tab->addTab(QString());
    m_tab->addTab(QString());
    m_tab->setGeometry(0, 28, m_page->width(), 26);
    connect(m_tab, &QTabBar::tabBarClicked, this, [this](int tab) {
        if (tab < 0) return;
        m_logic->Tab_PTZ_Click(tab);
        const PresetPageLogic::View& v = m_logic->Show();
        if (tab == PresetPageLogic::kSequenceTab) m_tour->Logic().DwellChoices(v.dwell, v.dwellItem);
    });
    const QRect body(0, 56, m_page->width(), m_page->height() - 56);

    // ---- tab 0: choice, tile, pad, presets
    m_ptzTab = new QWidget(m_page);
    m_ptzTab->setGeometry(body);
    auto* lbZelm = new QLabel(m_ptzTab);
    lbZelm->setObjectName(QStringLiteral("lbZelm"));
    lbZelm->setGeometry(10, 6, 50, 22);
    PresetTag(lbZelm, 201);
    m_recorders = new QComboBox(m_ptzTab);
    m_recorders->setObjectName(QStringLiteral("CmbZelmSel_fm4"));
    m_recorders->setGeometry(60, 4, 220, 24);
    connect(m_recorders, &QComboBox::activated, this, [this](int i) { m_logic->CmbZelmSel_fm4_Click(i); });
    auto* lbCamera = new QLabel(m_ptzTab);
    lbCamera->setObjectName(QStringLiteral("lbCamera"));
    lbCamera->setGeometry(300, 6, 40, 22);
    PresetTag(lbCamera, 202);
    m_channels = new QComboBox(m_ptzTab);
    m_channels->setObjectName(QStringLiteral("cmbCamSel"));
    m_channels->setGeometry(340, 4, 220, 24);
    connect(m_channels, &QComboBox::activated, this, [this](int i) { m_logic->cmbCamSel_Click(i); });

    m_videoFrame = new QGroupBox(m_ptzTab);
    m_videoFrame->setObjectName(QStringLiteral("frmVideo"));
    m_videoFrame->setGeometry(0, 34, body.width(), 290);
    m_videoFrame->setMouseTracking(true);
    m_videoFrame->installEventFilter(this);
    PresetTag(m_videoFrame, 395);
    m_video = new pellion::CPellionCtrl(m_videoFrame);
    m_video->setObjectName(QStringLiteral("VideoPreset"));
    m_video->setGeometry(10, 22, 320, 240);
    BuildPad(m_videoFrame);

    auto* info = new QGroupBox(m_ptzTab);
    info->setObjectName(QStringLiteral("frmPresetInfo"));
    info->setGeometry(0, 330, body.width(), body.height() - 330);
    PresetTag(info, 390);
    m_presets = new QListWidget(info);
    m_presets->setObjectName(QStringLiteral("lstPreset"));
    m_presets->setViewMode(QListView::IconMode);
    m_presets->setIconSize(QSize(135, 97));
    m_presets->setGeometry(10, 20, body.width() - 240, info->height() - 30);
    auto* sync = new QPushButton(QStringLiteral("Sync with Zelm"), info);
    sync->setObjectName(QStringLiteral("cmdSyncZelm"));
    sync->setGeometry(body.width() - 220, 20, 210, 26);
    sync->setAutoDefault(false);
    connect(sync, &QPushButton::clicked, this, [this] { m_logic->cmdSyncZelm_Click(); });
    connect(m_presets, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { m_logic->lstPreset_ItemClick(m_presets->row(item)); });
    m_editFrame = new QGroupBox(info);
    m_editFrame->setObjectName(QStringLiteral("fra_PresetEdit"));
    m_editFrame->setGeometry(body.width() - 220, 52, 210, info->height() - 62);
    PresetTag(m_editFrame, 392);
    auto* lbPosNo = new QLabel(m_editFrame);
    lbPosNo->setObjectName(QStringLiteral("lbPosNo"));
    lbPosNo->setGeometry(8, 20, 90, 20);
    PresetTag(lbPosNo, 393);
    m_presetNo = new QLabel(m_editFrame);
    m_presetNo->setObjectName(QStringLiteral("lbPresetNo"));
    m_presetNo->setGeometry(100, 20, 100, 20);
    auto* lbPosName = new QLabel(m_editFrame);
    lbPosName->setObjectName(QStringLiteral("lbPosName"));
    lbPosName->setGeometry(8, 44, 90, 20);
    PresetTag(lbPosName, 394);
    m_presetName = new QLineEdit(m_editFrame);
    m_presetName->setObjectName(QStringLiteral("txtPresetName"));
    m_presetName->setGeometry(100, 44, 100, 22);
    m_presetName->setMaxLength(static_cast<int>(PresetPageLogic::kNameLength));
    m_presetName->installEventFilter(this);
    connect(m_presetName, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_logic->txtPresetName_Change(text.toStdString()); });
    auto* hint = new QLabel(m_editFrame);
    hint->setObjectName(QStringLiteral("lbPresetHint"));
    hint->setGeometry(8, 104, 190, 20);
    PresetTag(hint, 704);
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(m_editFrame);
        b->setObjectName(QStringLiteral("cmdPreset(%1)").arg(i));
        b->setGeometry(8 + i * 100, 76, 94, 26);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { m_logic->cmdPreset_Click(i); });
        m_presetButtons[static_cast<std::size_t>(i)] = b;
    }
    m_presetButtons[0]->setText(QStringLiteral("Go To Preset"));
    PresetTag(m_presetButtons[1], 517);

    // ---- tab 1: the camera's preset tour
    m_seqTab = new QWidget(m_page);
    m_seqTab->setGeometry(body);
    m_tour = new Form_PresetTourTab(m_seqTab, m_window, m_options.runner);
    m_seqTab->hide();
}

void Form_PresetPage::BuildPad(QWidget* frame) {
    const int left = 350;
    m_speedLabel = new QLabel(frame);
    m_speedLabel->setObjectName(QStringLiteral("lbSpeed"));
    m_speedLabel->setGeometry(left, 22, 60, 20);
    PresetTag(m_speedLabel, 203);
    m_speed = new QProgressBar(frame);
    m_speed->setObjectName(QStringLiteral("prgSpeed"));
    m_speed->setGeometry(left + 60, 24, 150, 16);
    m_speed->setTextVisible(false);
    m_speed->installEventFilter(this);

    m_padBackground = new QLabel(frame);
    m_padBackground->setObjectName(QStringLiteral("ImgPtzBG"));
    m_padBackground->setGeometry(left + 20, 48, kPadSide, kPadSide);
    m_padBackground->setPixmap(PadBackground());
    m_padBackground->setMouseTracking(true);
    m_padBackground->installEventFilter(this);
    const QPoint centre = m_padBackground->geometry().center();
    for (int i = 0; i < PresetPageLogic::kButtons; ++i) {
        const PadPlace& place = kPadPlaces[i];
        m_padPictures[static_cast<std::size_t>(2 * i)] = PadPicture(place.mark, false);
        m_padPictures[static_cast<std::size_t>(2 * i + 1)] = PadPicture(place.mark, true);
        auto* b = new QLabel(frame);
        b->setObjectName(QStringLiteral("ImgPTZ(%1)").arg(i));
        b->setGeometry(centre.x() + place.dx - kPadButton / 2, centre.y() + place.dy - kPadButton / 2,
                       kPadButton, kPadButton);
        b->setMouseTracking(true);
        b->installEventFilter(this);
        m_pad[static_cast<std::size_t>(i)] = b;
    }
    Hover(-1);

    m_lensLabel = new QLabel(frame);
    m_lensLabel->setObjectName(QStringLiteral("lb_LensMode"));
    m_lensLabel->setGeometry(left, 210, 60, 22);
    PresetTag(m_lensLabel, 767);
    m_lens = new QComboBox(frame);
    m_lens->setObjectName(QStringLiteral("Cmb_LensMode"));
    m_lens->addItems({QStringLiteral("L"), QStringLiteral("R")});
    m_lens->setGeometry(left + 60, 208, 60, 24);
    connect(m_lens, &QComboBox::activated, this, [this](int i) { m_logic->Cmb_LensMode_Click(i); });
    m_viewIdFrame = new QGroupBox(QStringLiteral("ID:"), frame);
    m_viewIdFrame->setObjectName(QStringLiteral("frmFishEyeVideoID"));
    m_viewIdFrame->setGeometry(left + 130, 200, 90, 50);
    m_viewId = new QComboBox(m_viewIdFrame);
    m_viewId->setObjectName(QStringLiteral("cmbVideoID"));
    m_viewId->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    m_viewId->setGeometry(10, 20, 70, 24);
    connect(m_viewId, &QComboBox::activated, this, [this](int i) { m_logic->cmbVideoID_Click(i); });
}

void Form_PresetPage::ChangeLanguage() {
    UiLanguage::ChangeLanguage(m_page);
    m_tab->setTabText(0, QString::fromStdString(Module_PublicFunction::GetLangText(522)));
    m_tab->setTabText(1, QString::fromStdString(Module_PublicFunction::GetLangText(523)));
}

// ---------------------------------------------------------------- the view

void Form_PresetPage::OpenPresetConfigViewFrame() {
    m_logic->OpenPresetConfigViewFrame();
    m_tour->Logic().Open(m_logic->Show().recorders);
    Hover(-1);
    m_tab->setCurrentIndex(0);
    m_presetNo->clear();
    m_presetName->clear();
    m_window.LoadFrame(kPage);
}

void Form_PresetPage::Hover(int index) {
    for (int i = 0; i < PresetPageLogic::kButtons; ++i) {
        const bool on = i == index;
        const auto n = static_cast<std::size_t>(i);
        if (m_highlighted[n] == on && !m_pad[n]->pixmap().isNull()) continue;
        m_highlighted[n] = on;
        m_pad[n]->setPixmap(m_padPictures[2 * n + (on ? 1 : 0)]);
    }
}

void Form_PresetPage::Refresh() {
    if (!m_logic) return;
    const PresetPageLogic::View& v = m_logic->Show();
    PresetCombo(m_recorders, v.recorders, v.recorderItem);
    PresetCombo(m_channels, v.channels, v.channelItem);
    m_channels->setEnabled(v.channelsEnabled);
    m_lensLabel->setVisible(v.lensShown);
    m_lens->setVisible(v.lensShown);
    m_lens->setCurrentIndex(v.lensItem);
    m_speedLabel->setVisible(v.speedShown);
    m_speed->setVisible(v.speedShown);
    m_speed->setEnabled(v.speedShown);
    m_speed->setRange(static_cast<int>(v.speedMin * kSpeedSteps), static_cast<int>(v.speedMax * kSpeedSteps));
    m_speed->setValue(static_cast<int>(v.speedValue * kSpeedSteps));
    m_viewIdFrame->setVisible(v.viewIdShown);
    m_viewId->setCurrentIndex(v.viewIdItem);
    m_presetButtons[0]->setEnabled(v.presetButtonsEnabled);
    m_presetButtons[1]->setEnabled(v.presetButtonsEnabled && v.presetEditEnabled);
    m_editFrame->setEnabled(v.presetEditEnabled);

    m_presetNo->setText(QString::fromStdString(v.presetNo));
    if (m_presetName->text().toStdString() != v.presetName)
        m_presetName->setText(QString::fromStdString(v.presetName));
    // Rebuilt only when it changed: a click on an item must not take the item away under it.
    QStringList shown;
    for (int i = 0; i < m_presets->count(); ++i) shown << m_presets->item(i)->text();
    QStringList items;
    for (const std::string& text : v.presetItems) items << QString::fromStdString(text);
    if (shown != items || m_picturesShown != v.picturesRead) {
        m_picturesShown = v.picturesRead;
        m_presets->clear();
    }
    for (std::size_t n = static_cast<std::size_t>(m_presets->count()); n < v.presetItems.size(); ++n) {
        const QIcon icon(n < v.presetPictures.size() ? QPixmap(QString::fromStdString(v.presetPictures[n]))
                                                     : QPixmap());
        m_presets->addItem(new QListWidgetItem(icon, QString::fromStdString(v.presetItems[n])));
    }

    m_ptzTab->setVisible(v.tab == 0);
    m_seqTab->setVisible(v.tab == PresetPageLogic::kSequenceTab);
    if (m_tab->currentIndex() != v.tab) m_tab->setCurrentIndex(v.tab);
}

bool Form_PresetPage::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == m_presetName && type == QEvent::KeyPress) {
        // Characters only: moving, deleting and shortcuts pass.
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.isEmpty() || key->matches(QKeySequence::Paste)) return key->matches(QKeySequence::Paste);
        const int32_t code =
            key->key() == Qt::Key_Backspace ? PresetPageLogic::kKeyBackspace : text.at(0).unicode();
        const std::size_t length =
            static_cast<std::size_t>(m_presetName->text().size() - m_presetName->selectedText().size());
        if (code == PresetPageLogic::kKeyBackspace) return false;
        return !PresetPageLogic::txtPresetName_KeyPress(code, length);
    }
    if (watched == m_speed && type == QEvent::MouseButtonPress) {
        m_logic->prgSpeed_MouseDown(static_cast<QMouseEvent*>(event)->position().x(), m_speed->width());
        return true;
    }
    if ((watched == m_videoFrame || watched == m_padBackground) && type == QEvent::MouseMove) {
        Hover(-1);
        return watched == m_padBackground;
    }
    for (int i = 0; i < PresetPageLogic::kButtons; ++i) {
        if (watched != m_pad[static_cast<std::size_t>(i)]) continue;
        if (type == QEvent::MouseButtonPress) {
            m_logic->imgPTZ_Click(static_cast<int16_t>(i));
            return true;
        }
        if (type == QEvent::MouseButtonRelease) {
            m_logic->ImgPTZ_MouseUp();
            return true;
        }
        // Taken here: passed on, the frame under it would put the pictures back.
        if (type == QEvent::MouseMove) {
            Hover(i);
            return true;
        }
        return false;
    }
    return QObject::eventFilter(watched, event);
}

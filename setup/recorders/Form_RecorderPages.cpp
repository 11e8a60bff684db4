#include "setup/recorders/Form_RecorderPages.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QUrl>

#include "common/command/Form_COM.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/FlowPrompts.h"
#include "common/ui/RequestScope.h"
#include "discovery/VeskorCtrl.h"
#include "display/PellionCtrl.h"
#include "setup/cameras/Form_CameraSetting.h"
#include "setup/grid/Module_PublicFunction_Grid.h"
#include "setup/recorders/Form_SelectCH.h"
#include "setup/recorders/Form_UserPass.h"
#include "setup/recorders/RecorderRemoval.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/GridSpecView.h"
#include "setup/ui/Module_Wheel_Mouse.h"
#include "setup/ui/SetupDialog.h"
#include "setup/ui/SetupHost.h"
#include "setup/ui/SetupPictures.h"
#include "setup/ui/TreeSpecView.h"
#include "streaming/Dravik.h"
#include "streaming/DravikControl.h"

namespace {

using SetupDialog::Rect;

constexpr int kRecorderPageOverview = 1;
constexpr int kRecorderPageSetting = 2;
constexpr int kPagesButtonTips[RecorderPagesLogic::kButtons] = {385, 386, 387, 0, 388, 389};

void PagesTag(QObject* control, const char* kind, int32_t text) {
    control->setProperty(UiLanguage::kTagProperty,
                         QStringLiteral("%1:%2").arg(QLatin1String(kind)).arg(text));
}

QLabel* PagesTitle(QWidget* page, int index, int32_t text) {
    auto* title = new QLabel(page);
    title->setObjectName(QStringLiteral("lbTitle(%1)").arg(index));
    title->setGeometry(0, 0, page->width(), 24);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    PagesTag(title, "Caption", text);
    return title;
}

void LogPages(const char* procedure, const std::string& message) {
    Module_Log::LogError(std::string(RecorderPagesLogic::kSourcePrefix) + procedure, message);
}

// The component host's discovery control, started with its first search.
veskor::VeskorCtrl* PagesDiscovery() {
    Form_COM* com = Form_COM::Existing();
    RealComponents* real = com != nullptr ? com->Real() : nullptr;
    return real != nullptr ? &real->VeskorCtrl1() : nullptr;
}

// The place the window gives its pages (its frames take their size only
// once shown).
QSize PagesPlace(const Form_Initial& window) {
    const QWidget* place = window.Frame_Setting(kRecorderPageSetting)->parentWidget();
    return place != nullptr ? place->size() : QSize(665, 640);
}

}  // namespace

// The page's scope is made with its first request: the window and its
// pages are built before the start makes the component host.
class Form_RecorderPages::PageRequests final : public DeviceRequests {
public:
    explicit PageRequests(Form_RecorderPages& pages) : m_pages(pages) {}
    Id Send(const ModuleCGI::Target& to, const DeviceRequest& request, Then then) override {
        return m_pages.Scope().Send(to, request, std::move(then));
    }
    bool Cancel(Id id) override { return m_pages.Scope().Cancel(id); }

private:
    Form_RecorderPages& m_pages;
};

Form_RecorderPages* Form_RecorderPages::Install(Form_Initial& window, Options options) {
    return new Form_RecorderPages(window, std::move(options));
}

Form_RecorderPages::Form_RecorderPages(Form_Initial& window, Options options)
    : QObject(&window), m_window(window), m_options(std::move(options)) {
    setObjectName(QStringLiteral("RecorderPages"));
    BuildPage1();
    BuildPage2();
    m_requests = std::make_unique<PageRequests>(*this);

    RecorderPagesLogic::Seams seams;
    seams.zelm = &g_ZelmInfoEdit;
    seams.drawTree = [this](const Module_GridProcess::RecorderTree& tree) {
        TreeSpecView::DrawTree(m_tree, tree.tree, SetupPictures::DeviceImgList());
        m_tree->clearSelection();
        m_tree->setCurrentItem(nullptr);
    };
    seams.changed = [this] { Refresh(); };
    seams.inform = [this](const std::string& text) {
        FlowPrompts::Ask(&m_window, text, g_MsgBoxInfoStyle, {});
    };
    seams.ask = [this](const std::string& text, std::function<void(bool)> answer) {
        FlowPrompts::Ask(&m_window, text, g_MsgBoxQuestionStyle,
                         [answer = std::move(answer)](Module_PublicFunction::MsgBoxResult r) {
                             answer(r == Module_PublicFunction::MsgBoxResult::Yes);
                         });
    };
    seams.openAdd = [this](std::function<void(bool)> closed) {
        Form_AddZelm::Open(
            &m_window, [closed = std::move(closed)](const Form_AddZelm::Report& r) { closed(r.added); },
            m_options.add);
    };
    seams.openModify = [this](int16_t number) {
        // The camera window's Save may remove a slot left without a camera,
        // the same way the page's Remove does, and a stored slot's changed
        // channels reach the login user's layouts.
        Form_CameraSetting::Options camera;
        camera.removeZelm = [this](int16_t slot) { RemoveRecorder(slot); };
        camera.afterSave = [this] { m_window.Layouts().AfterChannelsChanged(); };
        if (auto* w = Form_CameraSetting::OpenModify(&m_window, number, std::move(camera))) {
            // The window may have removed the recorder, or changed its channels.
            connect(w, &Form_CameraSetting::Unloaded, this, [this] { m_logic->RebuildTree(); });
        }
    };
    seams.openUrl = [this](const std::string& url) {
        if (m_options.openUrl) {
            m_options.openUrl(url);
            return;
        }
        const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
        if (!address.isValid() || !QDesktopServices::openUrl(address))
            LogPages("Cmd_Device_fm2_Click", "the browser did not open " + url);
    };
    seams.detachVideo = [this] {
        if (dravik::DravikControl* d = Dravik()) d->DisconnectVideo(m_video);
        m_video->CleanVideo();
    };
    seams.connectVideo = [this](const ZelmInfo& z, int c) {
        dravik::DravikControl* d = Dravik();
        if (d == nullptr) {
            LogPages("ShowVideo", "no streaming control");
            return;
        }
        const auto ch = static_cast<std::size_t>(c);
        d->ConnectVideo(0, m_video, QString::fromStdString(z.sZelm_IP), z.iZelm_HttpPort, z.iZelm_VideoPort,
                        QString::fromStdString(z.sZelm_UserName), QString::fromStdString(z.sZelm_Password),
                        z.iSub_ChannelID[ch], 0, 0);
    };
    seams.removeZelm = [this](int16_t index) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        RemoveRecorder(index);
        QApplication::restoreOverrideCursor();
    };
    seams.startSearch = m_options.startSearch ? m_options.startSearch : [] {
        veskor::VeskorCtrl* v = PagesDiscovery();
        if (v == nullptr) return false;
        v->SearchDeviceMode(RecorderPagesLogic::kSearchMode);
        v->CleanAllPortType();
        v->AddPortType(RecorderPagesLogic::kSearchPortType);
        return v->StartSearchService() == 1;
    };
    seams.readFound = m_options.readFound ? m_options.readFound : [](int32_t count) {
        std::vector<RecorderPagesLogic::Found> found;
        veskor::VeskorCtrl* v = PagesDiscovery();
        if (v == nullptr) return found;
        for (int32_t i = 0; i < count; ++i)
            found.push_back(
                {v->GetIPAdd(i), v->GetHttpPort(i), v->GetManufactory(i), v->GetModel(i), v->GetMAC(i)});
        return found;
    };
    seams.searchTimer = [this](bool on) {
        if (on)
            m_searchTimer.start();
        else
            m_searchTimer.stop();
    };
    seams.askAccount = [this](std::function<void(std::optional<RecorderPagesLogic::Account>)> closed) {
        Form_UserPass::Open(&m_window, std::move(closed));
    };
    seams.probe.requests = m_requests.get();
    seams.probe.inform = seams.inform;
    seams.probe.selectChannels = Form_SelectCH::OpenerOver(&m_window, m_options.runner);
    seams.probe.defaultAccount = m_options.defaultAccount;
    seams.copies = AddZelmProbe::Copies::Setup();
    m_logic = std::make_unique<RecorderPagesLogic>(std::move(seams));

    m_searchTimer.setInterval(1000);
    connect(&m_searchTimer, &QTimer::timeout, this, [this] { m_logic->SearchTick(); });
    SetupHost::Targets().onReceiveDevice = [this](long count) {
        m_logic->ReceiveDevice(static_cast<int32_t>(count));
    };

    window.SetPage(kRecorderPageOverview, m_page1);
    window.SetPage(kRecorderPageSetting, m_page2);
    window.SetOpener(kRecorderPageOverview, [this] { OpenNVROverViewFrame(); });
    window.SetOpener(kRecorderPageSetting, [this] { OpenManualNVRConfigViewFrame(); });
    window.AddLanguageHook([this] { ChangeLanguage(); });
    Refresh();
}

Form_RecorderPages::~Form_RecorderPages() {
    SetupHost::Targets().onReceiveDevice = nullptr;
}

void Form_RecorderPages::RemoveRecorder(int16_t index) {
    RecorderRemoval::Seams removal;
    removal.layoutsChanged = [this] { m_window.Layouts().AfterRecorderRemoved(); };
    RecorderRemoval::RemoveZelm(index, m_window.Copies(), removal);
}

RequestScope& Form_RecorderPages::Scope() {
    if (!m_scope) m_scope = std::make_unique<RequestScope>(m_page2, m_options.runner);
    return *m_scope;
}

dravik::DravikControl* Form_RecorderPages::Dravik() const {
    if (m_options.dravik) return m_options.dravik();
    Form_COM* com = Form_COM::Existing();
    RealComponents* real = com != nullptr ? com->Real() : nullptr;
    return real != nullptr ? &real->Dravik() : nullptr;
}

QPushButton* Form_RecorderPages::Cmd_Device_fm2(int index) const {
    if (index < 0 || index >= RecorderPagesLogic::kButtons) return nullptr;
    return m_buttons[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------- building

void Form_RecorderPages::BuildPage1() {
    m_page1 = new QFrame;
    m_page1->resize(PagesPlace(m_window));
    PagesTitle(m_page1, kRecorderPageOverview, 748);
    m_gridZelm = new QTableWidget(m_page1);
    m_gridZelm->setObjectName(QStringLiteral("Grid_Zelm"));
    m_gridZelm->setGeometry(0, 28, m_page1->width(), m_page1->height() - 28);
}

void Form_RecorderPages::BuildPage2() {
    m_page2 = new QFrame;
    const QSize size = PagesPlace(m_window);
    m_page2->resize(size);
    PagesTitle(m_page2, kRecorderPageSetting, 46);
    m_body = new QWidget(m_page2);
    m_body->setGeometry(0, 28, size.width(), size.height() - 28);
    const int w = m_body->width();

    m_frame2 = new QGroupBox(m_body);
    m_frame2->setObjectName(QStringLiteral("Frame2_fm2"));
    m_frame2->setGeometry(0, 0, w, 330);
    int left = 10;
    for (int i = 0; i < RecorderPagesLogic::kButtons; ++i) {
        if (i == 3) continue;  // there is no button 3
        auto* button = new QPushButton(m_frame2);
        button->setObjectName(QStringLiteral("Cmd_Device_fm2(%1)").arg(i));
        button->setGeometry(left, 20, 110, 28);
        button->setAutoDefault(false);
        // Pressing a button leaves the focus in the tree: moving the focus
        // elsewhere disables remove and modify, and a press of Remove must
        // still find it enabled.
        button->setFocusPolicy(Qt::NoFocus);
        PagesTag(button, "ToolTip", kPagesButtonTips[i]);
        connect(button, &QPushButton::clicked, this, [this, i] { m_logic->Cmd_Device_fm2_Click(i); });
        m_buttons[static_cast<std::size_t>(i)] = button;
        left += 118;
    }
    m_tree = new QTreeWidget(m_frame2);
    m_tree->setObjectName(QStringLiteral("Tree_Zelmlist_fm2"));
    m_tree->setHeaderHidden(true);
    m_tree->setGeometry(10, 56, w - 360, 264);
    m_tree->installEventFilter(this);
    connect(m_tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { m_logic->Tree_NodeClick(TreeSpecView::ItemKey(item)); });
    auto* frame3 = new QFrame(m_frame2);
    frame3->setObjectName(QStringLiteral("Frame3_fm2"));
    frame3->setFrameShape(QFrame::Box);
    frame3->setGeometry(w - 340, 56, 330, 264);
    m_video = new pellion::CPellionCtrl(frame3);
    m_video->setObjectName(QStringLiteral("Video"));
    m_video->setGeometry(5, 12, 320, 240);

    m_frame1 = new QGroupBox(m_body);
    m_frame1->setObjectName(QStringLiteral("Frame1_fm2"));
    m_frame1->setGeometry(0, 336, w, m_body->height() - 336);
    m_frame1->setMouseTracking(true);
    m_frame1->installEventFilter(this);
    m_search = new QPushButton(m_frame1);
    m_search->setObjectName(QStringLiteral("cmdSearchZelm"));
    m_search->setGeometry(10, 20, 110, 28);
    m_search->setAutoDefault(false);
    PagesTag(m_search, "ToolTip", 170);
    connect(m_search, &QPushButton::clicked, this, [this] { m_logic->cmdSearchZelm_Click(); });
    m_bar = new QProgressBar(m_frame1);
    m_bar->setObjectName(QStringLiteral("SearchProgress"));
    m_bar->setRange(0, RecorderPagesLogic::kProgressSteps);
    m_bar->setGeometry(130, 24, w - 140, 20);
    m_bar->hide();
    m_results = new QTableWidget(m_frame1);
    m_results->setObjectName(QStringLiteral("Grid_SearchResult(0)"));
    m_results->setGeometry(10, 56, w - 20, m_frame1->height() - 66);
    m_results->setMouseTracking(true);
    m_resultsViewport = m_results->viewport();
    m_resultsViewport->installEventFilter(this);
    m_results->horizontalHeader()->setSectionsClickable(false);
    connect(m_results, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { m_logic->Grid_SearchResult_DblClick(row + 1); });
    // Each page has its own captions; the window captions its named ones.
    ChangeLanguage();
}

void Form_RecorderPages::ChangeLanguage() {
    UiLanguage::ChangeLanguage(m_page1);
    UiLanguage::ChangeLanguage(m_page2);
    // Without their pictures the buttons show their tool tips' texts.
    for (int i = 0; i < RecorderPagesLogic::kButtons; ++i)
        if (QPushButton* b = m_buttons[static_cast<std::size_t>(i)])
            b->setText(QString::fromStdString(Module_PublicFunction::GetLangText(kPagesButtonTips[i])));
    m_search->setText(QString::fromStdString(Module_PublicFunction::GetLangText(170)));
    DrawSearchRows();
}

// ---------------------------------------------------------------- the openers

void Form_RecorderPages::OpenNVROverViewFrame() {
    GridSpec spec = GridSpecView::NewSpec(m_gridZelm);
    Module_GridProcess::Grid_Zelm_Draw(spec);
    Module_GridProcess::Grid_Zelm_Set_withDB(spec, GridSpecView::MeasuringWindow(m_gridZelm));
    GridSpecView::DrawGrid(m_gridZelm, spec, SetupPictures::ImgLstIcon());
    m_window.LoadFrame(kRecorderPageOverview);
}

void Form_RecorderPages::OpenManualNVRConfigViewFrame() {
    m_logic->Open();
    m_window.LoadFrame(kRecorderPageSetting);
}

// ---------------------------------------------------------------- the view

void Form_RecorderPages::Refresh() {
    for (int i = 0; i < RecorderPagesLogic::kButtons; ++i)
        if (QPushButton* b = m_buttons[static_cast<std::size_t>(i)])
            b->setEnabled(m_logic && m_logic->ButtonEnabled(i));
    if (!m_logic) return;
    // The search and the prompt take the page; the requests' scope does so itself.
    const bool searching = m_logic->Searching();
    m_body->setEnabled(!searching);
    m_bar->setVisible(searching);
    m_bar->setValue(m_logic->SearchProgress());
    if (searching)
        m_page2->setCursor(Qt::BusyCursor);
    else
        m_page2->unsetCursor();
    if (m_drawnRows != m_logic->SearchRows() || m_results->columnCount() == 0) DrawSearchRows();
}

void Form_RecorderPages::DrawSearchRows() {
    if (!m_logic) return;
    GridSpec spec = GridSpecView::NewSpec(m_results);
    Module_GridProcess::Grid_SearchResult_Set(spec);
    const auto& rows = m_logic->SearchRows();
    for (const auto& row : rows) {
        GridSpec::Row& r = spec.AddRow();
        for (std::size_t c = 0; c < row.size(); ++c) spec.At(spec.rows.size() - 1, c).text = row[c];
        (void)r;
    }
    if (!rows.empty()) {
        const GridWindow window = GridSpecView::MeasuringWindow(m_results);
        for (std::size_t c = 0; c < spec.columns.size(); ++c)
            Module_PublicFunction::FixColWidth(window, spec, static_cast<int16_t>(c));
        Module_PublicFunction::AdjustColumn(spec);
    }
    GridSpecView::DrawGrid(m_results, spec);
    m_drawnRows = rows;
}

// ---------------------------------------------------------------- the tree's and the grid's events

void Form_RecorderPages::DropRowOnTree(int row) {
    m_logic->Grid_SearchResult_DblClick(row);
}

bool Form_RecorderPages::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tree && event->type() == QEvent::FocusOut) {
        m_logic->Tree_Validate();
    } else if (watched == m_frame1) {
        // The pointer left the grid for its frame.
        if (event->type() == QEvent::MouseMove && m_results != nullptr)
            Module_Wheel_Mouse::UnhookMouseWheel(m_results);
    } else if (m_resultsViewport != nullptr && watched == m_resultsViewport) {
        // The viewport gets every kind of event (a font change comes first,
        // while the page is built): only the mouse's are mouse events.
        const auto type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
            type != QEvent::MouseButtonRelease)
            return QObject::eventFilter(watched, event);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        switch (type) {
            case QEvent::MouseButtonPress:
                m_dragging = false;
                m_pressedRow = mouse->button() == Qt::LeftButton
                                   ? m_results->rowAt(mouse->position().toPoint().y())
                                   : -1;
                break;
            case QEvent::MouseMove:
                // Over the grid the wheel scrolls it a row a turn.
                if (!m_results->hasFocus()) m_results->setFocus(Qt::MouseFocusReason);
                Module_Wheel_Mouse::HookMouseWheel(m_results);
                // A drag of the header row (no row under the press) never starts.
                if ((mouse->buttons() & Qt::LeftButton) && m_pressedRow >= 0 && !m_dragging) {
                    m_dragging = true;
                    m_results->viewport()->setCursor(Qt::DragCopyCursor);
                }
                break;
            case QEvent::MouseButtonRelease:
                if (m_dragging && mouse->button() == Qt::LeftButton) {
                    m_results->viewport()->unsetCursor();
                    const QPoint at = m_tree->viewport()->mapFromGlobal(mouse->globalPosition().toPoint());
                    const int row = m_pressedRow;
                    m_dragging = false;
                    m_pressedRow = -1;
                    if (m_tree->viewport()->rect().contains(at)) DropRowOnTree(row + 1);
                    return true;
                }
                m_dragging = false;
                m_pressedRow = -1;
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

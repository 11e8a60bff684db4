/*
 * Builds setup page 5 and connects its device tree, motion enable list and camera motion list by
 * drag and drop. A drag is packed as text naming its source control and the dragged channel;
 * Dropped unpacks it and picks the rule object that handles that pair of source and target. The
 * rule objects change the data and call back through the view methods, which redraw the controls
 * from the shared tables. Their device requests run through one scope owned by the page, and a
 * single timer drives them. The opener needs the editor, so it is created with the page.
 */
#include "setup/detect/Form_DetectionPage.h"

#include "setup/detect/Form_DetectionEditor.h"

#include "common/command/Form_COM.h"
#include "common/command/SessionTable.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_DeviceArray.h"
#include "common/runtime/Module_PublicFunction_Draw.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/FlowPrompts.h"
#include "common/ui/RequestScope.h"
#include "setup/grid/Module_GridProcess.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/GridSpecView.h"
#include "setup/ui/SetupDialog.h"
#include "setup/ui/TreeSpecView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

using Module_PublicFunction::GetLangText;
using SetupDialog::Rect;

constexpr int32_t kDetectCameraRowTwips = 315;

void DetectTag(QObject* control, const char* tag) {
    control->setProperty(UiLanguage::kTagProperty, QString::fromLatin1(tag));
}

// The host's session table: the recorder's entry of g_MyVornControl, opened
// through the host's Connect2Service. The start prepares an entry for every
// Zelm740 recorder but opens only those marked as keeping a session; an
// entry neither opened at the start nor here stands for no session.
class DetectHostSessions final : public DetectionSessions {
public:
    // Two tests must pass before a status is reported: the recorder has an entry, and its session
    // mark is set. A prepared entry whose mark is 0 therefore reads as kNone.
    int16_t Status(int16_t rec) override {
        const int16_t e = Module_PublicFunction::GetVornConnectionHandle(g_MyVornControl, rec);
        if (e < 0 || g_ZelmInfo[static_cast<size_t>(rec)].bCamMDSession == 0) return kNone;
        return g_MyVornControl[static_cast<size_t>(e)].iServiceStatus;
    }
    // Address, ports and credentials come from the edit copy, so values not yet taken over into
    // g_ZelmInfo are used. The mark goes into g_ZelmInfo, where Status looks for it, and only when
    // the result is 1; any other result is passed on with the mark as it was.
    long Open(int16_t rec) override {
        const ZelmInfo& z = g_ZelmInfoEdit[static_cast<size_t>(rec)];
        const long opened = FormCom::Host::Instance().Connect2Service(
            rec, z.sZelm_IP, z.iZelm_HttpPort, z.iZelm_VideoPort, z.sZelm_UserName, z.sZelm_Password, "", 0);
        if (opened == 1) g_ZelmInfo[static_cast<size_t>(rec)].bCamMDSession = kFlagTrue;
        return opened;
    }
    // Disconnects while the entry is still held and frees it afterwards, because both steps use
    // the same index e. Without an entry there is nothing to do.
    void Close(int16_t rec) override {
        const int16_t e = Module_PublicFunction::GetVornConnectionHandle(g_MyVornControl, rec);
        if (e < 0) return;
        FormCom::Host::Instance().Components().DisconnectService(e);
        SessionTable::FreeEntry(e);
    }
};

// The drag source's payload: its object name, a line feed, its tag.
QMimeData* DetectPayload(const QWidget* source, const std::string& tag) {
    // An empty tag means nothing can be dragged, and the null result keeps startDrag from
    // beginning a drag. The object names set in the page's constructor are part of this payload,
    // so renaming a control also means changing Dropped and DragData.
    if (tag.empty()) return nullptr;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(Form_DetectionPage::kMime),
                  (source->objectName() + QLatin1Char('\n') + QString::fromStdString(tag)).toUtf8());
    return data;
}

// Reverses DetectPayload by cutting at the first line feed: "Grid_MDList", a line feed and "3-2"
// give that name and the tag "3-2". Missing or malformed data gives two empty strings, which match
// no source in Dropped.
std::pair<QString, std::string> DetectUnpack(const QMimeData* data) {
    if (data == nullptr || !data->hasFormat(QString::fromLatin1(Form_DetectionPage::kMime))) return {};
    const QString text = QString::fromUtf8(data->data(QString::fromLatin1(Form_DetectionPage::kMime)));
    const qsizetype cut = text.indexOf(QLatin1Char('\n'));
    if (cut < 0) return {};
    return {text.left(cut), text.mid(cut + 1).toStdString()};
}

// A tree or grid that drags its own payload and hands drops to the page.
template <typename Base>
class DetectDragView final : public Base {
public:
    DetectDragView(Form_DetectionPage* page, QWidget* parent) : Base(parent), page_(page) {
        this->setDragEnabled(true);
        this->setAcceptDrops(true);
        this->viewport()->setAcceptDrops(true);
        this->setDragDropMode(QAbstractItemView::DragDrop);
        this->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }

protected:
    // Replaces Qt's own item drag, so the payload is the page's text and not the model's data. The
    // drag object takes over the mime data. The result of exec is ignored: no row is removed here,
    // and the lists change only when the page redraws them.
    void startDrag(Qt::DropActions) override {
        if (QMimeData* data = Form_DetectionPage::DragData(this)) {
            auto* drag = new QDrag(this);
            drag->setMimeData(data);
            drag->exec(Qt::MoveAction);
        }
    }
    void dragEnterEvent(QDragEnterEvent* e) override { Accept(e); }
    void dragMoveEvent(QDragMoveEvent* e) override { Accept(e); }
    // The base class is not called, since it would insert or move items itself. The page gets this
    // view as the target and compares it with its own control pointers.
    void dropEvent(QDropEvent* e) override {
        e->acceptProposedAction();
        page_->Dropped(this, e->mimeData());
    }

private:
    // Enter and move events share this test, so drags from other programs or plain Qt item drags
    // are refused while still over the view.
    void Accept(QDropEvent* e) {
        if (e->mimeData()->hasFormat(QString::fromLatin1(Form_DetectionPage::kMime)))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    Form_DetectionPage* page_;
};

// A cell that was never filled has no item and reads as an empty string, the same as a blank one.
std::string DetectCell(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().trimmed().toStdString() : std::string();
}

}  // namespace

Form_DetectionPage::Form_DetectionPage(Form_Initial& window, DetectionSessions* sessions) : window_(window) {
    setObjectName(QStringLiteral("Frame_Setting(5)"));
    resize(Rect(0, 0, 9975, 9600).size());
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("Label1(5)"));
    title_->setGeometry(Rect(120, 60, 6000, 360));
    DetectTag(title_, "Caption:679");

    auto* treeLabel = new QLabel(this);
    treeLabel->setGeometry(Rect(120, 480, 2800, 300));
    DetectTag(treeLabel, "Caption:401");
    tree_ = new DetectDragView<QTreeWidget>(this, this);
    // This name travels in the drag payload and is compared in Dropped.
    tree_->setObjectName(QStringLiteral("TreeZelmList_fm5"));
    tree_->setHeaderHidden(true);
    tree_->setGeometry(Rect(120, 800, 2800, 8700));

    auto* listLabel = new QLabel(this);
    listLabel->setGeometry(Rect(3080, 480, 6700, 300));
    DetectTag(listLabel, "Caption:404");
    motionList_ = new DetectDragView<QTableWidget>(this, this);
    motionList_->setObjectName(QStringLiteral("Grid_MDList"));
    motionList_->setGeometry(Rect(3080, 800, 6780, 2100));
    motionList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* hint = new QLabel(QStringLiteral("*Use Mouse drag the Device item into Motion Enable list"), this);
    hint->setGeometry(Rect(3080, 2940, 6780, 300));

    auto* cameraFrame = new QGroupBox(QStringLiteral("Camera Motion Detection"), this);
    cameraFrame->setGeometry(Rect(3080, 7600, 6780, 1900));
    cameraList_ = new DetectDragView<QTableWidget>(this, cameraFrame);
    cameraList_->setObjectName(QStringLiteral("Grid_Cam_MD_List"));
    cameraList_->setGeometry(Rect(120, 300, 5200, 1480));
    cameraList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    cameraSubmit_ = new QPushButton(cameraFrame);
    cameraSubmit_->setObjectName(QStringLiteral("cmbCamMDSubmit"));
    DetectTag(cameraSubmit_, "Caption:396");
    cameraSubmit_->setGeometry(Rect(5440, 300, 1200, 400));
    cameraSubmit_->setEnabled(false);  // a change to the list enables it

    // A caller's table stays the caller's property; only the default one is kept in ownSessions_,
    // which is declared before the logic objects and so outlives them.
    if (sessions == nullptr) {
        ownSessions_ = std::make_unique<DetectHostSessions>();
        sessions = ownSessions_.get();
    }
    // The order matters from here on: the camera list is given a reference to *logic_, so the page
    // logic has to exist first. The cast is possible only inside the class, because the view base
    // is private.
    logic_ =
        std::make_unique<DetectionPageLogic>(static_cast<DetectionPageView&>(*this), requests_, *sessions);
    cameraMotion_ =
        std::make_unique<Form_CameraMotionList>(window_, *this, cameraFrame, cameraSubmit_, *logic_,
                                                requests_, *sessions, [this] { ShowCameraList(); });
    editor_ = new Form_DetectionEditor(*this);
    connect(motionList_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { editor_->RowDoubleClicked(row); });
    tick_.setInterval(100);
    // One 100 ms timer advances both rule objects, the page's before the camera list's.
    connect(&tick_, &QTimer::timeout, this, [this] {
        logic_->Tick();
        cameraMotion_->Tick();
    });
    tick_.start();
}

Form_DetectionPage::~Form_DetectionPage() {
    // Teardown runs against the order of creation. The timer stops first so that no tick reaches a
    // deleted object, the camera list goes before the logic it refers to, and the scope goes last
    // so that a cancel made during either destruction still finds it.
    tick_.stop();
    cameraMotion_.reset();
    logic_.reset();
    scope_.reset();
}

RequestScope& Form_DetectionPage::Scope() {
    if (!scope_) scope_ = std::make_unique<RequestScope>(this);
    return *scope_;
}

// Goes through Scope() on each call instead of keeping a reference, which lets requests_ be built
// with the page before any scope exists.
DeviceRequests::Id Form_DetectionPage::PageRequests::Send(const ModuleCGI::Target& to,
                                                          const DeviceRequest& request, Then then) {
    return page_.Scope().Send(to, request, std::move(then));
}

bool Form_DetectionPage::PageRequests::Cancel(Id id) {
    return page_.Scope().Cancel(id);
}

// The opener resets the editor before the page logic opens, so a list change reported while
// opening meets an editor already in its starting state. Both lambdas hold the bare page pointer,
// so the page must live as long as the window can call them.
Form_DetectionPage* Form_DetectionPage::Install(Form_Initial& window) {
    auto* page = new Form_DetectionPage(window);
    window.SetPage(DetectionPageLogic::kPage, page);
    window.SetOpener(DetectionPageLogic::kPage, [page] {
        page->editor_->Open();
        page->logic_->Open();
    });
    window.AddLanguageHook([page] { page->PrintTitles(); });
    return page;
}

Form_DetectionPage* Form_DetectionPage::Of(Form_Initial& window) {
    return qobject_cast<Form_DetectionPage*>(window.Frame_Setting(DetectionPageLogic::kPage));
}

// In the tree only nodes whose key starts with C can be dragged. The two lists keep their numbers
// in different columns: the motion list joins columns 1 and 2, the camera list columns 0 and 1, so
// cells "3" and "2" there give "3-2".
QMimeData* Form_DetectionPage::DragData(QWidget* control) {
    if (auto* tree = qobject_cast<QTreeWidget*>(control)) {
        const std::string key =
            tree->currentItem() ? TreeSpecView::ItemKey(tree->currentItem()) : std::string();
        return DetectPayload(tree, !key.empty() && key.front() == 'C' ? key : std::string());
    }
    auto* grid = qobject_cast<QTableWidget*>(control);
    if (grid == nullptr || grid->currentRow() < 0) return nullptr;
    const int row = grid->currentRow();
    if (grid->objectName() == QLatin1String("Grid_MDList")) {
        if (DetectCell(grid, row, 0).empty()) return nullptr;
        return DetectPayload(grid, DetectCell(grid, row, 1) + "-" + DetectCell(grid, row, 2));
    }
    if (DetectCell(grid, row, 0).empty() || DetectCell(grid, row, 1).empty()) return nullptr;
    return DetectPayload(grid, DetectCell(grid, row, 0) + "-" + DetectCell(grid, row, 1));
}

// Accepted routes are tree to either list, and either list back to the tree. Every other pair,
// such as a list dropped on itself or on the other list, falls through without effect.
void Form_DetectionPage::Dropped(QWidget* target, const QMimeData* data) {
    const auto [source, tag] = DetectUnpack(data);
    if (target == motionList_) {
        if (source == QLatin1String("TreeZelmList_fm5")) logic_->DropOnMotionList(tag);
    } else if (target == cameraList_) {
        if (source == QLatin1String("TreeZelmList_fm5")) cameraMotion_->logic().DropOnList(tag);
    } else if (target == tree_) {
        if (source == QLatin1String("Grid_MDList"))
            logic_->DropMotionRowOnTree(tag);
        else if (source == QLatin1String("Grid_Cam_MD_List"))
            cameraMotion_->logic().DropRowOnTree(tag);
    }
}

void Form_DetectionPage::PrintTitles() {
    if (isVisible()) ShowLists();
}

// The editor is told only after the motion list has been redrawn, so it can look at the new rows.
// The null test covers a call that comes before the constructor has made the editor.
void Form_DetectionPage::ShowLists() {
    TreeSpecView::DrawTree(tree_, Module_GridProcess::TreeZelmList_fm5_Show());
    GridSpec list = GridSpecView::NewSpec(motionList_);
    Module_GridProcess::Grid_MDList_Draw(list, GridSpecView::MeasuringWindow(motionList_));
    GridSpecView::DrawGrid(motionList_, list);
    if (editor_ != nullptr) editor_->logic().ListChanged();
    ShowCameraList();
}

// Reads logic_->Status(), so logic_ must already be set; neither this nor ShowLists may be called
// from inside the DetectionPageLogic constructor.
void Form_DetectionPage::ShowCameraList() {
    GridSpec list = GridSpecView::NewSpec(cameraList_);
    Module_GridProcess::Grid_Cam_MD_List_Draw(list, GridSpecView::MeasuringWindow(cameraList_),
                                              logic_->Status(), kDetectCameraRowTwips);
    GridSpecView::DrawGrid(cameraList_, list);
}

// The answer is dropped because the message only informs and no step depends on it.
void Form_DetectionPage::Inform(const std::string& text) {
    FlowPrompts::Ask(&window_, text, g_MsgBoxInfoStyle, [](Module_PublicFunction::MsgBoxResult) {});
}

// Sets the cursor of this widget and not the application's override stack, so repeated calls need
// no matching count.
void Form_DetectionPage::SetWaiting(bool waiting) {
    if (waiting)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void Form_DetectionPage::ShowPage() {
    window_.LoadFrame(DetectionPageLogic::kPage);
}

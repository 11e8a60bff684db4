/*
 * Builds the e-map editor page and connects its widgets to EMapEditorLogic, which holds the rules.
 * User input goes to the logic as node keys, indexes and text; the logic answers through the
 * EMapEditorView overrides, which redraw the tree, the group panel or the selector, or put up a
 * prompt. The tree view keeps only the marks of a press and a drag, while the dragged node itself
 * is the logic's current map. The canvas on the second tab reads the same logic object and is
 * painted through the receiver set in the constructor. Install registers the page with the shell,
 * after which Of can find it.
 */
#include "setup/emap/Form_EMapPage.h"

#include "setup/emap/Form_EMapCanvas.h"

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/EMapListPictures.h"
#include "common/ui/FlowPrompts.h"
#include "setup/grid/TreeSpec.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/SetupDialog.h"
#include "setup/ui/TreeSpecView.h"

#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

using Module_PublicFunction::GetLangText;
using SetupDialog::Rect;

QString EMapPageText(int32_t n) {
    return QString::fromStdString(GetLangText(n));
}

// The window's language switch captions the control with text n.
template <class Control>
Control* EMapPageCaption(Control* control, int32_t n) {
    // Only tags the control; the text itself is set by the language switch. Returning the control
    // lets the call wrap a new expression.
    control->setProperty(UiLanguage::kTagProperty, QStringLiteral("Caption:%1").arg(n));
    return control;
}

// The map tree: its presses, double clicks, drags and drops go to the
// editor's rules. A drag begins at the first move after a press that the
// rules let drag (the press itself only marks it), so a plain click never
// runs a drop.
class EMapTreeView final : public QTreeWidget {
public:
    EMapTreeView(EMapEditorLogic& logic, QWidget* parent) : QTreeWidget(parent), logic_(logic) {
        setAcceptDrops(true);
        viewport()->setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // A press on a node's expand arrow only opens or closes it: the
        // tree keeps its highlight, so the page keeps its node.
        const bool arrow = OnExpandArrow(e->position().toPoint());
        // The arrow test comes before this call because closing a node can scroll the rows, and
        // the same point could then lie on another node.
        QTreeWidget::mousePressEvent(e);
        if (arrow) {
            pressed_ = false;
            return;
        }
        const int button = e->button() == Qt::LeftButton ? 1 : e->button() == Qt::RightButton ? 2 : 4;
        // An empty key tells the logic that the press hit no node. The mark is true only if the
        // logic lets this node be dragged.
        pressed_ = logic_.TreeView_Emap_MouseDown(button, KeyAt(e->position().toPoint()));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // The base class is not called for moves, so Qt's own item drag and drag selection never
        // start beside this one.
        if (!pressed_ || !(e->buttons() & Qt::LeftButton)) return;
        // Cleared before exec, which runs its own event loop until the drop, so one press gives at
        // most one drag.
        pressed_ = false;
        // The dragged node is taken from the logic's current map, not from the pointer, which may
        // already be over another row. A key such as "C_3_1" begins with C and gets the camera
        // pictures; other keys get the recorder ones.
        const std::string dragged = logic_.nodCurrentMap() ? logic_.nodCurrentMap()->key : std::string();
        const bool camera = !dragged.empty() && dragged.front() == 'C';
        auto* drag = new QDrag(this);
        drag->setMimeData(Form_EMapPage::DragData(this));
        const QPixmap takes =
            emap::EMapListPicture(camera ? EMapEditorLogic::kDragCamera : EMapEditorLogic::kDragRecorder);
        drag->setPixmap(takes);
        // Refusing nodes answer with the copy action, so the drop still
        // arrives (and bounces) while the pointer shows the refusal.
        drag->setDragCursor(takes, Qt::MoveAction);
        drag->setDragCursor(emap::EMapListPicture(camera ? EMapEditorLogic::kDragCameraRefused
                                                         : EMapEditorLogic::kDragRecorderRefused),
                            Qt::CopyAction);
        // Both actions must be offered, or Qt would not deliver a drop answered with the copy
        // action. The result is not used, since dropEvent has already passed the drop to the
        // logic.
        drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        pressed_ = false;
        QTreeWidget::mouseReleaseEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        // The base class goes first and may open or close the node, so the logic acts on the tree
        // as it stands after that.
        QTreeWidget::mouseDoubleClickEvent(e);
        logic_.TreeView_Emap_DblClick();
    }
    // Passing 0 changes nothing in refused_, so the earlier answer holds until the first move
    // names a node.
    void dragEnterEvent(QDragEnterEvent* e) override { Answer(e, 0); }
    void dragMoveEvent(QDragMoveEvent* e) override {
        Answer(e, logic_.TreeView_Emap_DragOver(KeyAt(e->position().toPoint())));
    }
    void dropEvent(QDropEvent* e) override {
        // Data without this page's format comes from elsewhere and is left alone.
        if (!e->mimeData()->hasFormat(QString::fromLatin1(Form_EMapPage::kMime))) return e->ignore();
        e->acceptProposedAction();
        const std::string source =
            e->mimeData()->data(QString::fromLatin1(Form_EMapPage::kMime)).toStdString();
        // The source is the object name that DragData stored, "TreeView_Emap" for this tree. The
        // key is empty when the drop lands below the last row.
        logic_.TreeView_Emap_DragDrop(source, KeyAt(e->position().toPoint()));
    }

private:
    // Where the tree draws a node's expand arrow, as it finds it itself:
    // the indentation step left of the node, on a node with children.
    bool OnExpandArrow(const QPoint& at) const {
        const QTreeWidgetItem* item = itemAt(at);
        if (item == nullptr || item->childCount() == 0) return false;
        // Top-level nodes have no arrow when the tree doesn't decorate its root.
        if (item->parent() == nullptr && !rootIsDecorated()) return false;
        const QRect row = visualItemRect(item);
        QStyleOption option;
        option.initFrom(this);
        // With a row starting at x 40 and an indentation of 20, the strip covers x 20 to 39; in a
        // right-to-left layout it lies on the other side of the row.
        option.rect = isRightToLeft()
                          ? QRect(row.right() + 1, row.top(), indentation(), row.height())
                          : QRect(row.left() - indentation(), row.top(), indentation(), row.height());
        // The style decides how much of that strip the arrow really fills, so the test follows the
        // style in use.
        return style()->subElementRect(QStyle::SE_TreeViewDisclosureItem, &option, this).contains(at);
    }
    std::string KeyAt(const QPoint& at) const {
        const QTreeWidgetItem* item = itemAt(at);
        return item ? TreeSpecView::ItemKey(item) : std::string();
    }
    // A drag of ours is always taken, with the action its picture shows.
    void Answer(QDropEvent* e, int16_t picture) {
        if (!e->mimeData()->hasFormat(QString::fromLatin1(Form_EMapPage::kMime))) return e->ignore();
        // Picture 0 means unchanged, so the last verdict is kept and not reset to accepted.
        if (picture != 0)
            refused_ = picture == EMapEditorLogic::kDragRecorderRefused ||
                       picture == EMapEditorLogic::kDragCameraRefused;
        // The action chooses between the two cursors set in mouseMoveEvent: copy shows the
        // refusal, move the acceptance.
        e->setDropAction(refused_ ? Qt::CopyAction : Qt::MoveAction);
        e->accept();
    }

    EMapEditorLogic& logic_;
    bool pressed_ = false;
    bool refused_ = false;
};

}  // namespace

Form_EMapPage::Form_EMapPage(Form_Initial& window) : window_(window) {
    setObjectName(QStringLiteral("Frame_Setting(8)"));
    resize(Rect(0, 0, 9975, 9600).size());
    // Made before the widgets because the tree and the canvas take references to it. Its
    // constructor only stores the view, so nothing is drawn while the widget pointers are still
    // unset.
    logic_ = std::make_unique<EMapEditorLogic>(static_cast<EMapEditorView&>(*this));

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTab_Emap"));
    tabs_->setGeometry(Rect(120, 120, 9735, 9360));
    auto* groupTab = new QWidget;
    auto* mapTab = new QWidget;
    tabs_->addTab(groupTab, QStringLiteral("Emap Group Assign"));
    tabs_->addTab(mapTab, QStringLiteral("Emap Position Assign"));

    // ---- tab 0: the tree and the group panel
    auto* treeFrame = EMapPageCaption(new QGroupBox(groupTab), 705);
    treeFrame->setObjectName(QStringLiteral("Frame_Emap(0)"));
    treeFrame->setGeometry(Rect(120, 120, 4400, 8640));
    tree_ = new EMapTreeView(*logic_, treeFrame);
    tree_->setObjectName(QStringLiteral("TreeView_Emap"));
    tree_->setHeaderHidden(true);
    tree_->setIconSize(QSize(32, 32));
    tree_->setGeometry(Rect(120, 300, 4160, 8220));

    auto* panel = EMapPageCaption(new QGroupBox(groupTab), 706);
    panel->setObjectName(QStringLiteral("Frame_Emap(1)"));
    panel->setGeometry(Rect(4640, 120, 4920, 8640));
    auto* nameLabel = new QLabel(QStringLiteral("Group Name:"), panel);
    nameLabel->setObjectName(QStringLiteral("Lb_Emap(0)"));
    nameLabel->setGeometry(Rect(120, 360, 1500, 300));
    mapName_ = new QLineEdit(panel);
    mapName_->setObjectName(QStringLiteral("Text_EmapName"));
    mapName_->setReadOnly(true);
    mapName_->setGeometry(Rect(1680, 330, 3100, 330));
    auto* memberLabel = EMapPageCaption(new QLabel(panel), 707);
    memberLabel->setObjectName(QStringLiteral("Lb_Emap(1)"));
    memberLabel->setGeometry(Rect(120, 780, 1500, 300));
    members_ = new QTreeWidget(panel);
    members_->setObjectName(QStringLiteral("ListView_EmapGroup"));
    members_->setRootIsDecorated(false);
    members_->setColumnCount(3);
    members_->setGeometry(Rect(120, 1100, 4660, 5415));

    auto* modify = new QGroupBox(panel);
    modify->setObjectName(QStringLiteral("Frame_GroupModify"));
    modify->setGeometry(Rect(120, 6600, 4660, 1900));
    auto* newLabel = new QLabel(QStringLiteral("Group Name:"), modify);
    newLabel->setObjectName(QStringLiteral("Lb_Emap(2)"));
    newLabel->setGeometry(Rect(120, 240, 1500, 300));
    groupName_ = new QLineEdit(modify);
    groupName_->setObjectName(QStringLiteral("Text_EmapGroupName"));
    groupName_->setGeometry(Rect(1680, 210, 2860, 330));
    // Routes the box's focus events through eventFilter, which selects its text.
    groupName_->installEventFilter(this);
    // Add, Modify, Remove.
    constexpr int32_t kButtonTexts[] = {385, 387, 386};
    for (int i = 0; i < 3; ++i) {
        auto* button = EMapPageCaption(new QPushButton(modify), kButtonTexts[i]);
        button->setObjectName(QStringLiteral("Cmd_EmapGroup(%1)").arg(i));
        // The three buttons start at x 120, 1660 and 3200, each 1420 wide with a gap of 120.
        button->setGeometry(Rect(120 + i * 1540, 900, 1420, 420));
        // Disabled until the first ShowPanel says which actions the current map allows.
        button->setEnabled(false);
        // The loop index is the command number the logic expects, and the name is read at the
        // moment of the click.
        connect(button, &QPushButton::clicked, this,
                [this, i] { logic_->Cmd_EmapGroup_Click(i, groupName_->text().toStdString()); });
        buttons_[static_cast<size_t>(i)] = button;
    }

    // ---- tab 1: the map selector and the canvas's place
    auto* selectorLabel = EMapPageCaption(new QLabel(mapTab), 630);
    selectorLabel->setObjectName(QStringLiteral("Lb_Emap(4)"));
    selectorLabel->setGeometry(Rect(120, 180, 1500, 300));
    selector_ = new QComboBox(mapTab);
    selector_->setObjectName(QStringLiteral("Cmb_EmapGroupSel"));
    selector_->setGeometry(Rect(1680, 150, 3600, 330));
    // activated is raised by the operator's choice and not by setCurrentIndex, so filling the
    // selector doesn't come back as a click.
    connect(selector_, &QComboBox::activated, this,
            [this](int index) { logic_->Cmb_EmapGroupSel_Click(index); });
    fileName_ = new QLineEdit(mapTab);
    fileName_->setObjectName(QStringLiteral("Text_Filename"));
    fileName_->setReadOnly(true);
    fileName_->setGeometry(Rect(5400, 150, 4100, 330));
    canvas_ = new QFrame(mapTab);
    canvas_->setObjectName(QStringLiteral("Frame_EmapRange"));
    canvas_->setGeometry(Rect(60, 600, 9615, 7740));
    canvas_->setFrameShape(QFrame::NoFrame);
    // The map canvas fills the frame; it draws the current map whenever the
    // rules ask for it.
    mapCanvas_ = new Form_EMapCanvas(*logic_, canvas_);
    mapCanvas_->move(0, 0);
    // The receiver holds the bare canvas pointer, so the canvas must live as long as the receiver
    // can be called.
    SetMapPainter([canvas = mapCanvas_](int16_t kind, const emap::TreeNode& node) {
        canvas->logic().PaintSubCHIcon(kind, node);
    });

    // Connected after both tabs are added, because adding the first one already raises
    // currentChanged. Qt reports only the new tab, so shownTab_ remembers the one before; it is
    // updated ahead of the call so that a further switch made by the logic also gets the right
    // previous tab.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int tab) {
        const int before = shownTab_;
        shownTab_ = tab;
        logic_->SSTab_Emap_Click(before);
    });
    selectorTimer_.setSingleShot(true);
    selectorTimer_.setInterval(100);
    connect(&selectorTimer_, &QTimer::timeout, this, [this] { logic_->Timer_EmapGroupSel_Timer(); });
    ListView_Emap_Draw();
}

Form_EMapPage::~Form_EMapPage() {
    selectorTimer_.stop();
}

// The opener and the language hook keep the bare page pointer, so the page must live as long as
// the window can call them.
Form_EMapPage* Form_EMapPage::Install(Form_Initial& window) {
    auto* page = new Form_EMapPage(window);
    window.SetPage(EMapEditorLogic::kPage, page);
    window.SetOpener(EMapEditorLogic::kPage, [page] { page->logic_->OpenEMapConfigFrame(); });
    window.AddLanguageHook([page] { page->ListView_Emap_Draw(); });
    return page;
}

Form_EMapPage* Form_EMapPage::Of(Form_Initial& window) {
    // The cast gives null when the frame at that place is not this page.
    return qobject_cast<Form_EMapPage*>(window.Frame_Setting(EMapEditorLogic::kPage));
}

QMimeData* Form_EMapPage::DragData(const QWidget* control) {
    auto* data = new QMimeData;
    // Only the control's name travels with the drag; the node's key does not. The caller takes
    // ownership of the data.
    data->setData(QString::fromLatin1(kMime), control->objectName().toUtf8());
    return data;
}

void Form_EMapPage::ListView_Emap_Draw() {
    members_->setHeaderLabels({QString(), EMapPageText(725), EMapPageText(362)});
    const int width = members_->width();
    // Column 0 has no width and stays empty, so the member's kind and name go in columns 1 and 2.
    // A list 310 wide gives them 93 and 217.
    members_->setColumnWidth(0, 0);
    members_->setColumnWidth(1, width * 3 / 10);
    members_->setColumnWidth(2, width * 7 / 10);
    for (int c = 0; c < 3; ++c) members_->headerItem()->setTextAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
}

void Form_EMapPage::ShowTree(const emap::EMapTree& tree) {
    TreeSpec spec;
    for (const emap::TreeNode& n : tree.Nodes()) spec.Add({n.key, n.parent, n.text, n.picture, false, true});
    TreeSpecView::DrawTree(tree_, spec, [](int16_t n) { return emap::EMapListPicture(n); });
    // The order matters: the tree is drawn, opened, and then freed of selection and current item,
    // so that only a later MarkNode highlights a node.
    tree_->expandAll();
    tree_->clearSelection();
    tree_->setCurrentItem(nullptr);
}

void Form_EMapPage::MarkNode(const std::string& key, bool select) {
    QTreeWidgetItem* item = TreeSpecView::FindItem(tree_, key);
    // A key that is no longer in the tree leaves the highlight where it was.
    if (item == nullptr) return;
    // The drop highlight is the tree's current item; a selection selects it too.
    if (select)
        tree_->setCurrentItem(item);
    else
        tree_->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
}

void Form_EMapPage::ShowPanel(const EMapGroupPanel& panel, bool focusName) {
    // Whatever was typed in the name box is overwritten, so the panel must carry each text that
    // should stay.
    groupName_->setText(QString::fromStdString(panel.groupName));
    groupName_->setEnabled(panel.nameEnabled);
    mapName_->setText(QString::fromStdString(panel.mapName));
    buttons_[0]->setEnabled(panel.add);
    buttons_[1]->setEnabled(panel.modify);
    buttons_[2]->setEnabled(panel.remove);
    members_->clear();
    for (const EMapMemberRow& row : panel.members)
        new QTreeWidgetItem(members_,
                            {QString(), QString::fromStdString(row.kind), QString::fromStdString(row.name)});
    // The name box is not visible while the map tab is in front or the page is hidden, and the
    // focus then stays where it is.
    if (focusName && groupName_->isVisible()) groupName_->setFocus();
}

void Form_EMapPage::ShowSelector(const std::vector<EMapSelectorItem>& items, int selected) {
    // Clearing and refilling would otherwise raise index changes for entries the operator never
    // chose.
    const QSignalBlocker quiet(selector_);
    selector_->clear();
    for (const EMapSelectorItem& item : items)
        selector_->addItem(QString::fromStdString(item.text), QString::fromStdString(item.key));
    // An index of -1 leaves the box without a choice.
    selector_->setCurrentIndex(selected);
}

void Form_EMapPage::ShowTab(int tab) {
    // Qt raises currentChanged only if the tab really differs; asking for the tab already shown
    // doesn't reach SSTab_Emap_Click.
    tabs_->setCurrentIndex(tab);
}

void Form_EMapPage::ExpandAll() {
    tree_->expandAll();
}

void Form_EMapPage::Refuse(int32_t text) {
    FlowPrompts::Ask(&window_, GetLangText(text), g_MsgBoxInfoStyle,
                     [this](Module_PublicFunction::MsgBoxResult) {
                         // Done in the answer's callback, because the prompt would take the focus
                         // away if it were set earlier.
                         groupName_->setFocus();
                         groupName_->selectAll();
                     });
}

void Form_EMapPage::Ask(int32_t text, std::function<void(bool yes)> then) {
    FlowPrompts::Ask(&window_, GetLangText(text), g_MsgBoxQuestionStyle,
                     [then = std::move(then)](Module_PublicFunction::MsgBoxResult answer) {
                         // Whatever result is not Yes reaches the caller as false.
                         then(answer == Module_PublicFunction::MsgBoxResult::Yes);
                     });
}

void Form_EMapPage::ShowPage() {
    window_.LoadFrame(EMapEditorLogic::kPage);
}

// The selection is put off to the next turn of the event loop, because a mouse press that brings
// the focus places the cursor afterwards and would undo it. The event itself is passed on, so the
// box still handles its focus as usual.
bool Form_EMapPage::eventFilter(QObject* watched, QEvent* event) {
    // The name box selects its whole text when it takes the focus, so a
    // refused name is ready to be typed over.
    if (watched == groupName_ && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, groupName_, [box = groupName_] { box->selectAll(); });
    return QFrame::eventFilter(watched, event);
}

/*
 * Builds the widgets of the screen assignment page and carries events between them and the logic
 * object. Clicks and finished drags are turned into slot numbers or node keys and handed to the
 * logic, which draws through the view overrides at the end; the widgets hold no settings of their
 * own. Both wall arrangements are drawn from the same four places, so eight pictures map onto
 * slots 0 to 3. Between mouse events, the tree drag lives in two flags and the picture drag in one
 * index. The install step must supply the show callback before the page can bring itself up.
 */
#include "setup/layout/Form_ScreenLayoutPage.h"

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/FlowPrompts.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/SetupDialog.h"
#include "setup/ui/SetupPictures.h"
#include "setup/ui/TreeSpecView.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

using SetupDialog::Rect;

// Sets no text: the control only carries the tag as a dynamic property under the key from
// UiLanguage.
void ScreenPageTag(QObject* control, const char* tag) {
    control->setProperty(UiLanguage::kTagProperty, QString::fromLatin1(tag));
}

// The slot pictures of both arrangements: the picture box and the number
// label inside it, in twips.
struct PicturePlace {
    // Relative to the set's frame, the picture's parent.
    int left, top, width, height;
    // Relative to the picture; the label's size is the same for all eight and is given in the
    // constructor.
    int labelLeft, labelTop;
};
// The order is the slot order in both halves: entries 1 and 5 are both slot 1. The row fills its
// set exactly, 3000 + 975 = 3975 twips, so a wider picture there would be cut off.
constexpr std::array<PicturePlace, 8> kPictures{{{120, 120, 1815, 1215, 600, 480},
                                                 {2040, 120, 1815, 1215, 600, 480},
                                                 {120, 1440, 1815, 1215, 600, 480},
                                                 {2040, 1440, 1815, 1215, 600, 480},
                                                 {0, 1080, 975, 615, 120, 240},
                                                 {1005, 1080, 975, 615, 120, 240},
                                                 {2010, 1080, 975, 615, 120, 240},
                                                 {3000, 1080, 975, 615, 120, 240}}};

// Folds a picture index of 0 to 7 onto its slot, so 2 and 6 both give 2. The range is not checked.
int SlotOf(int picture) {
    return picture > 3 ? picture - 4 : picture;
}

// The parent owns the grid. The index goes only into the object name; the row and column counts
// decide the cell sizes.
QTableWidget* ArrangementGrid(QWidget* parent, int index, int rows, int columns, const QRect& place) {
    auto* grid = new QTableWidget(rows, columns, parent);
    grid->setObjectName(QStringLiteral("gridVideowallDisplay(%1)").arg(index));
    grid->setGeometry(place);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    // The cells of the one by four grid are larger than its area on purpose, which would otherwise
    // bring up scroll bars.
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    // The cells share the grid: halves for two by two; a row of four
    // slightly wider than a quarter, so that no line shows at the right.
    const int width = place.width();
    const int height = place.height();
    // In twips, the row of four is 1800 wide: 1800 / 4 + 30 = 480 a cell, 1920 together, so the
    // last cell's right line falls outside the grid.
    for (int c = 0; c < columns; ++c)
        grid->setColumnWidth(c,
                             columns == 2 ? width / 2 : width / 4 + Module_PublicFunction::TwipsToPixels(30));
    for (int r = 0; r < rows; ++r)
        grid->setRowHeight(r, rows == 2 ? height / 2 : height + Module_PublicFunction::TwipsToPixels(30));
    return grid;
}

}  // namespace

// The logic receives this page as its view before any widget pointer is set, so its constructor
// must not call back into the view. The owner is kept for messages only.
Form_ScreenLayoutPage::Form_ScreenLayoutPage(QWidget* owner, ScreenLayoutInfo& layout,
                                             DefaultStartInfo& start, BasicDefaultInfo& defaults)
    : owner_(owner), logic_(*this, layout, start, defaults) {
    resize(Rect(0, 0, 9975, 9600).size());
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("lbTitle(10)"));
    title->setGeometry(Rect(120, 60, 6000, 360));
    ScreenPageTag(title, "Caption:311");

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("treeScreenAssignList"));
    tree_->setGeometry(Rect(120, 480, 4500, 9000));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    // An item view gets its mouse events on the viewport, so a filter on the tree itself would
    // miss them.
    tree_->viewport()->installEventFilter(this);

    wallFrame_ = new QGroupBox(this);
    wallFrame_->setObjectName(QStringLiteral("frameVideowallSetting"));
    wallFrame_->setGeometry(Rect(4800, 480, 5055, 9000));
    ScreenPageTag(wallFrame_, "Caption:36");

    notice_ = new QLabel(wallFrame_);
    notice_->setObjectName(QStringLiteral("Lb_Notice"));
    notice_->setGeometry(Rect(240, 360, 4695, 375));
    notice_->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    ScreenPageTag(notice_, "Caption:770");

    for (int i = 0; i < 2; ++i) {
        auto* mode = new QRadioButton(wallFrame_);
        mode->setObjectName(QStringLiteral("optVideowallDisplayMode(%1)").arg(i));
        // Only the size is set; PlaceWallFrame gives the position, which depends on the notice.
        mode->resize(Rect(0, 0, 1800, 300).size());
        // The clicked signal comes from the operator and not from setChecked, so ShowWalls can set
        // the buttons without calling the logic again.
        connect(mode, &QRadioButton::clicked, this,
                [this, i] { logic_.optVideowallDisplayMode_Click(static_cast<int16_t>(i)); });
        modes_[static_cast<size_t>(i)] = mode;
    }
    modes_[0]->setText(QStringLiteral("2 x 2"));
    modes_[1]->setText(QStringLiteral("1 x 4"));
    // The left edge of 2400 is kept for good; the top of 0 is replaced by PlaceWallFrame.
    grids_[0] = ArrangementGrid(wallFrame_, 0, 2, 2, Rect(2400, 0, 900, 600));
    grids_[1] = ArrangementGrid(wallFrame_, 1, 1, 4, Rect(2400, 0, 1800, 300));
    // A click on a cell counts as a click on the mode button beside it. The button is not checked
    // here; that is left to ShowWalls.
    for (int i = 0; i < 2; ++i)
        connect(grids_[static_cast<size_t>(i)], &QTableWidget::cellClicked, this,
                [this, i] { logic_.optVideowallDisplayMode_Click(static_cast<int16_t>(i)); });

    position_ = new QGroupBox(wallFrame_);
    position_->setObjectName(QStringLiteral("frameVideowalPosition(0)"));
    position_->resize(Rect(0, 0, 4815, 3255).size());
    ScreenPageTag(position_, "Caption:37");
    // Both sets lie on the same place and stay shown. The filled background lets the one raised in
    // ShowWalls cover the other.
    for (int i = 0; i < 2; ++i) {
        auto* set = new QFrame(position_);
        set->setObjectName(QStringLiteral("frameVideowalPositionSet(%1)").arg(i));
        set->setGeometry(Rect(120, 360, 3975, 2775));
        set->setAutoFillBackground(true);
        sets_[static_cast<size_t>(i)] = set;
    }
    QFont number(QStringLiteral("Verdana"));
    number.setPointSize(12);
    for (int p = 0; p < 8; ++p) {
        const PicturePlace& at = kPictures[static_cast<size_t>(p)];
        auto* picture = new QFrame(sets_[p > 3 ? 1 : 0]);
        picture->setObjectName(QStringLiteral("picVideoWall(%1)").arg(p));
        picture->setGeometry(Rect(at.left, at.top, at.width, at.height));
        picture->setFrameShape(QFrame::Box);
        picture->setAutoFillBackground(true);
        picture->installEventFilter(this);
        auto* box = new QCheckBox(picture);
        box->setObjectName(QStringLiteral("chkVideoWalEnable(%1)").arg(p));
        box->setGeometry(Rect(30, 30, 200, 200));
        // Passes the slot, not the picture: boxes 2 and 6 both report slot 2.
        connect(box, &QCheckBox::clicked, this,
                [this, p](bool ticked) { logic_.chkVideoWalEnable_Click(SlotOf(p), ticked); });
        auto* label = new QLabel(QStringLiteral("-"), picture);
        label->setObjectName(QStringLiteral("lbVideoWallID(%1)").arg(p));
        label->setGeometry(Rect(at.labelLeft, at.labelTop, 615, 375));
        label->setFont(number);
        // The label covers part of the picture, so it is watched too and a drag can begin on the
        // number.
        label->installEventFilter(this);
        pictures_[static_cast<size_t>(p)] = picture;
        boxes_[static_cast<size_t>(p)] = box;
        labels_[static_cast<size_t>(p)] = label;
    }
    // Gives the parts their places before the first ShowWalls.
    PlaceWallFrame(false);
}

Form_ScreenLayoutPage::~Form_ScreenLayoutPage() = default;

// The callbacks keep the page pointer and a reference to the window, so both must live as long as
// the callbacks can be called.
Form_ScreenLayoutPage* Form_ScreenLayoutPage::Install(Form_Initial& window) {
    auto* page = new Form_ScreenLayoutPage(&window, g_ScreenLayoutEdit, window.Layouts().edit.defaultStart,
                                           g_BasicDefaultEdit);
    window.SetPage(ScreenLayoutLogic::kPage, page);
    // Needed before the opener runs, since ShowPage does nothing while this is empty.
    page->showPage_ = [&window] { window.LoadFrame(ScreenLayoutLogic::kPage); };
    window.SetOpener(ScreenLayoutLogic::kPage, [page] { page->logic_.OpenScreenLayoutFrame(); });
    // The tree's texts in the language in force.
    window.AddLanguageHook([page] { page->ShowTree(page->logic_.Tree()); });
    return page;
}

// ----------------------------------------------------------------- the mouse

bool Form_ScreenLayoutPage::eventFilter(QObject* watched, QEvent* event) {
    // A true result from a handler keeps the event from the widget; a false one lets normal
    // handling go on.
    if (watched == tree_->viewport()) return TreeMouse(event) || QFrame::eventFilter(watched, event);
    for (int p = 0; p < 8; ++p)
        if (watched == pictures_[static_cast<size_t>(p)] || watched == labels_[static_cast<size_t>(p)])
            return PictureMouse(p, event) || QFrame::eventFilter(watched, event);
    return QFrame::eventFilter(watched, event);
}

// Presses are passed on to the tree, so selecting and opening nodes still work. Moves during a
// drag, and the release that ends it, are kept from the tree. Away from any node the key is empty,
// and the logic is called with that.
bool Form_ScreenLayoutPage::TreeMouse(QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    QTreeWidgetItem* item = tree_->itemAt(mouse->position().toPoint());
    const std::string key = item != nullptr ? TreeSpecView::ItemKey(item) : std::string();
    switch (type) {
        case QEvent::MouseButtonPress:
            // The logic hears of a press with any button, but only the left one arms a drag.
            logic_.MouseDown(key);
            if (item != nullptr) tree_->setCurrentItem(item);
            pressed_ = mouse->button() == Qt::LeftButton;
            dragging_ = false;
            return false;
        case QEvent::MouseMove:
            // The logic is asked again on each move until it agrees; after that the drag lasts
            // until a release.
            if (pressed_ && !dragging_ && logic_.CanStartDrag()) dragging_ = true;
            if (!dragging_) return false;
            // The current row follows the pointer; over empty space the last one stays.
            if (item != nullptr) tree_->setCurrentItem(item);
            tree_->viewport()->setCursor(logic_.DragOver(key) ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
            return true;
        default: {
            // The flags are cleared before DragDrop, so Dragging() is already false if the logic
            // redraws from there. A release without a drag goes on to the tree.
            const bool dropped = dragging_;
            pressed_ = dragging_ = false;
            if (!dropped) return false;
            tree_->viewport()->unsetCursor();
            logic_.DragDrop(key);
            return true;
        }
    }
}

int Form_ScreenLayoutPage::PictureAt(const QPoint& global) const {
    for (int p = 0; p < 8; ++p) {
        const QFrame* picture = pictures_[static_cast<size_t>(p)];
        if (picture->isVisibleTo(picture->window()) && picture->isEnabled() &&
            picture->rect().contains(picture->mapFromGlobal(global)))
            return p;
    }
    return -1;
}

// A left press stores its picture and is consumed; a press with another button clears the stored
// one and passes on. A release without a stored picture is ignored.
bool Form_ScreenLayoutPage::PictureMouse(int p, QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        dragPicture_ = mouse->button() == Qt::LeftButton ? p : -1;
        return dragPicture_ >= 0;
    }
    if (type != QEvent::MouseButtonRelease || dragPicture_ < 0) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Taken out before the reset, so a later release cannot repeat the drop.
    const int source = dragPicture_;
    dragPicture_ = -1;
    // Qt sends the release to the widget that took the press, wherever the pointer is, so the
    // target is looked up by global position. With source 6 and target 4 the call below is
    // SwapSlots(0, 2), target first.
    const int target = PictureAt(mouse->globalPosition().toPoint());
    // Only a picture of the same arrangement takes the drop.
    if (target >= 0 && (target > 3) == (source > 3)) logic_.SwapSlots(SlotOf(target), SlotOf(source));
    return true;
}

// ------------------------------------------------------------------ the view

void Form_ScreenLayoutPage::ShowTree(const TreeSpec& tree) {
    TreeSpecView::DrawTree(tree_, tree, SetupPictures::DeviceImgList());
    // Runs on each redraw, so branches the operator had closed open again.
    tree_->expandAll();
}

// The style indexes two-element arrays unchecked and must be 0 or 1. Both sets are filled
// whichever is in front, so pictures 2 and 6 both show place 2.
void Form_ScreenLayoutPage::ShowWalls(const WallFrameState& walls) {
    modes_[static_cast<size_t>(walls.style)]->setChecked(true);
    sets_[static_cast<size_t>(walls.style)]->raise();
    for (int p = 0; p < 8; ++p) {
        const WallFrameState::Slot& slot = walls.places[static_cast<size_t>(SlotOf(p))];
        QFrame* picture = pictures_[static_cast<size_t>(p)];
        boxes_[static_cast<size_t>(p)]->setEnabled(slot.usable);
        boxes_[static_cast<size_t>(p)]->setChecked(slot.ticked);
        labels_[static_cast<size_t>(p)]->setText(QString::fromStdString(slot.label));
        picture->setEnabled(slot.usable);
        // The Window colour shows because the picture fills its own background: white for a usable
        // slot, grey for the others.
        QPalette palette = picture->palette();
        palette.setColor(QPalette::Window, slot.usable ? QColor(255, 255, 255) : QColor(213, 213, 213));
        picture->setPalette(palette);
        picture->update();
    }
    notice_->setVisible(walls.notice);
    // Disabling the frame disables everything in it; the setting of each picture is kept and
    // counts again once the frame is enabled.
    wallFrame_->setEnabled(!walls.notice);
    PlaceWallFrame(walls.notice);
}

// Stacks the parts downwards, each from the one above, so the first grid must be moved before its
// position is read. In twips, without the notice the first row is at 360, the second at 360 + 600
// + 240 = 1200 and the position box at 1740; with it the first row is at 360 + 375 + 240 = 975 and
// the rest moves down by 615.
void Form_ScreenLayoutPage::PlaceWallFrame(bool notice) {
    using Module_PublicFunction::TwipsToPixels;
    const int gap = TwipsToPixels(240);
    const int first = notice ? notice_->y() + notice_->height() + gap : TwipsToPixels(360);
    modes_[0]->move(TwipsToPixels(240), first);
    grids_[0]->move(grids_[0]->x(), first);
    const int second = grids_[0]->y() + grids_[0]->height() + gap;
    modes_[1]->move(TwipsToPixels(240), second);
    grids_[1]->move(grids_[1]->x(), second);
    position_->move(TwipsToPixels(120), second + grids_[1]->height() + gap);
}

// A page built without Install has no callback and stays as it is.
void Form_ScreenLayoutPage::ShowPage() {
    if (showPage_) showPage_();
}

// The argument is a language text number, resolved at the time of the call. The result callback is
// empty because no choice hangs on the answer.
void Form_ScreenLayoutPage::Inform(int32_t text) {
    FlowPrompts::Ask(owner_, Module_PublicFunction::GetLangText(text), g_MsgBoxInfoStyle,
                     [](Module_PublicFunction::MsgBoxResult) {});
}

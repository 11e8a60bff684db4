// The main viewer's SEQ and PATTERN pages on their widgets: the live
// sequence's options, lists, dwell box, Start button and timer, and the
// user patterns' grid, name box and add and delete images. The rules are
// SeqController's and PatternList's; this file only shows their state and
// forwards the widgets' events.
#include "client/grid/LiveGridStart.h"
#include "client/viewer/Form_MainViewer.h"
#include "client/viewer/PatternList.h"
#include "client/viewer/SeqController.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "streaming/DravikControl.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>

using namespace mainviewer;

namespace {

constexpr int kSeqPatternAddHover = 14;
constexpr int kSeqPatternDeleteHover = 16;
constexpr int kSeqListGapPx = 1;  // 10 twips below the last kind option
constexpr int kSeqPatternPageShape = 2;

QString SeqQ(const std::string& s) {
    return QString::fromStdString(s);
}

// A key the dwell box lets through, by its text's first character.
bool SeqKeyPasses(const QKeyEvent* key) {
    // txtSEQ_KeyPress reports a rejected key by setting the code to 0, so the code must be a
    // variable it can write to. Backspace is given its character code 8 by hand, so the controller
    // can judge it like a typed character.
    int16_t code = 0;
    if (key->key() == Qt::Key_Backspace)
        code = 8;
    else if (!key->text().isEmpty())
        code = int16_t(key->text().at(0).unicode());
    else
        return true;  // arrows, Delete and other keys without text
    SeqController::txtSEQ_KeyPress(code);
    return code != 0;
}

}  // namespace

// ---------------------------------------------------------------- SEQ

void Form_MainViewer::WireSeqPanel() {
    SeqController::Seams seams;
    seams.grid = &m_model.Grid();
    seams.streams = &m_dravik;
    seams.changed = [this] { MirrorSeq(); };
    seams.log = [this](const std::string& source, const std::string& description) {
        m_model.Log(source, description);
    };
    m_seq = std::make_unique<SeqController>(std::move(seams));

    connect(&m_timeSEQ, &QTimer::timeout, this, [this] { m_seq->timeSEQ_Timer(); });
    connect(m_cmdSEQ, &QPushButton::clicked, this, [this] { m_seq->cmdSEQ_Click(); });
    // Qt sends clicked for a click, not for setChecked, so an option MirrorSeq sets does not come
    // back as a choice.
    for (int k = 0; k < 3; ++k)
        connect(m_optSEQMode[size_t(k)], &QRadioButton::clicked, this,
                [this, k] { m_seq->optSEQMode_Click(int16_t(k)); });
    for (int k = 0; k < 6; ++k)
        connect(m_optSEQViewCH[size_t(k)], &QRadioButton::clicked, this,
                [this, k] { m_seq->optSEQViewCH_Click(int16_t(k)); });
    // Qt sends textEdited for typing only, so MirrorSeq can write the box without a loop back into
    // SetDwellText.
    connect(m_txtSEQ, &QLineEdit::textEdited, this,
            [this](const QString& t) { m_seq->SetDwellText(t.toStdString()); });
    m_txtSEQ->setMaxLength(3);
    m_txtSEQ->setAlignment(Qt::AlignCenter);
    m_txtSEQ->installEventFilter(this);
    const auto wireList = [this](QTreeWidget* list, SeqList which) {
        list->setRootIsDecorated(false);
        // Unlike clicked, itemChanged is also sent for changes made by code, which is why
        // MirrorSeq blocks the lists' signals. The check box sits in column 0, so changes in the
        // text columns are skipped.
        connect(list, &QTreeWidget::itemChanged, this,
                [this, list, which](QTreeWidgetItem* item, int column) {
                    if (column != 0) return;
                    // The controller counts rows from 1: the first item, index 0 in the tree, is
                    // passed as row 1.
                    const int row = list->indexOfTopLevelItem(item) + 1;
                    const bool on = item->checkState(0) == Qt::Checked;
                    if (which == SeqList::Zelm)
                        m_seq->ListZelmSEQ_ItemCheck(row, on);
                    else
                        m_seq->ListPatternSEQ_ItemCheck(row, on);
                });
    };
    wireList(m_ListZelmSEQ, SeqList::Zelm);
    wireList(m_ListPatternSEQ, SeqList::Pattern);
    MirrorSeq();
}

void Form_MainViewer::MirrorSeq() {
    // The changed seam can fire while the controller is still being constructed, when m_seq is not
    // assigned yet. WireSeqPanel mirrors once more when it is done.
    if (!m_seq) return;
    const SeqPageState& s = m_seq->State();
    // The rows are rebuilt only when the generation has moved on. A mirror for a mere check mark
    // or caption change thus keeps the items, and with them the scroll position and selection of
    // the lists.
    if (s.generation != m_seqGeneration) {
        m_seqGeneration = s.generation;
        const QSignalBlocker blockZelm(m_ListZelmSEQ);
        const QSignalBlocker blockPattern(m_ListPatternSEQ);
        m_ListZelmSEQ->clear();
        for (const SeqZelmRow& r : s.zelmRows) {
            auto* item = new QTreeWidgetItem(
                m_ListZelmSEQ,
                QStringList{QString(), SeqQ(r.number), SeqQ(r.name), SeqQ(r.split), SeqQ(r.channels)});
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        }
        m_ListPatternSEQ->clear();
        for (const SeqPatternRow& r : s.patternRows) {
            auto* item = new QTreeWidgetItem(
                m_ListPatternSEQ,
                QStringList{QString(), SeqQ(r.id), SeqQ(r.split), SeqQ(r.name), SeqQ(r.position)});
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        }
    }
    {
        // Check marks are renewed at every mirror, as they change without a new generation. With
        // signals unblocked each setCheckState that changes an item would call
        // ListZelmSEQ_ItemCheck or ListPatternSEQ_ItemCheck as if the operator had done it.
        const QSignalBlocker blockZelm(m_ListZelmSEQ);
        const QSignalBlocker blockPattern(m_ListPatternSEQ);
        for (int i = 0; i < m_ListZelmSEQ->topLevelItemCount() && size_t(i) < s.zelmRows.size(); ++i)
            m_ListZelmSEQ->topLevelItem(i)->setCheckState(
                0, s.zelmRows[size_t(i)].checked ? Qt::Checked : Qt::Unchecked);
        for (int i = 0; i < m_ListPatternSEQ->topLevelItemCount() && size_t(i) < s.patternRows.size(); ++i)
            m_ListPatternSEQ->topLevelItem(i)->setCheckState(
                0, s.patternRows[size_t(i)].checked ? Qt::Checked : Qt::Unchecked);
    }
    // Only the chosen option is set; Qt's exclusive radio buttons clear the one before it. An
    // optSEQMode outside 0 to 2 sets none, so the last mark stays.
    for (int k = 0; k < 3; ++k) {
        QRadioButton* option = m_optSEQMode[size_t(k)];
        const QSignalBlocker block(option);
        option->setEnabled(s.modeEnabled[size_t(k)]);
        if (s.optSEQMode == k) option->setChecked(true);
    }
    for (int k = 0; k < 6; ++k) {
        QRadioButton* option = m_optSEQViewCH[size_t(k)];
        const QSignalBlocker block(option);
        option->setEnabled(s.viewEnabled[size_t(k)]);
        if (s.optSEQViewCH == k) option->setChecked(true);
    }
    // The list of the chosen kind below the options, the other out of sight.
    const int shownTop = m_optSEQMode[2]->geometry().bottom() + 1 + kSeqListGapPx;
    // A list moved down to the frame's full height lies just below its visible area. With
    // listShown neither 1 nor 2, both lists go there.
    const int hiddenTop = m_frameSEQ[1]->height();
    m_ListZelmSEQ->move(m_ListZelmSEQ->x(), s.listShown == 1 ? shownTop : hiddenTop);
    m_ListPatternSEQ->move(m_ListPatternSEQ->x(), s.listShown == 2 ? shownTop : hiddenTop);
    // setText puts the cursor at the end, so writing an equal text back after each keystroke would
    // disturb typing in the middle of the box.
    if (m_txtSEQ->text().toStdString() != s.txtSEQ) m_txtSEQ->setText(SeqQ(s.txtSEQ));
    m_txtSEQ->setEnabled(s.txtEnabled && s.framesEnabled);
    m_cmdSEQ->setEnabled(s.cmdEnabled);
    const QString caption = SeqQ(Module_PublicFunction::GetLangText(s.cmdText));
    m_cmdSEQ->setText(caption);
    m_cmdSEQ->setToolTip(caption);
    for (QGroupBox* frame : m_frameSEQ) frame->setEnabled(s.framesEnabled);
    // Calling start on an active QTimer begins its interval anew. Without the isActive test each
    // mirror during a sequence would put off the next step.
    if (s.running && !m_timeSEQ.isActive())
        m_timeSEQ.start();
    else if (!s.running && m_timeSEQ.isActive())
        m_timeSEQ.stop();
}

// Asks the timer and not the controller's running flag, so the answer changes only once MirrorSeq
// has acted on that flag.
bool Form_MainViewer::SeqRunning() {
    return m_timeSEQ.isActive();
}

void Form_MainViewer::EnableSeqDwell(bool on) {
    m_seq->EnableDwell(on);
}

std::string Form_MainViewer::SeqDwell() {
    return m_seq->State().txtSEQ;
}

// Takes the same path as typed text, but here the box does not hold the text yet, so the mirror
// has to follow.
void Form_MainViewer::SetSeqDwell(const std::string& text) {
    m_seq->SetDwellText(text);
    MirrorSeq();
}

void Form_MainViewer::FillSeqLists() {
    m_seq->ListZelmSEQ_Set();
    m_seq->ListPatternSEQ_Set();
}

int Form_MainViewer::SeqZelmRows() {
    return int(m_seq->State().zelmRows.size());
}

int Form_MainViewer::SeqPatternRows() {
    return int(m_seq->State().patternRows.size());
}

void Form_MainViewer::EnableSeqMode(int option, bool on) {
    m_seq->EnableSeqMode(int16_t(option), on);
}

void Form_MainViewer::JudgeSEQopt() {
    m_seq->JudgeSEQopt();
}

void Form_MainViewer::ChooseSeqAll() {
    // The page size JudgeSEQopt chose is on show already.
    m_seq->bSEQViewHold = -1;
    m_seq->optSEQMode_Click(0);
    m_seq->bSEQViewHold = 0;
}

void Form_MainViewer::StopSeq() {
    m_seq->StopOnLeave();
}

void Form_MainViewer::CheckDefaultStart() {
    livegrid::LiveGridStartHooks hooks;
    hooks.startSequence = [this](const DefaultStartInfo& start) {
        // Brings the page up first, by the same handler as a click on caption 4, and only then
        // starts the sequence on it.
        lbTabSelect_Click(4);
        m_seq->StartFromSettings(start);
    };
    livegrid::CheckDefaultStart(m_model.Grid(), g_DefaultStart, hooks);
}

// ---------------------------------------------------------------- PATTERN

void Form_MainViewer::WirePatternPage() {
    PatternList::Seams seams;
    seams.grid = &m_model.Grid();
    // The answer is taken from the PTZ panel's combo box, so it is true only after MirrorPtzPanel
    // has filled that box with recorders.
    seams.hasPtzRecorders = [this] { return m_CmbPtz_Zelm->count() > 0; };
    seams.tileChannel = [this](int tile) { return TileChannel(tile); };
    seams.systemLogRec = [this](const std::string& text) { SystemLogRec(text); };
    seams.showInfo = [this](const std::string& text, const std::string& caption) {
        ShowMessage(text, caption);
    };
    seams.pageFull = [this](int rows) {
        // The page's height below the tab strip, whether it was laid out yet or not.
        const int page = m_TabControl->contentsRect().height();
        // The page is full when less than one more row fits. With 400 pixels of page, the grid at
        // y 40 and rows of 24, 14 rows leave 24 and there is still room; 15 rows leave 0 and it is
        // full. The minimum of 1 keeps the row count in the sum even if the box has no height.
        const int row = std::max(m_TxtPatternName->height(), 1);
        return page - m_Grid_Pattern->y() - row * rows < row;
    };
    seams.changed = [this] { MirrorPatterns(); };
    seams.log = [this](const std::string& source, const std::string& description) {
        m_model.Log(source, description);
    };
    m_patterns = std::make_unique<PatternList>(std::move(seams));

    m_Grid_Pattern->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_Grid_Pattern->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_Grid_Pattern->setSelectionMode(QAbstractItemView::SingleSelection);
    m_Grid_Pattern->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_Grid_Pattern->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Columns 0 and 3 hold the id and the position in the order MirrorPatterns writes them. They
    // stay in the grid unseen, so the column numbers match that order: 1 is the split and 2 the
    // name.
    m_Grid_Pattern->setColumnHidden(0, true);
    m_Grid_Pattern->setColumnHidden(3, true);
    // The click handlers take no arguments and work on the chosen cell, so SelectCell has to come
    // first. It counts rows from 1, while Qt's first row is 0.
    connect(m_Grid_Pattern, &QTableWidget::cellClicked, this, [this](int row, int col) {
        m_patterns->SelectCell(row + 1, col);
        m_patterns->Grid_Pattern_Click();
    });
    connect(m_Grid_Pattern, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        m_patterns->SelectCell(row + 1, col);
        m_patterns->Grid_Pattern_DblClick();
    });
    m_TxtPatternName->setMaxLength(50);
    connect(m_TxtPatternName, &QLineEdit::textEdited, this,
            [this](const QString& t) { m_patterns->SetNameText(t.toStdString()); });
    connect(m_TxtPatternName, &QLineEdit::returnPressed, this, [this] {
        // returnPressed carries no key code, so the code for Enter is supplied here. Other keys in
        // this box are not passed to the handler; their effect arrives through textEdited.
        int16_t key = PatternList::kEnter;
        m_patterns->TxtPatternName_KeyPress(key);
    });
    m_TxtPatternName->installEventFilter(this);
    for (QLabel* image : m_Img_Pattern) {
        image->setMouseTracking(true);
        image->installEventFilter(this);
    }
    // The pointer over the page, off the images, gives them their normal pictures.
    for (QWidget* w : {m_TabControl->widget(kSeqPatternPageShape),
                       m_skin[size_t(SkinAt(Skin::ShapeBG0, kSeqPatternPageShape))]}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

void Form_MainViewer::MirrorPatterns() {
    if (!m_patterns) return;
    const PatternPageState& s = m_patterns->State();
    if (s.generation != m_patternGeneration) {
        m_patternGeneration = s.generation;
        const QSignalBlocker block(m_Grid_Pattern);
        m_Grid_Pattern->setRowCount(int(s.rows.size()));
        for (int r = 0; r < int(s.rows.size()); ++r) {
            const PatternRow& row = s.rows[size_t(r)];
            // This order fixes the meaning of the columns: WirePatternPage hides 0 and 3, and the
            // code below looks for the name in 2. Changing it means changing both.
            const std::array<const std::string*, 4> cells{&row.id, &row.split, &row.name, &row.position};
            for (int c = 0; c < 4; ++c) {
                auto* item = new QTableWidgetItem(SeqQ(*cells[size_t(c)]));
                item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                // The table takes ownership of the item and deletes the one that was in the cell,
                // so refilling does not leak the old rows.
                m_Grid_Pattern->setItem(r, c, item);
            }
            m_Grid_Pattern->setRowHeight(r, m_TxtPatternName->height());
        }
        const int width = m_Grid_Pattern->width();
        // The split gets three tenths and the name the rest, less 2 pixels. At a width of 200 that
        // is 60 and 138.
        m_Grid_Pattern->setColumnWidth(1, int(width * 0.3));
        m_Grid_Pattern->setColumnWidth(2, width - int(width * 0.3) - 2);
        const int header = m_Grid_Pattern->horizontalHeader()->height();
        // The grid is made just high enough for its rows: a header of 20 and five rows of 24 give
        // 20 + 120 + 2 = 142 pixels.
        m_Grid_Pattern->resize(width, header + m_TxtPatternName->height() * int(s.rows.size()) + 2);
    }
    {
        const QSignalBlocker block(m_Grid_Pattern);
        // The state counts rows from 1, so 0 means no row chosen, and -1, -1 takes the current
        // cell away from the table.
        if (s.row > 0)
            m_Grid_Pattern->setCurrentCell(s.row - 1, s.col);
        else
            m_Grid_Pattern->setCurrentCell(-1, -1);
        // A name can change while the generation stays the same, in which case the rows above were
        // not rebuilt. Only the chosen row is compared and corrected.
        if (s.row > 0 && size_t(s.row) <= s.rows.size()) {
            QTableWidgetItem* cell = m_Grid_Pattern->item(s.row - 1, 2);
            if (cell && cell->text().toStdString() != s.rows[size_t(s.row - 1)].name)
                cell->setText(SeqQ(s.rows[size_t(s.row - 1)].name));
        }
    }
    m_Img_Pattern[0]->setVisible(s.addVisible);
    m_Img_Pattern[0]->setEnabled(s.addEnabled);
    if (m_TxtPatternName->text().toStdString() != s.nameBoxText)
        m_TxtPatternName->setText(SeqQ(s.nameBoxText));
    // Lays the name box exactly over the name cell of the chosen row. This comes after the grid is
    // filled and resized, because the cell's place depends on both. The rectangle is relative to
    // the viewport, so it is mapped to the grid's parent before use.
    if (s.nameBoxVisible && s.row > 0) {
        const QRect cell = m_Grid_Pattern->visualItemRect(m_Grid_Pattern->item(s.row - 1, 2));
        const QPoint at = m_Grid_Pattern->viewport()->mapTo(m_Grid_Pattern->parentWidget(), cell.topLeft());
        m_TxtPatternName->setGeometry(at.x(), at.y(), cell.width(), m_TxtPatternName->height());
        m_TxtPatternName->raise();
        // Focus is set only when the box first appears, so a later mirror does not take it back
        // from another widget.
        if (!m_TxtPatternName->isVisible()) {
            m_TxtPatternName->show();
            m_TxtPatternName->setFocus();
        }
    } else if (m_TxtPatternName->isVisible()) {
        // If the box has the focus, hiding it sends a FocusOut, and SeqPatternEvent can then call
        // TxtPatternName_Validate from within this mirror.
        m_TxtPatternName->hide();
    }
}

void Form_MainViewer::Grid_Pattern_Set() {
    m_patterns->Grid_Pattern_Set();
}

// An event filter: true swallows the event and false lets the widget handle it. A key the dwell
// box refuses is thus stopped before the box sees it.
bool Form_MainViewer::SeqPatternEvent(QObject* watched, QEvent* e) {
    const auto type = e->type();
    if (watched == m_txtSEQ && type == QEvent::KeyPress) return !SeqKeyPasses(static_cast<QKeyEvent*>(e));
    if (watched == m_TxtPatternName && type == QEvent::FocusOut) {
        // A box of the window taking the focus is no move elsewhere.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            bool cancel = false;
            m_patterns->TxtPatternName_Validate(cancel);
        }
        return false;
    }
    if (type == QEvent::MouseMove &&
        (watched == m_TabControl->widget(kSeqPatternPageShape) ||
         watched == m_skin[size_t(SkinAt(Skin::ShapeBG0, kSeqPatternPageShape))])) {
        TabControl_MouseMove();
        return false;
    }
    for (int k = 0; k < 2; ++k) {
        if (watched != m_Img_Pattern[size_t(k)]) continue;
        if (type == QEvent::MouseMove) {
            SetPicture(m_Img_Pattern[size_t(k)], m_ImageList2,
                       k == 0 ? kSeqPatternAddHover : kSeqPatternDeleteHover, "Img_Pattern_MouseMove");
            return true;  // not the page's move off the images
        } else if (type == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton &&
                   m_Img_Pattern[size_t(k)]->isEnabled()) {
            m_patterns->Img_Pattern_Click(int16_t(k));
            return true;
        }
        return false;
    }
    return false;
}
